/*
 * Checks who may give how much discount and how often. A policy comes from JSON or from the
 * defaults of a role, is brought into range, and is then weighed by checkDiscount against the
 * amount and the number of discounts already given. The verdict carries the reason for a denial
 * and the figures behind it, and can be written as JSON. Percentages are in basis points, so 10000
 * is the whole amount, and an empty maxPerDay means no daily limit, whereas 0 allows none.
 */
#include "core/sale/discount_policy.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace tarlex {
namespace discount_policy_test {
namespace {

using json = nlohmann::ordered_json;

// A value of the wrong type is treated like a missing one and takes the default: "yes" reads as
// allowed and "10" as 10000. Numbers lose their fraction and are then clamped, so 12000.7 ends at
// 10000, −3 at 0, and 1e300 at the largest int64. Only a document that is not an object gives no
// policy at all.
TEST(DiscountPolicy, FromJsonIsLenientAndNormalises)
{
    struct Case {
        const char* text;
        std::optional<DiscountPolicy> expected;
    };
    const Case cases[] = {
        { R"({"allowed": "yes", "maxPercentBp": 12000.7, "maxPerDay": -3})", DiscountPolicy { true, 10000, 0 } },
        { R"({})", DiscountPolicy { true, 10000, std::nullopt } },
        { R"({"allowed": false, "maxPercentBp": 999.9, "maxPerDay": 2.5})", DiscountPolicy { false, 999, 2 } },
        { R"({"maxPercentBp": "10", "maxPerDay": null})", DiscountPolicy { true, 10000, std::nullopt } },
        { R"({"maxPercentBp": -5, "maxPerDay": 1e300})", DiscountPolicy { true, 0, INT64_MAX } },
        { R"([1, 2])", std::nullopt },
        { R"("text")", std::nullopt },
        { R"(null)", std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(DiscountPolicy::fromJson(json::parse(c.text)), c.expected);
    }
}

// The comparison is on the dumped text, so the order of the keys counts as well. A missing daily
// limit is written as null, not left out.
TEST(DiscountPolicy, ToJsonWritesAllThreeKeys)
{
    EXPECT_EQ(effectiveDiscountPolicy(QStringLiteral("CASHIER"), std::nullopt).toJson().dump(),
        R"({"allowed":true,"maxPercentBp":1000,"maxPerDay":2})");
    EXPECT_EQ(effectiveDiscountPolicy(QStringLiteral("OWNER"), std::nullopt).toJson().dump(),
        R"({"allowed":true,"maxPercentBp":10000,"maxPerDay":null})");
    EXPECT_EQ(DiscountPolicy({ true, 1000, 2 }).toString(),
        QStringLiteral("DiscountPolicy(allowed: true, maxPercentBp: 1000, maxPerDay: 2)"));
}

TEST(DiscountPolicy, RoleDefaults)
{
    EXPECT_EQ(effectiveDiscountPolicy(QStringLiteral("MANAGER"), std::nullopt), (DiscountPolicy { true, 10000, {} }));
    EXPECT_EQ(effectiveDiscountPolicy(QStringLiteral("STOCK"), std::nullopt), (DiscountPolicy { false, 0, 0 }));
    // A given policy replaces the role's default but is still clamped: 20000 becomes 10000 and −1
    // becomes 0.
    EXPECT_EQ(effectiveDiscountPolicy(QStringLiteral("CASHIER"), DiscountPolicy { true, 20000, -1 }),
        (DiscountPolicy { true, 10000, 0 }));
}

// 10 % of 1005 is 100.5, rounded up to 101. On an amount of 0 a discount counts as 100 %, which
// avoids a division by zero.
TEST(DiscountPolicy, PercentAndMaximum)
{
    EXPECT_EQ(maxDiscountMinor(1000, 1005), 101);
    EXPECT_EQ(maxDiscountMinor(1000, 0), 0);
    EXPECT_EQ(discountPercentBp(500, 0), 10000);
    EXPECT_EQ(discountPercentBp(333, 1000), 3330);
    EXPECT_EQ(discountPercentBp(0, 1000), 0);
}

TEST(DiscountPolicy, CheckDiscount)
{
    // A cashier's default is 10 % twice a day, so on 15000 the limit is exactly 1500 and 1501 is
    // too high. Two discounts already given use up the day, even for a discount of 1.
    const DiscountPolicy cashier = effectiveDiscountPolicy(QStringLiteral("CASHIER"), std::nullopt);
    struct Case {
        const char* name;
        int64_t discount;
        DiscountPolicy policy;
        int64_t amount;
        int64_t used;
        std::optional<DiscountDenial> denial;
    };
    const Case cases[] = {
        { "cashier at the maximum", 1500, cashier, 15000, 0, std::nullopt },
        { "cashier above the maximum", 1501, cashier, 15000, 0, DiscountDenial::tooHigh },
        { "cashier's daily count used up", 1, cashier, 15000, 2, DiscountDenial::tooOften },
        { "no discount is never denied", 0, DiscountPolicy { false, 0, 0 }, 15000, 5, std::nullopt },
        { "discounts not allowed", 1, DiscountPolicy { false, 10000, {} }, 15000, 0, DiscountDenial::notAllowed },
        // A manager without a policy of his own: the whole amount, any number of times.
        { "manager's default policy", 15000, effectiveDiscountPolicy(QStringLiteral("MANAGER"), std::nullopt), 15000,
            999, std::nullopt },
        // 100 % never denies for size, even above the amount.
        { "100 % above the amount", 20000, DiscountPolicy { true, 10000, {} }, 15000, 0, std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DiscountVerdict verdict = checkDiscount(c.discount, c.policy, c.amount, c.used);
        EXPECT_EQ(verdict.denial, c.denial);
    }
    // A negative count of used discounts is taken as 0.
    const DiscountVerdict v = checkDiscount(1500, cashier, 15000, -4);
    EXPECT_EQ(v.percentBp, 1000);
    EXPECT_EQ(v.maxDiscountMinor, 1500);
    EXPECT_EQ(v.usedToday, 0);
}

// 100 of 15000 is 66.67 basis points, rounded to 67. Five used against a limit of two would leave
// −3, but the remainder stops at 0.
TEST(DiscountPolicy, VerdictJson)
{
    const DiscountVerdict tooOften = checkDiscount(100, DiscountPolicy { true, 1000, 2 }, 15000, 5);
    EXPECT_EQ(tooOften.toJson().dump(),
        R"({"ok":false,"reason":"too_often","percentBp":67,"maxDiscountMinor":1500,"usedToday":5,"remainingToday":0})");
    const DiscountVerdict unlimited = checkDiscount(100, DiscountPolicy { true, 10000, {} }, 15000, 5);
    EXPECT_EQ(unlimited.toJson()["reason"], nullptr);
    EXPECT_EQ(unlimited.toJson()["remainingToday"], nullptr);
    EXPECT_EQ(toString(DiscountDenial::tooHigh), QStringLiteral("DiscountDenial.tooHigh"));
}

// A policy with a usable percentage and no daily limit is only switched on. If either limit is 0,
// switching it on alone would still permit nothing, so the whole policy is replaced by 10 % three
// times a day; the 5 in the third case is dropped with it.
TEST(DiscountPolicy, WhoSetsAndPrefill)
{
    EXPECT_TRUE(canSetDiscountPolicy(QStringLiteral("OWNER")));
    EXPECT_FALSE(canSetDiscountPolicy(QStringLiteral("MANAGER")));
    EXPECT_EQ(discountPrefillOnEnable(DiscountPolicy { false, 500, {} }), (DiscountPolicy { true, 500, {} }));
    EXPECT_EQ(discountPrefillOnEnable(DiscountPolicy { false, 500, 0 }), (DiscountPolicy { true, 1000, 3 }));
    EXPECT_EQ(discountPrefillOnEnable(DiscountPolicy { false, 0, 5 }), (DiscountPolicy { true, 1000, 3 }));
    EXPECT_EQ(discountPrefillOnEnable(std::nullopt), (DiscountPolicy { true, 1000, 3 }));
}

} // namespace
} // namespace discount_policy_test
} // namespace tarlex
