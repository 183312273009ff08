#pragma once

#include <QString>

#include <functional>
#include <utility>

// The small sum that guards destructive actions: the user types a + b, in Latin or
// Arabic-script digits.
namespace tarlex::confirm_challenge {

// (a, b) with 2 <= a <= 9 and 1 <= b <= 9.
using Challenge = std::pair<int, int>;

// A source of uniform fractions in [0, 1).
using UnitSource = std::function<double()>;

// Direction marks and all white space removed; Arabic-Indic and Extended Arabic-Indic
// digits as ASCII. Not the money-input helper of the same name: that one keeps white
// space and maps the Arabic separators.
QString normalizeDigits(const QString& text);

// NaN, infinite and negative fractions count as 0, fractions at or above 1 as 0.9999999999.
Challenge makeChallenge(double u1, double u2);

// Two fresh fractions from `source`; by default from libsodium's generator.
Challenge randomChallenge(const UnitSource& source = {});

// One to three ASCII digits (after normalizeDigits) whose value is a + b.
bool challengeMatches(const QString& typed, int a, int b);

} // namespace tarlex::confirm_challenge
