/*
 * Counts products with their own tax rate, once on a direct call or repeatedly through a watched
 * query tied to the products table; both run the same SQL.
 */
#include "features/settings/state/tax/tax_providers.h"

#include "data/db/app_database.h"
#include "data/db/watched_query.h"
#include "data/providers/data_providers.h"
#include "data/providers/watch_stream.h"

namespace tarlex::store_settings {

int64_t ownTaxRateCount(AppDatabase& app)
{
    // Read through the partial index of the products with their own rate.
    for (const ResultRow& row : app.db().select(
             QStringLiteral("SELECT COUNT(*) FROM products WHERE deleted_at IS NULL AND tax_bp IS NOT NULL"))) {
        // The query yields one row with one value; the fallback of 0 covers a value that is not an
        // integer.
        if (const auto* n = std::get_if<int64_t>(&row.values().at(0)))
            return *n;
    }
    return 0;
}

const state::StreamProvider<int64_t> ownTaxRateCountProvider(
    [](state::Ref& ref, state::StreamSink<int64_t> sink) {
        std::shared_ptr<AppDatabase> app = ref.watch(appDatabaseProvider);
        // The count function captures this raw pointer, so the database must outlive the watch;
        // the shared pointer goes to keepWatch along with the query.
        AppDatabase* db = app.get();
        keepWatch(ref,
            std::make_unique<WatchedQuery<int64_t>>(
                db->db(), TableSet { db->products().tableName() }, [db] { return ownTaxRateCount(*db); },
                streamListener(sink)),
            app);
    },
    { .name = "ownTaxRateCountProvider", .autoDispose = true });

} // namespace tarlex::store_settings
