/*
 * Checks promotion rules, the offers made from them and coupon codes against fixed figures, with
 * times as plain integers and money in minor units. The promotion tests follow the path of a sale:
 * a rule is validated, its status read at a moment, its price worked out, turned into an offer,
 * and the best offer applied to a unit price. The coupon tests build on the same rules: a typed
 * code is normalized, its form recognised, the code checked against its rule, and the orders that
 * used it summed up. The two small builders below supply rules that the tests then alter, so a
 * test shows just the fields it cares about.
 */
#include "core/sale/coupon.h"
#include "core/sale/promotion.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace tarlex {
namespace promotion_coupon_test {
namespace {

// Percentages are in basis points, so 1000 means 10 %. With the defaults the rule starts at 0 and
// has no end.
PromotionRule percent(int64_t bp, int64_t startsAt = 0, std::optional<int64_t> endsAt = std::nullopt)
{
    PromotionRule r;
    r.id = QStringLiteral("p-percent");
    r.kindKey = QStringLiteral("percent");
    r.percentBp = bp;
    r.startsAt = startsAt;
    r.endsAt = endsAt;
    return r;
}

// Leaves the start and end at the defaults of PromotionRule, so tests that use it are about money
// and currency, not about time.
PromotionRule amount(int64_t minor, const QString& currency)
{
    PromotionRule r;
    r.id = QStringLiteral("p-amount");
    r.kindKey = QStringLiteral("amount");
    r.amountMinor = minor;
    r.currencyCode = currency;
    return r;
}

TEST(Promotion, RuleValidity)
{
    // 9000 (90 %) passes and 9100 does not, so a percentage can never make an item free. 150 and
    // 50 are refused at the low end.
    EXPECT_FALSE(promotionRuleValid(percent(150)));
    EXPECT_TRUE(promotionRuleValid(percent(9000)));
    EXPECT_FALSE(promotionRuleValid(percent(9100)));
    EXPECT_FALSE(promotionRuleValid(percent(50)));
    // A fixed amount needs a three-letter currency code and a value above zero.
    EXPECT_FALSE(promotionRuleValid(amount(500, QStringLiteral("US"))));
    EXPECT_TRUE(promotionRuleValid(amount(500, QStringLiteral("USD"))));
    EXPECT_FALSE(promotionRuleValid(amount(0, QStringLiteral("USD"))));
    // Start and end are both 10. As the end is exclusive, such a window would hold no moment at
    // all, so the rule is refused.
    EXPECT_FALSE(promotionRuleValid(percent(1000, 10, 10)));
    PromotionRule other = percent(1000);
    // The percentage is still a good one; the unknown kind alone makes the rule invalid.
    other.kindKey = QStringLiteral("bogo");
    EXPECT_FALSE(promotionRuleValid(other));
}

TEST(Promotion, StatusAndActivity)
{
    // The window is half open: 100 is already active, 200 is already ended, and 199 would be the
    // last active moment.
    PromotionRule r = percent(1000, 100, 200);
    EXPECT_EQ(promotionStatusAt(r, 50), PromotionStatus::upcoming);
    EXPECT_EQ(promotionStatusAt(r, 100), PromotionStatus::active);
    EXPECT_EQ(promotionStatusAt(r, 200), PromotionStatus::ended);
    EXPECT_FALSE(promotionActiveAt(r, 99));
    EXPECT_TRUE(promotionActiveAt(r, 100));
    EXPECT_FALSE(promotionActiveAt(r, 200));

    // Ending a promotion early splits the two functions. The status reads ended as soon as endedAt
    // is set, even at 120, while activity still compares times and lasts through 149. Code that
    // decides on prices has to keep using the activity check.
    r.endedAt = 150;
    EXPECT_EQ(promotionStatusAt(r, 120), PromotionStatus::ended);
    EXPECT_FALSE(promotionActiveAt(r, 150));
    EXPECT_TRUE(promotionActiveAt(r, 149));

    // An end at or before the start: never upcoming.
    EXPECT_EQ(promotionStatusAt(percent(1000, 100, 100), 50), PromotionStatus::ended);
    EXPECT_EQ(toString(PromotionStatus::upcoming), QStringLiteral("PromotionStatus.upcoming"));

    // The rule has no end, so the deletion mark is what makes it inactive at 10.
    PromotionRule deleted = percent(1000);
    deleted.deletedAt = 5;
    EXPECT_FALSE(promotionActiveAt(deleted, 10));
}

TEST(Promotion, UnitPrice)
{
    // 10 % of 1005 is 100.5, and the half goes in the buyer's favour: 904, not 905.
    EXPECT_EQ(promoUnitPrice(1005, QStringLiteral("IQD"), percent(1000)), 904);
    // The last argument multiplies the amount: 300 × 6 = 1800 is more than the price of 1000, so
    // the result stops at 0 instead of going negative. A multiplier of 0 counts as 1, which gives
    // 1000 − 300 = 700.
    EXPECT_EQ(promoUnitPrice(1000, QStringLiteral("IQD"), amount(300, QStringLiteral("IQD")), 6), 0);
    EXPECT_EQ(promoUnitPrice(1000, QStringLiteral("IQD"), amount(300, QStringLiteral("IQD")), 0), 700);
    // No value means that the rule cannot apply, which differs from a price of 0. It is returned
    // for another currency, a negative price and an invalid rule.
    EXPECT_EQ(promoUnitPrice(1000, QStringLiteral("USD"), amount(300, QStringLiteral("IQD"))), std::nullopt);
    EXPECT_EQ(promoUnitPrice(-1, QStringLiteral("IQD"), percent(1000)), std::nullopt);
    EXPECT_EQ(promoUnitPrice(1000, QStringLiteral("IQD"), percent(150)), std::nullopt);
}

TEST(Promotion, OffersInTheWantedCurrency)
{
    const std::vector<StoredPrice> prices = { { QStringLiteral("USD"), 1000, std::nullopt } };
    const RateContext rate { QStringLiteral("USD"), QStringLiteral("IQD"), 1310000000 };
    PromotionRule tenPercent = percent(1000, 5, 50);
    // The early end at 40 comes before the planned end at 50, so the offer below must carry 40.
    tenPercent.endedAt = 40;
    PromotionRule deleted = percent(2000);
    deleted.id = QStringLiteral("deleted");
    deleted.deletedAt = 1;
    const std::vector<PromotionRule> rules
        = { tenPercent, deleted, amount(1000, QStringLiteral("USD")), amount(100, QStringLiteral("IQD")) };

    // 10.00 USD = 13,100 IQD; 10 % off the dollar price is 9.00 USD = 11,790 IQD; the whole
    // dollar amount brings it to 0; an IQD amount cannot apply to a USD source price.
    const std::vector<PromoOffer> offers = promoOffers(prices, QStringLiteral("IQD"), rate, rules);
    // Offers keep the order of the rules, and the deleted rule leaves no entry. No current time is
    // passed in: each offer carries its own start and end, and the moment is judged later, when an
    // offer is picked.
    EXPECT_EQ(offers,
        (std::vector<PromoOffer> {
            { QStringLiteral("p-percent"), 5, 40, 11790 }, { QStringLiteral("p-amount"), 0, std::nullopt, 0 } }));
    // There is neither a euro price nor a rate to euros, so the list is empty rather than holding
    // unconverted prices.
    EXPECT_TRUE(promoOffers(prices, QStringLiteral("EUR"), rate, rules).empty());
}

TEST(Promotion, OfferJson)
{
    // An open end is written as an explicit null, and the keys have a fixed order because the text
    // is compared as a whole.
    const PromoOffer open { QStringLiteral("p1"), 5, std::nullopt, 900 };
    EXPECT_EQ(open.toJson().dump(), R"({"promotionId":"p1","startsAt":5,"endAt":null,"priceMinor":900})");
    const PromoOffer timed { QStringLiteral("p2"), 5, 40, 0 };
    EXPECT_EQ(PromoOffer::fromJson(timed.toJson()), timed);
    EXPECT_EQ(PromoOffer::fromJson(open.toJson()), open);

    struct Case {
        const char* json;
        std::optional<PromoOffer> offer;
    };
    // A missing or unusable endAt, such as "9" or 9.5, is read as an open end. The other three
    // fields are strict: a wrong type or a missing field refuses the whole offer. 1.0 fails
    // because JSON reads it as a floating-point number, and 18446744073709551615 because it does
    // not fit a signed 64-bit integer.
    const Case cases[] = {
        { R"({"promotionId":"p","startsAt":1,"priceMinor":2})",
            PromoOffer { QStringLiteral("p"), 1, std::nullopt, 2 } },
        { R"({"promotionId":"p","startsAt":1,"endAt":"9","priceMinor":2})",
            PromoOffer { QStringLiteral("p"), 1, std::nullopt, 2 } },
        { R"({"promotionId":"p","startsAt":1,"endAt":9.5,"priceMinor":2})",
            PromoOffer { QStringLiteral("p"), 1, std::nullopt, 2 } },
        { R"({"promotionId":7,"startsAt":1,"priceMinor":2})", std::nullopt },
        { R"({"promotionId":"p","startsAt":1.0,"priceMinor":2})", std::nullopt },
        { R"({"promotionId":"p","startsAt":1})", std::nullopt },
        { R"({"promotionId":"p","startsAt":1,"priceMinor":18446744073709551615})", std::nullopt },
        { R"([1,2])", std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(PromoOffer::fromJson(nlohmann::ordered_json::parse(c.json)), c.offer);
    }
}

TEST(Promotion, PickAndApply)
{
    // The lowest price wins, then the earlier start, then the smaller id. At 10 three offers tie
    // at 900: "b" drops out because it starts later, and "a" beats "c" by id although it is listed
    // after it.
    const std::vector<PromoOffer> offers = {
        { QStringLiteral("b"), 5, std::nullopt, 900 },
        { QStringLiteral("c"), 3, std::nullopt, 900 },
        { QStringLiteral("a"), 3, std::nullopt, 900 },
        { QStringLiteral("z"), 0, 10, 100 },
    };
    EXPECT_EQ(pickOffer(offers, 10)->promotionId, QStringLiteral("a")); // "z" ends at 10
    // At 9 the offer "z" is still running, and its price of 100 beats the others.
    EXPECT_EQ(pickOffer(offers, 9)->promotionId, QStringLiteral("z"));
    // Nothing has started at −1, so there is no offer to pick.
    EXPECT_EQ(pickOffer(offers, -1), std::nullopt);

    // An offer that does not lower the price is not applied: 900 against 900 gives nothing, while
    // 1000 gives a price of 900 and a discount of 100 per unit.
    EXPECT_EQ(applyOffer(900, offers, 10), std::nullopt);
    EXPECT_EQ(applyOffer(1000, offers, 10), (AppliedPromo { QStringLiteral("a"), 900, 100 }));
    // The unit discount is multiplied by the quantity, which may be a fraction: 100 × 2.5 = 250. A
    // negative discount counts as 0 and so cannot raise the price.
    EXPECT_EQ(promoLineDiscountMinor(100, 2.5), 250);
    EXPECT_EQ(promoLineDiscountMinor(100, 0), 0);
    EXPECT_EQ(promoLineDiscountMinor(-5, 1), 0);

    // The price in the wanted currency is preferred. Without one, the source here is the dinar
    // price, which stands first in the list, and an empty list has no source.
    const std::vector<StoredPrice> prices = { { QStringLiteral("IQD"), 1000, {} }, { QStringLiteral("USD"), 100, {} } };
    EXPECT_EQ(promoPriceSource(prices, QStringLiteral("USD"))->amountMinor, 100);
    EXPECT_EQ(promoPriceSource(prices, QStringLiteral("EUR"))->amountMinor, 1000);
    EXPECT_EQ(promoPriceSource({}, QStringLiteral("EUR")), std::nullopt);
}

TEST(Coupon, CodeForms)
{
    // White space goes, also inside the code, letters become capitals, and Arabic-Indic and
    // Persian digits become ASCII digits. The hyphen stays, as it is part of the code.
    EXPECT_EQ(couponCodeNormalize(QStringLiteral(" ab-12 \u0663 ")), QStringLiteral("AB-123"));
    EXPECT_EQ(couponCodeNormalize(QStringLiteral("sum\tmer\u06F2\u06F4")), QStringLiteral("SUMMER24"));
    // A lone surrogate and an emoji made of a surrogate pair must pass through unchanged, while
    // the letters around them are still capitalised.
    EXPECT_EQ(couponCodeNormalize(QStringLiteral("a ") + QChar(0xDC00) + QStringLiteral("\U0001F600b")),
        QStringLiteral("A") + QChar(0xDC00) + QStringLiteral("\U0001F600B"));

    struct Case {
        const char* code;
        bool automatic;
        bool custom;
    };
    // An automatic code has 13 digits with a right check digit, so the same code ending in 7
    // fails. Custom codes may have up to 20 characters, so the run of 21 letters fails; "123"
    // shows that a few digits do not make a custom code. "summer" fails as well, since the form is
    // checked on normalized text.
    const Case cases[] = {
        { "9831415926538", true, false },
        { "9831415926537", false, false },
        { "983141592653", false, false },
        { "4006381333931", false, false }, // a valid EAN-13 outside the coupon range
        { "AB", false, false },
        { "123", false, false },
        { "SUMMER-24", false, true },
        { "ABCDEFGHIJKLMNOPQRSTU", false, false },
        { "ABCDEFGHIJKLMNOPQRST", false, true },
        { "summer", false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const QString code = QString::fromLatin1(c.code);
        EXPECT_EQ(isAutoCouponCode(code), c.automatic);
        EXPECT_EQ(isCustomCouponCode(code), c.custom);
        EXPECT_EQ(couponCodeValid(code), c.automatic || c.custom);
    }
    // This looser test accepts small letters, so it can be used on text before it is normalized.
    EXPECT_TRUE(couponLooksLikeCode(QStringLiteral("summer")));
}

TEST(Coupon, GeneratedCodesAreAutomatic)
{
    // The ten digits follow the prefix 98, and the check digit comes last. Digits in odd places
    // add up to 28 and those in even places to 28, so 28 + 3 × 28 = 112, and 8 is missing to 120.
    const int digits[] = { 3, 1, 4, 1, 5, 9, 2, 6, 5, 3 };
    int next = 0;
    // The source has ten digits to give; a generator that drew more would read past the end of the
    // array.
    const QString code = generateCouponCode([&] { return digits[next++]; });
    EXPECT_EQ(code, QStringLiteral("9831415926538"));
    EXPECT_TRUE(isAutoCouponCode(code));
}

TEST(Coupon, Check)
{
    CouponRule rule;
    rule.promotion = percent(1000, 100, 200);
    rule.targetKey = QStringLiteral("invoice");
    rule.usageLimit = 5;
    const CouponCodeRow shared { rule.promotion.id, false, std::nullopt };
    const CouponCodeRow single { rule.promotion.id, true, std::nullopt };
    const QString iqd = QStringLiteral("IQD");

    // A single-use code is used up after one use, even though the rule itself allows five.
    EXPECT_EQ(couponCheck(150, single, iqd, rule, 1), CouponCheck::usedUp);
    // The count is of uses already made: with a limit of 5, four leave room for one more and five
    // do not.
    EXPECT_EQ(couponCheck(150, shared, iqd, rule, 4), CouponCheck::ok);
    EXPECT_EQ(couponCheck(150, shared, iqd, rule, 5), CouponCheck::usedUp);
    EXPECT_EQ(couponCheck(100, shared, iqd, rule, 0), CouponCheck::ok);
    EXPECT_EQ(couponCheck(99, shared, iqd, rule, 0), CouponCheck::notStarted);
    EXPECT_EQ(couponCheck(200, shared, iqd, rule, 0), CouponCheck::ended);
    // A percentage has no currency of its own, so the code works in a dollar sale too.
    EXPECT_EQ(couponCheck(150, shared, QStringLiteral("USD"), rule, 0), CouponCheck::ok);

    CouponCodeRow deleted = shared;
    // Deleted codes, codes of another promotion and rules that need no code all give the same
    // answer, unknown, although the time and the usage count would pass.
    deleted.deletedAt = 1;
    EXPECT_EQ(couponCheck(150, deleted, iqd, rule, 0), CouponCheck::unknown);
    CouponCodeRow otherPromotion = shared;
    otherPromotion.promotionId = QStringLiteral("else");
    EXPECT_EQ(couponCheck(150, otherPromotion, iqd, rule, 0), CouponCheck::unknown);
    CouponRule noCode = rule;
    noCode.requiresCode = false;
    EXPECT_EQ(couponCheck(150, shared, iqd, noCode, 0), CouponCheck::unknown);

    CouponRule dollars = rule;
    // A fixed amount is tied to its currency: 500 in dollars cannot be taken off a dinar sale.
    dollars.promotion = amount(500, QStringLiteral("USD"));
    const CouponCodeRow dollarCode { dollars.promotion.id, false, std::nullopt };
    EXPECT_EQ(couponCheck(150, dollarCode, iqd, dollars, 0), CouponCheck::currency);
    EXPECT_EQ(couponCheck(150, dollarCode, QStringLiteral("USD"), dollars, 0), CouponCheck::ok);

    // A minimum total is a sum of money and means nothing without a currency, which a percentage
    // rule lacks.
    CouponRule minimumWithoutCurrency = rule;
    minimumWithoutCurrency.minTotalMinor = 1000;
    EXPECT_FALSE(couponRuleValid(minimumWithoutCurrency));
    CouponRule badLimit = rule;
    badLimit.usageLimit = 0;
    EXPECT_FALSE(couponRuleValid(badLimit));
    EXPECT_EQ(toString(CouponCheck::usedUp), QStringLiteral("CouponCheck.usedUp"));
}

TEST(Coupon, Usage)
{
    const auto order
        = [](std::optional<QString> id, QString code, int64_t discount, std::optional<QString> voided = std::nullopt) {
              return CouponUsageOrder { std::move(id), std::move(code), discount, std::move(voided) };
          };
    // Orders are grouped by coupon id, or by code where there is no id. Voided orders, those with
    // a discount of 0 and those with an empty code are left out, so "c2" counts once and "c3" gets
    // no row.
    const std::vector<CouponUsageOrder> orders = {
        order(QStringLiteral("c1"), QStringLiteral("SUMMER"), 300),
        order(std::nullopt, QStringLiteral("FREE"), 100),
        order(QStringLiteral("c1"), QStringLiteral("SUMMER"), 200),
        order(std::nullopt, QStringLiteral("FREE"), 400),
        order(QStringLiteral("c2"), QStringLiteral("9831415926538"), 500),
        order(QStringLiteral("c2"), QStringLiteral("9831415926538"), 500, QStringLiteral("2026-01-01T00:00:00Z")),
        order(QStringLiteral("c3"), QStringLiteral("ZERO"), 0),
        order(QStringLiteral("c3"), QString(), 50),
        order(QStringLiteral("c4"), QStringLiteral("ONCE"), 10),
        order(QStringLiteral("c4"), QStringLiteral("ONCE"), 10),
    };
    QHash<QString, CouponUsageCode> codes;
    codes.insert(QStringLiteral("c2"), CouponUsageCode { true, 1, std::nullopt });
    codes.insert(QStringLiteral("c4"), CouponUsageCode { true, 1, std::nullopt });
    codes.insert(QStringLiteral("c1"), CouponUsageCode { false, 2, 2 });

    const std::vector<CouponUsageRow> rows = couponUsage(orders, codes);
    // Rows run from the largest discount down, and the three that tie at 500 stand in code order.
    // The last field marks overuse: "c4" has two orders against an allowance of one, while "c1"
    // has two against two and stays unmarked.
    const std::vector<CouponUsageRow> expected = {
        { QStringLiteral("c2"), QStringLiteral("9831415926538"), 1, 500, false },
        { std::nullopt, QStringLiteral("FREE"), 2, 500, false },
        { QStringLiteral("c1"), QStringLiteral("SUMMER"), 2, 500, false },
        { QStringLiteral("c4"), QStringLiteral("ONCE"), 2, 20, true },
    };
    EXPECT_EQ(rows, expected);
}

} // namespace
} // namespace promotion_coupon_test
} // namespace tarlex
