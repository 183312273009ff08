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

} // namespace tarlex
