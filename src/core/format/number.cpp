/*
 * Turns numbers, scaled integers and currency amounts into text by moving and rounding decimal
 * digits as characters. Finite input first becomes a Dec, through fromScaled for integers and
 * fromDouble for doubles; signOf and body then write it with the Symbols of the locale's profile.
 * The decimal formatters go through format, which rounds before it chooses the sign. The currency
 * and plain minor-unit formatters leave rounding out and so keep every minor digit. The shared
 * state is constant tables, so the calls need no order.
 */
#include "core/format/number.h"

#include "core/format/locales.h"
#include "core/js_string.h"

#include <QChar>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace tarlex {

namespace {

struct Symbols {
    QString group;
    QString decimal;
    QString minus;
    QString plus;
};

// The statics are built on the first call and live until the program ends, so callers may hold the
// returned reference.
const Symbols& symbolsOf(NumberProfile profile)
{
    static const Symbols arIQ { QStringLiteral(","), QStringLiteral("."), QStringLiteral(u"\u200E-"),
        QStringLiteral(u"\u200E+") };
    static const Symbols en { QStringLiteral(","), QStringLiteral("."), QStringLiteral("-"), QStringLiteral("+") };
    static const Symbols deDE { QStringLiteral("."), QStringLiteral(","), QStringLiteral("-"), QStringLiteral("+") };
    switch (profile) {
    case NumberProfile::arIQ:
        return arIQ;
    case NumberProfile::deDE:
        return deDE;
    case NumberProfile::en:
        break;
    }
    return en;
}

// A decimal number as digit texts; all rounding works on these, never on doubles.
struct Dec {
    bool negative = false;
    QString integer; // ASCII digits, at least one
    QString fraction;

