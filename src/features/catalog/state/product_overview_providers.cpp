/*
 * Two auto-disposed streams read stock data by product id: its newest bookings and its lots. Both
 * take the database through the ref, build a query that names the tables it depends on, send the
 * results to the sink through a listener, and hand the watch to keepWatch.
 */
#include "features/catalog/state/product_overview_providers.h"

#include "data/db/table_access.h"
#include "data/providers/data_providers.h"
#include "data/providers/watch_stream.h"
#include "data/repositories/stock_repository.h"

namespace tarlex::catalog {

// The id breaks ties between bookings with the same created_at, so the rows picked by the limit do
// not vary.
const state::StreamProviderFamily<std::vector<StockMovementRow>, QString> overviewRecentMovementsProvider(
    [](state::Ref& ref, const QString& productId, state::StreamSink<std::vector<StockMovementRow>> sink) {
        std::shared_ptr<AppDatabase> app = ref.watch(appDatabaseProvider);
        // Limited in the query, so that a product with a long history costs the same three
        // rows as a new one.
        keepWatch(ref,
            watchRows(app->db(), app->stockMovements(),
                QStringLiteral("WHERE \"product_id\" = ? ORDER BY \"created_at\" DESC, \"id\" DESC LIMIT ")
                    + QString::number(kOverviewRecentMovements),
                { productId }, streamListener(sink)),
            app);
    },
    { .name = "overviewRecentMovementsProvider", .autoDispose = true });

const state::StreamProviderFamily<std::optional<ProductLots>, QString> overviewProductLotsProvider(
    [](state::Ref& ref, const QString& productId, state::StreamSink<std::optional<ProductLots>> sink) {
        std::shared_ptr<AppDatabase> app = ref.watch(appDatabaseProvider);
        // Shared, because the query runs again after this function has returned: its closure and
        // keepWatch each get the pointer.
        auto lots = std::make_shared<StockRepository>(*app);
        keepWatch(ref,
            std::make_unique<WatchedQuery<std::optional<ProductLots>>>(
                app->db(),
                TableSet {
                    app->stockLots().tableName(), app->stockMovements().tableName(), app->products().tableName() },
                [lots, productId] { return lots->lotsOf(productId); }, streamListener(sink)),
            lots, app);
    },
    { .name = "overviewProductLotsProvider", .autoDispose = true });

} // namespace tarlex::catalog
