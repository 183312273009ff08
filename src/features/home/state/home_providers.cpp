#include "features/home/state/home_providers.h"

#include "data/providers/catalog_page_providers.h"
#include "data/providers/catalog_query_repository_provider.h"
#include "data/providers/customer_repository_provider.h"
#include "data/providers/data_providers.h"
#include "data/providers/shift_repository_provider.h"
#include "data/providers/stock_lot_providers.h"
#include "data/providers/watch_stream.h"
#include "data/repositories/catalog_query_repository.h"
#include "data/repositories/customer_repository.h"
#include "data/repositories/shift_repository.h"
#include "features/shifts/state/sales_env.h"

#include <algorithm>

namespace tarlex::home {

const state::StreamProvider<DebtTotals> homeDebtsProvider(
    [](state::Ref& ref, state::StreamSink<DebtTotals> sink) {
        std::shared_ptr<CustomerRepository> customers = ref.watch(customerRepositoryProvider);
        keepWatch(ref,
            customers->watchCustomers(
                streamListener<std::vector<CustomerWithBalance>>(
                    sink, [](const std::vector<CustomerWithBalance>& owing) { return debtTotalsOf(owing); }),
                true),
            customers);
    },
    { .name = "homeDebtsProvider", .autoDispose = true });

const state::StreamProviderFamily<std::optional<ShiftRow>, QString> homeOwnShiftProvider(
    [](state::Ref& ref, const QString& userId, state::StreamSink<std::optional<ShiftRow>> sink) {
        std::shared_ptr<ShiftRepository> shifts = ref.watch(shiftRepositoryProvider);
        // The shift the till books into: the device's till's when it has one (whoever opened it:
        // a waiter's sales go into it), else the member's own.
        const std::optional<QString> terminalId = ref.watch(tarlex::shifts::localTerminalIdProvider);
        keepWatch(ref,
            terminalId ? shifts->watchCurrentOpenShift(terminalId, std::nullopt, streamListener(sink))
                       : shifts->watchCurrentOpenShift(std::nullopt, userId, streamListener(sink)),
            shifts);
    },
    { .name = "homeOwnShiftProvider", .autoDispose = true });

} // namespace tarlex::home

namespace tarlex::home {

const state::Provider<bool> hasDatedStockProvider(
    [](state::Ref& ref) {
        const LotsByProduct* lots = loadedLots(ref.watch(productLotsProvider));
        if (!lots) {
            return false;
        }
        // Any lot with stock counts, dated or not: stock kept in lots is what the expiry
        // screen manages.
        return std::any_of(lots->begin(), lots->end(), [](const auto& entry) { return entry.second.hasDated(); });
    },
    { .name = "hasDatedStockProvider", .autoDispose = true });

ExpiryCounts expiryCountsOf(const ExpiryArticles& articles)
{
    // A product with expired stock has the expired mark whatever its other lots hold, and the
    // week's mark is that of the earliest valid lot within 7 days.
    return { int(articles.expired.size()), articles.week };
}

ExpiryCounts expiryCountsOf(const LotsByProduct& lots, const QString& day)
{
    return expiryCountsOf(expiryArticlesOf(lots, day));
}

const state::Provider<ExpiryCounts> expiryCountsProvider(
    [](state::Ref& ref) { return expiryCountsOf(*ref.watch(expiryArticlesProvider)); },
    { .name = "expiryCountsProvider", .autoDispose = true });

const state::StreamProvider<LowStockSummary> homeLowStockProvider(
    [](state::Ref& ref, state::StreamSink<LowStockSummary> sink) {
        std::shared_ptr<CatalogQueryRepository> catalog = ref.watch(catalogQueryRepositoryProvider);
        keepWatch(ref, catalog->watchLowStockSummary(streamListener(sink)), catalog);
    },
    { .name = "homeLowStockProvider", .autoDispose = true });

} // namespace tarlex::home
