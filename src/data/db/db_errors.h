#pragma once

#include <QString>

#include <stdexcept>

namespace tarlex {

// Base of the database layer's errors; what() is UTF-8, message() the original text.
class DatabaseError : public std::runtime_error {
public:
    explicit DatabaseError(const QString& message, int sqliteCode = 0)
        : std::runtime_error(message.toStdString()), m_message(message), m_code(sqliteCode)
    {
    }
    const QString& message() const { return m_message; }
    // The SQLite result code (extended) when the error came from SQLite, else 0.
    int sqliteCode() const { return m_code; }

private:
    QString m_message;
    int m_code;
};

// The database cannot be used in its present state (a newer schema, a missing upgrade step).
class DatabaseStateError : public DatabaseError {
public:
    using DatabaseError::DatabaseError;
};

// A write refused before any SQL ran, because `validateIntegrity` recorded failures.
class InvalidDataError : public DatabaseError {
public:
    using DatabaseError::DatabaseError;
};

// A stored row that cannot become a row value (NULL in a non-null column, a bad number,
// a time outside the representable range).
class RowMappingError : public DatabaseError {
public:
    using DatabaseError::DatabaseError;
};

} // namespace tarlex

namespace tarlex {

// A row's JSON form that cannot be read back (a missing or mistyped value).
class RowJsonError : public DatabaseError {
public:
    using DatabaseError::DatabaseError;
};

} // namespace tarlex
