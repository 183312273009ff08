#pragma once

// What the payroll flows need from the program: the employee and payroll repositories'
// writes. Each function reads its repository when it runs, so the member signed in at that
// moment is the one who writes.

#include "data/repositories/employee_models.h"
#include "data/repositories/payroll_models.h"

#include <QString>

#include <cstdint>
#include <functional>

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::payroll {

struct PayrollPorts {
    // Adds the employee (no id) or saves the one of the draft's id; gives its id.
    std::function<QString(const EmployeeDraft&)> saveEmployee;
    std::function<void(const QString& employeeId)> deleteEmployee;
    // An advance, bonus or penalty in the employee's salary currency; gives its id.
    std::function<QString(
        int64_t amountMinor, const QString& employeeId, const QString& reason, const QString& typeKey)>
        addEntry;
    // Pays the month ("YYYY-MM") and settles the entries it counted.
    std::function<PayoutOutcome(const QString& employeeId, const QString& month)> payout;
};

PayrollPorts payrollPorts(state::ProviderContainer& container);

} // namespace tarlex::payroll
