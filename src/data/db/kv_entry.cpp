/*
 * Reads and writes single entries of the kv table; a write runs plain SQL and then marks the
 * touched row by its key.
 */
#include "data/db/kv_entry.h"

#include "data/db/table_access.h"

namespace tarlex {

std::optional<QString> kvEntryValue(AppDatabase& app, const QString& key)
{
    const std::vector<KvRow> rows = selectRows(app.db(), app.kvEntries(), QStringLiteral("WHERE key = ?"), { key });
    if (rows.empty())
        return std::nullopt;
    return rows.front().value;
}

void writeKvEntry(Database& db, const QString& key, const std::optional<QString>& value)
{
    const QString table = QStringLiteral("kv");
    if (!value) {
        db.execute(QStringLiteral("DELETE FROM kv WHERE \"key\" = ?"), { key });
        // Deleting an absent key changes no row, so nothing is marked written then.
        if (db.changes() > 0)
            db.markWritten(rowMark(table, key));
        return;
    }
    // One statement covers both a new key and an existing one, whose value is overwritten.
    db.execute(QStringLiteral("INSERT INTO kv (\"key\", \"value\") VALUES (?, ?) "
                              "ON CONFLICT (\"key\") DO UPDATE SET \"value\" = \"excluded\".\"value\""),
        { key, *value });
    db.markWritten(rowMark(table, key));
}

} // namespace tarlex
