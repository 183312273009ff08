#pragma once

// The open sale at the till as one immutable value. Every change makes a new cart (see
// PosCartOps); the till holds it through a shared pointer to a const cart, and two carts are
// the same only when they are the same object, so an operation that changes nothing hands
// back the very pointer it was given. Money is int64 minor units of the store's primary
// currency, quantities thousandths, percentages basis points, times UTC epoch milliseconds.

#include "core/catalog/pack.h"
#include "core/catalog/pharmacy.h"
#include "core/catalog/units.h"
#include "core/i18n_field.h"
#include "core/pos/fulfillment.h"
#include "core/sale/cart.h"
#include "core/sale/promotion.h"
#include "data/db/generated/restaurant_tables.g.h"

#include <QString>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace tarlex::pos {

// One pack level of a product as the till prices it.
struct PosPack {
    int64_t qty = 2; // base units in one pack, 2 … 10,000
    QString nameKey {}; // "carton", "box", …
    std::optional<QString> label {};
    int64_t priceMinor = 0; // one pack
    std::optional<int64_t> costMinor {}; // one pack

    Pack toPack() const { return Pack { qty, nameKey, label }; }
    friend bool operator==(const PosPack&, const PosPack&) = default;
};

// The catalog levels of a priced outer and middle pack; the middle one only inside an outer one.
Levels levelsOf(const std::optional<PosPack>& pack, const std::optional<PosPack>& mid);

// The customer on the sale.
struct PosCustomerRef {
    QString id {};
    QString name {};
    std::optional<QString> phone {};
    int64_t creditLimitMinor = 0; // 0: no limit set
    std::optional<QString> creditLimitCurrency {};

    friend bool operator==(const PosCustomerRef&, const PosCustomerRef&) = default;
};

// A coupon code accepted for this sale.
struct PosCoupon {
    QString codeId {};
    QString code {};
    QString promotionId {};
    QString targetKey = QStringLiteral("invoice"); // "invoice" or "items"
    std::optional<int64_t> percentBp {};
    std::optional<int64_t> amountMinor {};
    std::optional<int64_t> minTotalMinor {};
    std::vector<QString> productIds {}; // the covered products for "items"

    // The coupon for the totals; "items" carries one flag per line, in line order.
    template <class Lines> CouponApply applyTo(const Lines& lines) const;

    friend bool operator==(const PosCoupon&, const PosCoupon&) = default;
};

// The tax and service-fee settings that totals use.
struct PosTax {
    bool enabled = false;
    int64_t rateBp = 0; // the store's default rate
    bool inclusive = false;
    int64_t serviceFeeBp = 0;
    int64_t serviceTaxBp = 0;
    int64_t serviceFeeFixedMinor = 0;

    // No tax, no fee.
    static const PosTax& none();

    // 0 when tax is off; else the line's own rate or the default, 0 when not positive (an
    // own rate of 0 makes the line tax-free).
    int64_t rateFor(std::optional<int64_t> lineTaxBp) const;
    PosTax withoutService() const;

    friend bool operator==(const PosTax&, const PosTax&) = default;
};

// One tender being entered in a payment.
struct TenderEntry {
    QString id {};
    QString method {}; // "cash", "debt" or an electronic method key
    QString currency {};
    QString input {}; // the amount as typed
    bool fresh = false; // filled in by the program: the next typed key replaces it

    bool isCash() const { return method == QStringLiteral("cash"); }
    bool isDebt() const { return method == QStringLiteral("debt"); }
    // Same id, method and currency; the new text; `fresh` when given, else kept.
    TenderEntry copyWith(const QString& nextInput, std::optional<bool> nextFresh = std::nullopt) const;

    friend bool operator==(const TenderEntry&, const TenderEntry&) = default;
};

// A table of the floor plan as the till lists it.
struct PosTableRef {
    RestaurantTableRow row {};

    const QString& id() const { return row.id; }
    const QString& name() const { return row.name; }
    friend bool operator==(const PosTableRef&, const PosTableRef&) = default;
};

// Fields of a line that can also be set to none: an outer none keeps the field, an inner
// none clears it.
template <class T> using Settable = std::optional<std::optional<T>>;

struct PosCartLineChange {
    std::optional<QString> id {};
    std::optional<int64_t> unitPriceMinor {};
    std::optional<int64_t> quantityMilli {};
    std::optional<int64_t> discountMinor {};
    std::optional<int64_t> discountBp {};
    Settable<int64_t> costMinor {};
    std::optional<int64_t> stockMilli {};
    std::optional<int64_t> packQty {};
    Settable<QString> packNameKey {};
    Settable<QString> packLabel {};
    Settable<QString> promotionId {};
    std::optional<int64_t> promoUnitMinor {};
};

