#pragma once

// The live reads of the offer pages, the product overview's offers section and the coupon
// codes page: every offer, the offers of one product, and an offer's coupon codes with how
// often each was used. Each provider is dropped when no screen watches it any more. (The
// offer form reads the products it can be put on page by page, not as one list.)

#include "core/money/currency.h"
#include "core/state/async_provider.h"
#include "core/state/provider.h"
#include "data/repositories/catalog_models.h"
#include "data/repositories/promotion_repository.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace tarlex::catalog {

struct CouponCodeUses {
    PromotionCodeRow code;
    int64_t uses = 0;
    friend bool operator==(const CouponCodeUses&, const CouponCodeUses&) = default;
};

struct CouponSummary {
    int64_t codes = 0;
    int64_t uses = 0;
    friend bool operator==(const CouponSummary&, const CouponSummary&) = default;
};

// Every live offer and coupon, latest start first, then by id.
extern const state::StreamProvider<std::vector<PromotionView>> offerViewsProvider;
// The offers (no coupons) that list the product, in the same order.
extern const state::StreamProviderFamily<std::vector<PromotionView>, QString> productOffersProvider;
// The offer's live codes, oldest first, each with its uses.
extern const state::StreamProviderFamily<std::vector<CouponCodeUses>, QString> couponCodesProvider;

// The product's price rows as stored prices, in the same order.
std::vector<StoredPrice> storedPricesOf(const std::vector<ProductPriceRow>& prices);

// The number of codes and the uses: a single-use code counts its own uses, the first shared
// code the uses of the whole offer, and further shared codes nothing (each of them reports
// the whole offer's uses again).
CouponSummary couponSummary(const std::vector<CouponCodeUses>& codes);

} // namespace tarlex::catalog
