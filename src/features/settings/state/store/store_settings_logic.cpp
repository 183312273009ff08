/*
 * Turns what a member types into store settings into exact integers or clean text, and turns
 * stored values back into field text. The readers share one course: strip and normalize the text,
 * match it whole against a pattern, then convert with integer arithmetic, so a malformed or
 * overflowing entry ends as null. currencyDigits supplies the digit count that picks the rounding
 * steps, and toCompanion gathers the form's values through the small helpers at the top. No state
 * is shared beyond the static patterns, built on first use.
 */
#include "features/settings/state/store/store_settings_logic.h"

#include "core/format/phone.h"
#include "core/money/input.h"
#include "core/typed_text.h"

#include <QRegularExpression>

#include <algorithm>
#include <charconv>
#include <limits>

namespace tarlex::store_settings {

namespace {

// Succeeds when the whole string is one int64. Empty text makes from_chars report an error, and so
// does a number out of range.
std::optional<int64_t> decimalInt64(const QString& digits)
{
    const QByteArray latin = digits.toLatin1();
    int64_t value = 0;
    const auto [end, ec] = std::from_chars(latin.constData(), latin.constData() + latin.size(), value);
    // from_chars stops quietly at the first character it cannot use, so the end pointer must be
    // checked as well: "12a" would otherwise read as 12.
    if (ec != std::errc() || end != latin.constData() + latin.size())
        return std::nullopt;
    return value;
}

// Appends `digits` decimal places to a value: 12 with 2 digits and fraction 50 becomes 120, 1200,
// then 1250. Each multiplication and the final addition are checked, so an amount beyond int64
// gives null instead of wrapping.
std::optional<int64_t> timesPowerOfTen(int64_t value, int digits, int64_t fraction)
{
    int64_t scaled = value;
    for (int i = 0; i < digits; ++i) {
        if (__builtin_mul_overflow(scaled, int64_t(10), &scaled))
            return std::nullopt;
    }
    if (__builtin_add_overflow(scaled, fraction, &scaled))
        return std::nullopt;
    return scaled;
}

// Blank text and text that normalizePhone rejects both become null.
std::optional<QString> phoneOrNull(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    const std::optional<QString> normalized = normalizePhone(trimmed);
    if (!normalized)
        return std::nullopt;
    // The normalized form is kept if it starts with a plus sign; otherwise the number stays as it
    // was typed, trimmed.
    if (normalized->startsWith(QLatin1Char('+')))
        return normalized;
    return trimmed;
}

std::optional<QString> trimmedOrNull(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

} // namespace

// An unknown code is handled like a currency without minor units, so roundingStepOptions offers it
// the zero-digit steps.
int currencyDigits(const QString& currencyCode)
{
    const std::optional<Currency> currency = tryGetCurrency(currencyCode);
    return currency ? currency->minorUnits : 0;
}

// Plain fields are assigned on every save, while the guarded ones are assigned only when the form
// supplied them. Out-of-range numbers are pulled to the nearest limit here rather than refused.
StoresCompanion StoreSettingsValues::toCompanion() const
{
    StoresCompanion c;
    c.name = name.trimmed();
    c.phone = phoneOrNull(phone);
    c.address = trimmedOrNull(address);
    c.receiptHeaderI18n = cleanI18n(receiptHeader);
    c.receiptFooterI18n = cleanI18n(receiptFooter);
    // 58 and 80 are the two widths that can be written; another value falls back to 80.
    c.receiptWidthMm = static_cast<int64_t>(receiptWidthMm == 58 ? 58 : 80);
    c.invoicePrefix = invoicePrefix;
    c.taxEnabled = taxEnabled;
    c.defaultTaxBp = defaultTaxBp;
    c.taxInclusive = taxInclusive;
    c.vatNumber = trimmedOrNull(vatNumber);
    c.cashRoundingStep = std::max<int64_t>(0, cashRoundingStep);
    c.creditSalesEnabled = creditSalesEnabled;
    if (reservationsEnabled)
        c.reservationsEnabled = *reservationsEnabled;
    c.shiftsEnabled = shiftsEnabled;
    c.cashRoundingMode = cashRoundingModeName(cashRoundingMode);
    if (serviceFeeEnabled)
        c.serviceFeeEnabled = *serviceFeeEnabled;
    // A fee of 6,000 basis points would be written as 5,000, and a negative one as 0.
    if (serviceFeeBp)
        c.serviceFeeBp = std::clamp<int64_t>(*serviceFeeBp, 0, kMaxServiceFeeBp);
    // A mode other than "fixed" is written as "percent", so the column gets one of these two
    // words.
    if (serviceFeeMode)
        c.serviceFeeMode = *serviceFeeMode == u"fixed" ? QStringLiteral("fixed") : QStringLiteral("percent");
    if (serviceFeeFixedMinor)
        c.serviceFeeFixedMinor = std::clamp<int64_t>(*serviceFeeFixedMinor, 0, kMaxServiceFeeFixedMinor);
    return c;
}

// The digit count decides what a separator means. With minor digits it is the decimal mark and may
// occur once; without them it can only group thousands. So "1,250" is 1250 for 0 digits, but null
// for 2 digits, because its fraction is too long.
std::optional<int64_t> parseMoneyInput(const QString& text, int digits)
{
    QString cleaned;
    for (const QChar c : latinDigits(text.trimmed())) {
        const char16_t u = c.unicode();
        // Spaces, no-break spaces, the Arabic thousands separator and apostrophes are dropped
        // wherever they stand, so "1 250.50" and "1'250.50" both read as 1250.50.
        if (c.isSpace() || u == 0x00A0 || u == 0x202F || u == 0x066C || u == u'\'')
            continue;
        cleaned.append(c);
    }
    if (cleaned.isEmpty())
        return std::nullopt;
    if (digits > 0) {
        // Anchoring makes the pattern cover the whole text, so a sign, a letter or a second
        // separator fails. U+066B is the Arabic decimal separator.
        static const QRegularExpression twoParts(
            QRegularExpression::anchoredPattern(QStringLiteral("([0-9]+)(?:[.,\\x{066B}]([0-9]+))?")));
        const QRegularExpressionMatch match = twoParts.match(cleaned);
        if (!match.hasMatch())
            return std::nullopt;
        // Empty when no fraction was typed. Too many decimals are refused rather than rounded, so
        // the saved amount is what the member typed.
        const QString fraction = match.captured(2);
        if (fraction.size() > digits)
            return std::nullopt;
        const std::optional<int64_t> whole = decimalInt64(match.captured(1));
        if (!whole)
            return std::nullopt;
        // The fraction is padded on the right to the full digit count: "12.5" with 2 digits gives
        // "50", and so 1250 rather than 1205. After the checks above it holds just `digits`
        // characters from 0 to 9, so the dereference holds for counts up to 18.
        const int64_t fractionValue
            = fraction.isEmpty() ? 0 : *decimalInt64(fraction.leftJustified(digits, QLatin1Char('0')));
        return timesPowerOfTen(*whole, digits, fractionValue);
    }
    // Each separator must be followed by exactly three digits, so "1.250.000" passes and "12.5"
    // does not. Without this check, removing the separators would turn "12.5" into 125.
    static const QRegularExpression grouped(
        QRegularExpression::anchoredPattern(QStringLiteral("[0-9]+(?:[.,\\x{066B}][0-9]{3})*")));
    if (!grouped.match(cleaned).hasMatch())
        return std::nullopt;
    cleaned.remove(QLatin1Char('.'));
    cleaned.remove(QLatin1Char(','));
    cleaned.remove(QChar(0x066B));
    return decimalInt64(cleaned);
}

QString formatMoneyInput(int64_t minor, int digits)
{
    if (digits <= 0)
        return QString::number(minor);
    const bool negative = minor < 0;
    // The magnitude as unsigned, so that the smallest int64 has one too.
    const uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(minor) : static_cast<uint64_t>(minor);
    // Padding to one more than the digit count leaves at least one digit before the point: 5 with
    // 2 digits becomes "005" and then "0.05".
    const QString padded = QString::number(magnitude).rightJustified(digits + 1, QLatin1Char('0'));
    const QString text = padded.left(padded.size() - digits) + QLatin1Char('.') + padded.right(digits);
    return negative ? QLatin1Char('-') + text : text;
}

// Accepts up to three whole digits and two decimals, then applies the range. The largest match,
// 999.99, is 99,999 basis points, so the arithmetic cannot overflow before the limit check refuses
// it.
std::optional<int64_t> parseTaxPercent(const QString& text)
{
    QString normalized = normalizeDigits(text.trimmed());
    // Only the first comma becomes a point; a second one stays and fails the pattern.
    const qsizetype comma = normalized.indexOf(QLatin1Char(','));
    if (comma >= 0)
        normalized[comma] = QLatin1Char('.');
    if (normalized.isEmpty())
        return std::nullopt;
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("([0-9]{1,3})(?:\\.([0-9]{1,2}))?")));
    const QRegularExpressionMatch match = pattern.match(normalized);
    if (!match.hasMatch())
        return std::nullopt;
    // Whole × 100 plus the hundredths: exact, so no rounding is left to do.
    const int64_t whole = match.captured(1).toLongLong();
    const QString fraction = match.captured(2);
    // A single decimal means tenths, so "7,5" is padded to "50" and gives 7 × 100 + 50 = 750.
    const int64_t hundredths = fraction.isEmpty() ? 0 : fraction.leftJustified(2, QLatin1Char('0')).toLongLong();
    const int64_t bp = whole * 100 + hundredths;
    if (bp < 0 || bp > kMaxTaxBp)
        return std::nullopt;
    return bp;
}

