/*
 * Turns typed form texts into integers and integers back into field texts. Quantities and
 * percentages share one path: normalize the text, match it against the plain-number pattern, read
 * it as a double, then scale and round it to an int64, with the range tests made on the rounded
 * integer. Prices go to the money reader instead, and its result is mapped onto the same Parsed
 * outcome. The way back uses integers and digit strings alone, so it adds no floating-point error.
 */
#include "core/catalog/catalog_input.h"

#include "core/js_string.h"
#include "core/money/input.h"
#include "core/money/js_math.h"

#include <QRegularExpression>

#include <charconv>
#include <cmath>
#include <string>

namespace tarlex {

namespace {

// An optional sign, ASCII digits and at most one point: "12", "+3", "-1.5", "2.", ".75".
bool isPlainNumber(const QString& text)
{
    // At least one digit is needed: a lone sign or point matches neither alternative. A second
    // point fails too, so "1.234.5" is refused.
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("[+-]?(?:[0-9]+(?:\\.[0-9]*)?|\\.[0-9]+)")));
    return pattern.match(text).hasMatch();
}

// The double of a text that matched the plain-number pattern; infinity when it is too long
// for a double (the pattern has no exponent, so only a huge digit run gets there).
double plainNumberValue(const QString& text)
{
    std::string body = text.toStdString();
    bool negative = false;
    // from_chars accepts a minus but no leading plus, so the sign is taken off by hand. front()
    // needs a non-empty text, which the pattern match guarantees.
    if (body.front() == '+' || body.front() == '-') {
        negative = body.front() == '-';
        body.erase(0, 1);
    }
    double value = 0;
    const auto res = std::from_chars(body.data(), body.data() + body.size(), value, std::chars_format::fixed);
    // from_chars leaves value untouched when the result is out of range; without this the text
    // would read as 0.
    if (res.ec == std::errc::result_out_of_range)
        value = std::numeric_limits<double>::infinity();
    return negative ? -value : value;
}

// jsRound of value × factor, or none when that leaves the range of an int64 (a product of
// a long digit run), which a form treats like an unreadable number.
std::optional<int64_t> scaledRound(double value, double factor)
{
    const double scaled = jsRoundDouble(value * factor);
    // The bound lies just under the int64 maximum of about 9.223e18, so the cast below stays
    // defined.
    if (!std::isfinite(scaled) || std::fabs(scaled) >= 9.2e18)
        return std::nullopt;
    return static_cast<int64_t>(scaled);
}

QString fractionWithoutTrailingZeros(int64_t fraction, int width)
{
    // Padding on the left keeps the place value: 50 of width 3 becomes "050" and then "05", so
    // 2050 thousandths read "2.05". Zero would come back as an empty text, so callers leave the
    // fraction out in that case.
    QString digits = QString::number(fraction).rightJustified(width, QLatin1Char('0'));
    while (digits.endsWith(QLatin1Char('0')))
        digits.chop(1);
    return digits;
}

} // namespace

QString toString(InputError error)
{
    switch (error) {
    case InputError::required:
        return QStringLiteral("InputError.required");
    case InputError::invalidNumber:
        return QStringLiteral("InputError.invalidNumber");
    case InputError::invalidAmount:
        return QStringLiteral("InputError.invalidAmount");
    case InputError::notPositive:
        return QStringLiteral("InputError.notPositive");
    case InputError::notWhole:
        return QStringLiteral("InputError.notWhole");
    case InputError::negative:
        return QStringLiteral("InputError.negative");
    case InputError::percentRange:
        return QStringLiteral("InputError.percentRange");
    case InputError::duplicate:
        return QStringLiteral("InputError.duplicate");
    }
    return {};
}

QString normalizeNumberInput(const QString& text)
{
    QString out = normalizeDigits(jsTrim(text));
    const qsizetype comma = out.indexOf(QLatin1Char(','));
    // A comma is a decimal mark here, not a grouping mark: "1,234" becomes 1.234, or 1234
    // thousandths.
    if (comma >= 0)
        out[comma] = QLatin1Char('.');
    return out;
}