    bool isZero() const
    {
        const auto zero = [](QChar c) { return c == QLatin1Char('0'); };
        return std::all_of(integer.begin(), integer.end(), zero) && std::all_of(fraction.begin(), fraction.end(), zero);
    }
};

// The loop stops before the last digit, so "007" becomes "7" and "000" becomes "0". An empty text
// also becomes "0", which keeps Dec's rule of at least one integer digit.
void stripLeadingZeros(QString& digits)
{
    qsizetype i = 0;
    while (i + 1 < digits.size() && digits.at(i) == QLatin1Char('0'))
        ++i;
    digits.remove(0, i);
    if (digits.isEmpty())
        digits = QStringLiteral("0");
}

// Pads with zeros to scale + 1 digits, so that the split always leaves an integer digit: -5 at
// scale 2 becomes "005", then "0" and "05" with negative set. A negative scale counts as 0.
Dec fromScaled(int64_t value, int scale)
{
    scale = std::max(scale, 0);
    Dec d;
    d.negative = value < 0;
    // The magnitude as unsigned, so that the int64 minimum has one too.
    const uint64_t magnitude = d.negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    QString digits = QString::number(magnitude);
    if (digits.size() < scale + 1)
        digits = QString(scale + 1 - digits.size(), QLatin1Char('0')) + digits;
    d.integer = digits.left(digits.size() - scale);
    d.fraction = digits.right(scale);
    return d;
}

// Needs a finite value; formatDecimal answers NaN and infinities before it gets here.
Dec fromDouble(double value)
{
    Dec d;
    // signbit is also true for -0.0, which value < 0 would miss, so negative zero keeps its sign
    // and auto_ writes "-0".
    d.negative = std::signbit(value);
    const QString text = jsNumberText(std::fabs(value)); // -0 reads as "0"
    const qsizetype e = text.indexOf(QLatin1Char('e'));
    QString mantissa = e < 0 ? text : text.left(e);
    const int exponent = e < 0 ? 0 : text.mid(e + 1).toInt(); // toInt accepts a leading "+"
    const qsizetype dot = mantissa.indexOf(QLatin1Char('.'));
    const qsizetype before = dot < 0 ? mantissa.size() : dot;
    if (dot >= 0)
        mantissa.remove(dot, 1);
    // The number of digits before the decimal point once the exponent is applied. "1.5e+21" has
    // the digits "15" and before 1, so point is 22 and 20 zeros follow. "1.5e-7" gives point -6,
    // so the fraction is six zeros and then "15".
    const qsizetype point = before + exponent;
    if (point > 0 && point < mantissa.size()) {
        d.integer = mantissa.left(point);
        d.fraction = mantissa.mid(point);
    } else if (point >= mantissa.size()) {
        d.integer = mantissa + QString(point - mantissa.size(), QLatin1Char('0'));
    } else {
        d.integer = QStringLiteral("0");
        d.fraction = QString(-point, QLatin1Char('0')) + mantissa;
    }
    stripLeadingZeros(d.integer);
    return d;
}

// Adds one to a string of digits (with carry, "999" -> "1000").
QString incremented(QString digits)
{
    // Goes leftwards and turns each 9 into 0 until a digit can take the one. Only a text of nines,
    // or an empty one, leaves the loop and grows by a digit.
    qsizetype i = digits.size() - 1;
    for (; i >= 0; --i) {
        if (digits.at(i) == QLatin1Char('9')) {
            digits[i] = QLatin1Char('0');
        } else {
            digits[i] = QChar(digits.at(i).unicode() + 1);
            return digits;
        }
    }
    return QLatin1Char('1') + digits;
}

// Rounds to maxFraction places, then drops trailing zeros down to minFraction or pads up to it. If
// minFraction is the larger of the two, padding comes last and wins: 1.26 with maximum 1 and
// minimum 2 gives 1.30.
void roundDec(Dec& d, int maxFraction, int minFraction)
{
    maxFraction = std::max(maxFraction, 0);
    minFraction = std::max(minFraction, 0);
    if (d.fraction.size() > maxFraction) {
        // The first cut digit is enough to decide: from 5 up the rest is at least half a unit,
        // whatever follows. The sign is kept apart, so negative numbers round by magnitude too.
        const QChar cut = d.fraction.at(maxFraction);
        d.fraction.truncate(maxFraction);
        if (cut >= QLatin1Char('5')) {
            // Integer and fraction are joined so that a carry can cross the decimal point. 9.99 at
            // one place gives "99", then "100", which splits from the right into "10" and "0";
            // counting from the left would go wrong when the text grows.
            const QString all = incremented(d.integer + d.fraction);
            d.integer = all.left(all.size() - maxFraction);
            d.fraction = all.right(maxFraction);
        }
    }
    qsizetype keep = d.fraction.size();
    while (keep > minFraction && d.fraction.at(keep - 1) == QLatin1Char('0'))
        --keep;
    d.fraction.truncate(keep);
    if (d.fraction.size() < minFraction)
        d.fraction.append(QString(minFraction - d.fraction.size(), QLatin1Char('0')));
    stripLeadingZeros(d.integer);
}

// Zero and negative are separate questions, because -0.0, or -0.001 rounded to two places, is
// both. For these auto_ and always write the minus, while exceptZero and negative leave it out.
QString signOf(bool negative, bool zero, SignDisplay mode, const Symbols& s)
{
    switch (mode) {
    case SignDisplay::auto_:
        return negative ? s.minus : QString();
    case SignDisplay::always:
        return negative ? s.minus : s.plus;
    case SignDisplay::exceptZero:
        if (zero)
            return {};
        return negative ? s.minus : s.plus;
    case SignDisplay::negative:
        return negative && !zero ? s.minus : QString();
    case SignDisplay::never:
        return {};
    }
    return {};
}

QString body(const Dec& d, bool grouping, const Symbols& s)
{
    QString out;
    const qsizetype n = d.integer.size();
    if (grouping && n >= 4) {
        for (qsizetype i = 0; i < n; ++i) {
            // A separator goes where a multiple of three digits remains: "1234567" is split before
            // positions 1 and 4. The test i > 0 keeps one off the front of "123456".
            if (i > 0 && (n - i) % 3 == 0)
                out.append(s.group);
            out.append(d.integer.at(i));
        }
    } else {
        out = d.integer;
    }
    if (!d.fraction.isEmpty())
        out += s.decimal + d.fraction;
    return out;
}

// Takes its own copy of d because roundDec changes it. Rounding must come before signOf, so that
// isZero judges the digits that are written: 0.0004 at three places with exceptZero gives "0", not
// "+0".
QString format(Dec d, const QString& localeTag, const DecimalFormat& options)
{
    const Symbols& s = symbolsOf(numberProfileFor(localeTag));
    roundDec(d, options.maxFractionDigits, options.minFractionDigits);
    return signOf(d.negative, d.isZero(), options.signDisplay, s) + body(d, options.grouping, s);
}

// True when the symbol's last character is neither a symbol (S*) nor a separator (Z*).
bool needsSpacing(const QString& symbol)
{
    if (symbol.isEmpty())
        return false;
    // A category belongs to a whole code point, so a trailing surrogate pair is joined first. Half
    // a pair would fall into the default branch and always ask for a space.
    char32_t last = symbol.back().unicode();
    if (symbol.size() >= 2 && symbol.back().isLowSurrogate() && symbol.at(symbol.size() - 2).isHighSurrogate())
        last = QChar::surrogateToUcs4(symbol.at(symbol.size() - 2), symbol.back());
    // "$" is a currency symbol and stands directly before the number, while "kr" and a plain code
    // such as "IQD" end in a letter and need the space.
    switch (QChar::category(last)) {
    case QChar::Symbol_Math:
    case QChar::Symbol_Currency:
    case QChar::Symbol_Modifier:
    case QChar::Symbol_Other:
    case QChar::Separator_Space:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return false;
    default:
        return true;
    }
}

// The arabic column serves the arIQ profile, the latin column the other two. Codes are compared
// exactly, so "usd" finds no row and is written as given.
struct SymbolRow {
    const char* code;
    const char16_t* arabic; // nullptr: the code
    const char16_t* latin; // nullptr: the code
};

// Arabic symbols of the Arab currencies end in U+200F as part of the symbol.
constexpr SymbolRow kSymbols[] = {
    { "IQD", u"د.ع.\u200F", nullptr },
    { "USD", u"US$", u"$" },
    { "EUR", u"€", u"€" },
    { "TRY", u"₺", u"₺" },
    { "AED", u"د.إ.\u200F", nullptr },
    { "SAR", u"ر.س.\u200F", nullptr },
    { "JOD", u"د.أ.\u200F", nullptr },
    { "EGP", u"E£", u"E£" },
    { "GBP", u"UK£", u"£" },
    { "CHF", u"CHF", nullptr },
    { "KWD", u"د.ك.\u200F", nullptr },
    { "QAR", u"ر.ق.\u200F", nullptr },
    { "BHD", u"د.ب.\u200F", nullptr },
    { "OMR", u"ر.ع.\u200F", nullptr },
    { "SYP", u"£", u"£" },
    { "LBP", u"L£", u"L£" },
    { "IRR", u"ر.إ.", nullptr },
    { "TND", u"د.ت.\u200F", nullptr },
    { "DZD", u"د.ج.\u200F", nullptr },
    { "MAD", u"د.م.\u200F", nullptr },
    { "LYD", u"د.ل.\u200F", nullptr },
    { "SDG", u"ج.س.", nullptr },
    { "YER", u"ر.ي.\u200F", nullptr },
    { "CAD", u"CA$", u"$" },
    { "AUD", u"AU$", u"$" },
    { "INR", u"₹", u"₹" },
    { "PKR", u"Rs", u"Rs" },
    { "AFN", u"؋", u"؋" },
    { "AZN", u"₼", u"₼" },
    { "GEL", u"₾", u"₾" },
    { "AMD", u"֏", u"֏" },
    { "RUB", u"₽", u"₽" },
    { "UAH", u"₴", u"₴" },
    { "CNY", u"CN¥", u"¥" },
    { "SEK", u"kr", u"kr" },
    { "NOK", u"kr", u"kr" },
    { "DKK", u"kr", u"kr" },
    { "PLN", u"zł", u"zł" },
    { "ILS", u"₪", u"₪" },
};

} // namespace

