#pragma once

#include <QString>

#include <optional>

namespace tarlex {

// A referral code typed in the sign-up or demo contact form, in its normal form: six
// characters of "23456789ABCDEFGHJKMNPQRSTVWXYZ" after digits are made ASCII, letters
// upper-cased and white space, "-" and "_" removed. None for anything else.
std::optional<QString> normalizeReferralCode(const std::optional<QString>& text);

} // namespace tarlex
