#pragma once

// The void of one receipt from its detail page: the owners who may approve it, read when the
// sheet opens, and the void itself, as the member signed in now.

#include "data/db/generated/store_tables.g.h"
#include "features/orders/state/order_ports.h"
#include "features/orders/state/void_access.h"

#include <QString>

#include <optional>
#include <vector>

namespace tarlex {
class OrderRepository;
}

namespace tarlex::orders {

// Voids the order with the trimmed reason, as the member signed in now (the repository reads
// the session itself). Never throws: an error is logged and gives failed.
VoidResult performVoid(
    OrderRepository& orders, const QString& orderId, const QString& reason, const std::optional<QString>& approverId);

class OrderVoiding {
public:
    OrderVoiding(OrderPorts ports, QString orderId);

    // The members who may approve (voidApprovers); none when they cannot be read, so that the
    // sheet says nobody can approve.
    std::vector<MemberRow> approvers() const;
    VoidResult run(const QString& reason, const std::optional<QString>& approverId) const;

private:
    OrderPorts m_ports;
    QString m_orderId;
};

} // namespace tarlex::orders
