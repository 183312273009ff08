/*
 * Rounds doubles by the ECMAScript rule and brings them to int64. jsRound refuses non-finite
 * input, rounds through jsRoundDouble and tests the range last, because casting a double outside
 * int64 is undefined behaviour.
 */
#include "core/money/js_math.h"

#include "core/errors.h"
#include "core/js_string.h"

#include <cmath>

namespace tarlex {

double jsRoundDouble(double x)
{
    if (!std::isfinite(x))
        return x;
    const double f = std::floor(x);
    // For -2.5 the floor is -3 and the difference 0.5, so the result is -2.
    return (x - f >= 0.5) ? f + 1.0 : f;
}

int64_t jsRound(double x)
{
    if (!std::isfinite(x))
        throw ArgumentError(QStringLiteral("x"), jsNumberText(x), QStringLiteral("Nicht rundbar"));
    const double r = jsRoundDouble(x);
    // 2^63 is exactly representable; every double below it and at or above -2^63 fits.
    constexpr double limit = 9223372036854775808.0;
    if (r >= limit || r < -limit)
        throw RangeError(QStringLiteral("x"), jsNumberText(x), QStringLiteral("Außerhalb des Zahlenbereichs"));
    return static_cast<int64_t>(r);
}

} // namespace tarlex
