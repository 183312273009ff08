/*
 * Turns the payroll tables into what the pages show. Stream providers forward repository and table
 * watches, and two combining providers join them, one for a single employee and one for all of
 * them. Both go through payrollLine, so an employee's wage, open entries and settled state follow
 * the same rules in either place. The combiners report an error first, then loading, and give data
 * once their inputs have values. The month comes from its own provider and decides which payouts
 * count, so the overview must wait for it before asking for payouts.
 */
#include "features/payroll/state/payroll_providers.h"

#include "data/db/table_access.h"
#include "data/providers/data_providers.h"
#include "data/providers/employee_repository_provider.h"
#include "data/providers/payroll_repository_provider.h"
#include "data/providers/settings_providers.h"
#include "data/providers/store_repository_provider.h"
#include "data/providers/watch_stream.h"
#include "data/repositories/currency_repository.h"
#include "data/repositories/employee_repository.h"
#include "data/repositories/payroll_repository.h"
#include "data/repositories/store_repository.h"

#include <QHash>

namespace tarlex::payroll {

namespace {

// Gives null for a value without an error, so the combiners can test the pointer alone; they hold
// each AsyncValue in a local while they use it.
template <class T> const state::ProviderError* firstError(const state::AsyncValue<T>& value)
{
    return value.hasError() ? value.error() : nullptr;
}

const state::StreamProviderFamily<std::vector<EmployeeAdvanceRow>, QString> employeeEntriesProvider(
    [](state::Ref& ref, const QString& employeeId, state::StreamSink<std::vector<EmployeeAdvanceRow>> sink) {
        // Watched rather than read: when another repository takes this one's place, the stream is
        // built again on the new one. The other streams here do the same.
        std::shared_ptr<PayrollRepository> repository = ref.watch(payrollRepositoryProvider);
        keepWatch(ref, repository->watchEntries(employeeId, streamListener(sink)), repository);
    },
    { .name = "payrollEntriesProvider", .autoDispose = true });

const state::StreamProviderFamily<std::vector<SalaryPayoutRow>, QString> employeePayoutsProvider(
    [](state::Ref& ref, const QString& employeeId, state::StreamSink<std::vector<SalaryPayoutRow>> sink) {
        std::shared_ptr<PayrollRepository> repository = ref.watch(payrollRepositoryProvider);
        keepWatch(ref, repository->watchPayouts(employeeId, streamListener(sink)), repository);
    },
    { .name = "payrollPayoutsProvider", .autoDispose = true });

const state::StreamProvider<std::vector<EmployeeRow>> employeesProvider(
    [](state::Ref& ref, state::StreamSink<std::vector<EmployeeRow>> sink) {
        std::shared_ptr<EmployeeRepository> repository = ref.watch(employeeRepositoryProvider);
        keepWatch(ref, repository->watchEmployees(streamListener(sink)), repository);
    },
    { .name = "payrollEmployeesProvider", .autoDispose = true });

const state::StreamProvider<std::vector<EmployeeAdvanceRow>> openEntriesProvider(
    [](state::Ref& ref, state::StreamSink<std::vector<EmployeeAdvanceRow>> sink) {
        std::shared_ptr<PayrollRepository> repository = ref.watch(payrollRepositoryProvider);
        keepWatch(ref, repository->watchOpenEntries(streamListener(sink)), repository);
    },
    { .name = "payrollOpenEntriesProvider", .autoDispose = true });

// Every payout of the month or later; the whole table is watched and filtered here.
const state::StreamProviderFamily<std::vector<SalaryPayoutRow>, QString> monthPayoutsProvider(
    [](state::Ref& ref, const QString& month, state::StreamSink<std::vector<SalaryPayoutRow>> sink) {
        std::shared_ptr<AppDatabase> database = ref.watch(appDatabaseProvider);
        // The handler runs after this builder has returned, so it holds its own copies of sink and
        // month.
        keepWatch(ref,
            watchRows(database->db(), database->salaryPayouts(), QString(), {},
                streamHandler<std::vector<SalaryPayoutRow>>(sink,
                    [sink, month](const std::vector<SalaryPayoutRow>& rows) {
                        std::vector<SalaryPayoutRow> kept;
                        for (const SalaryPayoutRow& row : rows) {
                            // Zero-padded "YYYY-MM" keys sort as text in date order: for
                            // "2025-09", a row of "2025-10" stays and one of "2025-08" goes. Later
                            // months are kept because payrollLine hands every month it gets to
                            // payoutTarget.
                            if (QString::compare(row.monthYear, month) >= 0)
                                kept.push_back(row);
                        }
                        // Sent even when no row was kept, because the overview stays in loading
                        // until this stream has a value.
                        sink.add(std::move(kept));
                    })),
            database);
    },
    { .name = "payrollMonthPayoutsProvider", .autoDispose = true });

} // namespace

// Falls back to the code itself in two cases: the code has no names, or the text picked for the
// language is empty.
QString PayrollCurrencies::label(const QString& code, const QString& languageCode) const
{
    const auto found = names.find(code);
    if (found == names.end())
        return code;
    const QString picked = pickI18n(found->second, languageCode);
    return picked.isEmpty() ? code : picked;
}

// The pointers lead into `lines`, so they are valid only while this overview lives and its lines
// are not changed.
std::vector<const PayrollLine*> PayrollOverview::activeLines() const
{
    std::vector<const PayrollLine*> out;
    for (const PayrollLine& line : lines) {
        if (line.employee.isActive)
            out.push_back(&line);
    }
    return out;
}

// An inactive employee is left out even when settled, so the count cannot exceed the number of
// active lines.
int PayrollOverview::paidCount() const
{
    int count = 0;
    for (const PayrollLine& line : lines) {
        if (line.employee.isActive && line.target.isSettled)
            ++count;
    }
    return count;
}

// Adds up what is still owed, with one sum per currency, since minor units of different currencies
// cannot be added together. Unsettled active lines of USD 500, IQD 1000 and USD 200 give USD 700,
// then IQD 1000: the order is that of first appearance.
std::vector<std::pair<QString, int64_t>> PayrollOverview::toPay() const
{
    std::vector<std::pair<QString, int64_t>> out;
    for (const PayrollLine& line : lines) {
        if (!line.employee.isActive || line.target.isSettled)
            continue;
        const QString& code = line.employee.salaryCurrency;
        auto it = std::find_if(out.begin(), out.end(), [&code](const auto& entry) { return entry.first == code; });
        // Inserting may move the elements, so the iterator it returns replaces the old one before
        // the sum is touched.
        if (it == out.end())
            it = out.insert(out.end(), { code, 0 });
        it->second += line.result.netPayableMinor;
    }
    return out;
}

// The order of steps matters: the open entries are picked first, the preview is worked out from
// them, and payoutTarget then needs the number of entries that preview applied.
PayrollLine payrollLine(const EmployeeRow& employee, const std::vector<EmployeeAdvanceRow>& entries,
    const QString& month, const std::vector<SalaryPayoutRow>& payouts)
{
    PayrollLine line;
    line.employee = employee;
    for (const EmployeeAdvanceRow& entry : entries) {
        // An entry with a payoutId already belongs to a payout and must not count again. The
        // overview passes rows of the open-entries watch, the detail those of the employee's own
        // stream, so the check is made here for both.
        if (!entry.payoutId)
            line.openEntries.push_back(entry);
    }
    line.result = PayrollRepository::preview(employee, line.openEntries);
    std::vector<QString> months;
    months.reserve(payouts.size());
    for (const SalaryPayoutRow& payout : payouts) {
        months.push_back(payout.monthYear);
        // The first payout of the month, in the order given, supplies the id; a further one still
        // adds its month to the list but leaves the id alone.
        if (!line.currentPayoutId && payout.monthYear == month)
            line.currentPayoutId = payout.id;
    }
    // The count is of the entries the preview applied, not of all the open ones.
    line.target = payoutTarget(month, months, int64_t(line.result.appliedEntryIds.size()));
    return line;
}

PayrollOverview buildPayrollOverview(const QString& month, const std::vector<EmployeeRow>& employees,
    const std::vector<EmployeeAdvanceRow>& openEntries, const std::vector<SalaryPayoutRow>& monthPayouts)
{
    // Grouping the rows by employee once makes each line below a lookup instead of a scan of both
    // lists. Rows whose employee is not in `employees` end up in no line.
    QHash<QString, std::vector<EmployeeAdvanceRow>> entriesBy;
    for (const EmployeeAdvanceRow& entry : openEntries)
        entriesBy[entry.employeeId].push_back(entry);
    QHash<QString, std::vector<SalaryPayoutRow>> payoutsBy;
    for (const SalaryPayoutRow& payout : monthPayouts)
        payoutsBy[payout.employeeId].push_back(payout);
    // These named empties make both arms of the conditionals below const lvalues, so payrollLine
    // binds straight to the vector that was found; a temporary in their place would force a copy
    // of it.
    static const std::vector<EmployeeAdvanceRow> noEntries;
    static const std::vector<SalaryPayoutRow> noPayouts;
    PayrollOverview overview;
    overview.month = month;
    overview.lines.reserve(employees.size());
    for (const EmployeeRow& employee : employees) {
        // An employee without entries or payouts still gets a line, and the lines keep the order
        // of `employees`.
        const auto entries = entriesBy.constFind(employee.id);
        const auto payouts = payoutsBy.constFind(employee.id);
        overview.lines.push_back(payrollLine(employee, entries == entriesBy.cend() ? noEntries : *entries, month,
            payouts == payoutsBy.cend() ? noPayouts : *payouts));
    }
    return overview;
}

PayrollCurrencies payrollCurrenciesOf(const std::vector<StoreCurrencyInfo>& currencies)
{
    PayrollCurrencies out;
    for (const StoreCurrencyInfo& info : currencies) {
        const StoreCurrencyRow& row = info.storeCurrency;
        // The primary currency stays in even when it is inactive; other inactive ones are dropped.
        if (!row.isActive && !row.isPrimary)
            continue;
        out.codes.push_back(row.currencyCode);
        // If several rows are primary, the first one wins.
        if (row.isPrimary && out.defaultCode.isEmpty())
            out.defaultCode = row.currencyCode;
        // A currency without its details keeps its code in the list, and label() then shows that
        // code.
        if (info.currency)
            out.names.emplace(row.currencyCode, info.currency->nameI18n);
    }
    // Reached for an empty list as well as for one without a primary row. The codes are not
    // extended: a lone active, non-primary USD gives the codes USD and the default IQD.
    if (out.defaultCode.isEmpty())
        out.defaultCode = QStringLiteral("IQD");
    return out;
}

const state::FutureProvider<QString> payrollMonthProvider(
    [](state::Ref& ref, state::Completer<QString> done) {
        // Read rather than watched, so a change of repository does not by itself move the month
        // under an open page.
        done.complete(ref.read(payrollRepositoryProvider)->currentMonth());
    },
    { .name = "payrollMonthProvider", .autoDispose = true });

const state::FutureProvider<QString> payrollTimezoneProvider(
    [](state::Ref& ref, state::Completer<QString> done) {
        done.complete(ref.read(payrollRepositoryProvider)->timezone());
    },
    { .name = "payrollTimezoneProvider", .autoDispose = true });

const state::Provider<PayrollCurrencies> payrollCurrenciesProvider(
    [](state::Ref& ref) {
        const auto currencies = ref.watch(storeCurrenciesProvider);
        // Until the store's currencies have a value, the empty list gives no codes and the default
        // IQD, so readers need no loading state.
        return payrollCurrenciesOf(currencies.hasValue() ? currencies.value() : std::vector<StoreCurrencyInfo> {});
    },
    { .name = "payrollCurrenciesProvider", .autoDispose = true });

const state::StreamProviderFamily<std::optional<EmployeeRow>, QString> payrollEmployeeProvider(
    [](state::Ref& ref, const QString& employeeId, state::StreamSink<std::optional<EmployeeRow>> sink) {
        std::shared_ptr<EmployeeRepository> repository = ref.watch(employeeRepositoryProvider);
        keepWatch(ref, repository->watchEmployee(employeeId, streamListener(sink)), repository);
    },
    { .name = "payrollEmployeeProvider", .autoDispose = true });

const state::ProviderFamily<state::AsyncValue<PayrollDetailValue>, QString> payrollDetailProvider(
    [](state::Ref& ref, const QString& employeeId) -> state::AsyncValue<PayrollDetailValue> {
        using Value = state::AsyncValue<PayrollDetailValue>;
        // All four inputs are watched before any is checked, so they load side by side and a
        // change in any of them rebuilds the detail.
        const auto month = ref.watch(payrollMonthProvider);
        const auto employee = ref.watch(payrollEmployeeProvider(employeeId));
        const auto entries = ref.watch(employeeEntriesProvider(employeeId));
        const auto payouts = ref.watch(employeePayoutsProvider(employeeId));
        // Errors are checked before missing values, so one failed input shows at once instead of
        // being hidden behind another that is still loading. If several failed, the first in this
        // order is reported.
        for (const state::ProviderError* error :
            { firstError(month), firstError(employee), firstError(entries), firstError(payouts) }) {
            if (error)
                return Value::error(*error);
        }
        if (!month.hasValue() || !employee.hasValue() || !entries.hasValue() || !payouts.hasValue())
            return Value::loading();
        // A deleted employee is gone from the payroll: the page shows that it is not there.
        if (!employee.value() || employee.value()->deletedAt)
            return Value::data(nullptr);
        auto detail = std::make_shared<PayrollDetail>();
        detail->month = month.value();
        detail->line = payrollLine(*employee.value(), entries.value(), month.value(), payouts.value());
        detail->payouts = payouts.value();
        return Value::data(std::move(detail));
    },
    { .name = "payrollDetailProvider", .autoDispose = true });

const state::Provider<state::AsyncValue<PayrollOverviewValue>> payrollOverviewProvider(
    [](state::Ref& ref) -> state::AsyncValue<PayrollOverviewValue> {
        using Value = state::AsyncValue<PayrollOverviewValue>;
        const auto month = ref.watch(payrollMonthProvider);
        const auto employees = ref.watch(employeesProvider);
        const auto entries = ref.watch(openEntriesProvider);
        for (const state::ProviderError* error : { firstError(month), firstError(employees), firstError(entries) }) {
            if (error)
                return Value::error(*error);
        }
        // The other two inputs are already being watched at this point, so waiting for the month
        // does not delay them.
        if (!month.hasValue())
            return Value::loading();
        // The payouts are keyed by month, so they can be watched only now, and their error needs a
        // check of its own after the loop above.
        const auto payouts = ref.watch(monthPayoutsProvider(month.value()));
        if (const state::ProviderError* error = firstError(payouts))
            return Value::error(*error);
        if (!employees.hasValue() || !entries.hasValue() || !payouts.hasValue())
            return Value::loading();
        return Value::data(std::make_shared<const PayrollOverview>(
            buildPayrollOverview(month.value(), employees.value(), entries.value(), payouts.value())));
    },
    { .name = "payrollOverviewProvider", .autoDispose = true });

const state::FutureProviderFamily<std::optional<QString>, QString> payoutPayerNameProvider(
    [](state::Ref& ref, const QString& userId, state::Completer<std::optional<QString>> done) {
        // An empty id has no member to look up. The return keeps the completer from being
        // completed a second time below.
        if (userId.isEmpty()) {
            done.complete(std::nullopt);
            return;
        }
        const std::optional<MemberRow> member = ref.read(storeRepositoryProvider)->member(userId);
        // An unknown member gives none, just as an empty id does, so the reader cannot tell the
        // two apart.
        done.complete(member ? std::optional<QString>(member->name) : std::nullopt);
    },
    { .name = "payoutPayerNameProvider" });

} // namespace tarlex::payroll
