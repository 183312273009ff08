#pragma once

// The offers' rules that the offer screens, the product overview, the coupon codes and the
// product list share: an offer's status, the rule behind a price preview, the currency of an
// amount discount and the offer that is active on a product's list price.

#include "core/money/currency.h"
#include "core/sale/promotion.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace tarlex {

// The winning offer on one price.
struct ListOffer {
    QString currencyCode;
    int64_t promoMinor = 0;
    int64_t regularMinor = 0;
    PromotionRule rule;
    friend bool operator==(const ListOffer&, const ListOffer&) = default;
};

// Ended once deleted or from its effective end on (an early stop counts from the stop
// time); otherwise the window rule of promotionWindowStatus.
PromotionStatus offerStatusAt(const PromotionRule& rule, int64_t now);

// The rule of a price preview: id "draft", the whole percentage as basis points, start 0, no
// end; never stored.
PromotionRule draftRule(const QString& kindKey, std::optional<int64_t> percent = std::nullopt,
    std::optional<int64_t> amountMinor = std::nullopt, std::optional<QString> currencyCode = std::nullopt);

// The one currency of the products' reference prices (the store currency's price, else the
// first); the store currency for no product; none when they differ or one has no price.
std::optional<QString> offerAmountCurrency(
    const std::vector<std::vector<StoredPrice>>& pricesPerProduct, const QString& storeCurrency);

// The promoted price of one unit at the price's selling price and currency.
std::optional<int64_t> offerPreviewPrice(const StoredPrice& price, const PromotionRule& rule);

// The lowest promoted price among the rules running at `now` that lower the price; ties go to
// the earlier start, then the smaller id.
std::optional<ListOffer> activeOfferFor(const StoredPrice& price, const std::vector<PromotionRule>& rules, int64_t now);

// activeOfferFor on the product's list price in the store currency.
std::optional<ListOffer> listOfferOf(const std::vector<StoredPrice>& prices, const QString& storeCurrency,
    const std::optional<RateContext>& rate, const std::vector<PromotionRule>& rules, int64_t now);

} // namespace tarlex
