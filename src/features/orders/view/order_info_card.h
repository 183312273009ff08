#pragma once

// The details card of a receipt: its date, cashier, customer, order type with the
// delivery's phone and address, shift and till; the customer and the shift lead on.

#include "features/orders/state/order_detail_data.h"

#include <functional>

class QWidget;

namespace tarlex::orders {

QWidget* orderInfoCard(
    QWidget* parent, const OrderDetailData& data, std::function<void()> onCustomer, std::function<void()> onShift);

} // namespace tarlex::orders
