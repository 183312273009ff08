#pragma once

// The pure operations on the open sale. Each takes a cart and returns the changed cart, or
// the very pointer it was given when nothing changes, so that callers can tell a change by
// identity and may apply an operation to a copy to preview it. They read no clock, store
// nothing and give no feedback; new line ids come from the id source given at construction.
// An amount or quantity that no longer fits int64 raises a RangeError and changes nothing.

#include "features/pos/state/pos_cart.h"
#include "features/pos/state/pos_product.h"

#include <QSet>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace tarlex::pos {

// A custom amount above this is refused: no cashier types a billion by intent.
inline constexpr int64_t kMaxCustomAmountMinor = 999'999'999;

class PosCartOps {
public:
    using NewId = std::function<QString()>;

    explicit PosCartOps(NewId newId);

    // The product as a new line or merged into a matching one; `unit` is a level text
    // ("base", "mid", "pack") or none for the product's own sale unit. A given unit price
    // that differs from the catalog's marks the line as priced from a label.
    PosCartPtr add(const PosCartPtr& cart, const PosProduct& product, int64_t now, int64_t quantityMilli = 1000,
        const std::optional<QString>& unit = std::nullopt, std::optional<int64_t> unitPriceMinor = std::nullopt) const;
    PosCartPtr addCustom(const PosCartPtr& cart, const LocalizedText& defaultNames, const QString& languageCode,
        const QString& typedName, int64_t amountMinor) const;
    // Moves the line to another pack level; none toggles between base and pack. `livePromotions`
    // none lets every offer of the line count.
    PosCartPtr switchUnit(const PosCartPtr& cart, const QString& lineId,
        const std::optional<QSet<QString>>& livePromotions, int64_t now, const std::optional<QString>& to) const;

    // A quantity below 1 removes the line.
    static PosCartPtr setQuantity(const PosCartPtr& cart, const QString& lineId, int64_t quantityMilli);
    // Whole units; measured lines do not step.
    static PosCartPtr step(const PosCartPtr& cart, const QString& lineId, int64_t delta);
    static PosCartPtr remove(const PosCartPtr& cart, const QString& lineId);
    static PosCartPtr removeLines(const PosCartPtr& cart, const std::vector<QString>& lineIds);
    // Takes the quantities of a round just stored off the cart; `sentLines` are the lines as
    // they stood when the round was sent.
    static PosCartPtr removeSent(const PosCartPtr& cart, const std::vector<PosCartLine>& sentLines);
    // What stays on the till once the sale of `paid` is booked: the lines and quantities added
    // since (a scan merged into a paid line leaves its added quantity), without the customer,
    // discount, approval, coupon and fulfilment the sale took along; the shared empty cart when
    // nothing was added or `cart` is the paid one itself. A paid line's added quantity stays under
    // a new line id: the booked sale holds its line under the old one.
    PosCartPtr takePaid(const PosCartPtr& cart, const PosCart& paid) const;
    static PosCartPtr setLineDiscount(const PosCartPtr& cart, const QString& lineId, int64_t minor, int64_t bp);
    // A percentage wins over an amount; both 0 remove the cart discount.
    static PosCartPtr setCartDiscount(const PosCartPtr& cart, int64_t bp = 0, int64_t minor = 0);
    static PosCartPtr approveDiscount(const PosCartPtr& cart, const QString& approverId, int64_t approvedBp);
    static PosCartPtr withoutApproval(const PosCartPtr& cart);
    static PosCartPtr setCustomer(const PosCartPtr& cart, const std::optional<PosCustomerRef>& customer);
    static PosCartPtr setTable(const PosCartPtr& cart, const std::optional<QString>& tableId);

private:
    NewId m_newId;
};

} // namespace tarlex::pos
