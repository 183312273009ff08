#include "features/catalog/state/product_overview_providers.h"

#include "data/db/table_access.h"
#include "data/providers/data_providers.h"
#include "data/providers/watch_stream.h"

namespace tarlex::catalog {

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

} // namespace tarlex::catalog
