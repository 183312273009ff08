#pragma once

// The read models of the payroll pages: the current payroll month, the salary currencies, one
// employee's line and detail, and the overview of all employees. Everything follows the
// watched employees, entries and payouts; writes go through the PayrollRepository.
//
// Whether payroll may be used at all is `shell::payrollAvailableProvider`, which the shell and
// the Accounts tabs watch too: one rule, read here through that provider.

#include "core/back_office/payroll.h"
#include "core/i18n_field.h"
#include "core/state/async_provider.h"
#include "core/state/family.h"
#include "core/state/provider.h"
#include "data/db/generated/payroll_tables.g.h"
#include "data/repositories/currency_repository.h"
#include "data/repositories/store_repository.h"

#include <QString>

#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace tarlex::payroll {

struct PayrollCurrencies {
    std::vector<QString> codes; // active or primary, primary first
    QString defaultCode; // the first primary, "IQD" without one
    std::map<QString, LocalizedText> names;

    // The name in the language, else the code.
    QString label(const QString& code, const QString& languageCode) const;
    friend bool operator==(const PayrollCurrencies&, const PayrollCurrencies&) = default;
};

struct PayrollLine {
    EmployeeRow employee;
    std::vector<EmployeeAdvanceRow> openEntries; // every currency, in the source order
    PayrollResult result; // the next payout's preview
    std::optional<QString> currentPayoutId; // the payout of the current month
    PayoutTarget target;
};

struct PayrollDetail {
    QString month;
    PayrollLine line;
    std::vector<SalaryPayoutRow> payouts; // newest month first
};

struct PayrollOverview {
    QString month;
    std::vector<PayrollLine> lines; // active first, then by name

    std::vector<const PayrollLine*> activeLines() const;
    int paidCount() const;
    // Net still to pay per salary currency, in the order the currencies first occur.
    std::vector<std::pair<QString, int64_t>> toPay() const;
};

// The employee's line: its open entries, their preview, the current month's payout and the
// month the next payout goes to.
PayrollLine payrollLine(const EmployeeRow& employee, const std::vector<EmployeeAdvanceRow>& entries,
    const QString& month, const std::vector<SalaryPayoutRow>& payouts);

// The lines of every employee, with the open entries and the payouts of this month and later
// grouped by employee in one pass each.
PayrollOverview buildPayrollOverview(const QString& month, const std::vector<EmployeeRow>& employees,
    const std::vector<EmployeeAdvanceRow>& openEntries, const std::vector<SalaryPayoutRow>& monthPayouts);

PayrollCurrencies payrollCurrenciesOf(const std::vector<StoreCurrencyInfo>& currencies);

// Computed once while watched; the retry of the pages invalidates it.
extern const state::FutureProvider<QString> payrollMonthProvider;
extern const state::FutureProvider<QString> payrollTimezoneProvider;
extern const state::Provider<PayrollCurrencies> payrollCurrenciesProvider;
extern const state::StreamProviderFamily<std::optional<EmployeeRow>, QString> payrollEmployeeProvider;

using PayrollDetailValue = std::shared_ptr<const PayrollDetail>; // null: no such employee
using PayrollOverviewValue = std::shared_ptr<const PayrollOverview>;
extern const state::ProviderFamily<state::AsyncValue<PayrollDetailValue>, QString> payrollDetailProvider;
extern const state::Provider<state::AsyncValue<PayrollOverviewValue>> payrollOverviewProvider;
// The member's name for a user id, none without one; kept once read.
extern const state::FutureProviderFamily<std::optional<QString>, QString> payoutPayerNameProvider;

} // namespace tarlex::payroll
