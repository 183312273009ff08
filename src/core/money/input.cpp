/*
 * Turns typed text into amounts in minor units along two routes that share the digit mapping, the
 * ECMAScript-style number reader and the capped rounding step. The strict route strips white
 * space, settles which of "." and "," is the decimal mark, checks the shape and the number of
 * decimals, and converts last. The lenient route replaces one comma, converts at once and reports
 * unreadable or too large input as 0. No state is shared apart from patterns and two constant
 * results that are built on first use.
 */
#include "core/money/input.h"

#include "core/js_string.h"
#include "core/money/checked_math.h"
#include "core/money/currency.h"
#include "core/money/js_math.h"
#include "core/typed_text.h"

#include <QRegularExpression>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

namespace tarlex {

QString normalizeDigits(const QString& text)
{
    // All mapped characters lie in the basic plane, so surrogate halves are never touched.
    QString out = latinDigits(text);
    // Each separator is one UTF-16 unit replaced by one other, so this pass changes no length or
    // position.
    for (QChar& ch : out) {
        const char16_t c = ch.unicode();
        if (c == 0x066B)
            ch = QLatin1Char('.');
        else if (c == 0x066C)
            ch = QLatin1Char(',');
    }
    return out;
}

namespace {

bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Far beyond the length of any text, far below the long long limits.
constexpr long long kExponentBound = 1LL << 53;

// A decimal literal that already matched the grammar, read without the C locale.
double parseDecimal(const std::string& literal)
{
    // The sign is taken off here because std::from_chars does not accept a leading "+". It is put
    // back on the final value, so "-0" yields -0 and "-1e400" yields -Infinity.
    std::string_view body(literal);
    bool negative = false;
    if (!body.empty() && (body.front() == '+' || body.front() == '-')) {
        negative = body.front() == '-';
        body.remove_prefix(1);
    }
    double value = 0;
    const auto res = std::from_chars(body.data(), body.data() + body.size(), value, std::chars_format::general);
    // from_chars reports overflow and underflow with the same code and leaves value unchanged, so
    // the literal itself has to show which of the two happened.
    if (res.ec == std::errc::result_out_of_range) {
        // Beyond the double range: ECMAScript gives Infinity for overflow and 0 for underflow.
        const auto ePos = body.find_first_of("eE");
        const std::string_view mantissa = body.substr(0, ePos);
        long long exponent = 0;
        if (ePos != std::string_view::npos) {
            std::string_view e = body.substr(ePos + 1);
            const bool eNeg = !e.empty() && e.front() == '-';
            if (!e.empty() && (e.front() == '+' || e.front() == '-'))
                e.remove_prefix(1);
            // An exponent beyond any literal's length decides alone; bounding it keeps the sum
            // with the magnitude below inside long long.
            long long parsed = 0;
            const auto r = std::from_chars(e.data(), e.data() + e.size(), parsed);
            // The grammar guarantees at least one digit after the "e", so a failure here means
            // that the exponent does not fit a long long. It is then treated like the bound.
            parsed = r.ec == std::errc() ? std::min(parsed, kExponentBound) : kExponentBound;
            exponent = eNeg ? -parsed : parsed;
        }
        // Decimal magnitude of the first significant digit.
        const auto dot = mantissa.find('.');
        const std::string_view intPart = mantissa.substr(0, dot);
        // Searching for anything other than "0" and "." finds the first significant digit. A
        // mantissa of zeros stays 0 whatever its exponent is.
        const auto firstNonZero = mantissa.find_first_not_of("0.");
        long long magnitude = 0;
        if (firstNonZero == std::string_view::npos) {
            value = 0;
        } else {
            const auto intLen = static_cast<long long>(intPart.size());
            const auto pos = static_cast<long long>(firstNonZero);
            // The extra 1 makes up for the dot being counted in pos. "1e400" has magnitude 1, and
            // 1 + 400 is positive, so it becomes Infinity. "0.0001e-400" has intLen 1 and pos 5,
            // so its magnitude is -3, and -403 gives 0.
            magnitude = (dot == std::string_view::npos || pos < intLen) ? intLen - pos : intLen - pos + 1;
            value = (magnitude + exponent > 0) ? std::numeric_limits<double>::infinity() : 0.0;
        }
    }
    return negative ? -value : value;
}

// Correctly rounded double of an unsigned base-2/8/16 integer literal.
double parsePowerOfTwoBase(const QString& digits, int base)
{
    // Each digit of these bases is a whole number of bits, so the literal can be spelled out as a
    // bit string of any length without rounding on the way.
    const int bitsPerDigit = base == 16 ? 4 : base == 8 ? 3 : 1;
    std::string bits;
    for (const QChar ch : digits) {
        const int d = QString(ch).toInt(nullptr, 16);
        // The caller's pattern admits hex digits after all three prefixes. This test is what turns
        // "0b12" or "0o8" into NaN.
        if (d >= base)
            return std::numeric_limits<double>::quiet_NaN();
        for (int b = bitsPerDigit - 1; b >= 0; --b)
            bits.push_back(((d >> b) & 1) ? '1' : '0');
    }
    const auto first = bits.find('1');
    if (first == std::string::npos)
        return 0;
    // Leading zeros must go first, otherwise they would use up some of the 64 bits kept below.
    // "0x10" is spelled 00010000, is cut to 10000 and gives 16.
    bits.erase(0, first);
    uint64_t top = 0;
    const size_t used = std::min<size_t>(bits.size(), 64);
    for (size_t i = 0; i < used; ++i)
        top = (top << 1) | (bits[i] == '1' ? 1u : 0u);
    if (bits.size() <= 64)
        return static_cast<double>(top);
    // A sticky bit below the 64 kept bits makes the one conversion round correctly.
    if (bits.find('1', 64) != std::string::npos)
        top |= 1;
    // With more than 64 bits, top has its highest bit set, so a shift of 961 or more already
    // exceeds the double range. Capping the shift at 4096 therefore still gives Infinity and keeps
    // the cast to int in range.
    return std::ldexp(static_cast<double>(top), static_cast<int>(std::min<size_t>(bits.size() - 64, 4096)));
}

} // namespace

double parseJsNumber(const QString& text)
{
    // Only the trimmed text is examined, so white space inside a number, as in "1 000", matches
    // neither pattern and ends as NaN.
    const QString t = jsTrim(text);
    if (t.isEmpty())
        return 0;
    if (t == QLatin1String("Infinity") || t == QLatin1String("+Infinity"))
        return std::numeric_limits<double>::infinity();
    if (t == QLatin1String("-Infinity"))
        return -std::numeric_limits<double>::infinity();

    // The pattern is anchored at both ends, so trailing characters, as in "12abc", refuse the
    // whole text instead of yielding 12. A match holds ASCII characters only, which parseDecimal
    // relies on.
    static const QRegularExpression decimal(QRegularExpression::anchoredPattern(
        QStringLiteral(R"([+-]?(?:[0-9]+\.?[0-9]*|\.[0-9]+)(?:[eE][+-]?[0-9]+)?)")));
    if (decimal.match(t).hasMatch())
        return parseDecimal(t.toStdString());

    // No sign is allowed before the prefix, so "-0x10" is NaN although "-16" is a number.
    static const QRegularExpression prefixed(
        QRegularExpression::anchoredPattern(QStringLiteral("0([xXoObB])([0-9a-fA-F]+)")));
    const auto m = prefixed.match(t);
    if (m.hasMatch()) {
        const QChar p = m.capturedView(1).at(0).toLower();
        const int base = p == QLatin1Char('x') ? 16 : p == QLatin1Char('o') ? 8 : 2;
        return parsePowerOfTwoBase(m.captured(2), base);
    }
    return std::numeric_limits<double>::quiet_NaN();
}

QString toString(MoneyReadKind kind)
{
    switch (kind) {
    case MoneyReadKind::empty:
        return QStringLiteral("MoneyReadKind.empty");
    case MoneyReadKind::invalid:
        return QStringLiteral("MoneyReadKind.invalid");
    case MoneyReadKind::ok:
        return QStringLiteral("MoneyReadKind.ok");
    }
    // Reached only by a value outside the three enumerators. The switch has no default, so
    // compilers can warn when a new kind is not handled.
    return {};
}

const MoneyRead& MoneyRead::emptyRead()
{
    // Built on the first call and shared afterwards, so the returned reference stays valid after
    // the call.
    static const MoneyRead r { MoneyReadKind::empty, 0 };
    return r;
}

const MoneyRead& MoneyRead::invalidRead()
{
    static const MoneyRead r { MoneyReadKind::invalid, 0 };
    return r;
}

QString MoneyRead::toString() const
{
    switch (kind) {
    case MoneyReadKind::ok:
        return QStringLiteral("ok(%1)").arg(minor);
    case MoneyReadKind::empty:
        return QStringLiteral("empty");
    case MoneyReadKind::invalid:
        return QStringLiteral("invalid");
    }
    return {};
}

namespace {

// One to three leading digits not starting with 0, then groups of the mark and three digits.
bool isWellGrouped(const QString& text, QChar mark)
{
    const qsizetype n = text.size();
    qsizetype lead = 0;
    while (lead < n && isAsciiDigit(text.at(lead)))
        ++lead;
    // The length test comes before at(0), so an empty text is refused without reading a character.
    if (lead < 1 || lead > 3 || text.at(0) == QLatin1Char('0'))
        return false;
    qsizetype i = lead;
    if (i == n)
        return false; // at least one group
    while (i < n) {
        // The mark and its three digits must fit into the rest, which also keeps the inner loop
        // inside the text. "1,234,567" moves i through 1, 5 and 9, the end. "12,34" stops at i =
        // 2, since 6 exceeds the length 5.
        if (text.at(i) != mark || i + 4 > n)
            return false;
        for (qsizetype k = i + 1; k < i + 4; ++k) {
            if (!isAsciiDigit(text.at(k)))
                return false;
        }
        i += 4;
    }
    return true;
}

// Sorts "." and "," into decimal and grouping marks; false when the text is refused.
bool normalizeSeparators(QString& text, int minorUnits)
{
    qsizetype dots = 0;
    qsizetype commas = 0;
    qsizetype lastSep = -1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('.'))
            ++dots;
        else if (c == QLatin1Char(','))
            ++commas;
        else
            continue;
        lastSep = i;
    }
    // Text without either mark passes unchanged. Other characters are not judged here; the
    // caller's pattern check refuses them later.
    if (dots == 0 && commas == 0)
        return true;

