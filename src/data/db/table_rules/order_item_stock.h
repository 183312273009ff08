#pragma once

// What an order line means for stock and for its pack name.

#include "data/db/generated/order_tables.g.h"

namespace tarlex {

// Base-unit thousandths the line moves: its quantity times its pack size, where a pack
// size outside 1 to 10,000 counts as 1. Throws RangeError when the product overflows.
int64_t orderItemStockMilli(const OrderItemRow& item);

// The pack name key of a pack line ("carton" when a pack line has none); none for a line
// sold by the base unit.
std::optional<QString> orderItemPackNameKey(const OrderItemRow& item);

} // namespace tarlex
