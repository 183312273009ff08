/*
 * Turns the codes, instants and minor-unit amounts of a sale into the strings a document prints.
 * The constructor settles one print language, and the later formatting calls and message lookups
 * go through that locale and the localizations built from it. Lookups that find nothing hand back
 * the raw name, and an unknown currency skips the money formatter, so odd data still prints as
 * something readable. The two free functions at the end work on finished text, just before it is
 * laid out.
 */
#include "platform/printing/print_labels.h"

#include "core/customers/ledger_kinds.h"
#include "core/format/datetime.h"
#include "core/money/currency.h"
#include "core/money/format.h"
#include "core/sale/payment_methods.h"
#include "l10n/print_localizations.h"

#include <array>

namespace tarlex::printing {

namespace {

// The match is exact and case-sensitive, so "EN" or "de_DE" also ends up as "ar".
QString printLanguage(const QString& code)
{
    static constexpr std::array<const char16_t*, 5> languages { u"ar", u"ckb", u"kmr", u"en", u"de" };
    for (const char16_t* language : languages) {
        if (code == QStringView(language))
            return code;
    }
    return QStringLiteral("ar");
}

// Nothing is divided or grouped here: 12500 with code "XYZ" gives "12500 XYZ".
QString rawAmount(int64_t amountMinor, const QString& currencyCode)
{
    return QString::number(static_cast<qlonglong>(amountMinor)) + QLatin1Char(' ') + currencyCode;
}

// The ranges leave out the Arabic digits (U+0660 to U+0669, U+06F0 to U+06F9), so an amount with
// such digits and a Latin currency code does not count as Arabic text.
bool isArabicLetter(char16_t c)
{
    return (c >= 0x0620 && c <= 0x064A) || (c >= 0x066E && c <= 0x06D3) || c == 0x06D5 || (c >= 0x06FA && c <= 0x06FF);
}

} // namespace

// m_locale must stay declared before m_l10n, because the localizations are built from the locale
// already settled.
PrintLabels::PrintLabels(const QString& languageCode)
    : m_locale(printLanguage(languageCode))
    , m_l10n(printLocalizations(m_locale))
{
}

bool PrintLabels::rtl() const
{
    return m_locale == u"ar" || m_locale == u"ckb" || m_locale == u"kmr";
}

QString PrintLabels::dayTime(const QVariant& instant, const QString& timeZone) const
{
    return formatDayTime(instant, m_locale, timeZone);
}

QString PrintLabels::day(const QVariant& instant, const QString& timeZone) const
{
    return formatDay(instant, m_locale, timeZone);
}

QString PrintLabels::money(int64_t amountMinor, const QString& currencyCode) const
{
    if (!tryGetCurrency(currencyCode))
        return rawAmount(amountMinor, currencyCode);
    return formatMoney(amountMinor, currencyCode, m_locale);
}

QString PrintLabels::plainMoney(int64_t amountMinor, const QString& currencyCode) const
{
    if (!tryGetCurrency(currencyCode))
        return QString::number(static_cast<qlonglong>(amountMinor));
    return formatMoneyPlain(amountMinor, currencyCode, m_locale);
}

QString PrintLabels::signedMoney(int64_t amountMinor, const QString& currencyCode) const
{
    if (!tryGetCurrency(currencyCode))
        return rawAmount(amountMinor, currencyCode);
    return formatMoney(amountMinor, currencyCode, m_locale, SignDisplay::exceptZero);
}

QString PrintLabels::minus(int64_t amountMinor, const QString& currencyCode) const
{
    if (!tryGetCurrency(currencyCode))
        return QLatin1Char('-') + rawAmount(amountMinor, currencyCode);
    return formatMoney(-amountMinor, currencyCode, m_locale, SignDisplay::always);
}

QString PrintLabels::method(const QString& methodName) const
{
    // A brand is printed as it stands in every language; other methods go through their message
    // key. A name without a method or without a message prints unchanged.
    const PaymentMethod* method = paymentMethodOf(methodName);
    if (!method)
        return methodName;
    if (method->receiptBrand)
        return QString::fromUtf16(method->receiptBrand);
    return m_l10n.fixedMessage(QStringView(method->receiptKey)).value_or(methodName);
}

QString PrintLabels::ledger(const QString& entryKind) const
{
    const LedgerKind* kind = ledgerKindOf(entryKind);
    if (!kind)
        return entryKind;
    return m_l10n.fixedMessage(QStringView(kind->receiptKey)).value_or(entryKind);
}

QString PrintLabels::paper(PaperSize paper) const
{
    switch (paper) {
    case PaperSize::roll58:
        return m_l10n.printingPaper58();
    case PaperSize::roll80:
        return m_l10n.printingPaper80();
    case PaperSize::a4:
        return QStringLiteral("A4");
    case PaperSize::a5:
        return QStringLiteral("A5");
    }
    return QString();
}

QString isolateSignedMoney(const QString& text)
{
    // One Arabic letter is enough for a first-strong isolate (U+2068), with the text and its marks
    // kept.
    for (QChar c : text) {
        if (isArabicLetter(c.unicode()))
            return QChar(0x2068) + text + QChar(0x2069);
    }
    // Otherwise the text is forced left to right (U+2066) and its own direction marks are dropped,
    // so they cannot move the sign: U+200E followed by "-5 USD" becomes "-5 USD" between the
    // isolates.
    QString plain;
    plain.reserve(text.size() + 2);
    plain.append(QChar(0x2066));
    for (QChar c : text) {
        if (c != QChar(0x200E) && c != QChar(0x200F) && c != QChar(0x061C))
            plain.append(c);
    }
    plain.append(QChar(0x2069));
    return plain;
}

QString printText(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        // Tested before the category, since these are control characters too and would be dropped,
        // joining the words around them. Each one gives its own space, so "a\r\nb" gets two.
        // Direction marks are format characters, not controls, and pass.
        if (c == u'\t' || c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f' || c == QChar(0x85))
            out.append(QLatin1Char(' '));
        else if (c.category() != QChar::Other_Control)
            out.append(c);
    }
    return out;
}

} // namespace tarlex::printing
