#include "data/db/store_unit_store.h"

#include "data/db/table_access.h"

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

QSet<QString> usedUnitKeys(AppDatabase& app, const std::optional<QString>& storeId)
{
    const std::vector<ResultRow> rows = storeId
        ? app.db().select(
            QStringLiteral("SELECT DISTINCT unit_key FROM products WHERE deleted_at IS NULL AND store_id = ?"),
            { *storeId })
        : app.db().select(QStringLiteral("SELECT DISTINCT unit_key FROM products WHERE deleted_at IS NULL"));
    QSet<QString> keys;
    for (const ResultRow& row : rows)
        keys.insert(std::get<QString>(row.values().at(0)));
    return keys;
}

Watch<QSet<QString>> watchUsedUnitKeys(AppDatabase& app, WatchListener<QSet<QString>> listener)
{
    return std::make_unique<WatchedQuery<QSet<QString>>>(
        app.db(), TableSet { app.products().tableName() }, [&app] { return usedUnitKeys(app, std::nullopt); },
        std::move(listener));
}

Watch<QHash<QString, int64_t>> watchUnitUsageCounts(AppDatabase& app, WatchListener<QHash<QString, int64_t>> listener)
{
    auto counts = [&app] {
        QHash<QString, int64_t> byKey;
        for (const ResultRow& row : app.db().select(QStringLiteral(
                 "SELECT unit_key, COUNT(*) FROM products WHERE deleted_at IS NULL GROUP BY unit_key"))) {
            const SqlValue& n = row.values().at(1);
            byKey.insert(
                std::get<QString>(row.values().at(0)), std::holds_alternative<int64_t>(n) ? std::get<int64_t>(n) : 0);
        }
        return byKey;
    };
    return std::make_unique<WatchedQuery<QHash<QString, int64_t>>>(
        app.db(), TableSet { app.products().tableName() }, counts, std::move(listener));
}

} // namespace tarlex
