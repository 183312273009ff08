#include "data/db/store_unit_store.h"

#include "data/db/table_access.h"
#include "data/repositories/repo_indexes.h"

namespace tarlex {

std::vector<StoreUnitRow> storeUnitRows(AppDatabase& app, const std::optional<QString>& storeId)
{
    if (storeId) {
        return selectRows(
            app.db(), app.storeUnits(), QStringLiteral("WHERE store_id = ? ORDER BY created_at, id"), { *storeId });
    }
    return selectRows(app.db(), app.storeUnits(), QStringLiteral("ORDER BY created_at, id"));
}

Watch<std::vector<StoreUnitRow>> watchStoreUnitRows(AppDatabase& app, WatchListener<std::vector<StoreUnitRow>> listener)
{
    return std::make_unique<WatchedQuery<std::vector<StoreUnitRow>>>(
        app.db(), TableSet { app.storeUnits().tableName() }, [&app] { return storeUnitRows(app, std::nullopt); },
        std::move(listener));
}

std::vector<StoreUnitRef> storeUnitRefs(AppDatabase& app, const std::optional<QString>& storeId)
{
    std::vector<StoreUnitRef> refs;
    for (const StoreUnitRow& row : storeUnitRows(app, storeId)) {
        refs.push_back(StoreUnitRef {
            row.id, row.builtinKey, row.name, row.allowsDecimal, row.isActive, row.createdAt.toMSecsSinceEpoch() });
    }
    return refs;
}

namespace {

const QString kUnitIndex = QStringLiteral("perf_products_unit_live");

// The live products' unit keys, one seek of the live products' unit index per key: a shop has a
// handful of units over up to a million products, and walking every entry of the index to name
// those few held the product editor's open for about 70 ms at a million. Each step asks for the
// least key past the last one (and in the store, when one is given).
const QString kUnitKeysBySeeks = QStringLiteral(
    "WITH RECURSIVE k(u) AS (SELECT (SELECT MIN(unit_key) FROM products WHERE deleted_at IS NULL%1) "
    "UNION ALL SELECT (SELECT MIN(unit_key) FROM products WHERE deleted_at IS NULL AND unit_key > k.u%1) "
    "FROM k WHERE k.u IS NOT NULL) SELECT u FROM k WHERE u IS NOT NULL");

QSet<QString> usedUnitKeysOn(Database& db, const std::optional<QString>& storeId)
{
    // Without the index (a restored file before its derived data is built) each seek would be a
    // scan of its own: one scan for all keys is then the cheaper read.
    std::vector<ResultRow> rows;
    if (repositoryIndexPresent(db, kUnitIndex)) {
        rows = storeId ? db.select(kUnitKeysBySeeks.arg(QStringLiteral(" AND store_id = ?")), { *storeId, *storeId })
                       : db.select(kUnitKeysBySeeks.arg(QString()));
    } else {
        rows = storeId ? db.select(
                   QStringLiteral("SELECT DISTINCT unit_key FROM products WHERE deleted_at IS NULL AND store_id = ?"),
                   { *storeId })
                       : db.select(QStringLiteral("SELECT DISTINCT unit_key FROM products WHERE deleted_at IS NULL"));
    }
    QSet<QString> keys;
    for (const ResultRow& row : rows)
        keys.insert(std::get<QString>(row.values().at(0)));
    return keys;
}

} // namespace

QSet<QString> usedUnitKeys(AppDatabase& app, const std::optional<QString>& storeId)
{
    return usedUnitKeysOn(app.db(), storeId);
}

Watch<QSet<QString>> watchUsedUnitKeys(AppDatabase& app, WatchListener<QSet<QString>> listener)
{
    const TableSet tables { app.products().tableName() };
    if (repositoryIndexPresent(app.db(), kUnitIndex)) {
        return std::make_unique<WatchedQuery<QSet<QString>>>(
            app.db(), tables, [&app] { return usedUnitKeys(app, std::nullopt); }, std::move(listener));
    }
    // The scan of every product that stands in for the seeks until the index is built: on a worker.
    return std::make_unique<WatchedQuery<QSet<QString>>>(
        app.db(), tables, [](Database& worker) { return usedUnitKeysOn(worker, std::nullopt); }, std::move(listener),
        WatchOptions { .weight = ReadWeight::heavy });
}

Watch<QHash<QString, int64_t>> watchUnitUsageCounts(AppDatabase& app, WatchListener<QHash<QString, int64_t>> listener)
{
    auto counts = [](Database& db) {
        QHash<QString, int64_t> byKey;
        for (const ResultRow& row : db.select(QStringLiteral(
                 "SELECT unit_key, COUNT(*) FROM products WHERE deleted_at IS NULL GROUP BY unit_key"))) {
            const SqlValue& n = row.values().at(1);
            byKey.insert(
                std::get<QString>(row.values().at(0)), std::holds_alternative<int64_t>(n) ? std::get<int64_t>(n) : 0);
        }
        return byKey;
    };
    // Every live product counted: about 80 ms at a million products, read on a worker so that
    // the units screen shows its loading view meanwhile and product writes do not count them
    // again on the interface thread.
    return std::make_unique<WatchedQuery<QHash<QString, int64_t>>>(app.db(), TableSet { app.products().tableName() },
        counts, std::move(listener), WatchOptions { .weight = ReadWeight::heavy });
}

} // namespace tarlex
