#pragma once

// What the offer flows need from the program: the offer as stored, the product behind a
// scanned code, the repositories an offer's save writes through, the coupon codes' writes and
// the label settings coupon labels print with. Each function reads its repository when it
// runs.

#include "data/repositories/catalog_models.h"
#include "data/repositories/catalog_query_models.h"
#include "platform/printing/labels/label_settings.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tarlex {
class CouponRepository;
class PromotionRepository;
struct PromotionView;
} // namespace tarlex

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::offers {

struct OfferPorts {
    std::function<std::optional<PromotionView>(const QString& offerId)> offer;
    std::function<std::optional<ProductLookup>(const QString& code)> productByBarcode;
    // The products the pick list shows, a page or a whole category.
    std::function<std::vector<ProductListItem>(const ProductListQuery&)> products;
    std::function<int64_t()> nowMs;
    std::function<std::shared_ptr<PromotionRepository>()> promotions;
    std::function<std::shared_ptr<CouponRepository>()> coupons;
    std::function<labels::LabelSettings()> labelSettings;
};

OfferPorts offerPorts(state::ProviderContainer& container);

} // namespace tarlex::offers
