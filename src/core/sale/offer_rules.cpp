/*
 * These functions decide which promotion counts as an offer and what it does to a product's price,
 * leaving the window test and the price arithmetic to the promotion module. listOfferOf works out
 * one list price for the product and hands it to activeOfferFor, which prices it under each
 * running rule and keeps the best result. Nothing is stored between calls, and callers pass the
 * time in.
 */
#include "core/sale/offer_rules.h"

#include "core/catalog/list_logic.h"

#include <set>

namespace tarlex {

PromotionStatus offerStatusAt(const PromotionRule& rule, int64_t now)
{
    if (rule.deletedAt)
        return PromotionStatus::ended;
    return promotionWindowStatus(rule.startsAt, promotionEffectiveEnd(rule), now);
}

PromotionRule draftRule(const QString& kindKey, std::optional<int64_t> percent, std::optional<int64_t> amountMinor,
    std::optional<QString> currencyCode)
{
    PromotionRule rule;
    rule.id = QStringLiteral("draft");
    rule.kindKey = kindKey;
    // Basis points are hundredths of a percent, so 15 becomes 1500. Without a percentage the field
    // stays unset, which a "percent" rule cannot be priced with.
    if (percent)
        rule.percentBp = *percent * 100;
    rule.amountMinor = amountMinor;
    rule.currencyCode = std::move(currencyCode);
    rule.startsAt = 0;
    return rule;
}

std::optional<QString> offerAmountCurrency(
    const std::vector<std::vector<StoredPrice>>& pricesPerProduct, const QString& storeCurrency)
{
    if (pricesPerProduct.empty())
        return storeCurrency;
    std::set<QString> codes;
    for (const std::vector<StoredPrice>& prices : pricesPerProduct) {
        const std::optional<StoredPrice> reference = promoPriceSource(prices, storeCurrency);
        // A product without prices adds an empty code. Beside a real currency it makes two
        // entries, and alone it fails the isEmpty test, so both cases give no currency.
        codes.insert(reference ? reference->currencyCode : QString());
    }
    if (codes.size() == 1 && !codes.begin()->isEmpty())
        return *codes.begin();
    return std::nullopt;
}

std::optional<int64_t> offerPreviewPrice(const StoredPrice& price, const PromotionRule& rule)
{
    return promoUnitPrice(price.amountMinor, price.currencyCode, rule);
}

std::optional<ListOffer> activeOfferFor(const StoredPrice& price, const std::vector<PromotionRule>& rules, int64_t now)
{
    std::optional<ListOffer> best;
    for (const PromotionRule& rule : rules) {
        const std::optional<int64_t> end = promotionEffectiveEnd(rule);
        if (rule.deletedAt || now < rule.startsAt || (end && *end <= now))
            continue;
        const std::optional<int64_t> promo = offerPreviewPrice(price, rule);
        // A rule that cannot price this currency, or leaves the price unchanged, must not compete
        // with real reductions.
        if (!promo || *promo >= price.amountMinor)
            continue;
        // The tie-breaks make the winner independent of the order of the rules, as long as their
        // ids differ.
        const bool wins = !best || *promo < best->promoMinor
            || (*promo == best->promoMinor
                && (rule.startsAt < best->rule.startsAt
                    || (rule.startsAt == best->rule.startsAt && rule.id < best->rule.id)));
        if (wins)
            best = ListOffer { price.currencyCode, *promo, price.amountMinor, rule };
    }
    return best;
}

std::optional<ListOffer> listOfferOf(const std::vector<StoredPrice>& prices, const QString& storeCurrency,
    const std::optional<RateContext>& rate, const std::vector<PromotionRule>& rules, int64_t now)
{
    if (rules.empty())
        return std::nullopt;
    const std::optional<ListPrice> listPrice = listPriceOf(prices, storeCurrency, rate);
    if (!listPrice)
        return std::nullopt;
    return activeOfferFor(StoredPrice { listPrice->currencyCode, listPrice->amountMinor, std::nullopt }, rules, now);
}

} // namespace tarlex
