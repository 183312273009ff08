/*
 * Promotion rules are turned into prices here, by two routes. promoUnitPrice applies one rule to
 * one price; promoOffers runs it over a product's rules and yields offers in the wanted currency
 * that still carry their time window. Those offers can be kept as JSON and judged later, when
 * applyOffer uses pickOffer to find the best one valid at a given moment and compares it with the
 * current price. The discount of a whole line then comes from promoLineDiscountMinor.
 */
#include "core/sale/promotion.h"

#include "core/money/checked_math.h"
#include "core/money/js_math.h"
#include "core/money/product_price.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <limits>

namespace tarlex {

namespace {

std::optional<int64_t> earlierEnd(const std::optional<int64_t>& a, const std::optional<int64_t>& b)
{
    if (a && b) {
        return std::min(*a, *b);
    }
    // A missing end means open-ended, so the end that is set wins.
    return a ? a : b;
}

// A JSON integer that fits int64; reals, texts and larger numbers are not.
std::optional<int64_t> jsonInteger(const nlohmann::ordered_json& object, const char* key)
{
    const auto it = object.find(key);
    if (it == object.end() || !it->is_number_integer()) {
        return std::nullopt;
    }
    // The library holds non-negative parsed integers as unsigned. The range has to be tested
    // before the cast, or a value above the int64 maximum would turn negative.
    if (it->is_number_unsigned()) {
        const auto u = it->get<uint64_t>();
        if (u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
            return std::nullopt;
        }
        return static_cast<int64_t>(u);
    }
    return it->get<int64_t>();
}

} // namespace

nlohmann::ordered_json PromoOffer::toJson() const
{
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["promotionId"] = promotionId.toStdString();
    json["startsAt"] = startsAt;
    json["endAt"] = endAt ? nlohmann::ordered_json(*endAt) : nlohmann::ordered_json(nullptr);
    json["priceMinor"] = priceMinor;
    return json;
}

std::optional<PromoOffer> PromoOffer::fromJson(const nlohmann::ordered_json& value)
{
    if (!value.is_object()) {
        return std::nullopt;
    }
    const auto id = value.find("promotionId");
    const std::optional<int64_t> startsAt = jsonInteger(value, "startsAt");
    const std::optional<int64_t> priceMinor = jsonInteger(value, "priceMinor");
    if (id == value.end() || !id->is_string() || !startsAt || !priceMinor) {
        return std::nullopt;
    }
    // An "endAt" that is null, absent or not an integer does not reject the offer; it leaves it
    // open-ended.
    return PromoOffer { QString::fromStdString(id->get<std::string>()), *startsAt, jsonInteger(value, "endAt"),
        *priceMinor };
}

QString toString(PromotionStatus status)
{
    switch (status) {
    case PromotionStatus::active:
        return QStringLiteral("PromotionStatus.active");
    case PromotionStatus::upcoming:
        return QStringLiteral("PromotionStatus.upcoming");
    case PromotionStatus::ended:
        return QStringLiteral("PromotionStatus.ended");
    }
    return {};
}

PromotionStatus promotionWindowStatus(int64_t startsAt, std::optional<int64_t> end, int64_t now)
{
    // The end is exclusive and tested first: with an end of 1000 the promotion is active at 999
    // and ended at 1000, even if its start lies later.
    if (end && now >= *end) {
        return PromotionStatus::ended;
    }
    if (now < startsAt) {
        // A promotion whose end lies at or before its start never runs.
        return (!end || startsAt < *end) ? PromotionStatus::upcoming : PromotionStatus::ended;
    }
    return PromotionStatus::active;
}

std::optional<int64_t> promotionEffectiveEnd(const PromotionRule& rule)
{
    if (rule.endsAt && rule.endedAt)
        return std::min(*rule.endsAt, *rule.endedAt);
    return rule.endsAt ? rule.endsAt : rule.endedAt;
}

PromotionStatus promotionStatusAt(const PromotionRule& rule, int64_t now)
{
    // The stop time itself is not compared with `now`. With endedAt 2000, this reports ended at
    // 1000, while promotionActiveAt still counts the rule as running until 2000.
    if (rule.endedAt) {
        return PromotionStatus::ended;
    }
    return promotionWindowStatus(rule.startsAt, rule.endsAt, now);
}

bool promotionRuleValid(const PromotionRule& rule)
{
    // Only the planned end is checked against the start; an early stop does not make a rule
    // invalid.
    if (rule.endsAt && rule.startsAt >= *rule.endsAt) {
        return false;
    }
    if (rule.kindKey == QLatin1String("percent")) {
        return rule.percentBp && *rule.percentBp >= 100 && *rule.percentBp <= 9000 && *rule.percentBp % 100 == 0;
    }
    if (rule.kindKey == QLatin1String("amount")) {
        // The currency code is checked for its length alone, not looked up.
        return rule.amountMinor && *rule.amountMinor > 0 && rule.currencyCode && rule.currencyCode->size() == 3;
    }
    return false;
}

bool promotionActiveAt(const PromotionRule& rule, int64_t time)
{
    if (rule.deletedAt || time < rule.startsAt) {
        return false;
    }
    const std::optional<int64_t> end = earlierEnd(rule.endsAt, rule.endedAt);
    return !end || time < *end;
}

std::optional<int64_t> promoUnitPrice(
    int64_t priceMinor, const QString& currencyCode, const PromotionRule& rule, int64_t packSize)
{
    // This check also guarantees that the optional fields dereferenced below are set for the
    // rule's kind.
    if (priceMinor < 0 || !promotionRuleValid(rule)) {
        return std::nullopt;
    }
    if (rule.kindKey == QLatin1String("percent")) {
        // The discount rounds half up, in exact integers.
        const Int128 discount = checkedAdd128(checkedMul128(priceMinor, *rule.percentBp), 5000) / 10000;
        // For a price of 1050 at 1500 basis points, the discount of 157.5 becomes 158 and the
        // price 892.
        return std::max<int64_t>(0, priceMinor - narrowToInt64(discount));
    }
    if (rule.currencyCode == currencyCode) {
        // An amount of 500 on a pack of 6 takes off 3000, and a pack size below 1 counts as 1.
        // When more is taken off than the price holds, the result is 0, not negative.
        const Int128 off = checkedMul128(std::max<int64_t>(packSize, 1), *rule.amountMinor);
        const Int128 price = static_cast<Int128>(priceMinor) - off;
        return price < 0 ? 0 : narrowToInt64(price);
    }
    // An amount in another currency is not converted, so such a rule gives no price here.
    return std::nullopt;
}

std::vector<PromoOffer> promoOffers(const std::vector<StoredPrice>& prices, const QString& wantedCode,
    const std::optional<RateContext>& rate, const std::vector<PromotionRule>& rules, int64_t packSize)
{
    std::vector<PromoOffer> offers;
    const std::optional<ResolvedPrice> resolved = resolvePrice(prices, wantedCode, rate);
    if (!resolved) {
        return offers;
    }
    // Rules are applied to the stored price that the resolved one came from, not to the converted
    // figure. That way an amount discount in the source currency still matches, and the conversion
    // follows afterwards.
    const auto source = std::find_if(
        prices.begin(), prices.end(), [&](const StoredPrice& p) { return p.currencyCode == resolved->sourceCurrency; });
    if (source == prices.end()) {
        return offers;
    }
    for (const PromotionRule& rule : rules) {
        // Deleted rules must be dropped here, because an offer carries no deletion mark that
        // pickOffer could test.
        if (rule.deletedAt) {
            continue;
        }
        std::optional<int64_t> price = promoUnitPrice(source->amountMinor, source->currencyCode, rule, packSize);
        if (price && resolved->converted) {
            price = convertBetween(*price, source->currencyCode, wantedCode, rate);
        }
        // The comparison is made in the wanted currency, after conversion, so a reduction that
        // disappears there gives no offer.
        if (!price || *price >= resolved->amountMinor) {
            continue;
        }
        offers.push_back(
            PromoOffer { rule.id, rule.startsAt, earlierEnd(rule.endsAt, rule.endedAt), std::max<int64_t>(*price, 0) });
    }
    return offers;
}

std::optional<PromoOffer> pickOffer(const std::vector<PromoOffer>& offers, int64_t time)
{
    std::optional<PromoOffer> best;
    for (const PromoOffer& offer : offers) {
        if (offer.startsAt > time || (offer.endAt && time >= *offer.endAt)) {
            continue;
        }
        // With different ids the choice does not depend on the order of the offers; full
        // duplicates keep the first.
        const bool better = !best || offer.priceMinor < best->priceMinor
            || (offer.priceMinor == best->priceMinor
                && (offer.startsAt < best->startsAt
                    || (offer.startsAt == best->startsAt
                        && QString::compare(offer.promotionId, best->promotionId) < 0)));
        if (better) {
            best = offer;
        }
    }
    return best;
}

std::optional<AppliedPromo> applyOffer(int64_t priceMinor, const std::vector<PromoOffer>& offers, int64_t time)
{
    const std::optional<PromoOffer> best = pickOffer(offers, time);
    // The offer's price was worked out earlier and may no longer undercut the price passed in. An
    // offer of 900 takes 100 off a price of 1000, but is ignored at 850.
    if (!best || best->priceMinor >= priceMinor) {
        return std::nullopt;
    }
    return AppliedPromo { best->promotionId, best->priceMinor, priceMinor - best->priceMinor };
}

int64_t promoLineDiscountMinor(int64_t unitDiscountMinor, double quantity)
{
    // Written as a negated comparison, the quantity test also catches NaN, which would pass a
    // plain `quantity <= 0`.
    if (unitDiscountMinor <= 0 || !(quantity > 0)) {
        return 0;
    }
    // Rounding happens once, on the whole line: a unit discount of 3 at quantity 0.4 is 1.2 and
    // gives 1.
    return jsRound(static_cast<double>(unitDiscountMinor) * quantity);
}

std::optional<StoredPrice> promoPriceSource(const std::vector<StoredPrice>& prices, const QString& currencyCode)
{
    const auto it = std::find_if(
        prices.begin(), prices.end(), [&](const StoredPrice& p) { return p.currencyCode == currencyCode; });
    if (it != prices.end()) {
        return *it;
    }
    // The fallback depends on the order of the prices and can be in a different currency than
    // asked for, so callers have to read the currency of the result.
    if (!prices.empty()) {
        return prices.front();
    }
    return std::nullopt;
}

} // namespace tarlex
