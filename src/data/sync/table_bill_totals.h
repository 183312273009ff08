#pragma once

// The money columns of an open table bill, derived from its item rows whenever items are
// added, reduced, restored or pulled. None of these opens a transaction: every caller runs
// them inside its own write.

#include "core/sale/cart.h"
#include "data/db/app_database.h"

#include <QDateTime>

#include <optional>

namespace tarlex {

// The store's money settings for bills; without a store no fee, no service tax, taxes
// exclusive.
struct BillMoney {
    int64_t serviceFeeBp = 0;
    int64_t serviceFeeFixedMinor = 0;
    int64_t serviceTaxBp = 0;
    bool taxInclusive = false;
    bool operator==(const BillMoney&) const = default;
};

BillMoney billMoneyOf(const std::optional<StoreRow>& store);

CartTotals openBillTotals(const std::vector<OrderItemRow>& items, int64_t serviceFeeBp, int64_t serviceFeeFixedMinor,
    int64_t serviceTaxBp, bool taxInclusive);

// Writes the totals of the order's items (sort order, then id) to the order.
void recomputeOpenBill(AppDatabase& app, const QString& orderId, int64_t serviceFeeBp, int64_t serviceFeeFixedMinor,
    int64_t serviceTaxBp, bool taxInclusive);
void recomputeOpenBill(AppDatabase& app, const QString& orderId, const BillMoney& money);

// Recomputes after a line change; a bill left without items becomes a merged void with zero
// totals (true).
bool settleBillTotalsAfterChange(
    AppDatabase& app, const QString& orderId, const BillMoney& money, const QDateTime& time);

// Sets the item to the new quantity with its discounts scaled to it; 0 or less deletes it.
// The order's totals are the caller's to settle.
void reduceBillItem(AppDatabase& app, const OrderItemRow& item, int64_t newQuantityMilli, bool taxInclusive);

// Puts back the item a refused line change took away, reopening a bill the change had
// emptied. A change refused as already settled, or on a bill that is neither open nor a
// merged void, changes nothing.
void undoLineChange(AppDatabase& app, const QString& lineChangeId, const std::optional<QString>& reason);

// The first store row, or none.
std::optional<StoreRow> firstStore(AppDatabase& app);

} // namespace tarlex