    if (dots > 0 && commas > 0) {
        // When both marks occur, the last one is the decimal mark and must occur once, while the
        // other must group the integer part correctly. "1.234,50" becomes "1234.50"; "1,23.4" is
        // refused.
        const QChar decimalMark = text.at(lastSep);
        const QChar groupMark = decimalMark == QLatin1Char('.') ? QLatin1Char(',') : QLatin1Char('.');
        if ((decimalMark == QLatin1Char('.') ? dots : commas) != 1)
            return false;
        const QString before = text.left(lastSep);
        if (!isWellGrouped(before, groupMark))
            return false;
        QString integer = before;
        integer.remove(groupMark);
        text = integer + QLatin1Char('.') + text.mid(lastSep + 1);
        return true;
    }

    const QChar mark = dots > 0 ? QLatin1Char('.') : QLatin1Char(',');
    // A single mark is ambiguous only when exactly three digits follow and the currency has fewer
    // than three minor digits. With two minor digits "1.500" falls through to the grouping check
    // and becomes 1500; with three it stays the decimal 1.500.
    if (dots + commas == 1) {
        static const QRegularExpression threeAfter(
            QRegularExpression::anchoredPattern(QStringLiteral("[0-9]+[.,][0-9]{3}")));
        if (minorUnits >= 3 || !threeAfter.match(text).hasMatch()) {
            text.replace(mark, QLatin1Char('.'));
            return true;
        }
    }
    // Repeated marks of one kind end here too, so "1.234.567" becomes 1234567. "0.500" with two
    // minor digits is refused, because a group may not start with 0.
    if (!isWellGrouped(text, mark))
        return false;
    text.remove(mark);
    return true;
}

