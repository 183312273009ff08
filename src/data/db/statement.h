#pragma once

#include "data/db/sql_value.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace tarlex {

class Database;

// A prepared statement leased from the connection's cache (or owned, when the cached one
// is in use). Destruction resets it and clears its bindings.
class Statement {
public:
    // `leased` is the cache's in-use flag, or nullptr for a statement this object owns.
    Statement(Database& db, sqlite3_stmt* stmt, bool* leased);
    ~Statement();
    Statement(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    Statement& operator=(Statement&&) = delete;

    // Binds by 1-based position.
    Statement& bind(int position, const SqlValue& value);
    Statement& bindAll(const std::vector<SqlValue>& values);
    // Binds the bytes as a BLOB (derived data of our own; the schema's tables hold none).
    Statement& bindBlob(int position, const QByteArray& bytes);

    // Runs to the next row: true when a row is available, false when done. Throws
    // DatabaseError on failure.
    bool step();
    // Steps until done (for writes).
    void run();

    int columnCount() const;
    QString columnName(int column) const;
    bool isNull(int column) const;
    SqlValue value(int column) const;
    QString text(int column) const;
    // The column's text as UTF-8 bytes, valid until the next step: for comparing without a
    // QString per row.
    QByteArrayView utf8(int column) const;
    // The column's bytes as sqlite3_column_blob gives them.
    QByteArray blob(int column) const;
    // As sqlite3_column_int64 reads it.
    int64_t integer(int column) const;
    // Any non-zero value is true.
    bool boolean(int column) const;

private:
    Database* m_db;
    sqlite3_stmt* m_stmt;
    bool* m_leased;
};

} // namespace tarlex
