/*
 * Feeds the label screens from the database through auto-disposed providers. The two product lists
 * share one loader, which watches the store, database and catalog, starts a load and settles a
 * future; they differ only in the limit they pass. The count provider instead keeps a watched
 * query on the products table and emits into a stream. Both paths end by giving their handle to
 * keepWatch together with the database.
 */
#include "features/labels/state/label_providers.h"

#include "data/db/statement.h"
#include "data/providers/catalog_repository_provider.h"
#include "data/providers/data_providers.h"
#include "data/providers/watch_stream.h"
#include "features/printer_settings/state/printer_store.h"

namespace tarlex::labels {

namespace {

void loadInto(state::Ref& ref, state::Completer<LabelProductList> completer, std::optional<int> limit)
{
    const std::optional<PrinterStoreInfo> store = ref.watch(printerStoreProvider);
    std::shared_ptr<AppDatabase> database = ref.watch(appDatabaseProvider);
    std::shared_ptr<CatalogRepository> catalog = ref.watch(catalogRepositoryProvider);
    const QString currency = store ? store->store.primaryCurrencyCode : QStringLiteral("IQD");
    // Both callbacks hold their own copy of the completer, since the result can arrive after this
    // function has returned.
    std::shared_ptr<void> load = loadLabelProducts(
        *catalog, currency, [completer](LabelProductList products) { completer.complete(std::move(products)); },
        [completer](std::exception_ptr error) { completer.fail(std::move(error)); }, limit);
    // Dropping the load handle drops a result still to come, so it must not end with this
    // function's locals.
    keepWatch(ref, std::move(load), catalog, database);
}

} // namespace

const state::FutureProvider<LabelProductList> labelProductsProvider(
    [](state::Ref& ref, state::Completer<LabelProductList> completer) {
        loadInto(ref, std::move(completer), std::nullopt);
    },
    { .name = "labelProductsProvider", .autoDispose = true });

const state::FutureProvider<LabelProductList> labelFirstProductsProvider(
    [](state::Ref& ref, state::Completer<LabelProductList> completer) {
        loadInto(ref, std::move(completer), kLabelFirstPage);
    },
    { .name = "labelFirstProductsProvider", .autoDispose = true });

const state::StreamProvider<int64_t> labelMissingCountProvider(
    [](state::Ref& ref, state::StreamSink<int64_t> sink) {
        std::shared_ptr<AppDatabase> database = ref.watch(appDatabaseProvider);
        // A count over a large catalogue, again after every product write: on a worker.
        Watch<int64_t> watch = std::make_unique<WatchedQuery<int64_t>>(
            database->db(), TableSet { QStringLiteral("products") },
            [](Database& db) -> int64_t {
                // The condition is the one productIdsWithoutBarcode uses, so the number agrees
                // with the products a generation run picks; change the two together.
                Statement statement
                    = db.prepare(QStringLiteral("SELECT COUNT(*) FROM \"products\" WHERE \"deleted_at\" IS NULL AND "
                                                "(\"barcode\" IS NULL OR \"barcode\" = '')"));
                // COUNT(*) gives one row even for an empty table, so this 0 is only a fallback.
                if (!statement.step() || statement.isNull(0))
                    return 0;
                return statement.integer(0);
            },
            streamListener(sink), WatchOptions { .weight = ReadWeight::heavy });
        keepWatch(ref, std::move(watch), database);
    },
    { .name = "labelMissingCountProvider", .autoDispose = true });

} // namespace tarlex::labels