// Minor units of a finite non-negative or negative value, or nothing when the rounded
// amount lies beyond the money-input cap (which also keeps jsRound inside int64).
std::optional<int64_t> cappedMinor(double value, int minorUnits)
{
    // 10^18 is the largest power of ten that an int64 holds, so a larger digit count is refused
    // before the power is computed.
    if (minorUnits < 0 || minorUnits > 18)
        return std::nullopt;
    // The same double product as toMinor, checked before it is brought to an integer.
    const double rounded = jsRoundDouble(value * static_cast<double>(pow10Int64(minorUnits)));
    // The cap applies to the rounded amount and to both signs. With two minor digits "21474836.47"
    // gives exactly 2147483647 and passes, while "21474836.48" is refused. The cast below is
    // defined only because this test comes first.
    if (!std::isfinite(rounded) || std::fabs(rounded) > static_cast<double>(kMaxMoneyInputMinor))
        return std::nullopt;
    return static_cast<int64_t>(rounded);
}

} // namespace

MoneyRead readMoneyInput(const QString& text, const QString& currencyCode)
{
    QString t = removeJsWhiteSpace(normalizeDigits(text));
    // Emptiness is decided before the currency lookup, so a blank field reads as empty even with
    // an unknown currency.
    if (t.isEmpty())
        return MoneyRead::emptyRead();
    const auto currency = tryGetCurrency(currencyCode);
    if (!currency)
        return MoneyRead::invalidRead();
    // This rewrites t in place. From here on a remaining "." is the decimal point and grouping
    // marks are gone.
    if (!normalizeSeparators(t, currency->minorUnits))
        return MoneyRead::invalidRead();

    static const QRegularExpression plain(
        QRegularExpression::anchoredPattern(QStringLiteral(R"([0-9]+(\.[0-9]*)?|\.[0-9]+)")));
    // parseJsNumber would also take signs, exponents, "0x" literals and "Infinity". This pattern
    // keeps them out of prices, and it refuses a lone "." as well.
    if (!plain.match(t).hasMatch())
        return MoneyRead::invalidRead();

    const qsizetype dot = t.indexOf(QLatin1Char('.'));
    // Trailing zeros do not count as decimals. With two minor digits "12.5000" has one significant
    // decimal and gives 1250, while "12.3456" has four and is invalid rather than rounded.
    if (dot >= 0) {
        qsizetype end = t.size();
        while (end > dot + 1 && t.at(end - 1) == QLatin1Char('0'))
            --end;
        if (end - dot - 1 > currency->minorUnits)
            return MoneyRead::invalidRead();
    }

    const double value = parseJsNumber(t);
    if (!std::isfinite(value) || value < 0)
        return MoneyRead::invalidRead();
    const auto minor = cappedMinor(value, currency->minorUnits);
    if (!minor)
        return MoneyRead::invalidRead();
    return MoneyRead::ok(*minor);
}

int64_t moneyInputToMinor(const QString& text, const QString& currencyCode)
{
    if (text.isEmpty())
        return 0;
    QString t = normalizeDigits(text);
    // Only the first comma is replaced. With two minor digits "1,234" reads as 1.234 and gives
    // 123, and "1.234,50" becomes "1.234.50", which is NaN and gives 0.
    const qsizetype comma = t.indexOf(QLatin1Char(','));
    if (comma >= 0)
        t[comma] = QLatin1Char('.');
    const double value = parseJsNumber(t);
    // Returning here before getCurrency keeps unreadable or zero text from raising an error for an
    // unknown currency.
    if (!std::isfinite(value) || value == 0)
        return 0;
    const Currency currency = getCurrency(currencyCode);
    return cappedMinor(value, currency.minorUnits).value_or(0);
}

} // namespace tarlex
