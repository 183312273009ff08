#pragma once

// Which of a product's offers its overview lists: those running now and those still to
// come, in the stream's order, each with its status and its price preview.

#include "core/money/currency.h"
#include "core/sale/promotion.h"
#include "data/repositories/promotion_repository.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace tarlex::catalog {

struct ShownOffer {
    PromotionView view;
    PromotionRule rule;
    // Active or upcoming; ended offers are never shown.
    PromotionStatus status = PromotionStatus::active;
    // The price the offer gives on the price source, none without a source or for an amount
    // in another currency.
    std::optional<int64_t> offerPriceMinor;
    friend bool operator==(const ShownOffer&, const ShownOffer&) = default;
};

// Drops deleted offers, those whose effective end has come, and those not started whose end
// is not after their start.
std::vector<ShownOffer> shownProductOffers(
    const std::vector<PromotionView>& views, const std::optional<StoredPrice>& priceSource, int64_t nowMs);

} // namespace tarlex::catalog
