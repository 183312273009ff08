/*
 * Binds each payroll write to a lambda that looks its repository up in the container on every
 * call, so nothing is read while the ports are being built.
 */
#include "features/payroll/state/payroll_ports.h"

#include "core/state/provider_container.h"
#include "data/providers/employee_repository_provider.h"
#include "data/providers/payroll_repository_provider.h"
#include "data/repositories/employee_repository.h"
#include "data/repositories/payroll_repository.h"

namespace tarlex::payroll {

PayrollPorts payrollPorts(state::ProviderContainer& container)
{
    // The lambdas copy this pointer and own nothing, so the container must outlive the ports and
    // every copy of them, including the one PayrollFlow holds.
    state::ProviderContainer* c = &container;
    PayrollPorts ports;
    ports.saveEmployee
        = [c](const EmployeeDraft& draft) { return c->read(employeeRepositoryProvider)->saveEmployee(draft); };
    ports.deleteEmployee
        = [c](const QString& employeeId) { c->read(employeeRepositoryProvider)->deleteEmployee(employeeId); };
    ports.addEntry
        = [c](int64_t amountMinor, const QString& employeeId, const QString& reason, const QString& typeKey) {
              return c->read(payrollRepositoryProvider)->addEntry(amountMinor, employeeId, reason, typeKey);
          };
    ports.payout = [c](const QString& employeeId, const QString& month) {
        return c->read(payrollRepositoryProvider)->payout(employeeId, month);
    };
    return ports;
}

} // namespace tarlex::payroll
