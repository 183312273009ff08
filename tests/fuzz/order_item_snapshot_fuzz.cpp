// The journal's snapshot of an order line, read back to restore a reduced line.
// Input: the stored snapshot text.

#include "fuzz_target.h"

#include "data/db/converters.h"
#include "data/db/db_errors.h"
#include "data/db/table_rules/order_item_snapshot.h"

using namespace tarlex;

TARLEX_FUZZ_TARGET(order_item_snapshot)
{
    fuzz::Input in(data, size);
    const JsonMap snapshot = JsonMapConverter::fromSql(fuzz::text(in.rest()));
    std::optional<OrderItemRow> item;
    try {
        item = readOrderItemSnapshot(snapshot);
    } catch (const RowJsonError&) {
        return;
    }
    if (!item)
        return;
    if (readOrderItemSnapshot(orderItemSnapshot(*item)) != item)
        fuzz::fail("order_item_snapshot", QStringLiteral("the line does not survive its own snapshot"));
    if (item->hash() != readOrderItemSnapshot(orderItemSnapshot(*item))->hash())
        fuzz::fail("order_item_snapshot", QStringLiteral("equal lines hash differently"));
}