Parsed<int64_t> parseQuantityMilli(const QString& text, bool wholeOnly, bool allowZero, bool required)
{
    using P = Parsed<int64_t>;
    const QString normalized = normalizeNumberInput(text);
    if (normalized.isEmpty())
        return required ? P::failed(InputError::required) : P::nothing();
    if (!isPlainNumber(normalized))
        return P::failed(InputError::invalidNumber);
    const double number = plainNumberValue(normalized);
    if (!std::isfinite(number))
        return P::failed(InputError::invalidNumber);
    const std::optional<int64_t> milli = scaledRound(number, 1000.0);
    if (!milli)
        return P::failed(InputError::invalidNumber);
    // Sign and zero are judged after rounding. "-0.0004" rounds to 0, so it counts as zero and not
    // as negative.
    if (*milli < 0)
        return P::failed(InputError::negative);
    if (*milli == 0 && !allowZero)
        return P::failed(InputError::notPositive);
    // This also sees the rounded value: "2.0004" becomes 2000 and passes as whole, while "1,5"
    // becomes 1500 and is refused.
    if (wholeOnly && *milli % 1000 != 0)
        return P::failed(InputError::notWhole);
    return P::of(*milli);
}

Parsed<int64_t> parseWholeNumber(const QString& text)
{
    // With wholeOnly set, a returned value is a multiple of 1000, so the division is exact: "12"
    // gives 12000, then 12. Errors and an empty field pass through unchanged.
    Parsed<int64_t> parsed = parseQuantityMilli(text, true);
    if (parsed.value)
        *parsed.value /= 1000;
    return parsed;
}

Parsed<int64_t> parsePercentBp(const QString& text)
{
    using P = Parsed<int64_t>;
    const QString normalized = normalizeNumberInput(text);
    if (normalized.isEmpty())
        return P::failed(InputError::required);
    if (!isPlainNumber(normalized))
        return P::failed(InputError::percentRange);
    const double number = plainNumberValue(normalized);
    const std::optional<int64_t> bp = std::isfinite(number) ? scaledRound(number, 100.0) : std::nullopt;
    // Tested after rounding, so "100.004" gives 10000 and passes. A missing value covers numbers
    // too large for an int64.
    if (!bp || *bp < 0 || *bp > 10000)
        return P::failed(InputError::percentRange);
    return P::of(*bp);
}

Parsed<int64_t> parseMoneyMinor(const QString& text, const QString& currencyCode, bool required)
{
    using P = Parsed<int64_t>;
    const MoneyRead read = readMoneyInput(text, currencyCode);
    switch (read.kind) {
    case MoneyReadKind::empty:
        return required ? P::failed(InputError::required) : P::nothing();
    case MoneyReadKind::invalid:
        return P::failed(InputError::invalidAmount);
    case MoneyReadKind::ok:
        break;
    }
    // The sign is not tested here; callers that need a price above 0, such as withSuggestedPrices,
    // check that themselves.
    return P::of(read.minor);
}

QString milliToInput(int64_t milli)
{
    // The magnitude as unsigned, so that the smallest int64 has one too.
    const uint64_t magnitude = milli < 0 ? 0 - static_cast<uint64_t>(milli) : static_cast<uint64_t>(milli);
    // The sign is written apart from the digits because the whole part can be 0: -500 gives
    // "-0.5".
    QString out = milli < 0 ? QStringLiteral("-") : QString();
    out += QString::number(magnitude / 1000);
    if (const uint64_t fraction = magnitude % 1000; fraction != 0)
        out += QLatin1Char('.') + fractionWithoutTrailingZeros(int64_t(fraction), 3);
    return out;
}

QString bpToPercentInput(int64_t bp)
{
    QString out = QString::number(bp / 100);
    // 1205 splits into 12 and 5; the 5 is padded to "05", which gives "12.05".
    if (const int64_t rest = bp % 100; rest != 0)
        out += QLatin1Char('.') + fractionWithoutTrailingZeros(rest < 0 ? -rest : rest, 2);
    return out;
}

QString minorToInput(int64_t minor, int minorDigits)
{
    if (minorDigits < 1)
        return QString::number(minor);
    // Written from the digits themselves, so no power of ten is ever computed.
    const uint64_t magnitude = minor < 0 ? 0 - static_cast<uint64_t>(minor) : static_cast<uint64_t>(minor);
    // One place more than the fraction needs, so a digit always stands before the point: 5 with 2
    // digits becomes "005" and then "0.05".
    const QString digits = QString::number(magnitude).rightJustified(minorDigits + 1, QLatin1Char('0'));
    const qsizetype cut = digits.size() - minorDigits;
    return (minor < 0 ? QStringLiteral("-") : QString()) + digits.left(cut) + QLatin1Char('.') + digits.mid(cut);
}

} // namespace tarlex
