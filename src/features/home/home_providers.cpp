/*
 * Feeds the home page with live data: each provider takes a repository, opens a watched query on
 * it and pushes every result into its sink. Debts are reduced to totals on the way, while sales
 * and the open shift pass through unchanged. All three are marked for automatic disposal and
 * release their query when disposed.
 */
#include "features/home/home_providers.h"

#include "data/providers/data_providers.h"
#include "data/repositories/customer_repository.h"
#include "data/repositories/report_repository.h"
#include "data/repositories/shift_repository.h"

namespace tarlex::home {

const state::StreamProvider<DebtTotals> homeDebtsProvider(
    [](state::Ref& ref, state::StreamSink<DebtTotals> sink) {
        std::shared_ptr<CustomerRepository> customers = ref.watch(customerRepositoryProvider);
        std::shared_ptr<WatchedQuery<std::vector<CustomerWithBalance>>> watch = customers->watchCustomers(
            [sink](const std::vector<CustomerWithBalance>& owing) { sink.add(debtTotalsOf(owing)); }, true);
        // The closure holds both pointers, which keeps the query alive as long as the provider. It
        // is mutable so that it can drop them, the query first and the repository it came from
        // after it.
        ref.onDispose([watch, customers]() mutable {
            watch.reset();
            customers.reset();
        });
    },
    { .name = "homeDebtsProvider", .autoDispose = true });

// The range is the family's key, so a reader must use the same two limits as the watcher to reach
// the same stream. Both limits are milliseconds since the epoch, turned into UTC times for the
// query.
const state::StreamProviderFamily<std::vector<OrderDetail>, SalesRange> homeSalesProvider(
    [](state::Ref& ref, const SalesRange& range, state::StreamSink<std::vector<OrderDetail>> sink) {
        std::shared_ptr<ReportRepository> reports = ref.watch(reportRepositoryProvider);
        std::shared_ptr<WatchedQuery<std::vector<OrderDetail>>> watch = reports->watchSalesInRange(
            QDateTime::fromMSecsSinceEpoch(range.fromMs, Qt::UTC), QDateTime::fromMSecsSinceEpoch(range.toMs, Qt::UTC),
            [sink](const std::vector<OrderDetail>& sold) { sink.add(sold); });
        ref.onDispose([watch, reports]() mutable {
            watch.reset();
            reports.reset();
        });
    },
    { .name = "homeSalesProvider", .autoDispose = true });

const state::StreamProviderFamily<std::optional<ShiftRow>, QString> homeOwnShiftProvider(
    [](state::Ref& ref, const QString& userId, state::StreamSink<std::optional<ShiftRow>> sink) {
        std::shared_ptr<ShiftRepository> shifts = ref.watch(shiftRepositoryProvider);
        // Narrows the query to this user's shift. An empty result is passed on as well, so
        // listeners learn when the shift closes.
        std::shared_ptr<WatchedQuery<std::optional<ShiftRow>>> watch = shifts->watchCurrentOpenShift(
            std::nullopt, userId, [sink](const std::optional<ShiftRow>& shift) { sink.add(shift); });
        ref.onDispose([watch, shifts]() mutable {
            watch.reset();
            shifts.reset();
        });
    },
    { .name = "homeOwnShiftProvider", .autoDispose = true });

} // namespace tarlex::home
