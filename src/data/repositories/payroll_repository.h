#pragma once

// The staff on the payroll, their entries between paydays (advances, bonuses, penalties) and
// their salary payouts, one per employee and month. A payout settles the open entries it
// counted.

#include "core/back_office/payroll.h"
#include "data/repositories/repo_support.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tarlex {

// A refusal with one code: "employeeNameRequired", "jobTitleUnknown", "salaryTypeUnknown",
// "amountInvalid", "employeeMissing", "currencyUnknown", "advanceTypeUnknown",
// "amountPositive", "monthInvalid", "payoutExists", "forbidden".
class PayrollException : public RepositoryException {
public:
    explicit PayrollException(QString code)
        : RepositoryException(QStringLiteral("PayrollException"), std::move(code))
    {
    }
};

struct EmployeeDraft {
    std::optional<QString> id; // none for a new employee
    QString name;
    QString phone; // blank means none
    QString jobTitle = QStringLiteral("cashier");
    QString salaryTypeKey = QStringLiteral("monthly");
    QString salaryCurrency;
    int64_t baseSalaryMinor = 0;
    QString hireDate; // "YYYY-MM-DD"; blank means none
    bool isActive = true;
};

struct PayoutOutcome {
    PayrollResult result;
};

class PayrollRepository {
public:
    // Every write acts for the session's active member, who must hold "payroll.manage";
    // nobody signed in is refused.
    explicit PayrollRepository(AppDatabase& database, AppClock* clock = nullptr, const SessionActor* session = nullptr);

    QString saveEmployee(const EmployeeDraft& draft);
    // Takes the employee off the payroll for good; an unknown or deleted id changes nothing.
    void deleteEmployee(const QString& employeeId);
    // Deleted employees included.
    std::optional<EmployeeRow> employee(const QString& employeeId);

    Watch<std::optional<EmployeeRow>> watchEmployee(
        const QString& employeeId, WatchListener<std::optional<EmployeeRow>> listener);
    // Live employees, active first, then by name.
    Watch<std::vector<EmployeeRow>> watchEmployees(WatchListener<std::vector<EmployeeRow>> listener);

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

    // "YYYY-MM-DD" of a real calendar day in the years 2000 to 2100.
    static bool isDay(const QString& text);

private:
    void require() const;
    std::optional<EmployeeRow> liveEmployee(const QString& employeeId);

    RepoContext m_ctx;
    AppDatabase& m_app;
};

} // namespace tarlex
