// The loader's records for the shift report, the customer statement and the payslip.

#include "services/print_service/print_data_loader.h"

#include "core/back_office/shift.h"
#include "data/db/app_database.h"
#include "data/db/table_access.h"
#include "data/repositories/customer_repository.h"
#include "data/repositories/payroll_access.h"
#include "data/repositories/payroll_repository.h"
#include "data/repositories/shift_repository.h"

#include "core/money/checked_math.h"

namespace tarlex {

namespace {

// Compared exactly with a cash-out's methodKey: a row with any other key adds nothing to the cash
// column.
const QString kCash = QStringLiteral("cash");

// A ledger entry takes its time as text, so the moment is first moved to UTC: 14:30 at +02:00
// becomes 12:30:00.000Z, and two entries made under different offsets still compare as moments.
QString isoUtcOf(const QDateTime& at)
{
    return at.toUTC().toString(Qt::ISODateWithMs);
}

using Sums = std::map<QString, int64_t>;

// Looks the code up without inserting it, as the map is const; a currency with no outgoings yields
// 0 and its line is still printed.
int64_t sumOf(const Sums& sums, const QString& code)
{
    const auto found = sums.find(code);
    return found == sums.end() ? 0 : found->second;
}

// What the drawer paid out while the shift ran. Expenses count whatever the expenses switch
// says: the drawer's expected cash counts them too, and a line that hid them would leave the
// expected amount unexplained.
struct DrawerOutgoings {
    std::vector<DrawerOutflow> expenses;
    std::vector<DrawerDebtPayment> cashOuts;

