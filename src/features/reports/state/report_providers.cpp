/*
 * Forms a chain of providers that leads from the current store to its report and on to the net
 * profit. The environment gathers the store, whether costs are on the device, and the second
 * currency with its rate. A report request is resolved with it into a time window and settings,
 * which together key the snapshot summed from the sales. The net profit then adds expenses and
 * salary payouts to that snapshot. Each step returns without a value while an input is loading,
 * and sends an explicit none or null when there is nothing to report.
 */
#include "features/reports/state/report_providers.h"

#include "app_state/session/app_session.h"
#include "app_state/session/store_context.h"
#include "core/support/released_off_thread.h"
#include "data/db/table_access.h"
#include "data/providers/data_providers.h"
#include "data/providers/expense_repository_provider.h"
#include "data/providers/report_repository_provider.h"
#include "data/providers/watch_stream.h"
#include "data/repositories/expense_repository.h"
#include "data/repositories/report_repository.h"
#include "features/pos/state/pos_providers.h"
#include "features/pos/state/pos_setup_providers.h"
#include "features/shell/state/shell_sources.h"

#include <QHashFunctions>

namespace tarlex::reports {

namespace {

// Passes an input's error on, and tells whether the input has its value.
template <class T, class Sink> bool ready(const state::AsyncValue<T>& input, const Sink& sink)
{
    // An error is passed on only when there is no value beside it; an input that still holds a
    // value goes on being used.
    if (input.hasError() && !input.hasValue()) {
        sink.addError(std::make_exception_ptr(*input.error()));
        return false;
    }
    // False here means the input is still loading. Nothing was sent, so the caller just returns
    // and its own listeners keep waiting.
    return input.hasValue();
}

} // namespace

// Both bounds count, since different windows often share one of them. Equal windows must hash
// alike for a window to work as a key.
size_t qHash(const SalesWindow& window, size_t seed) noexcept
{
    return qHashMulti(seed, window.fromMs, window.toMs);
}

// Wraps the program's list as a provider, so that readers such as reportPorts take it from the
// container instead of calling the function.
const state::Provider<ReportFigures> reportFiguresProvider(
    [](state::Ref&) { return reportFigures(); }, { .name = "reportFiguresProvider" });

const state::StreamProvider<std::optional<ReportEnv>> reportEnvProvider(
    [](state::Ref& ref, state::StreamSink<std::optional<ReportEnv>> sink) {
        const auto store = ref.watch(app_state::currentStoreProvider);
        if (!ready(store, sink))
            return;
        // Having no store is an answer, unlike loading: it is sent as none, which reportProvider
        // turns into a null report.
        if (!store.value()) {
            sink.add(std::nullopt);
            return;
        }
        // Both are watched before either is tested, so that the second does not wait for the first
        // to load.
        const auto profile = ref.watch(shell::deviceProfileProvider);
        const auto priced = ref.watch(pos::pricedCurrenciesProvider);
        if (!ready(profile, sink) || !ready(priced, sink))
            return;
        ReportEnv env;
        env.store = *store.value();
        // Only a till hides cost prices: a device without a profile keeps them (payroll, in
        // contrast, needs the profile to say "owner").
        env.costOnDevice = profile.value() != QStringLiteral("terminal");
        if (!priced.value().empty()) {
            // Only the first priced currency becomes the second one. With none priced, the code
            // and the rate both stay empty.
            const QString second = priced.value().front();
            env.secondaryCurrencyCode = second;
            const auto rate = ref.watch(pos::posRateProvider({ second, env.store.primaryCurrencyCode }));
            if (!ready(rate, sink))
                return;
            // Without a row, or with a rate of zero or less, the second currency is kept but has
            // no rate, so its revenue cannot be converted. The direction is taken from the row's
            // own base and quote, not from the order in which the pair was asked for.
            if (const std::optional<ExchangeRateRow>& row = rate.value(); row && row->rateMicros > 0)
                env.rate = RateContext { row->baseCode, row->quoteCode, row->rateMicros };
        }
        sink.add(std::move(env));
    },
    { .name = "reportEnvProvider", .autoDispose = true });

// The rate, the second currency and the time zone are left out. That is allowed, because equal
// queries still hash alike; queries that differ only in those land on the same hash, and telling
// them apart is left to equality.
size_t qHash(const SnapshotQuery& query, size_t seed) noexcept
{
    const ReportSettings& s = query.settings;
    return qHashMulti(
        seed, query.window, s.primaryCode, s.mayReadProfit, s.costOnDevice, s.range.fromDay, s.range.toDay);
}

const state::StreamProviderFamily<std::shared_ptr<const ReportSnapshot>, SnapshotQuery> reportSnapshotProvider(
    [](state::Ref& ref, const SnapshotQuery& query, state::StreamSink<std::shared_ptr<const ReportSnapshot>> sink) {
        std::shared_ptr<ReportRepository> reports = ref.watch(reportRepositoryProvider);
        // The fold takes its own copy of the settings: `query` is only a reference, and the watch
        // may run the fold after this builder has returned.
        const auto sum = [settings = query.settings](Database& db, int64_t fromMs, int64_t toMs) {
            // A month's figures hold a row for every product sold: the screen that lets the last
            // of them go (a member switching, the screen closed) does not wait for their free.
            return shareReleasedOffThread(readReportSnapshot(db, settings, fromMs, toMs));
        };
        // The bounds are instants, so writing them as UTC moves nothing. The store's time zone was
        // already applied when reportProvider resolved the range.
        keepWatch(ref,
            reports->watchSalesFold<std::shared_ptr<const ReportSnapshot>>(
                QDateTime::fromMSecsSinceEpoch(query.window.fromMs, Qt::UTC),
                QDateTime::fromMSecsSinceEpoch(query.window.toMs, Qt::UTC), sum, streamListener(sink)),
            reports);
    },
    { .name = "reportSnapshotProvider", .autoDispose = true });

const state::StreamProviderFamily<std::shared_ptr<const ReportSnapshot>, ReportRequest> reportProvider(
    [](state::Ref& ref, const ReportRequest& request, state::StreamSink<std::shared_ptr<const ReportSnapshot>> sink) {
        // A lock sums nothing for the signed-out session and drops the last member's figures:
        // the next member's are summed at their unlock, with their own rights.
        if (!ref.watch(app_state::signedInProvider)) {
            sink.add(nullptr);
            return;
        }
        const QDateTime now = ref.watch(appClockProvider)->now();
        const bool mayReadProfit = ref.watch(app_state::canProvider(QStringLiteral("report.profit.read")));
        const auto env = ref.watch(reportEnvProvider);
        if (!ready(env, sink))
            return;
        if (!env.value()) {
            sink.add(nullptr);
            return;
        }
        const ReportEnv& environment = *env.value();
        const std::optional<QString> zone = environment.store.timezone;
        const ReportRange range = resolveReportRange(request, now, zone);
        // The window holds the range as absolute milliseconds. The right to read profit and the
        // cost flag are part of the key, so a member without the right asks for a snapshot of
        // their own rather than a filtered view of one summed with profit.
        SnapshotQuery query;
        query.window = { range.start.toMSecsSinceEpoch(), range.end.toMSecsSinceEpoch() };
        query.settings = { .mayReadProfit = mayReadProfit,
            .costOnDevice = environment.costOnDevice,
            .primaryCode = environment.store.primaryCurrencyCode,
            .range = range,
            .rate = environment.rate,
            .secondaryCode = environment.secondaryCurrencyCode,
            .timeZone = zone };
        const auto snapshot = ref.watch(reportSnapshotProvider(query));
        if (!ready(snapshot, sink))
            return;
        sink.add(snapshot.value());
    },
    { .name = "reportProvider", .autoDispose = true });

namespace {

using DayPair = std::pair<QString, QString>;

// The expenses whose day lies in the inclusive range, voided ones too.
const state::StreamProviderFamily<std::vector<ExpenseRow>, DayPair> rangeExpensesProvider(
    [](state::Ref& ref, const DayPair& days, state::StreamSink<std::vector<ExpenseRow>> sink) {
        // The bounds are day texts, both included, unlike the payouts below, which are cut by
        // instants.
        std::shared_ptr<ExpenseRepository> expenses = ref.watch(expenseRepositoryProvider);
        keepWatch(ref, expenses->watchBetween(days.first, days.second, streamListener(sink)), expenses);
    },
    { .name = "rangeExpensesProvider", .autoDispose = true });

// The salary payouts paid in [fromMs, toMs): the whole table is watched and filtered here.
const state::StreamProviderFamily<std::vector<SalaryPayoutRow>, SalesWindow> rangePayoutsProvider(
    [](state::Ref& ref, const SalesWindow& window, state::StreamSink<std::vector<SalaryPayoutRow>> sink) {
        std::shared_ptr<AppDatabase> database = ref.watch(appDatabaseProvider);
        keepWatch(ref,
            watchRows(database->db(), database->salaryPayouts(), QString(), {},
                streamHandler<std::vector<SalaryPayoutRow>>(sink,
                    [sink, window](const std::vector<SalaryPayoutRow>& rows) {
                        std::vector<SalaryPayoutRow> paid;
                        for (const SalaryPayoutRow& row : rows) {
                            const int64_t at = row.paidAt.toMSecsSinceEpoch();
                            // The end is excluded, so a payout on the border of two adjoining
                            // ranges counts once: for a window from 1000 to 2000, one paid at 1000
                            // is in and one paid at 2000 belongs to the next.
                            if (at >= window.fromMs && at < window.toMs)
                                paid.push_back(row);
                        }
                        // Sent even when empty, as reportNetProvider waits for a value and would
                        // otherwise stay loading in a range without payouts.
                        sink.add(std::move(paid));
                    })),
            database);
    },
    { .name = "rangePayoutsProvider", .autoDispose = true });

const state::StreamProvider<std::vector<ExpenseCategoryRow>> allCategoriesProvider(
    [](state::Ref& ref, state::StreamSink<std::vector<ExpenseCategoryRow>> sink) {
        std::shared_ptr<ExpenseRepository> expenses = ref.watch(expenseRepositoryProvider);
        keepWatch(ref, expenses->watchCategories(streamListener(sink), true), expenses);
    },
    { .name = "allCategoriesProvider", .autoDispose = true });

} // namespace

// The result is compared field by field. A field added to either struct has to be added here too,
// or two values that differ only in it count as equal.
bool operator==(const NetProfitData& a, const NetProfitData& b)
{
    const auto same = [](const NetProfitResult& x, const NetProfitResult& y) {
        return x.hasCosts == y.hasCosts && x.lines == y.lines && x.netMinor == y.netMinor
            && x.categories == y.categories && x.unconvertedExpenses == y.unconvertedExpenses
            && x.unconvertedPayroll == y.unconvertedPayroll;
    };
    return same(a.result, b.result) && a.currencyCode == b.currencyCode && a.categories == b.categories
        && a.expensesEnabled == b.expensesEnabled;
}

// The gates come first, from the store's features to the member's right, so that the report, the
// expenses and the payouts are not even watched when no net profit may be shown. After them, none
// is a final answer, while a bare return means an input is still loading.
const state::StreamProviderFamily<std::optional<NetProfitData>, ReportRequest> reportNetProvider(
    [](state::Ref& ref, const ReportRequest& request, state::StreamSink<std::optional<NetProfitData>> sink) {
        const StoreFeatures features = ref.watch(app_state::storeFeaturesProvider);
        if (!features.expensesEnabled && !features.payrollEnabled) {
            sink.add(std::nullopt);
            return;
        }
        if (!ref.watch(app_state::canProvider(QStringLiteral("report.profit.read")))) {
            sink.add(std::nullopt);
            return;
        }
        const auto report = ref.watch(reportProvider(request));
        const auto env = ref.watch(reportEnvProvider);
        if (!ready(report, sink) || !ready(env, sink))
            return;
        if (!report.value() || !env.value()) {
            sink.add(std::nullopt);
            return;
        }
        const ReportSnapshot& snapshot = *report.value();
        // These two notes mean that profit is withheld, and a net figure would reveal it or be
        // built without it. A range with noCostRecorded goes on.
        if (snapshot.profitNote == ProfitNote::costNotOnDevice || snapshot.profitNote == ProfitNote::ownerOnly) {
            sink.add(std::nullopt);
            return;
        }
        // A feature that is switched off leaves its list empty and its table unwatched. The flags
        // go to netProfit beside the lists, so that it can tell a disabled feature from a range
        // without entries.
        std::vector<NetProfitExpense> expenses;
        if (features.expensesEnabled) {
            const auto rows = ref.watch(rangeExpensesProvider({ snapshot.range.fromDay, snapshot.range.toDay }));
            if (!ready(rows, sink))
                return;
            expenses = netProfitExpenses(rows.value());
        }
        std::vector<NetProfitPayout> payouts;
        if (features.payrollEnabled) {
            // These are the same bounds reportProvider used for the sales window, so payouts and
            // sales cover the same stretch of time.
            const auto rows = ref.watch(rangePayoutsProvider(
                { snapshot.range.start.toMSecsSinceEpoch(), snapshot.range.end.toMSecsSinceEpoch() }));
            if (!ready(rows, sink))
                return;
            // Each payout keeps its own currency here; nothing is converted before netProfit.
            for (const SalaryPayoutRow& row : rows.value())
                payouts.push_back({ row.currencyCode, row.netMinor });
        }
        // Waited for even when expenses are off, so a store with payroll alone also gets its
        // result only once the categories have loaded.
        const auto categories = ref.watch(allCategoriesProvider);
        if (!ready(categories, sink))
            return;
        // Only the two currency codes are passed on, not the rate's number. Without a rate the
        // pair stays none.
        std::optional<RatePair> pair;
        if (const std::optional<RateContext>& rate = env.value()->rate)
            pair = RatePair { rate->baseCode, rate->quoteCode };
        // Profit is absent when no cost was recorded. The sales then contribute 0, and the
        // expenses and payouts are set against that.
        const int64_t salesProfit = snapshot.profit ? snapshot.profit->grossProfitMinor : 0;
        NetProfitData data;
        data.currencyCode = snapshot.currencyCode;
        data.result = netProfit(expenses, features.expensesEnabled, payouts, features.payrollEnabled,
            snapshot.currencyCode, pair, salesProfit);
        data.categories = categories.value();
        data.expensesEnabled = features.expensesEnabled;
        sink.add(std::move(data));
    },
    { .name = "reportNetProvider", .autoDispose = true });

} // namespace tarlex::reports
