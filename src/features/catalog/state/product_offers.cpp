#include "features/catalog/state/product_offers.h"

#include "core/sale/offer_rules.h"
#include "data/db/promotion_store.h"

namespace tarlex::catalog {

std::vector<ShownOffer> shownProductOffers(
    const std::vector<PromotionView>& views, const std::optional<StoredPrice>& priceSource, int64_t nowMs)
{
    std::vector<ShownOffer> shown;
    for (const PromotionView& view : views) {
        const PromotionRule rule = promotionRuleOf(view.promotion);
        // The offer screens' status reads deletion and the stop time the same way this list
        // must: ended covers every offer that is dropped here.
        const PromotionStatus status = offerStatusAt(rule, nowMs);
        if (status == PromotionStatus::ended)
            continue;
        std::optional<int64_t> price;
        if (priceSource)
            price = offerPreviewPrice(*priceSource, rule);
        shown.push_back({ view, rule, status, price });
    }
    return shown;
}

} // namespace tarlex::catalog
