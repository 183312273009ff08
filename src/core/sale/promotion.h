#pragma once

#include "core/money/currency.h"

#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <vector>

namespace tarlex {

// A promotion as the price rules see it; times are UTC epoch milliseconds.
struct PromotionRule {
    QString id;
    QString kindKey; // "percent" or "amount"
    std::optional<int64_t> percentBp;
    std::optional<int64_t> amountMinor;
    std::optional<QString> currencyCode; // of amountMinor and of a coupon's minimum total
    int64_t startsAt = 0;
    std::optional<int64_t> endsAt; // planned end
    std::optional<int64_t> endedAt; // ended by hand
    std::optional<int64_t> deletedAt;

    friend bool operator==(const PromotionRule&, const PromotionRule&) = default;
};

enum class PromotionStatus { active, upcoming, ended };

// "PromotionStatus.active"
QString toString(PromotionStatus status);

// The one window rule of every offer status: ended from its end on, upcoming before its
// start when it ends after it, ended before its start when it ends at or before it (it never
// runs), active otherwise.
PromotionStatus promotionWindowStatus(int64_t startsAt, std::optional<int64_t> end, int64_t now);
// The earlier of the planned end and the early stop; none when neither is set.
std::optional<int64_t> promotionEffectiveEnd(const PromotionRule& rule);

// The state of a promotion at time `now` as the domain rules see it: a promotion ended by
// hand is ended whatever the stop time says; otherwise its planned window decides. (The
// offer screens' offerStatusAt reads the stop time instead, see sale/offer_rules.h.)
PromotionStatus promotionStatusAt(const PromotionRule& rule, int64_t now);

// An automatic offer for a product in one currency.
struct PromoOffer {
    QString promotionId;
    int64_t startsAt = 0;
    std::optional<int64_t> endAt; // the earlier of the planned and the manual end
    int64_t priceMinor = 0;

    // {"promotionId", "startsAt", "endAt" (null when open-ended), "priceMinor"}: the form a
    // cart line keeps its offers in.
    nlohmann::ordered_json toJson() const;
    // An object with a text "promotionId" and integer "startsAt" and "priceMinor"; "endAt"
    // is taken when it is an integer. Anything else gives none.
    static std::optional<PromoOffer> fromJson(const nlohmann::ordered_json& value);

    friend bool operator==(const PromoOffer&, const PromoOffer&) = default;
};

struct AppliedPromo {
    QString promotionId;
    int64_t promoPriceMinor = 0;
    int64_t unitDiscountMinor = 0;

    friend bool operator==(const AppliedPromo&, const AppliedPromo&) = default;
};

// Whether the rule can give a price at all: whole percentages from 1 % to 90 %, or a
// positive amount in a three-letter currency, with a start before its planned end.
bool promotionRuleValid(const PromotionRule& rule);

// Not deleted, started, and before the earlier of its planned and manual end.
bool promotionActiveAt(const PromotionRule& rule, int64_t time);

// The promoted price of one unit (a pack counts the amount once per piece), or none.
std::optional<int64_t> promoUnitPrice(
    int64_t priceMinor, const QString& currencyCode, const PromotionRule& rule, int64_t packSize = 1);

// The product's offers in the wanted currency; not filtered by time.
std::vector<PromoOffer> promoOffers(const std::vector<StoredPrice>& prices, const QString& wantedCode,
    const std::optional<RateContext>& rate, const std::vector<PromotionRule>& rules, int64_t packSize = 1);

// The lowest offer valid at `time`; ties to the earlier start, then the smaller id.
std::optional<PromoOffer> pickOffer(const std::vector<PromoOffer>& offers, int64_t time);

// The best offer at `time` when it is strictly below the price.
std::optional<AppliedPromo> applyOffer(int64_t priceMinor, const std::vector<PromoOffer>& offers, int64_t time);

// jsRound(unit discount × quantity) when both are above 0, else 0.
int64_t promoLineDiscountMinor(int64_t unitDiscountMinor, double quantity);

// The stored price in that currency, else the first stored price, else none.
std::optional<StoredPrice> promoPriceSource(const std::vector<StoredPrice>& prices, const QString& currencyCode);

} // namespace tarlex
