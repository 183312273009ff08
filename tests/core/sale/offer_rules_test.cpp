/*
 * Checks when a promotion runs, what price it gives and which one wins when several apply.
 * offerStatusAt judges a rule at a given moment, activeOfferFor picks the best running rule for
 * one price, and listOfferOf does so for a list of prices. The time is passed in as a plain
 * number, so no test depends on the clock.
 */
#include "core/sale/offer_rules.h"

#include <gtest/gtest.h>

namespace tarlex {
namespace offer_rules_test {
namespace {

const QString IQD = QStringLiteral("IQD");
const QString USD = QStringLiteral("USD");

// Fills in only what a percentage promotion needs; without an end it runs on. Tests set an early
// stop or a deletion on the returned rule.
PromotionRule percentRule(QString id, int64_t bp, int64_t start, std::optional<int64_t> end = std::nullopt)
{
    PromotionRule rule;
    rule.id = std::move(id);
    rule.kindKey = QStringLiteral("percent");
    rule.percentBp = bp;
    rule.startsAt = start;
    rule.endsAt = end;
    return rule;
}

TEST(OfferRules, StatusAtATime)
{
    struct Case {
        const char* name;
        std::optional<int64_t> end;
        std::optional<int64_t> stop;
        std::optional<int64_t> deleted;
        int64_t now;
        PromotionStatus status;
    };
    // Every rule here starts at 100. The start belongs to the running time and the end does not,
    // so with an end of 200 it is active at 100 and over at 200. An early stop works the same way
    // and cuts the planned end short. With the end equal to the start there is no running time, so
    // the rule is ended even at 50, not upcoming.
    const Case cases[] = {
        { "before the start", 200, {}, {}, 50, PromotionStatus::upcoming },
        { "at the start", 200, {}, {}, 100, PromotionStatus::active },
        { "at the end", 200, {}, {}, 200, PromotionStatus::ended },
        { "open end", {}, {}, {}, 1'000'000, PromotionStatus::active },
        { "stopped early, before the stop", 200, 150, {}, 120, PromotionStatus::active },
        { "stopped early, at the stop", 200, 150, {}, 150, PromotionStatus::ended },
        { "stopped without a planned end", {}, 150, {}, 160, PromotionStatus::ended },
        { "ends before it starts", 100, {}, {}, 50, PromotionStatus::ended },
        { "deleted", 200, {}, 10, 150, PromotionStatus::ended },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PromotionRule rule = percentRule(QStringLiteral("r"), 1000, 100, c.end);
        rule.endedAt = c.stop;
        rule.deletedAt = c.deleted;
        EXPECT_EQ(offerStatusAt(rule, c.now), c.status);
    }
}

TEST(OfferRules, DraftsCurrenciesAndPreviews)
{
    // The draft takes whole percent and stores basis points, 15 becoming 1500, which brings 1000
    // down to 850.
    const PromotionRule draft = draftRule(QStringLiteral("percent"), 15);
    EXPECT_EQ(draft.id, QStringLiteral("draft"));
    EXPECT_EQ(draft.percentBp, std::optional<int64_t>(1500));
    EXPECT_EQ(draft.startsAt, 0);
    EXPECT_FALSE(draft.endsAt || draft.endedAt || draft.deletedAt);
    EXPECT_EQ(offerPreviewPrice({ IQD, 1000, std::nullopt }, draft), std::optional<int64_t>(850));
    // A fixed amount is not converted: 300 in one currency gives no preview on a price in another.
    EXPECT_EQ(offerPreviewPrice({ IQD, 1000, std::nullopt }, draftRule(QStringLiteral("amount"), {}, 300, USD)),
        std::nullopt);
    EXPECT_EQ(offerPreviewPrice({ USD, 1000, std::nullopt }, draftRule(QStringLiteral("amount"), {}, 300, USD)),
        std::optional<int64_t>(700));

    // Without products the given default currency is used, but a product without prices gives
    // none. Otherwise the products must all be priced in one and the same currency. In the last
    // case both have a dollar price, yet the extra dinar price of the first is enough to give
    // none.
    EXPECT_EQ(offerAmountCurrency({}, IQD), std::optional<QString>(IQD));
    EXPECT_EQ(offerAmountCurrency({ {} }, IQD), std::nullopt);
    EXPECT_EQ(offerAmountCurrency({ { { USD, 5, {} } }, { { USD, 7, {} } } }, IQD), std::optional<QString>(USD));
    EXPECT_EQ(offerAmountCurrency({ { { USD, 5, {} }, { IQD, 6000, {} } }, { { USD, 7, {} } } }, IQD), std::nullopt);
}

TEST(OfferRules, BestActiveOffer)
{
    const StoredPrice price { IQD, 10000, std::nullopt };
    const PromotionRule tenA = percentRule(QStringLiteral("b"), 1000, 50);
    const PromotionRule tenEarlier = percentRule(QStringLiteral("c"), 1000, 40);
    const PromotionRule tenSameStartSmallerId = percentRule(QStringLiteral("a"), 1000, 50);
    const PromotionRule twenty = percentRule(QStringLiteral("z"), 2000, 90);
    PromotionRule stopped = percentRule(QStringLiteral("s"), 5000, 10, 1000);
    stopped.endedAt = 80;
    const PromotionRule later = percentRule(QStringLiteral("l"), 5000, 500);

    // At equal discounts the earlier start wins, and at equal starts the smaller id. The winner is
    // second in the list both times, so taking the first match would fail.
    EXPECT_EQ(activeOfferFor(price, { tenA, tenEarlier }, 100)->rule.id, QStringLiteral("c"));
    EXPECT_EQ(activeOfferFor(price, { tenA, tenSameStartSmallerId }, 100)->rule.id, QStringLiteral("a"));
    // The 50 % rules are out at time 100: one was stopped at 80 despite its planned end of 1000,
    // the other starts at 500. Of the rest the larger discount wins, although it started last.
    const std::optional<ListOffer> best = activeOfferFor(price, { tenA, twenty, stopped, later }, 100);
    ASSERT_TRUE(best);
    EXPECT_EQ(best->rule.id, QStringLiteral("z"));
    EXPECT_EQ(best->promoMinor, 8000);
    EXPECT_EQ(best->regularMinor, 10000);
    EXPECT_EQ(best->currencyCode, IQD);
    // 1 % of 10 minor units rounds to no discount, which never wins.
    EXPECT_EQ(activeOfferFor({ IQD, 10, std::nullopt }, { percentRule(QStringLiteral("p"), 100, 0) }, 5), std::nullopt);

    // The rate is in millionths, so this is 1,310 dinars to the dollar. With it a dollar price can
    // be used in a dinar shop, and the offer stays in dollars; without it there is no offer.
    const RateContext rate { USD, IQD, 1'310'000'000 };
    EXPECT_EQ(listOfferOf({ { USD, 1000, {} } }, IQD, rate, { twenty }, 100)->currencyCode, USD);
    EXPECT_EQ(listOfferOf({ { USD, 1000, {} } }, IQD, std::nullopt, { twenty }, 100), std::nullopt);
    EXPECT_EQ(listOfferOf({ price }, IQD, std::nullopt, {}, 100), std::nullopt);
}

} // namespace
} // namespace offer_rules_test
} // namespace tarlex
