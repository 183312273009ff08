/*
 * Builds the figures of one shift from repository reads and publishes them again as the data
 * changes. A reading starts in readShiftFigures, which loads the shift with its counts, payments,
 * orders and other cash movements and passes them to figuresOf. That function reads nothing
 * itself: it derives the opening floats, then the expected cash, then the drawer lines, and adds
 * the summary and the tax. shiftFiguresProvider repeats the whole reading through a watched query,
 * while currentShiftProvider follows the open shift of this till or member.
 */
#include "features/shifts/state/shift_figures.h"

#include "app_state/session/app_session.h"
#include "core/money/checked_math.h"
#include "data/providers/data_providers.h"
#include "data/providers/shift_repository_provider.h"
#include "data/providers/watch_stream.h"
#include "data/repositories/shift_repository.h"
#include "features/shifts/state/sales_env.h"
#include "features/shifts/state/shift_access.h"

namespace tarlex::shifts {

std::vector<ShiftPayment> drawerPayments(const std::vector<ShiftPaymentRow>& rows)
{
    return drawerPaymentsOf(rows);
}

// Only the refunds read also takes the till id, and only the expenses read takes the closing time;
// debt payments and customer cash-outs go by the shift id alone.
DrawerExtras drawerExtrasOf(ShiftRepository& shifts, const QString& shiftId, const std::optional<QString>& terminalId,
    const std::optional<QDateTime>& closedAt)
{
    DrawerExtras extras;
    extras.debtPayments = shifts.debtPaymentsForShift(shiftId);
    extras.refunds = shifts.refundsForShift(shiftId, terminalId);
    extras.expenses = shifts.expensesForShift(shiftId, closedAt);
    extras.customerCashOuts = shifts.cashOutsForShift(shiftId);
    return extras;
}

// A currency without a stored count gets no entry at all, rather than an entry of 0.
std::map<QString, int64_t> openingOf(const std::vector<ShiftCountRow>& counts)
{
    std::map<QString, int64_t> opening;
    for (const ShiftCountRow& row : counts)
        opening[row.currencyCode] = row.openingMinor;
    return opening;
}

std::vector<CashExpectation> expectedFor(const std::vector<ShiftPaymentRow>& payments,
    const std::map<QString, int64_t>& opening, const std::vector<QString>& storeOrder, const DrawerExtras& extras)
{
    // The extras are copied member by member into the type the drawer rules take, so a new kind of
    // movement has to be added both in drawerExtrasOf and here, or it never reaches expectedCash.
    DrawerMovements movements;
    movements.debtPayments = extras.debtPayments;
    movements.refunds = extras.refunds;
    movements.expenses = extras.expenses;
    movements.customerCashOuts = extras.customerCashOuts;
    return sortByStore(expectedCash(drawerPayments(payments), opening, movements), storeOrder,
        [](const CashExpectation& e) -> const QString& { return e.currencyCode; });
}

// Joins the currencies that must be shown with the amounts that exist. With USD as primary, EUR
// priced and an expectation for USD alone, the USD line is copied as it is and EUR gets a blank
// line, so the cashier can still count a currency that has not moved.
std::vector<CashExpectation> drawerOf(const std::vector<CashExpectation>& expected,
    const std::vector<QString>& pricedCurrencies, const QString& primaryCode, const std::vector<QString>& storeOrder)
{
    std::vector<CashExpectation> lines;
    for (const QString& code : drawerCurrencies(pricedCurrencies, primaryCode, expected)) {
        const auto found = std::find_if(
            expected.begin(), expected.end(), [&code](const CashExpectation& e) { return e.currencyCode == code; });
        if (found != expected.end()) {
            lines.push_back(*found);
        } else {
            CashExpectation blank;
            blank.currencyCode = code;
            lines.push_back(blank);
        }
    }
    // The lines were gathered in the order drawerCurrencies gave them, so the store order has to
    // be applied once more here.
    return sortByStore(
        std::move(lines), storeOrder, [](const CashExpectation& e) -> const QString& { return e.currencyCode; });
}

// The lines decide which currencies come out: an amount in `counted` whose code has no line is not
// carried over. Pass the complete drawer, not a filtered part of it.
std::vector<ShiftCloseCount> closeCountsOf(
    const std::vector<CashExpectation>& lines, const std::map<QString, int64_t>& counted)
{
    std::vector<ShiftCloseCount> out;
    for (const CashCount& count : countCash(lines, counted)) {
        out.push_back(ShiftCloseCount { .currencyCode = count.currencyCode,
            .expectedMinor = count.expectedMinor,
            .countedMinor = count.countedMinor,
            .varianceMinor = count.differenceMinor });
    }
    return out;
}

std::vector<ShiftOrder> shiftOrders(const std::vector<OrderDetail>& orders)
{
    return shiftOrdersOf(orders);
}

// Amounts in different currencies cannot be added, so foreign orders are skipped, not converted.
// With USD as primary, valid USD orders taxed 120 and 80, a voided USD order taxed 50 and a EUR
// order taxed 30 give 200.
int64_t shiftTaxMinor(const std::vector<OrderDetail>& orders, const QString& primaryCode)
{
    int64_t tax = 0;
    for (const OrderDetail& detail : orders) {
        if (!detail.order.voidedAt && detail.order.currencyCode == primaryCode)
            addTo(tax, detail.order.taxMinor);
    }
    return tax;
}

// Works on its arguments alone, so the same inputs can be recomputed without a repository. The
// extras, payments and orders must all belong to `shift`; nothing here checks that.
ShiftFigures figuresOf(const std::vector<ShiftCountRow>& counts, const DrawerExtras& extras,
    const std::vector<OrderDetail>& orders, const std::vector<ShiftPaymentRow>& payments,
    const std::vector<QString>& pricedCurrencies, const QString& primaryCode, const ShiftRow& shift,
    const std::vector<QString>& storeOrder)
{
    ShiftFigures figures;
    figures.shift = shift;
    figures.counts
        = sortByStore(counts, storeOrder, [](const ShiftCountRow& row) -> const QString& { return row.currencyCode; });
    figures.drawer = drawerOf(
        expectedFor(payments, openingOf(counts), storeOrder, extras), pricedCurrencies, primaryCode, storeOrder);
    figures.summary = summarize(shiftOrders(orders), primaryCode);
    figures.taxMinor = shiftTaxMinor(orders, primaryCode);
    return figures;
}

std::optional<ShiftFigures> readShiftFigures(
    ShiftRepository& shifts, const QString& shiftId, const SalesEnv& env, const std::vector<QString>& pricedCurrencies)
{
    // Read first, so that an unknown id ends the reading before the other queries run.
    const std::optional<ShiftDetail> detail = shifts.shiftDetail(shiftId);
    if (!detail)
        return std::nullopt;
    const std::vector<ShiftPaymentRow> payments = shifts.paymentsForShift(shiftId);
    const std::vector<OrderDetail> orders = shifts.ordersForShift(shiftId);
    // The closing time comes from the row just read, which ties the expenses to the same state of
    // the shift that the figures carry.
    const DrawerExtras extras = drawerExtrasOf(shifts, shiftId, env.localTerminalId, detail->shift.closedAt);
    return figuresOf(detail->counts, extras, orders, payments, pricedCurrencies, env.primaryCurrency(), detail->shift,
        env.currencies);
}

// The watch reruns only for tables named here. If a repository read behind readShiftFigures starts
// using another table, its name must be added, or the shown figures stay stale after a change
// there.
TableSet shiftFiguresTables()
{
    return TableSet { QStringLiteral("cashier_shifts"), QStringLiteral("shift_cash_counts"), QStringLiteral("orders"),
        QStringLiteral("order_payments"), QStringLiteral("customer_ledger_entries"), QStringLiteral("order_voids"),
        QStringLiteral("expenses") };
}

const state::StreamProviderFamily<std::optional<ShiftFigures>, QString> shiftFiguresProvider(
    [](state::Ref& ref, const QString& shiftId, state::StreamSink<std::optional<ShiftFigures>> sink) {
        const state::AsyncValue<std::optional<SalesEnv>> env = ref.watch(salesEnvProvider);
        const state::AsyncValue<std::vector<QString>> priced = ref.watch(pricedCurrenciesProvider);
        // An error counts only when there is no value; if an earlier value is still held beside
        // the error, the figures go on with it.
        if (env.hasError() && !env.hasValue()) {
            sink.addError(std::make_exception_ptr(*env.error()));
            return;
        }
        // The environment must have a value, but for the priced currencies an error is enough to
        // continue.
        if (!env.hasValue() || (!priced.hasValue() && !priced.hasError()))
            return; // rebuilt when they arrive
        // Loaded, but no store is set up: none is published and no watch is started.
        if (!env.value()) {
            sink.add(std::nullopt);
            return;
        }
        std::shared_ptr<ShiftRepository> shifts = ref.watch(shiftRepositoryProvider);
        std::shared_ptr<AppDatabase> database = ref.watch(appDatabaseProvider);
        const SalesEnv environment = *env.value();
        // After a failure without a value the list is empty, so the drawer falls back to the
        // primary currency and those that moved instead of failing as a whole.
        const std::vector<QString> currencies = priced.hasValue() ? priced.value() : std::vector<QString> {};
        // A watched read never runs beside itself and gathers the commits of one turn, so a
        // burst of sales recomputes once, with the latest state.
        auto watch = std::make_unique<WatchedQuery<std::optional<ShiftFigures>>>(
            database->db(), shiftFiguresTables(),
            [raw = shifts.get(), shiftId, environment, currencies] {
                return readShiftFigures(*raw, shiftId, environment, currencies);
            },
            streamListener(sink));
        // The reader above holds only a raw repository pointer, so the shared pointers are handed
        // over together with the watch. Dropping them here could leave it reading through a
        // dangling pointer.
        keepWatch(ref, std::move(watch), shifts, database);
    },
    { .name = "shiftFiguresProvider", .autoDispose = true });

namespace {

// Narrows the signed-in user to the id, the only part of it that currentShiftProvider needs.
const state::Provider<std::optional<QString>> currentUserIdProvider(
    [](state::Ref& ref) -> std::optional<QString> {
        const std::optional<app_state::SessionUser> user = ref.watch(app_state::currentUserProvider);
        if (!user)
            return std::nullopt;
        return user->userId;
    },
    { .name = "shiftsCurrentUserIdProvider", .autoDispose = true });

} // namespace

const state::StreamProvider<std::optional<ShiftRow>> currentShiftProvider(
    [](state::Ref& ref, state::StreamSink<std::optional<ShiftRow>> sink) {
        std::shared_ptr<ShiftRepository> shifts = ref.watch(shiftRepositoryProvider);
        const std::optional<QString> userId = ref.watch(currentUserIdProvider);
        const std::optional<QString> terminalId = ref.watch(localTerminalIdProvider);
        // With neither a till nor a member there is nothing to search by, so none is published
        // without starting a watch.
        if (!terminalId && !userId) {
            sink.add(std::nullopt);
            return;
        }
        // Exactly one criterion is passed. The till wins when both are known, so a shift opened on
        // this till by another member is still found.
        keepWatch(ref,
            terminalId ? shifts->watchCurrentOpenShift(terminalId, std::nullopt, streamListener(sink))
                       : shifts->watchCurrentOpenShift(std::nullopt, userId, streamListener(sink)),
            shifts);
    },
    { .name = "currentShiftProvider", .autoDispose = true });

} // namespace tarlex::shifts
