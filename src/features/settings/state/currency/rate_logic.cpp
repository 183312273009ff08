/*
 * Converts exchange rates between text and whole millionths (1.5 is 1500000) and judges their size
 * and age. The typed text grows key by key under the same digit limits that the reader applies at
 * the end. Conversions pass through a double, while the jump test stays in integers.
 */
#include "features/settings/state/currency/rate_logic.h"

#include "core/format/number.h"
#include "core/money/input.h"
#include "core/money/js_math.h"

#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace tarlex::store_settings {

namespace {

constexpr int64_t kMicrosPerDay = 86'400'000'000;
constexpr int kRateIntegerDigits = 9;
constexpr int kRateDecimals = 6;

// Microseconds between two instants (QDateTime keeps milliseconds).
int64_t microsBetween(const QDateTime& from, const QDateTime& to)
{
    return (to.toMSecsSinceEpoch() - from.toMSecsSinceEpoch()) * 1000;
}

} // namespace

std::optional<int64_t> parseRateMicros(const QString& text)
{
    QString normalized = normalizeDigits(text.trimmed());
    // Only the first comma becomes a point: "1,310" reads as 1.31, and "1,310.5" turns into
    // "1.310.5", which the pattern refuses.
    const qsizetype comma = normalized.indexOf(QLatin1Char(','));
    if (comma >= 0)
        normalized[comma] = QLatin1Char('.');
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("[0-9]{1,9}(\\.[0-9]{0,6})?")));
    if (!pattern.match(normalized).hasMatch())
        return std::nullopt;
    if (normalized.endsWith(QLatin1Char('.')))
        normalized.chop(1);
    const double value = parseJsNumber(normalized);
    if (!std::isfinite(value) || !(value > 0))
        return std::nullopt;
    // The largest text, 999999999.999999, gives 999999999999999, which is below 2^53, so the
    // double still tells single millionths apart.
    const int64_t micros = jsRound(value * 1'000'000.0);
    if (micros <= 0)
        return std::nullopt;
    return micros;
}

QString rateToInput(int64_t micros)
{
    DecimalFormat plain;
    // A grouping comma would be read back as a decimal point, turning 1310 into 1.31.
    plain.grouping = false;
    plain.maxFractionDigits = kRateDecimals;
    return formatDecimal(static_cast<double>(micros) / 1'000'000.0, QStringLiteral("en"), plain);
}

QString formatRate(int64_t micros, const QString& localeTag)
{
    DecimalFormat grouped;
    grouped.maxFractionDigits = 4;
    return formatDecimal(static_cast<double>(micros) / 1'000'000.0, localeTag, grouped);
}

std::optional<QString> appendRateKey(const QString& text, const QString& key)
{
    if (key == u".") {
        if (text.contains(QLatin1Char('.')))
            return std::nullopt;
        return text.isEmpty() ? QStringLiteral("0.") : text + QLatin1Char('.');
    }
    // isDigit() also accepts digits of other scripts, so the range check limits keys to ASCII.
    if (key.size() != 1 || !key.front().isDigit() || key.front().unicode() > 0x7F)
        return std::nullopt;
    // A lone zero is replaced, not extended: "0" and "5" give "5", while "0." and "5" give "0.5".
    const QString candidate = text == u"0" ? key : text + key;
    const qsizetype point = candidate.indexOf(QLatin1Char('.'));
    const qsizetype integerDigits = point < 0 ? candidate.size() : point;
    if (integerDigits > kRateIntegerDigits)
        return std::nullopt;
    if (point >= 0 && candidate.size() - point - 1 > kRateDecimals)
        return std::nullopt;
    return candidate;
}

bool isRateJump(const std::optional<int64_t>& previous, int64_t next)
{
    if (!previous || *previous <= 0)
        return false;
    // A difference too large for 64 bits is a jump whatever the rates.
    int64_t difference = 0;
    // The smallest 64-bit value has no positive counterpart, so it must be caught before the sign
    // is turned below.
    if (__builtin_sub_overflow(next, *previous, &difference) || difference == std::numeric_limits<int64_t>::min())
        return true;
    int64_t fivefold = 0;
    if (__builtin_mul_overflow(difference < 0 ? -difference : difference, int64_t(5), &fivefold))
        return true;
    // Five times the difference against the old rate tests 20 % without fractions: from 1000 to
    // 1200 gives 1000, no jump; to 1201 gives 1005, a jump.
    return fivefold > *previous;
}

int64_t rateAgeDays(const QDateTime& effectiveFrom, const QDateTime& now)
{
    // Division drops the part day, so 47 hours count as 1; a start in the future becomes 0.
    const int64_t days = microsBetween(effectiveFrom, now) / kMicrosPerDay;
    return days < 0 ? 0 : days;
}

RateFreshness rateFreshness(const QDateTime& effectiveFrom, const QDateTime& now)
{
    const int64_t age = microsBetween(effectiveFrom, now);
    // Exactly 24 hours is still fresh and exactly three days still stale; a start in the future is
    // fresh too.
    if (age <= kMicrosPerDay)
        return RateFreshness::fresh;
    if (age <= 3 * kMicrosPerDay)
        return RateFreshness::stale;
    return RateFreshness::old;
}

} // namespace tarlex::store_settings
