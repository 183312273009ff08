#pragma once

// The stored JSON form of an order line, kept in the line-change journal so that a
// reduced line can be put back. Snapshots outlive schema versions: one written before a
// column existed lacks that column's key and reads with the column's default.

#include "data/db/generated/order_tables.g.h"

#include <optional>

namespace tarlex {

// All keys in column order, optional fields as null.
JsonMap orderItemSnapshot(const OrderItemRow& item);

// The line a snapshot holds. The empty snapshot (the column default "{}") holds nothing
// and gives none. Before the strict row reader runs, the name map becomes text to text
// (nulls dropped, other values as their JSON text) and every missing key of a column
// that a later schema version added with a default takes that default ("packQty" 1,
// "taxBp" 0, "promoDiscountMinor" 0). A key the first version already had must be there.
// Throws RowJsonError for a snapshot that cannot be read; nothing is written then.
std::optional<OrderItemRow> readOrderItemSnapshot(const JsonMap& snapshot);

} // namespace tarlex
