/*
 * Checks two small readers of typed text: the answer to a sum shown before an action is confirmed,
 * and a referral code. Both first bring the text to a plain form, with foreign digits as ASCII and
 * separators removed, and then apply strict rules to what is left. The challenge itself is made
 * from two numbers between 0 and 1, so tests can pass fixed values in place of a random source.
 */
#include "core/onboarding/referral_code.h"
#include "core/security/confirm_challenge.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tarlex {
namespace challenge_referral_test {
namespace {

namespace cc = confirm_challenge;

TEST(ConfirmChallenge, NormalizeDigits)
{
    // Direction marks and white space are dropped because they come along unseen with
    // right-to-left text. Other characters stay, such as the Arabic decimal separator U+066B, so
    // that a later check can refuse them.
    EXPECT_EQ(cc::normalizeDigits(QStringLiteral("\u0661\u200F\u0662 ")), QStringLiteral("12"));
    EXPECT_EQ(cc::normalizeDigits(QStringLiteral("\u06F1\u06F5")), QStringLiteral("15"));
    EXPECT_EQ(cc::normalizeDigits(QStringLiteral("\u2066a\tb\u066B\u2069")), QStringLiteral("ab\u066B"));
}

TEST(ConfirmChallenge, MakeChallenge)
{
    const double nan = std::nan("");
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double u1, u2;
        cc::Challenge challenge;
    };
    // The first number is scaled to 2–9 and the second to 1–9: 0.5 gives 2 + 4 = 6 and 1 + 4 = 5.
    // Finite values outside the range are held at its ends, so 1 and 7 both give 9, while NaN and
    // the infinities fall to the lowest pair.
    const Case cases[] = {
        { 0, 0, { 2, 1 } },
        { 0.99, 0.99, { 9, 9 } },
        { 1, 1, { 9, 9 } },
        { 7, 1.5, { 9, 9 } },
        { -0.5, -1, { 2, 1 } },
        { nan, nan, { 2, 1 } },
        { inf, -inf, { 2, 1 } },
        { 0.5, 0.5, { 6, 5 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.u1 << " " << c.u2);
        EXPECT_EQ(cc::makeChallenge(c.u1, c.u2), c.challenge);
    }
}

TEST(ConfirmChallenge, RandomChallengeStaysInRange)
{
    double next = 0.1;
    // The source gives about 0.3 and then 0.5. The first draw makes 2 + 2 = 4 and the second 1 + 4
    // = 5, which also fixes the order of the draws.
    EXPECT_EQ(cc::randomChallenge([&next] { return next += 0.2; }), (cc::Challenge { 4, 5 }));
    for (int i = 0; i < 200; ++i) {
        const auto [a, b] = cc::randomChallenge();
        EXPECT_GE(a, 2);
        EXPECT_LE(a, 9);
        EXPECT_GE(b, 1);
        EXPECT_LE(b, 9);
    }
}

TEST(ConfirmChallenge, Matches)
{
    struct Case {
        QString typed;
        bool match;
    };
    // The expected answer is the sum, 5 + 7 = 12. One leading zero is accepted but two are not,
    // and a sign or a decimal part is refused even where the value would be equal.
    const Case cases[] = {
        { QStringLiteral("\u0661\u0662"), true }, { QStringLiteral("12 "), true }, { QStringLiteral("012"), true },
        { QStringLiteral("\u200E1 2"), true }, { QStringLiteral("0012"), false }, { QStringLiteral("+12"), false },
        { QStringLiteral("12.0"), false }, { QString(), false }, { QStringLiteral("13"), false },
        { QStringLiteral("\uFF11\uFF12"), false }, // full-width digits are not ASCII
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        EXPECT_EQ(cc::challengeMatches(c.typed, 5, 7), c.match);
    }
}

TEST(ReferralCode, Normalize)
{
    struct Case {
        std::optional<QString> text;
        std::optional<QString> code;
    };
    const QString code = QStringLiteral("KX7P4Q");
    // Spaces, tabs, hyphens and underscores are removed before the length is checked, and exactly
    // six characters must remain. O, I, L, U, 0 and 1 are refused rather than replaced by a
    // similar character.
    const Case cases[] = {
        { QStringLiteral("kx7p4q"), code },
        { QStringLiteral("KX7-P4Q"), code },
        { QStringLiteral(" k x_7 - p4q\t"), code },
        { QStringLiteral("KX\u0667P\u0664Q"), code },
        { QStringLiteral("KX\u06F7P\u06F4Q"), code },
        { QStringLiteral("KX7P4"), std::nullopt },
        { QStringLiteral("KX7P4QQ"), std::nullopt },
        { QStringLiteral("KX7P4O"), std::nullopt },
        { QStringLiteral("KX7P4I"), std::nullopt },
        { QStringLiteral("KX7P4L"), std::nullopt },
        { QStringLiteral("KX7P4U"), std::nullopt },
        { QStringLiteral("KX7P40"), std::nullopt },
        { QStringLiteral("KX7P41"), std::nullopt },
        { QStringLiteral("KX7P4."), std::nullopt },
        { std::nullopt, std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.value_or("null").toStdString());
        EXPECT_EQ(normalizeReferralCode(c.text), c.code);
    }
}

} // namespace
} // namespace challenge_referral_test
} // namespace tarlex