QString formatTaxPercent(int64_t bp)
{
    const int64_t whole = bp / 100;
    int64_t rest = bp % 100;
    if (rest < 0)
        rest = -rest;
    if (rest == 0)
        return QString::number(whole);
    QString fraction = QString::number(rest).rightJustified(2, QLatin1Char('0'));
    // The remainder is not zero here, so at most one trailing zero can go: 750 gives "50" and then
    // "7.5", while 705 keeps "05" and gives "7.05".
    if (fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    return QString::number(whole) + QLatin1Char('.') + fraction;
}

std::optional<int64_t> parseServiceFeePercent(const QString& text)
{
    const std::optional<int64_t> bp = parseTaxPercent(text);
    // 5,000 passes and 5,001 gives null; unlike toCompanion, this does not clamp.
    if (!bp || *bp > kMaxServiceFeeBp)
        return std::nullopt;
    return bp;
}

// Upper-casing comes before the match, so " inv " is accepted as "INV". A hyphen or an inner space
// fails.
std::optional<QString> normalizeInvoicePrefix(const QString& text)
{
    const QString upper = text.trimmed().toUpper();
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(QStringLiteral("[A-Z0-9]{1,8}")));
    if (!pattern.match(upper).hasMatch())
        return std::nullopt;
    return upper;
}