// Looks at the language alone: "de-AT" also gets deDE, and an empty tag gets en. The right-to-left
// codes are listed here separately from isRtlLocale, so a change to one list does not reach the
// other.
NumberProfile numberProfileFor(const QString& localeTag)
{
    const QString lang = languageOf(localeTag);
    if (lang == QLatin1String("ar") || lang == QLatin1String("ckb") || lang == QLatin1String("kmr"))
        return NumberProfile::arIQ;
    if (lang == QLatin1String("de"))
        return NumberProfile::deDE;
    return NumberProfile::en;
}

QString formatDecimal(double value, const QString& localeTag, const DecimalFormat& options)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value)) {
        const Symbols& s = symbolsOf(numberProfileFor(localeTag));
        // An infinity is passed as not zero, so exceptZero writes its plus.
        return signOf(value < 0, false, options.signDisplay, s) + QStringLiteral(u"∞");
    }
    return format(fromDouble(value), localeTag, options);
}

// No double is involved, so integers beyond 2^53 keep all their digits.
QString formatDecimal(int64_t value, const QString& localeTag, const DecimalFormat& options)
{
    return format(fromScaled(value, 0), localeTag, options);
}

// The options still round: with the defaults 12345 at scale 4 is 1.2345 and gives "1.235" in en,
// and 500 at scale 2 gives "5". Raise maxFractionDigits to keep more digits, minFractionDigits to
// keep zeros.
QString formatScaled(int64_t value, int scale, const QString& localeTag, const DecimalFormat& options)
{
    return format(fromScaled(value, scale), localeTag, options);
}

