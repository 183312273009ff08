#pragma once

// The payroll family's writes: saving and deleting employees, recording an entry and paying
// a month's wage. Each is the repository's one transaction; a refusal comes back with the
// error that stopped it (for `payrollMessageFor`), never as an exception, so a sheet stays
// open with what was typed.

#include "features/payroll/state/payroll_ports.h"

#include <QString>

#include <cstdint>
#include <exception>
#include <optional>

namespace tarlex::payroll {

// A write's result: its value, or the error that refused it.
template <class T> struct PayrollWrite {
    std::optional<T> value;
    std::exception_ptr error;
    bool ok() const { return !error; }
};

class PayrollFlow final {
public:
    explicit PayrollFlow(PayrollPorts ports);

    // Gives the employee's id.
    PayrollWrite<QString> saveEmployee(const EmployeeDraft& draft);
    PayrollWrite<bool> deleteEmployee(const QString& employeeId);
    // Gives the entry's type.
    PayrollWrite<QString> addEntry(
        int64_t amountMinor, const QString& employeeId, const QString& reason, const QString& typeKey);
    // The payout counts the entries open now, inside its own transaction, and refuses a
    // month already paid on this device (a payout pulled from another one included).
    PayrollWrite<PayoutOutcome> payout(const QString& employeeId, const QString& month);

private:
    PayrollPorts m_ports;
};

} // namespace tarlex::payroll