    // Adds up per currency and never across currencies: 500 and 300 in EUR with 200 in USD give
    // EUR 800 and USD 200. A code met for the first time starts at 0, because the map's operator[]
    // value-initializes the new amount.
    Sums expenseSums() const
    {
        Sums sums;
        for (const DrawerOutflow& e : expenses)
            addTo(sums[e.currencyCode], e.amountMinor);
        return sums;
    }
    // Only cash leaves the drawer, so a payout by another method is skipped here. The list itself
    // keeps all rows, and openCountLines hands it on unfiltered.
    Sums cashOutSums() const
    {
        Sums sums;
        for (const DrawerDebtPayment& c : cashOuts) {
            if (c.methodKey == kCash)
                addTo(sums[c.currencyCode], c.amountMinor);
        }
        return sums;
    }
};

// For a closed shift the expected, counted and variance amounts are those stored with the count
// and are not worked out again; only the two outgoing columns are summed here. The count rows
// decide the lines: a currency that has outgoings but no count row gets no line.
std::vector<printing::ShiftCountLine> closedCountLines(const ShiftDetail& detail, const DrawerOutgoings& out)
{
    const Sums expenses = out.expenseSums();
    const Sums cashOuts = out.cashOutSums();
    std::vector<printing::ShiftCountLine> lines;
    for (const ShiftCountRow& row : detail.counts) {
        lines.push_back(printing::ShiftCountLine { .currencyCode = row.currencyCode,
            .openingMinor = row.openingMinor,
            .expectedMinor = row.expectedMinor,
            .countedMinor = row.countedMinor,
            .varianceMinor = row.varianceMinor,
            .expensesMinor = sumOf(expenses, row.currencyCode),
            .cashOutsMinor = sumOf(cashOuts, row.currencyCode) });
    }
    return lines;
}

// The drawer as it stands: the same inputs as the count at closing, so that the report of an
// open shift shows what the count will expect.
std::vector<printing::ShiftCountLine> openCountLines(
    Database& db, const SchemaTables& tables, const ShiftDetail& detail, const DrawerOutgoings& out)
{
    const std::vector<ShiftPayment> payments = drawerPaymentsOf(readShiftPayments(db, tables, detail.shift.id));
    std::map<QString, int64_t> opening;
    // Keyed by currency for expectedCash; should a code come twice, the later amount replaces the
    // earlier one.
    for (const auto& [code, amount] : detail.openingByCurrency())
        opening[code] = amount;
    DrawerMovements movements;
    movements.debtPayments = readShiftDebtPayments(db, detail.shift.id);
    movements.expenses = out.expenses;
    movements.customerCashOuts = out.cashOuts;
    movements.refunds = readShiftRefunds(db, tables, detail.shift.id, detail.shift.terminalId);

    std::vector<printing::ShiftCountLine> lines;
    // The lines follow the currencies that expectedCash answers with, and both outgoing columns
    // are taken from its result, so they belong to the same calculation as the expected amount.
    for (const CashExpectation& e : expectedCash(payments, opening, movements)) {
        lines.push_back(printing::ShiftCountLine { .currencyCode = e.currencyCode,
            .openingMinor = e.openingMinor,
            .expectedMinor = e.expectedMinor,
            .countedMinor = std::nullopt,
            .varianceMinor = std::nullopt,
            .expensesMinor = e.expensesMinor,
            .cashOutsMinor = e.cashOutMinor });
    }
    return lines;
}

// Answers none for a user without a member row, so each caller has to decide what to print instead
// of the name. The emptiness check must come before front(), which is undefined on an empty
// vector.
std::optional<MemberRow> memberOn(Database& db, const SchemaTables& tables, const QString& userId)
{
    std::vector<MemberRow> rows
        = selectRows(db, tables.members(), QStringLiteral("WHERE \"user_id\" = ? LIMIT 1"), { userId });
    if (rows.empty())
        return std::nullopt;
    return std::move(rows.front());
}

} // namespace

// Shared by all three documents. The store stays none when its table is empty, which the callers
// treat as having no document; the currencies are sorted by code, so their order does not depend
// on how the rows are stored.
StoreReads readStoreReads(Database& db, const SchemaTables& tables)
{
    StoreReads reads;
    std::vector<StoreRow> stores = selectRows(db, tables.stores(), QStringLiteral("LIMIT 1"));
    if (!stores.empty())
        reads.store = std::move(stores.front());
    reads.currencies = selectRows(db, tables.currencies(), QStringLiteral("ORDER BY \"code\""));
    return reads;
}

// Works only through the connection handed in and touches no loader state. The data is set as the
// last step, so a result either holds a complete report or none; the store and currencies are
// filled in both cases.
ShiftReportReads readShiftReport(Database& db, const SchemaTables& tables, const QString& shiftId)
{
    ShiftReportReads reads;
    const std::optional<ShiftDetail> detail = readShiftDetail(db, tables, shiftId);
    reads.around = readStoreReads(db, tables);
    // A reference into the result being built, so the result must not be moved or its store reset
    // while the fields below are still being copied.
    const std::optional<StoreRow>& store = reads.around.store;
    if (!detail || !store)
        return reads;
    const ShiftRow& shift = detail->shift;
    const QString& primary = store->primaryCurrencyCode;

    printing::ShiftReportData data;
    data.storeName = store->name;
    const std::optional<MemberRow> member = memberOn(db, tables, shift.userId);
    // A shift whose user has no member row still gets its report, with a dash for the name.
    data.cashierName = member ? member->name : QStringLiteral("—");
    data.openedAt = shift.openedAt;
    data.closedAt = shift.closedAt;
    data.timeZone = printTimeZone(store);
    data.currencyCode = primary;
    data.notes = shift.notes;

    const std::vector<OrderDetail> orders = readShiftOrders(db, tables, shiftId);
    for (const OrderDetail& order : orders) {
        // Minor units of different currencies cannot be added, and a voided order owes no tax.
        // With orders taxed 190 and 60 in the primary currency, 100 in another, and a voided one
        // of 50, the total is 250.
        if (!order.order.voidedAt && order.order.currencyCode == primary)
            addTo(data.taxMinor, order.order.taxMinor);
    }
    data.summary = summarize(shiftOrdersOf(orders), primary);

    DrawerOutgoings outgoings;
    outgoings.expenses = readShiftExpenses(db, shiftId, shift.closedAt);
    outgoings.cashOuts = readShiftCashOuts(db, shiftId);
    // The closing time alone picks the source: stored count rows once it is set, otherwise an
    // expectation computed now from the shift's payments and movements.
    data.counts
        = shift.closedAt ? closedCountLines(*detail, outgoings) : openCountLines(db, tables, *detail, outgoings);
    reads.data = std::move(data);
    return reads;
}

// The time given is only stamped on the statement; it does not limit which ledger entries are
// read. An unknown customer or a missing store leaves the data none.
StatementReads readStatement(Database& db, const SchemaTables& tables, const QString& customerId, const QDateTime& asOf)
{
    StatementReads reads;
    const std::optional<CustomerRow> customer = readCustomer(db, tables, customerId);
    reads.around = readStoreReads(db, tables);
    const std::optional<StoreRow>& store = reads.around.store;
    if (!customer || !store)
        return reads;
    printing::StatementData data;
    data.storeName = store->name;
    data.customerName = customer->name;
    data.customerPhone = customer->phone;
    data.asOf = asOf;
    data.timeZone = printTimeZone(store);
    data.currencyCode = store->primaryCurrencyCode;
    // Entries keep the order in which they were read, and each carries its own currency, which may
    // differ from the statement's.
    for (const LedgerEntryRow& row : readLedgerEntries(db, tables, customerId))
        data.entries.push_back(
            LedgerEntry { row.id, row.typeKey, row.currencyCode, row.amountMinor, isoUtcOf(row.createdAt) });
    reads.data = std::move(data);
    return reads;
}

// Needs the payout, the store and the payout's employee; when one is missing the data stays none.
PayslipReads readPayslip(Database& db, const SchemaTables& tables, const QString& payoutId)
{
    PayslipReads reads;
    const std::optional<SalaryPayoutRow> payout = readPayout(db, tables, payoutId);
    reads.around = readStoreReads(db, tables);
    const std::optional<StoreRow>& store = reads.around.store;
    if (!payout || !store)
        return reads;
    const std::optional<EmployeeRow> employee = employeeRow(db, tables, payout->employeeId);
    if (!employee)
        return reads;
    printing::PayslipData data;
    data.storeName = store->name;
    data.timeZone = printTimeZone(store);
    data.employeeName = employee->name;
    data.jobTitle = employee->jobTitle;
    data.monthYear = payout->monthYear;
    data.paidAt = payout->paidAt;
    // The payer is optional twice over: the payout may name nobody, or name a user with no member
    // row. In both cases the name keeps its default and the slip is still produced.
    if (payout->paidByUserId) {
        if (const std::optional<MemberRow> payer = memberOn(db, tables, *payout->paidByUserId))
            data.paidByName = payer->name;
    }
    data.currencyCode = payout->currencyCode;
    // The totals are copied from the payout as stored, not summed from the entries below, which
    // serve only as the itemized list.
    data.baseMinor = payout->baseMinor;
    data.bonusesMinor = payout->bonusesMinor;
    data.advancesMinor = payout->advancesMinor;
    data.penaltiesMinor = payout->penaltiesMinor;
    data.netMinor = payout->netMinor;
    for (const EmployeeAdvanceRow& entry : readPayoutEntries(db, tables, payoutId))
        data.entries.push_back(
            printing::PayslipEntry { entry.typeKey, entry.reason, entry.createdAt, entry.amountMinor });
    reads.data = std::move(data);
    return reads;
}

// The reading function only reads; registering the currencies is left to this caller, and happens
// only when there is a report to print. A caller that uses the reading function directly has to
// register them itself.
std::optional<printing::ShiftReportData> PrintDataLoader::shiftReport(const QString& shiftId) const
{
    if (!m_shifts)
        return std::nullopt;
    ShiftReportReads reads = readShiftReport(m_database->db(), *m_database, shiftId);
    if (reads.data)
        registerCurrencyRows(reads.around.currencies);
    // The explicit move matters: a member of a local is not moved implicitly on return, so without
    // it the whole report would be copied.
    return std::move(reads.data);
}

std::optional<printing::StatementData> PrintDataLoader::statement(
    const QString& customerId, const QDateTime& asOf) const
{
    StatementReads reads = readStatement(m_database->db(), *m_database, customerId, asOf);
    if (reads.data)
        registerCurrencyRows(reads.around.currencies);
    return std::move(reads.data);
}

// Both repositories must be present, since a slip joins a payout with its employee; otherwise the
// answer is none before the database is touched.
std::optional<printing::PayslipData> PrintDataLoader::payslip(const QString& payoutId) const
{
    if (!m_payroll || !m_employees)
        return std::nullopt;
    PayslipReads reads = readPayslip(m_database->db(), *m_database, payoutId);
    if (reads.data)
        registerCurrencyRows(reads.around.currencies);
    return std::move(reads.data);
}

} // namespace tarlex
