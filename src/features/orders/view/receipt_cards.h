#pragma once

// A past order shown as its receipt: the items card with the lines and every total, and the
// payments card with the payments, the change, what the customer still owes and the exchange
// rate. Both read the receipt model of the detail data alone, the model a reprint prints.

#include <QWidget>

namespace tarlex::orders {

struct OrderDetailData;

QWidget* receiptItemsCard(QWidget* parent, const OrderDetailData& data);
QWidget* receiptPaymentsCard(QWidget* parent, const OrderDetailData& data);

} // namespace tarlex::orders
