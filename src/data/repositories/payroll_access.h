#pragma once

// What the payroll's writers share: the refusal they throw, the right every write needs and
// the employee a write may still touch.

#include "data/repositories/repo_support.h"

#include <initializer_list>
#include <optional>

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

// Refuses with PayrollException "forbidden" unless the session's active member holds
// "payroll.manage"; nobody signed in is refused.
void requirePayrollManage(const RepoContext& context);
// The employee, deleted or not.
std::optional<EmployeeRow> employeeRow(AppDatabase& database, const QString& employeeId);
// The same on `db`, the program's connection or a worker's; `tables` names the tables.
std::optional<EmployeeRow> employeeRow(Database& db, const SchemaTables& tables, const QString& employeeId);
// The employee while it is not deleted (inactive ones included).
std::optional<EmployeeRow> liveEmployee(AppDatabase& database, const QString& employeeId);
// Whether `text` is one of the fixed keys.
bool isPayrollKey(const QString& text, std::initializer_list<const char*> keys);

} // namespace tarlex
