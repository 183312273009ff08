/*
 * Passes the payroll writes on to the ports through one wrapper that turns a throw into a returned
 * error, so callers test ok() instead of catching.
 */
#include "features/payroll/flow/payroll_flow.h"

#include <utility>

namespace tarlex::payroll {

namespace {

template <class T, class F> PayrollWrite<T> attempt(F&& write)
{
    try {
        return { write(), nullptr };
    } catch (...) {
        // current_exception keeps the thrown type, so payrollMessageFor can rethrow it later and
        // still match a PayrollException.
        return { std::nullopt, std::current_exception() };
    }
}

} // namespace

PayrollFlow::PayrollFlow(PayrollPorts ports)
    : m_ports(std::move(ports))
{
}

PayrollWrite<QString> PayrollFlow::saveEmployee(const EmployeeDraft& draft)
{
    return attempt<QString>([&] { return m_ports.saveEmployee(draft); });
}

PayrollWrite<bool> PayrollFlow::deleteEmployee(const QString& employeeId)
{
    // The port returns nothing, so true only marks a call that did not throw.
    return attempt<bool>([&] {
        m_ports.deleteEmployee(employeeId);
        return true;
    });
}

PayrollWrite<QString> PayrollFlow::addEntry(
    int64_t amountMinor, const QString& employeeId, const QString& reason, const QString& typeKey)
{
    return attempt<QString>([&] {
        // The id the port gives is dropped; the caller gets its own typeKey back.
        m_ports.addEntry(amountMinor, employeeId, reason, typeKey);
        return typeKey;
    });
}

PayrollWrite<PayoutOutcome> PayrollFlow::payout(const QString& employeeId, const QString& month)
{
    return attempt<PayoutOutcome>([&] { return m_ports.payout(employeeId, month); });
}

} // namespace tarlex::payroll
