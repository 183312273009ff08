/*
 * Finds a product's price in a wanted currency, converting through the single currency pair of the
 * rate context when no stored price matches. resolvePrice relies on convertBetween for both the
 * amount and the cost, and an empty result means that no conversion was possible.
 */
#include "core/money/product_price.h"

#include "core/money/format.h"

namespace tarlex {

std::optional<int64_t> convertBetween(
    int64_t amountMinor, const QString& fromCode, const QString& toCode, const std::optional<RateContext>& context)
{
    // Equal codes need no rate, so this comes before the context is looked at.
    if (fromCode == toCode)
        return amountMinor;
    if (!context || context->rateMicros == 0)
        return std::nullopt;
    // A currency without known digits cannot be converted; that is an absent result here.
    if (!tryGetCurrency(fromCode) || !tryGetCurrency(toCode))
        return std::nullopt;
    if (fromCode == context->baseCode && toCode == context->quoteCode)
        return convertFromBase(amountMinor, context->baseCode, context->quoteCode, context->rateMicros);
    if (fromCode == context->quoteCode && toCode == context->baseCode)
        return convertToBase(amountMinor, context->baseCode, context->quoteCode, context->rateMicros);
    return std::nullopt;
}

std::optional<ResolvedPrice> resolvePrice(
    const std::vector<StoredPrice>& prices, const QString& wantedCode, const std::optional<RateContext>& context)
{
    // The whole list is searched for an exact match first, so a later price in the wanted currency
    // beats an earlier convertible one.
    for (const StoredPrice& p : prices) {
        if (p.currencyCode == wantedCode)
            return ResolvedPrice { p.amountMinor, p.costMinor.value_or(0), p.currencyCode, false };
    }
    for (const StoredPrice& p : prices) {
        const auto amount = convertBetween(p.amountMinor, p.currencyCode, wantedCode, context);
        if (!amount)
            continue;
        int64_t cost = 0;
        // A cost that cannot be converted becomes 0 and does not discard the price.
        if (p.costMinor && *p.costMinor != 0)
            cost = convertBetween(*p.costMinor, p.currencyCode, wantedCode, context).value_or(0);
        return ResolvedPrice { *amount, cost, p.currencyCode, true };
    }
    return std::nullopt;
}

} // namespace tarlex
