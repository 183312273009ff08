/*
 * Hands the form's draft and the chosen status straight to the ports; the id or an exception
 * passes through to the caller unchanged.
 */
#include "features/customers/flow/customer_writes.h"

namespace tarlex::customers {

CustomerWrites::CustomerWrites(CustomerPorts ports)
    : m_ports(std::move(ports))
{
}

QString CustomerWrites::save(const CustomerDraft& draft) const
{
    return m_ports.saveCustomer(draft);
}

void CustomerWrites::setStatus(const QString& customerId, const std::optional<QString>& statusId) const
{
    m_ports.setCustomerStatus(customerId, statusId);
}

} // namespace tarlex::customers
