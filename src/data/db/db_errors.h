#pragma once

#include "core/errors.h"

namespace tarlex {

// A failure reported by SQLite, or by the database layer around a statement.
class DatabaseError : public TarlexError {
public:
    explicit DatabaseError(QString message, int sqliteCode = 0)
        : TarlexError(std::move(message))
        , m_code(sqliteCode)
    {
    }
    // The SQLite result code (extended) when the error came from SQLite, else 0.
    int sqliteCode() const { return m_code; }

private:
    int m_code;
};

// A write refused before any SQL ran, because `validateIntegrity` recorded failures.
class InvalidDataError : public DatabaseError {
public:
    using DatabaseError::DatabaseError;
};

// A stored row that cannot become a row value (NULL in a non-null column, a bad number).
class RowMappingError : public DatabaseError {
public:
    using DatabaseError::DatabaseError;
};

// A row's JSON form that cannot be read back (a missing or mistyped value).
class RowJsonError : public DatabaseError {
public:
    using DatabaseError::DatabaseError;
};

// A database file written by a newer version of the program: opening stops before anything is
// written, and the file stays as it is for that version. The message is the internal one,
// "Datenbank v<file> ist neuer als die App (v<app>).".
class DatabaseTooNewError : public StateError {
public:
    DatabaseTooNewError(int fileVersion, int appVersion)
        : StateError(QStringLiteral("Datenbank v%1 ist neuer als die App (v%2).").arg(fileVersion).arg(appVersion))
        , m_fileVersion(fileVersion)
        , m_appVersion(appVersion)
    {
    }
    int fileVersion() const { return m_fileVersion; }
    int appVersion() const { return m_appVersion; }

private:
    int m_fileVersion;
    int m_appVersion;
};

} // namespace tarlex