QString narrowCurrencySymbol(const QString& currencyCode, const QString& localeTag)
{
    const NumberProfile profile = numberProfileFor(localeTag);
    // Without this case German would write SYP and GBP both as "£", as the en profile does.
    if (profile == NumberProfile::deDE && currencyCode == QLatin1String("SYP"))
        return currencyCode;
    for (const SymbolRow& row : kSymbols) {
        if (currencyCode != QLatin1String(row.code))
            continue;
        const char16_t* symbol = profile == NumberProfile::arIQ ? row.arabic : row.latin;
        return symbol ? QString::fromUtf16(symbol) : currencyCode;
    }
    return currencyCode;
}

// The fraction stays as fromScaled leaves it, so trailing zeros are kept: 120000 USD with 2 digits
// gives "$1,200.00" in en. The sign stands before the symbol there, so -500 SEK gives "-kr", a
// no-break space and "5.00".
QString formatCurrencyMinor(int64_t amountMinor, const QString& currencyCode, const QString& localeTag, int minorDigits,
    SignDisplay signDisplay)
{
    const NumberProfile profile = numberProfileFor(localeTag);
    const Symbols& s = symbolsOf(profile);
    const Dec d = fromScaled(amountMinor, minorDigits);
    const QString sign = signOf(d.negative, d.isZero(), signDisplay, s);
    const QString number = body(d, true, s);
    const QString symbol = narrowCurrencySymbol(currencyCode, localeTag);
    const QChar nbsp(0x00A0);
    switch (profile) {
    case NumberProfile::deDE:
        return sign + number + nbsp + symbol;
    case NumberProfile::arIQ: {
        // A Latin symbol that ends in a sign ("US$", "CA$", "UK£") would lose that sign to the
        // right-to-left text around it ("$US 5.00"): a left-to-right mark keeps it in place.
        const bool latinWithSign = !symbol.isEmpty() && symbol.front().direction() == QChar::DirL
            && symbol.back().direction() != QChar::DirL && symbol.back().direction() != QChar::DirR
            && symbol.back().direction() != QChar::DirAL;
        // The digits have only a weak direction, so the leading U+200F gives the amount a
        // right-to-left start.
        return QChar(0x200F) + sign + number + nbsp + symbol + (latinWithSign ? QString(QChar(0x200E)) : QString());
    }
    case NumberProfile::en:
        break;
    }
    return sign + symbol + (needsSpacing(symbol) ? QString(nbsp) : QString()) + number;
}

// With minorDigits 0 the fraction is empty and body writes no decimal sign; -5 with 2 digits gives
// "-0.05" in en.
QString formatMinorPlain(int64_t amountMinor, const QString& localeTag, int minorDigits)
{
    const Symbols& s = symbolsOf(numberProfileFor(localeTag));
    const Dec d = fromScaled(amountMinor, minorDigits);
    return signOf(d.negative, d.isZero(), SignDisplay::auto_, s) + body(d, true, s);
}

} // namespace tarlex
