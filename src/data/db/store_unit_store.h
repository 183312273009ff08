#pragma once

// Read-only queries over a store's units and the unit keys its products use. A store id of
// none reads every store. The watched forms deliver (at once, unless said otherwise) and again
// after every committed change of the tables they read.

#include "core/catalog/units.h"
#include "data/db/app_database.h"
#include "data/db/watched_query.h"

#include <QHash>
#include <QSet>

#include <memory>
#include <optional>
#include <vector>

namespace tarlex {

// By creation time, then id.
std::vector<StoreUnitRow> storeUnitRows(AppDatabase& app, const std::optional<QString>& storeId);
Watch<std::vector<StoreUnitRow>> watchStoreUnitRows(
    AppDatabase& app, WatchListener<std::vector<StoreUnitRow>> listener);
std::vector<StoreUnitRef> storeUnitRefs(AppDatabase& app, const std::optional<QString>& storeId);

// A deleted product no longer uses its unit; an inactive one still does.
QSet<QString> usedUnitKeys(AppDatabase& app, const std::optional<QString>& storeId);
// On a worker (the results through the event loop) while the live products' unit index is not
// built: the keys are then read by a scan of every product.
Watch<QSet<QString>> watchUsedUnitKeys(AppDatabase& app, WatchListener<QSet<QString>> listener);
// Unit key -> number of products that are not deleted, over every store. Read on a worker: its
// results, the first one too, arrive through the event loop.
Watch<QHash<QString, int64_t>> watchUnitUsageCounts(AppDatabase& app, WatchListener<QHash<QString, int64_t>> listener);

} // namespace tarlex
