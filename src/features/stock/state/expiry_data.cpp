/*
 * Turns the lots of all products into sorted, counted rows for one day. expiryDataOf first gathers
 * the dated lots, then fetches their products in one query, and last counts and builds rows for
 * the lots whose product was found. The provider waits for the lots, then runs that function
 * inside a watched query on the products table, so a changed product gives new rows without the
 * lots being loaded again.
 */
#include "features/stock/state/expiry_data.h"

#include "app_state/session/store_context.h"
#include "app_state/timer/store_day.h"
#include "data/db/app_database.h"
#include "data/db/table_access.h"
#include "data/providers/data_providers.h"
#include "data/providers/stock_lot_providers.h"
#include "data/providers/watch_stream.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <map>
#include <set>

namespace tarlex::stock {

namespace {

// The ids as one JSON array, bound once and read through json_each, so that any number of
// products takes one statement.
QString expiryIdsJson(const std::set<QString>& ids)
{
    nlohmann::ordered_json array = nlohmann::ordered_json::array();
    for (const QString& id : ids)
        array.push_back(id.toStdString());
    // With the replace handler, text that is not valid UTF-8 is written with a substitute
    // character; the default handler would throw.
    return QString::fromStdString(array.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

} // namespace

ExpiryData expiryDataOf(
    Database& db, const LotsByProduct& lots, const QString& day, const std::optional<QString>& primaryCurrency)
{
    struct Kept {
        // Points into the caller's map, which outlives this call, so the lots of a product are not
        // copied for each entry.
        const ProductLots* product;
        ExpiryEntry entry;
    };
    std::vector<Kept> kept;
    std::set<QString> ids;
    for (const auto& [productId, product] : lots) {
        for (ExpiryEntry& entry : expiryReport(product.withStock(), day)) {
            // Entries without a day are dropped here, and the sort below depends on it: it
            // dereferences expiryDate unchecked.
            if (!entry.lot.expiryDate || entry.lot.expiryDate->isEmpty())
                continue;
            ids.insert(productId);
            kept.push_back({ &product, std::move(entry) });
        }
    }
    ExpiryData data;
    if (ids.empty())
        return data;
    std::map<QString, ProductRow> products;
    const ProductsTable table;
    for (ProductRow& row : selectRows(db, table,
             QStringLiteral("WHERE \"deleted_at\" IS NULL AND \"id\" IN (SELECT \"value\" FROM json_each(?))"),
             { SqlValue(expiryIdsJson(ids)) })) {
        // The id is copied out first because the row that holds it is moved into the map in the
        // next statement.
        QString id = row.id;
        products.emplace(std::move(id), std::move(row));
    }
    const QString fallback = primaryCurrency.value_or(QStringLiteral("IQD"));
    for (Kept& k : kept) {
        const auto product = products.find(k.product->productId);
        // This check comes before the counting so that the counts and the rows cover the same
        // lots.
        if (product == products.end())
            continue;
        // Each row raises at most one counter, and the critical bucket is the one behind
        // monthCount. Soon and ok lots are listed but not counted: one lot each in expired,
        // critical and ok gives three rows with the counts 1, 0 and 1.
        switch (k.entry.bucket) {
        case ExpiryBucket::expired:
            ++data.expiredCount;
            break;
        case ExpiryBucket::week:
            ++data.weekCount;
            break;
        case ExpiryBucket::critical:
            ++data.monthCount;
            break;
        case ExpiryBucket::soon:
        case ExpiryBucket::ok:
            break;
        }
        QString currency = fallback;
        if (const auto lotRow = k.product->lotRows.find(k.entry.lot.id); lotRow != k.product->lotRows.end()
            && lotRow->second.currencyCode && !lotRow->second.currencyCode->isEmpty())
            currency = *lotRow->second.currencyCode;
        // The product is copied, not moved, since several lots can share it. The entry can be
        // moved because its lot id was last needed for the currency lookup above.
        data.rows.push_back({ product->second, std::move(k.entry), std::move(currency), product->second.unitKey });
    }
    std::stable_sort(data.rows.begin(), data.rows.end(), [](const ExpiryRow& a, const ExpiryRow& b) {
        const QString& da = *a.entry.lot.expiryDate;
        const QString& db = *b.entry.lot.expiryDate;
        // Days are compared as text, which is also day order for keys written year first:
        // "2030-01-31" sorts before "2030-02-01". Lots with the same day and product keep the
        // order they were gathered in.
        if (da != db)
            return da < db;
        return a.product.id < b.product.id;
    });
    return data;
}

const state::StreamProvider<SharedExpiryData> expiryDataProvider(
    [](state::Ref& ref, state::StreamSink<SharedExpiryData> sink) {
        const state::AsyncValue<SharedLotsByProduct> lots = ref.watch(productLotsProvider);
        const QString day = ref.watch(app_state::storeDayProvider);
        std::shared_ptr<AppDatabase> app = ref.watch(appDatabaseProvider);
        const auto store = ref.watch(app_state::currentStoreProvider);
        // An error ends the stream's work only when there is no value to fall back on; an error
        // beside an earlier value still shows that value.
        if (lots.hasError() && !lots.hasValue()) {
            sink.addError(std::make_exception_ptr(*lots.error()));
            return;
        }
        if (!loadedLots(lots))
            return; // waits for the first lots
        std::optional<QString> primary;
        if (store.hasValue() && store.value() && !store.value()->primaryCurrencyCode.isEmpty())
            primary = store.value()->primaryCurrencyCode;
        // The lots are a value nobody changes: the worker reads the products they name beside
        // the screen, and again when a product is written.
        const SharedLotsByProduct shared = lots.value();
        // The query's function captures its inputs by value and uses the connection it is handed,
        // not app->db(), because it runs on the worker after this function has returned.
        keepWatch(ref,
            std::make_unique<WatchedQuery<SharedExpiryData>>(
                app->db(), TableSet { app->products().tableName() },
                [shared, day, primary](Database& db) {
                    return SharedExpiryData(
                        std::make_shared<const ExpiryData>(expiryDataOf(db, *shared, day, primary)));
                },
                streamListener(sink), WatchOptions { .weight = ReadWeight::heavy }),
            app);
    },
    { .name = "expiryDataProvider", .autoDispose = true });

} // namespace tarlex::stock
