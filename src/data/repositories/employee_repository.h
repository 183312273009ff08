#pragma once

// The staff on the payroll: who is paid, how much, in which currency, and since when. An
// employee's entries and payouts are PayrollRepository's.

#include "data/repositories/employee_models.h"
#include "data/repositories/payroll_access.h"
#include "data/repositories/repo_support.h"

#include <optional>
#include <vector>

namespace tarlex {

class EmployeeRepository {
public:
    // Every write acts for the session's active member, who must hold "payroll.manage";
    // nobody signed in is refused.
    explicit EmployeeRepository(
        AppDatabase& database, AppClock* clock = nullptr, const SessionActor* session = nullptr);

    QString saveEmployee(const EmployeeDraft& draft);
    // Takes the employee off the payroll for good; an unknown or deleted id changes nothing.
    void deleteEmployee(const QString& employeeId);
    // Deleted employees included.
    std::optional<EmployeeRow> employee(const QString& employeeId);

    Watch<std::optional<EmployeeRow>> watchEmployee(
        const QString& employeeId, WatchListener<std::optional<EmployeeRow>> listener);
    // Live employees, active first, then by name.
    Watch<std::vector<EmployeeRow>> watchEmployees(WatchListener<std::vector<EmployeeRow>> listener);

private:
    RepoContext m_ctx;
    AppDatabase& m_app;
};

} // namespace tarlex
