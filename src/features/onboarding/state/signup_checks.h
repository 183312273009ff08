#pragma once

// The checks and labels that the sign-up form and the demo contact form share: the e-mail
// check, the referral-code field, and how the sources "how did you hear about us" read.

#include <QString>
#include <QValidator>

#include <optional>

namespace tarlex {
class AppLocalizations;
}

namespace tarlex::onboarding {

// Exactly one "@", no white space, and a dot after the "@" (of the trimmed text).
bool looksLikeEmail(const QString& text);

// Which app store the source "appstore" names.
enum class SignupSourceStore { apple, google, both };

// The source keys in the order they are offered.
const QStringList& signupSourceKeys();
QString signupSourceLabel(const AppLocalizations& texts, const QString& key, SignupSourceStore store);

// None for a blank text or one that reads as a code, else the message why it does not.
std::optional<QString> referralCodeFieldError(const AppLocalizations& texts, const QString& text);

// The input filter of referral-code fields: at most 16 characters, letters in upper case.
class ReferralCodeFilter final : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int& position) const override;
    void fixup(QString& input) const override;
};

} // namespace tarlex::onboarding
