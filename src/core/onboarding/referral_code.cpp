/*
 * Brings a typed referral code to one canonical spelling and accepts it only if six characters of
 * the alphabet remain.
 */
#include "core/onboarding/referral_code.h"

#include "core/js_string.h"
#include "core/security/confirm_challenge.h"

namespace tarlex {

namespace {

// I, L, O, U, 0 and 1 are absent, so a code holding one of them is refused rather than corrected.
const QString kAlphabet = QStringLiteral("23456789ABCDEFGHJKMNPQRSTVWXYZ");

} // namespace

std::optional<QString> normalizeReferralCode(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    const QString upper = upperCaseLikeJs(confirm_challenge::normalizeDigits(*text));
    QString code;
    for (const QChar c : removeJsWhiteSpace(upper)) {
        if (c != u'-' && c != u'_')
            code += c;
    }
    // The length is tested after separators are dropped, so "ab-cd 23" passes as "ABCD23".
    if (code.size() != 6)
        return std::nullopt;
    for (const QChar c : code) {
        if (!kAlphabet.contains(c))
            return std::nullopt;
    }
    return code;
}

} // namespace tarlex
