#pragma once

#include <concepts>
#include <cstdint>
#include <limits>

namespace tarlex {

// Rounding as ECMAScript's Math.round does it on a double: floor, plus one when the
// fraction is at least one half (halves towards positive infinity). Not floor(x + 0.5),
// which rounds 0.49999999999999994 up. NaN and the infinities are returned unchanged.
double jsRoundDouble(double x);

// jsRoundDouble brought to an integer. A non-finite value raises ArgumentError("x",
// value, "Nicht rundbar"); a result outside int64 raises a RangeError instead of wrapping.
int64_t jsRound(double x);

// An integer is already rounded.
template <std::integral T> constexpr int64_t jsRound(T value)
{
    if constexpr (std::is_unsigned_v<T> && sizeof(T) >= sizeof(int64_t)) {
        // Out-of-range unsigned values go through the checked double path.
        if (value > static_cast<T>(std::numeric_limits<int64_t>::max()))
            return jsRound(static_cast<double>(value));
    }
    return static_cast<int64_t>(value);
}

} // namespace tarlex
