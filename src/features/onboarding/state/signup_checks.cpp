/*
 * Checks and words the extra fields of the sign-up forms. The e-mail check and the source list
 * stand alone, while the referral code passes two stages: the filter reshapes the text during
 * typing, and referralCodeFieldError judges the result.
 */
#include "features/onboarding/state/signup_checks.h"

#include "core/onboarding/referral_code.h"
#include "l10n/gen/app_localizations.h"

#include <QRegularExpression>
#include <QStringList>

namespace tarlex::onboarding {

namespace {

constexpr int kReferralMaxLength = 16;

} // namespace

bool looksLikeEmail(const QString& text)
{
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("[^@\\s]+@[^@\\s]+\\.[^@\\s]+")));
    return pattern.match(text.trimmed()).hasMatch();
}

const QStringList& signupSourceKeys()
{
    static const QStringList keys { QStringLiteral("facebook"), QStringLiteral("instagram"), QStringLiteral("tiktok"),
        QStringLiteral("youtube"), QStringLiteral("google"), QStringLiteral("whatsapp"), QStringLiteral("friend"),
        QStringLiteral("partner"), QStringLiteral("appstore"), QStringLiteral("other") };
    return keys;
}

QString signupSourceLabel(const AppLocalizations& texts, const QString& key, SignupSourceStore store)
{
    if (key == u"facebook")
        return texts.signupExtraSourcesFacebook();
    if (key == u"instagram")
        return texts.signupExtraSourcesInstagram();
    if (key == u"tiktok")
        return texts.signupExtraSourcesTiktok();
    if (key == u"youtube")
        return texts.signupExtraSourcesYoutube();
    if (key == u"google")
        return texts.signupExtraSourcesGoogle();
    if (key == u"whatsapp")
        return texts.signupExtraSourcesWhatsapp();
    if (key == u"friend")
        return texts.signupExtraSourcesFriend();
    if (key == u"partner")
        return texts.signupExtraSourcesPartner();
    if (key == u"appstore") {
        switch (store) {
        case SignupSourceStore::apple:
            return texts.signupExtraSourcesAppStoreApple();
        case SignupSourceStore::google:
            return texts.signupExtraSourcesAppStoreGoogle();
        case SignupSourceStore::both:
            // Leaves the switch for the neutral label below, as neither store can be named alone.
            break;
        }
        return texts.signupExtraSourcesAppstore();
    }
    // Also catches keys that are not in signupSourceKeys(), so an unknown key still gets a label.
    return texts.signupExtraSourcesOther();
}

std::optional<QString> referralCodeFieldError(const AppLocalizations& texts, const QString& text)
{
    if (text.trimmed().isEmpty() || normalizeReferralCode(text))
        return std::nullopt;
    return texts.signupExtraReferralInvalid();
}

QValidator::State ReferralCodeFilter::validate(QString& input, int& position) const
{
    // Corrects the text in place and accepts it, so typing is never blocked; whether the code is
    // valid is not decided here.
    fixup(input);
    // Cutting may leave the cursor past the end: with 20 characters pasted and the cursor at 20,
    // it moves to 16.
    position = std::min(position, int(input.size()));
    return Acceptable;
}

void ReferralCodeFilter::fixup(QString& input) const
{
    // Upper case comes before the cut because it can lengthen the text: "ß" becomes "SS".
    input = input.toUpper();
    if (input.size() > kReferralMaxLength)
        input.truncate(kReferralMaxLength);
}

} // namespace tarlex::onboarding
