/*
 * Carries one prepared SQLite statement through binding, stepping and reading until it is
 * released. Callers bind by position, step, and read columns while the last step gave true. Failed
 * binds and steps go to the Database's throwError, while the column readers report no errors.
 * Whether the end of the object finalizes the statement or hands it back for reuse depends on the
 * leased flag it was built with.
 */
#include "data/db/statement.h"

#include "data/db/database.h"
#include "data/db/db_errors.h"

#include <sqlite3.h>

#include <chrono>
#include <thread>

namespace tarlex {

Statement::Statement(Database& db, sqlite3_stmt* stmt, bool* leased)
    : m_db(&db)
    , m_stmt(stmt)
    , m_leased(leased)
{
}

Statement::Statement(Statement&& other) noexcept
    : m_db(other.m_db)
    , m_stmt(other.m_stmt)
    , m_leased(other.m_leased)
{
    // A null statement makes the moved-from destructor return at once, so it neither finalizes the
    // handle nor clears the lease flag that the new object now answers for.
    other.m_stmt = nullptr;
}

Statement::~Statement()
{
    if (!m_stmt)
        return;
    if (!m_leased) {
        sqlite3_finalize(m_stmt);
    } else {
        sqlite3_reset(m_stmt);
        // A reset alone keeps the old bindings, so they are cleared too. The flag drops last, once
        // the statement is ready for its next user.
        sqlite3_clear_bindings(m_stmt);
        *m_leased = false;
    }
}

Statement& Statement::bind(int position, const SqlValue& value)
{
    int rc = SQLITE_OK;
    if (const auto* i = std::get_if<int64_t>(&value)) {
        rc = sqlite3_bind_int64(m_stmt, position, *i);
    } else if (const auto* d = std::get_if<double>(&value)) {
        rc = sqlite3_bind_double(m_stmt, position, *d);
    } else if (const auto* s = std::get_if<QString>(&value)) {
        const QByteArray utf8 = s->toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because `utf8` is gone
        // before the statement is stepped.
        rc = sqlite3_bind_text(m_stmt, position, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
    } else {
        rc = sqlite3_bind_null(m_stmt, position);
    }
    if (rc != SQLITE_OK)
        m_db->throwError(rc);
    return *this;
}

Statement& Statement::bindAll(const std::vector<SqlValue>& values)
{
    // Vector index 0 goes to position 1, since SQLite counts parameters from 1.
    for (size_t i = 0; i < values.size(); ++i)
        bind(static_cast<int>(i) + 1, values[i]);
    return *this;
}

bool Statement::step()
{
    int rc = sqlite3_step(m_stmt);
    // A schema change is only ever found before the first row (a running statement holds its
    // read); while the derived data's builder changes the schema again and again, SQLite's own
    // tries to prepare it again can all meet one, so it is stepped again for a while.
    const auto retryUntil = std::chrono::steady_clock::now() + std::chrono::milliseconds(250);
    while (rc == SQLITE_SCHEMA && std::chrono::steady_clock::now() < retryUntil) {
        // The reset keeps the bindings, so the next try runs with the same values.
        sqlite3_reset(m_stmt);
        std::this_thread::yield();
        rc = sqlite3_step(m_stmt);
    }
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    sqlite3_reset(m_stmt);
    m_db->throwError(rc);
}

void Statement::run()
{
    while (step()) { }
}

int Statement::columnCount() const
{
    return sqlite3_column_count(m_stmt);
}

QString Statement::columnName(int column) const
{
    return QString::fromUtf8(sqlite3_column_name(m_stmt, column));
}

bool Statement::isNull(int column) const
{
    return sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}

SqlValue Statement::value(int column) const
{
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_INTEGER:
        return static_cast<int64_t>(sqlite3_column_int64(m_stmt, column));
    case SQLITE_FLOAT:
        return sqlite3_column_double(m_stmt, column);
    case SQLITE_NULL:
        return {};
    // Text and BLOB columns both land here, so a BLOB comes back decoded as UTF-8.
    default:
        return text(column);
    }
}

Statement& Statement::bindBlob(int position, const QByteArray& bytes)
{
    const int rc = sqlite3_bind_blob64(
        m_stmt, position, bytes.constData(), static_cast<sqlite3_uint64>(bytes.size()), SQLITE_TRANSIENT);
    if (rc != SQLITE_OK)
        m_db->throwError(rc);
    return *this;
}

QByteArray Statement::blob(int column) const
{
    const void* data = sqlite3_column_blob(m_stmt, column);
    // A NULL column and a zero-length BLOB both give a null pointer and size 0 here; isNull tells
    // them apart.
    return QByteArray(static_cast<const char*>(data), sqlite3_column_bytes(m_stmt, column));
}

QString Statement::text(int column) const
{
    // The text is fetched before its size because this call may convert the value to UTF-8, and
    // the byte count must describe the converted form.
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
    return QString::fromUtf8(data, sqlite3_column_bytes(m_stmt, column));
}

QByteArrayView Statement::utf8(int column) const
{
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
    return QByteArrayView(data, sqlite3_column_bytes(m_stmt, column));
}

int64_t Statement::integer(int column) const
{
    return sqlite3_column_int64(m_stmt, column);
}

bool Statement::boolean(int column) const
{
    // The integer read cuts off fractions: 0.5 reads as 0, and only the second test, on the real
    // value, makes it true.
    return sqlite3_column_int64(m_stmt, column) != 0
        || (sqlite3_column_type(m_stmt, column) == SQLITE_FLOAT && sqlite3_column_double(m_stmt, column) != 0.0);
}

} // namespace tarlex
