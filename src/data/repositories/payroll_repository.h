#pragma once

// The payroll's money: the employees' entries between paydays (advances, bonuses, penalties)
// and their salary payouts, one per employee and month. A payout settles the open entries it
// counted. The employees themselves are EmployeeRepository's.

#include "core/back_office/payroll.h"
#include "data/repositories/payroll_access.h"
#include "data/repositories/payroll_models.h"
#include "data/repositories/repo_support.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tarlex {

// The repository's reads on `db`, the program's connection or a worker's (a payslip is read
// aside, so that the screens' thread holds none of it); `tables` names the tables.
std::optional<SalaryPayoutRow> readPayout(Database& db, const SchemaTables& tables, const QString& payoutId);
// Oldest first.
std::vector<EmployeeAdvanceRow> readPayoutEntries(Database& db, const SchemaTables& tables, const QString& payoutId);

class PayrollRepository {
public:
    // Every write acts for the session's active member, who must hold "payroll.manage";
    // nobody signed in is refused.
    explicit PayrollRepository(AppDatabase& database, AppClock* clock = nullptr, const SessionActor* session = nullptr);

    // An advance, bonus or penalty in the employee's salary currency; gives its id.
    QString addEntry(int64_t amountMinor, const QString& employeeId, const QString& reason, const QString& typeKey);
    // Newest first.
    std::vector<EmployeeAdvanceRow> entries(const QString& employeeId);
    Watch<std::vector<EmployeeAdvanceRow>> watchEntries(
        const QString& employeeId, WatchListener<std::vector<EmployeeAdvanceRow>> listener);
    Watch<std::vector<EmployeeAdvanceRow>> watchOpenEntries(WatchListener<std::vector<EmployeeAdvanceRow>> listener);

    static PayrollResult preview(const EmployeeRow& employee, const std::vector<EmployeeAdvanceRow>& entries);
    // Pays the month ("YYYY-MM") in cash and settles the entries it counted.
    PayoutOutcome payout(const QString& employeeId, const QString& month);
    // By month, newest first.
    std::vector<SalaryPayoutRow> payouts(const QString& employeeId);
    Watch<std::vector<SalaryPayoutRow>> watchPayouts(
        const QString& employeeId, WatchListener<std::vector<SalaryPayoutRow>> listener);
    std::optional<SalaryPayoutRow> payoutById(const QString& payoutId);
    // Oldest first.
    std::vector<EmployeeAdvanceRow> entriesOfPayout(const QString& payoutId);

    // The month of now in the store's zone, "YYYY-MM".
    QString currentMonth();
    QString timezone();

private:
    RepoContext m_ctx;
    AppDatabase& m_app;
};

} // namespace tarlex