// One line of the open sale; it carries its product's snapshot so that the cart can be
// priced and stored without the catalog. No value equality.
struct PosCartLine {
    QString id {};
    std::optional<QString> productId {}; // none: a custom-amount line
    LocalizedText nameI18n {};
    QString unitKey = QStringLiteral("piece");
    int64_t unitPriceMinor = 0; // one sold unit at the line's level, after an offer
    int64_t quantityMilli = 0; // sold units × 1000
    int64_t discountMinor = 0; // never above the gross
    int64_t discountBp = 0; // 0 when the discount is a fixed amount
    bool isDiscountAllowed = true;
    std::optional<int64_t> costMinor {}; // one sold unit
    int64_t stockMilli = 0; // base units × 1000 when last added to
    bool priceFromLabel = false; // never merges, never changes level
    bool foreignPriced = false;
    std::optional<int64_t> taxBp {}; // none: the store's default rate
    bool stockTracked = true;
    std::optional<QString> categoryId {};
    std::optional<QString> printStationId {};
    int64_t packQty = 1; // base units in one sold unit, 1 … 10,000
    std::optional<QString> packNameKey {};
    std::optional<QString> packLabel {};
    std::optional<PosPack> pack {};
    std::optional<PosPack> mid {}; // only together with pack
    bool unitDecimal = false;
    std::optional<QString> unitName {};
    std::optional<PharmacyAttrs> pharmacy {};
    std::optional<int64_t> piecePriceMinor {}; // only with a pack level
    std::optional<int64_t> pieceCostMinor {};
    std::optional<QString> promotionId {};
    int64_t promoUnitMinor = 0; // saving per sold unit from the offer
    std::vector<PromoOffer> pieceOffers {};
    std::vector<PromoOffer> packOffers {};

    // jsRound(unit price × quantity), never below 0.
    int64_t grossMinor() const;
    // The discount a line discount of `bp` (or of the fixed `minor` when bp is 0) gives on
    // this line now, clamped to 0 … gross.
    int64_t discountMinorFor(int64_t bp, int64_t minor = 0) const;
    // The line for the totals; the tax rate only when a tax value is given.
    CartLine toCartLine(const PosTax* tax = nullptr) const;
    Levels levels() const;
    // "base", "mid" or "pack", or none for a pack quantity that is no level of the product.
    std::optional<QString> level() const;
    bool isMeasured() const;
    bool asksDecimal() const;
    // A store-unit reference naming the line's custom unit, or none.
    std::vector<StoreUnitRef> unitCustoms() const;
    bool sellsWithoutStock() const;

    PosCartLine copyWith(const PosCartLineChange& change) const;

    nlohmann::ordered_json toJson() const;
    // A line, or none for a value that does not make one. Throws FormatException for a
    // value of the wrong type under a key read as "X or null".
    static std::optional<PosCartLine> fromJson(const nlohmann::ordered_json& value);
};

struct PosCart;
using PosCartPtr = std::shared_ptr<const PosCart>;

// The kitchen quantities already sent, per line id, in the order they were recorded.
using KitchenSent = std::vector<std::pair<QString, int64_t>>;

struct PosCartChange {
    std::optional<std::vector<PosCartLine>> lines {};
    std::optional<PosCustomerRef> customer {};
    bool clearCustomer = false;
    Settable<QString> lastLineId {};
    std::optional<int64_t> flashSerial {};
    std::optional<KitchenSent> kitchenSentMilli {};
    std::optional<Fulfillment> fulfillment {};
    bool clearFulfillment = false;
    std::optional<PosCoupon> coupon {};
    bool clearCoupon = false;
};

struct PosCart {
    std::vector<PosCartLine> lines {};
    std::optional<PosCustomerRef> customer {};
    int64_t cartDiscountMinor = 0;
    int64_t cartDiscountBp = 0;
    std::optional<QString> lastLineId {}; // never stored
    int64_t flashSerial = 0; // never stored
    std::optional<QString> discountApprovedBy {};
    int64_t discountApprovedBp = 0;
    std::optional<QString> tableId {};
    KitchenSent kitchenSentMilli {}; // only positive values
    std::optional<Fulfillment> fulfillment {};
    std::optional<PosCoupon> coupon {};

    // The one shared empty cart.
    static const PosCartPtr& empty();

    bool isEmpty() const { return lines.empty(); }
    const PosCartLine* lastLine() const;
    const PosCartLine* lineById(const QString& id) const;
    // Product id → summed quantity of its lines, whatever their levels, in first-seen order.
    std::vector<std::pair<QString, int64_t>> milliByProduct() const;
    bool needsSecondary() const;
    std::optional<int64_t> kitchenSentFor(const QString& lineId) const;
    CartTotals totals(const PosTax* tax = nullptr) const;

    PosCart copyWith(const PosCartChange& change) const;

    // The stored form, keys in a fixed order; lastLineId and flashSerial are never written.
    nlohmann::ordered_json toJson() const;
    // Tolerant field by field; throws FormatException for a value of the wrong type under a
    // key read as "X or null", and for a pack quantity written as a real number.
    static PosCart fromJson(const nlohmann::ordered_json& value);
};

// A cart holds a sale worth keeping when it has a line or a table.
inline bool cartWorthSaving(const PosCart& cart)
{
    return !cart.lines.empty() || cart.tableId.has_value();
}

inline PosCartPtr makeCart(PosCart cart)
{
    return std::make_shared<const PosCart>(std::move(cart));
}

template <class Lines> CouponApply PosCoupon::applyTo(const Lines& lines) const
{
    CouponApply apply { targetKey, percentBp, amountMinor, minTotalMinor, std::nullopt };
    if (targetKey == QStringLiteral("items")) {
        std::vector<bool> flags {};
        flags.reserve(lines.size());
        for (const PosCartLine& line : lines) {
            bool covered = false;
            if (line.productId) {
                for (const QString& id : productIds) {
                    if (id == *line.productId) {
                        covered = true;
                        break;
                    }
                }
            }
            flags.push_back(covered);
        }
        apply.eligible = std::move(flags);
    }
    return apply;
}

} // namespace tarlex::pos
