#include "features/orders/flow/order_void.h"

#include "data/repositories/order_repository.h"
#include "data/repositories/store_repository.h"
#include "features/orders/face/owner_approval.h"

#include <QtGlobal>

#include <exception>

namespace tarlex::orders {

VoidResult performVoid(
    OrderRepository& orders, const QString& orderId, const QString& reason, const std::optional<QString>& approverId)
{
    try {
        return orders.voidOrder(orderId, approverId, reason.trimmed()) ? VoidResult::voided : VoidResult::alreadyVoided;
    } catch (const std::exception& error) {
        qCritical("Void of order %s failed: %s", qUtf8Printable(orderId), error.what());
    } catch (...) {
        qCritical("Void of order %s failed", qUtf8Printable(orderId));
    }
    return VoidResult::failed;
}

OrderVoiding::OrderVoiding(OrderPorts ports, QString orderId)
    : m_ports(std::move(ports))
    , m_orderId(std::move(orderId))
{
}

std::vector<MemberRow> OrderVoiding::approvers() const
{
    try {
        return voidApprovers(*m_ports.stores);
    } catch (const std::exception& error) {
        qWarning("Void: the approvers could not be read: %s", error.what());
    }
    return {};
}

VoidResult OrderVoiding::run(const QString& reason, const std::optional<QString>& approverId) const
{
    return performVoid(*m_ports.orders, m_orderId, reason, approverId);
}

} // namespace tarlex::orders
