/*
 * Rounds label lengths and turns them into printer dots or text. Dots go through roundHalfAway,
 * while clamping and text both start from roundToTenth, so a setting and its displayed text agree
 * on the decimal.
 */
#include "core/labels/label_units.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace tarlex::labels {

long long roundHalfAway(double value)
{
    // Values outside the range of the result are clamped: converting them is undefined.
    constexpr double kLimit = 9.0e18;
    return static_cast<long long>(std::round(std::clamp(value, -kLimit, kLimit)));
}

int mmToDots(double mm)
{
    // 33.9 mm gives 271.2 and so 271 dots. The wide result is then limited to int before the cast.
    const long long dots = roundHalfAway(mm * kDotsPerMm);
    return static_cast<int>(
        std::clamp<long long>(dots, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

double roundToTenth(double value)
{
    return std::round(value * 10) / 10;
}

double clampLabelMm(double value, double lowest, double highest)
{
    // Clamping comes last, so the limits hold even if they have more than one decimal. lowest must
    // not exceed highest, as std::clamp requires.
    return std::clamp(roundToTenth(value), lowest, highest);
}

QString mmText(double mm)
{
    const double value = roundToTenth(mm);
    if (!std::isfinite(value)) {
        return QString::number(value);
    }
    // The size bound keeps the cast to long long within range.
    if (value == std::trunc(value) && std::abs(value) < 1.0e15) {
        return QString::number(static_cast<long long>(value));
    }
    char buffer[32];
    const std::to_chars_result written = std::to_chars(buffer, buffer + sizeof(buffer), value);
    // std::to_chars writes no terminating zero, so the length comes from its end pointer.
    return QString::fromLatin1(buffer, written.ptr - buffer);
}

} // namespace tarlex::labels
