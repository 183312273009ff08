#pragma once

// Turns one scanned or entered code into exactly one outcome: add a product (by its own
// barcode, a pack barcode, its SKU or an in-store weight or price label), ask for a weight,
// report a missing price, apply a coupon, or report that nothing matched. It only reads the
// catalog and the coupons; the till acts on the outcome.

#include "core/catalog/units.h"
#include "core/money/currency.h"
#include "core/pos/weight_barcode.h"
#include "core/sale/promotion.h"
#include "data/repositories/coupon_models.h"
#include "features/pos/state/pos_product.h"

#include <QHash>
#include <QString>

#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

namespace tarlex {
class CatalogRepository;
class CouponRepository;
}

namespace tarlex::pos {

// Add this product: `quantityMilli` thousandths of `unit` ("base", "mid" or "pack");
// `unitPriceMinor` only when a price label fixed the price of one piece.
struct ScanAdd {
    PosProduct product;
    int64_t quantityMilli = 1000;
    QString unit = kSaleUnitBase;
    std::optional<int64_t> unitPriceMinor {};
};

// The product is known, but its weight or length must be entered first.
struct ScanNeedsWeight {
    PosProduct product;
};

// The product exists but has no usable price in the till's currency.
struct ScanNoPrice { };

// The code is a known coupon.
struct ScanCoupon {
    CouponHit hit;
};

// Nothing matched; `code` is the cleaned code (trimmed, digits latinised), possibly empty.
struct ScanUnknown {
    QString code;
};

using ScanResult = std::variant<ScanAdd, ScanNeedsWeight, ScanNoPrice, ScanCoupon, ScanUnknown>;

// "ScanAdd(id, 1000, base)", "ScanNeedsWeight(id)", "ScanNoPrice", "ScanCoupon(code)",
// "ScanUnknown(code)": for test failures and logs.
QString toString(const ScanResult& result);

// The context of one resolution, fixed at creation: the till builds one per code (the camera
// one per page) from its present setup.
class ScanResolver {
public:
    // `coupons` may be null: codes are then never tried as coupons. `promotions` is keyed by
    // product id (empty while none are loaded).
    ScanResolver(std::vector<StoreUnitRef> storeUnits, CatalogRepository& catalog, CouponRepository* coupons,
        QString currency, std::optional<RateContext> rates, QHash<QString, std::vector<PromotionRule>> promotions);

    // Never fails for a code that matches nothing; errors of the repositories pass on.
    ScanResult resolve(const QString& code) const;

private:
    std::optional<ScanResult> resolveLabel(const WeightBarcode& label) const;
    std::optional<PosProduct> productOf(const ProductDetail& detail) const;

    std::vector<StoreUnitRef> m_storeUnits;
    CatalogRepository& m_catalog;
    CouponRepository* m_coupons;
    QString m_currency;
    std::optional<RateContext> m_rates;
    QHash<QString, std::vector<PromotionRule>> m_promotions;
};

} // namespace tarlex::pos
