// The small rules the two cloud forms share: the e-mail check, the password message, the
// password-reset page, the seconds of a rate-limit wait, the referral-code check and the
// labels of the sources.

#include "data/cloud/server_url.h"
#include "features/onboarding/state/signup_checks.h"
#include "features/onboarding/view/cloud/cloud_advanced.h"
#include "features/onboarding/view/cloud/cloud_login_form.h"
#include "l10n/app_locale.h"
#include "l10n/l10n.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace tarlex::onboarding {
namespace cloud_form_rules_test {
namespace {

// Fixes the language, so the expected texts do not depend on the locale of the machine running the
// tests.
AppLocalizations english()
{
    return lookupAppLocalizations(AppLocale::fromTag(QStringLiteral("en")));
}

TEST(CloudFormRules, AnEmailHasOneAtSignNoBlanksAndADotAfterIt)
{
    // Blanks at the ends are ignored, a blank inside is not. A dot after the at sign is not enough
    // by itself: in the last but one case nothing stands around it, and the address is refused.
    const std::pair<const char*, bool> cases[] = {
        { "rana@example.com", true },
        { "  rana@example.com ", true },
        { "rana@example", false },
        { "rana@@example.com", false },
        { "ra na@example.com", false },
        { "@example.com", false },
        { "rana@.", false },
        { "", false },
    };
    for (const auto& [text, ok] : cases)
        EXPECT_EQ(looksLikeEmail(QString::fromLatin1(text)), ok) << text;
}

TEST(CloudFormRules, PasswordMessagesAndThePasswordResetPage)
{
    const AppLocalizations l = english();
    EXPECT_EQ(passwordProblemText(l, QStringLiteral("passwordTooLong")),
        QStringLiteral("The password can have at most 200 characters."));
    EXPECT_EQ(passwordProblemText(l, QStringLiteral("passwordTooShort")),
        QStringLiteral("The password needs at least 8 characters."));
    // Without a problem key the text falls back to the one for a password that is too short.
    EXPECT_EQ(passwordProblemText(l, std::nullopt), QStringLiteral("The password needs at least 8 characters."));

    // An override typed as a bare host is https; a base path stays before the language.
    const std::pair<const char*, const char*> pages[] = {
        { "cloud.example.com", "https://cloud.example.com/ar/forgot-password" },
        { "https://cloud.example.com/tarlex/", "https://cloud.example.com/tarlex/ar/forgot-password" },
        { "http://127.0.0.1:9000", "http://127.0.0.1:9000/ar/forgot-password" },
    };
    for (const auto& [typed, page] : pages) {
        // The slash at the end of a typed base path must not be doubled in the page's address, and
        // a scheme typed as http stays http with its port.
        const std::optional<QUrl> base = parseServerUrl(QString::fromLatin1(typed));
        // Ends the test here if the text cannot be parsed, because the next line dereferences the
        // result.
        ASSERT_TRUE(base) << typed;
        EXPECT_EQ(webPageUri(*base, QStringLiteral("ar")).toString(), QString::fromLatin1(page)) << typed;
    }
}

TEST(CloudFormRules, TheWaitIsCountedInWholeSecondsRoundedUp)
{
    // A fixed moment instead of the clock, so the differences below are exact.
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(1'765'000'000'000, QTimeZone::utc());
    // No wait at all stays nullopt, which is distinct from the 0 of a wait that is over.
    EXPECT_EQ(secondsLeft(std::nullopt, now), std::nullopt);
    // 2400 ms are two full seconds and a part, so 3. By the same rule 1 ms still shows 1, and 0 is
    // not reached before the wait has ended.
    EXPECT_EQ(secondsLeft(now.addMSecs(2400), now), 3);
    EXPECT_EQ(secondsLeft(now.addMSecs(1000), now), 1);
    EXPECT_EQ(secondsLeft(now.addMSecs(1), now), 1);
    EXPECT_EQ(secondsLeft(now, now), 0);
    // A moment in the past gives 0, not -5.
    EXPECT_EQ(secondsLeft(now.addSecs(-5), now), 0);
}

TEST(CloudFormRules, ReferralCodesAndSourceLabels)
{
    const AppLocalizations l = english();
    // A blank field is no error, so the code may be left out.
    EXPECT_FALSE(referralCodeFieldError(l, QStringLiteral("   ")));
    EXPECT_FALSE(referralCodeFieldError(l, QStringLiteral("KX7-P4Q")));
    // Small letters and a missing hyphen are accepted; the three characters checked next are too
    // few and bring the message.
    EXPECT_FALSE(referralCodeFieldError(l, QStringLiteral("kx7p4q")));
    EXPECT_EQ(referralCodeFieldError(l, QStringLiteral("KX7")),
        QStringLiteral("That isn't a valid code. 6 characters, e.g. KX7-P4Q"));

    EXPECT_EQ(signupSourceKeys().size(), 10);
    EXPECT_EQ(signupSourceKeys().front(), QStringLiteral("facebook"));
    EXPECT_EQ(signupSourceKeys().back(), QStringLiteral("other"));
    // The store changes the wording of the appstore key, which has a row for each of the three
    // values. A key that is not known gets the label Other instead of failing.
    const std::tuple<const char*, SignupSourceStore, const char*> labels[] = {
        { "appstore", SignupSourceStore::apple, "App Store" },
        { "appstore", SignupSourceStore::google, "Google Play" },
        { "appstore", SignupSourceStore::both, "App Store / Google Play" },
        { "partner", SignupSourceStore::both, "TARLEX partner" },
        { "friend", SignupSourceStore::both, "A friend" },
        { "carrier-pigeon", SignupSourceStore::both, "Other" },
    };
    for (const auto& [key, store, label] : labels)
        EXPECT_EQ(signupSourceLabel(l, QString::fromLatin1(key), store), QString::fromLatin1(label)) << key;
}

} // namespace
} // namespace cloud_form_rules_test
} // namespace tarlex::onboarding
