#pragma once

// The writes of a customer's own record: the form's save, for a new customer and for a change,
// and the status chosen on the detail page. Each is one repository call, with its checks and
// refusals; the screens show the result.

#include "features/customers/state/customer_ports.h"

#include <QString>

#include <optional>

namespace tarlex::customers {

class CustomerWrites {
public:
    explicit CustomerWrites(CustomerPorts ports);

    // Creates the customer (a draft without id) or changes it; gives its id. The repository's
    // error otherwise, with nothing written.
    QString save(const CustomerDraft& draft) const;
    // Sets or (with none) clears the customer's status.
    void setStatus(const QString& customerId, const std::optional<QString>& statusId) const;

private:
    CustomerPorts m_ports;
};

} // namespace tarlex::customers