// A null or empty device code drops its part together with the hyphen: prefix INV after sequence
// 1241 gives "INV-001242".
QString invoiceExample(const QString& prefix, const std::optional<QString>& deviceCode, int64_t lastSequence)
{
    QString out = prefix;
    if (deviceCode && !deviceCode->isEmpty())
        out += QLatin1Char('-') + *deviceCode;
    // The largest int64 is shown as it is, since adding one would overflow a signed integer, which
    // is undefined in C++. Numbers longer than six digits are not cut.
    const int64_t next = lastSequence < std::numeric_limits<int64_t>::max() ? lastSequence + 1 : lastSequence;
    return out + QLatin1Char('-') + QString::number(next).rightJustified(6, QLatin1Char('0'));
}

// Steps are in minor units, and 0 is offered in each list. For a two-digit currency, a stored step
// of 20 gives 0, 5, 10, 20, 25, 50, 100.
std::vector<int64_t> roundingStepOptions(const QString& currencyCode, int64_t currentStep)
{
    std::vector<int64_t> steps;
    switch (currencyDigits(currencyCode)) {
    case 0:
        steps = { 0, 50, 100, 250, 500, 1000 };
        break;
    case 2:
        steps = { 0, 5, 10, 25, 50, 100 };
        break;
    default:
        steps = { 0, 5, 10, 50, 100 };
        break;
    }
    // A negative step is not offered, and one already in the list must not appear twice.
    if (currentStep < 0 || std::find(steps.begin(), steps.end(), currentStep) != steps.end())
        return steps;
    steps.push_back(currentStep);
    std::sort(steps.begin(), steps.end());
    return steps;
}

LocalizedText cleanI18n(const LocalizedText& texts)
{
    LocalizedText out;
    for (const auto& [language, text] : texts) {
        const QString trimmed = text.trimmed();
        if (!trimmed.isEmpty())
            out.emplace_back(language, trimmed);
    }
    return out;
}

} // namespace tarlex::store_settings
