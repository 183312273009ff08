/*
 * Turns minor-unit amounts into keypad text and decides whether one more key fits that text. Both
 * functions take the number of fraction digits from the same currency lookup, so text written by
 * the first can be typed on with the second.
 */
#include "features/pos/state/amount_keys.h"

#include "core/money/checked_math.h"
#include "core/money/currency.h"

namespace tarlex::pos {

namespace {

// Unknown codes have no minor digits, so that a keypad never fails on a currency it lacks.
int amountKeyDigits(const QString& currencyCode)
{
    const std::optional<Currency> currency = tryGetCurrency(currencyCode);
    return currency ? currency->minorUnits : 0;
}

bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// The integer part's size limit: nine digits keep every typed amount far inside int64.
constexpr qsizetype kMaxIntegerDigits = 9;

} // namespace

QString minorToInput(int64_t amountMinor, const QString& currencyCode)
{
    const int digits = amountKeyDigits(currencyCode);
    if (digits == 0)
        return QString::number(amountMinor);
    // Unsigned magnitude: the lowest int64 has no positive counterpart.
    const bool negative = amountMinor < 0;
    // Unsigned subtraction wraps by definition: -1250 gives 1250, and the lowest int64 gives 2^63
    // without overflow.
    const uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(amountMinor) : static_cast<uint64_t>(amountMinor);
    const auto unit = static_cast<uint64_t>(pow10Int64(digits));
    // Padding comes before the zeros are cut from the end: with two digits 1205 leaves 5, padded
    // to "05" for "12.05", while 1250 leaves "50" and reads "12.5".
    QString fraction = QString::number(magnitude % unit).rightJustified(digits, QLatin1Char('0'));
    while (fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    QString text = negative ? QStringLiteral("-") : QString();
    text += QString::number(magnitude / unit);
    if (!fraction.isEmpty())
        text += QLatin1Char('.') + fraction;
    return text;
}

std::optional<QString> appendAmountKey(const QString& text, const QString& key, const QString& currencyCode)
{
    const int digits = amountKeyDigits(currencyCode);
    const QLatin1Char point('.');
    if (key == QStringLiteral(".")) {
        if (digits == 0 || text.contains(point))
            return std::nullopt;
        return text.isEmpty() ? QStringLiteral("0.") : text + point;
    }
    QString t = text + key;
    const qsizetype pointAt = t.indexOf(point);
    // A key of several digits is refused as a whole: "12.5" with "00" would have three fraction
    // digits.
    if (pointAt >= 0 && t.size() - pointAt - 1 > digits)
        return std::nullopt;
    if (pointAt < 0) {
        // The scan stops before the last character, so "00" becomes "0" and not an empty text.
        qsizetype zeros = 0;
        while (zeros + 1 < t.size() && t.at(zeros) == QLatin1Char('0') && isAsciiDigit(t.at(zeros + 1)))
            ++zeros;
        t.remove(0, zeros);
    }
    const qsizetype integerPart = pointAt >= 0 ? t.indexOf(point) : t.size();
    if (integerPart > kMaxIntegerDigits)
        return std::nullopt;
    return t;
}

} // namespace tarlex::pos
