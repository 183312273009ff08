/*
 * Derives an order line's stock movement and pack name from its stored pack quantity.
 */
#include "data/db/table_rules/order_item_stock.h"

#include "core/catalog/pack.h"

namespace tarlex {

int64_t orderItemStockMilli(const OrderItemRow& item)
{
    return stockMilliOf(item.quantityMilli, item.packQty);
}

std::optional<QString> orderItemPackNameKey(const OrderItemRow& item)
{
    // A stored pack name is ignored when the pack quantity comes out below 2.
    if (linePackQty(item.packQty) < 2)
        return std::nullopt;
    return item.packNameKey.value_or(QStringLiteral("carton"));
}

} // namespace tarlex
