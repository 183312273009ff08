/*
 * Holds the fixed tables for setting up a shop and the lookups over them, and reads a typed
 * exchange rate into millionths. Country rows and their currencies live in separate tables joined
 * by the country code, so a change to one may need a matching change in the other. The country,
 * currency and footer data are built on first use and then shared, so the references and pointers
 * handed out stay valid. A rate is first reduced to digits with one decimal point and then
 * converted in integer arithmetic.
 */
#include "core/onboarding/store_setup_data.h"

#include "core/money/input.h"

#include <QRegularExpression>

#include <algorithm>
#include <limits>

namespace tarlex {

namespace {

// The arguments are positional: Arabic, ckb, kmr, English, German. Swapping two of them compiles
// without complaint and shows the wrong language. The literals hold non-ASCII text, so they are
// decoded as UTF-8.
LocalizedText fiveNames(const char* ar, const char* ckb, const char* kmr, const char* en, const char* de)
{
    return { { QStringLiteral("ar"), QString::fromUtf8(ar) }, { QStringLiteral("ckb"), QString::fromUtf8(ckb) },
        { QStringLiteral("kmr"), QString::fromUtf8(kmr) }, { QStringLiteral("en"), QString::fromUtf8(en) },
        { QStringLiteral("de"), QString::fromUtf8(de) } };
}

struct CountryCurrencies {
    const char* country;
    const char* primary;
    const char* secondary; // nullptr for none
};

// Every code in countryOptions has a row here, though in a different order. A country added there
// without a row here would fall back to USD with no second currency.
constexpr CountryCurrencies kCountryCurrencies[] = {
    { "IQ", "IQD", "USD" },
    { "TR", "TRY", "USD" },
    { "AE", "AED", nullptr },
    { "SA", "SAR", nullptr },
    { "JO", "JOD", "USD" },
    { "EG", "EGP", "USD" },
    { "DE", "EUR", nullptr },
    { "AT", "EUR", nullptr },
    { "US", "USD", nullptr },
};

// The comparison is exact, so "iq" finds nothing. The result points into the constant table, and
// callers must test it for nullptr.
const CountryCurrencies* currenciesOf(const QString& country)
{
    for (const CountryCurrencies& row : kCountryCurrencies) {
        if (country == QLatin1String(row.country))
            return &row;
    }
    return nullptr;
}

// Digits with at most one decimal point, in millionths, exactly: no binary rounding, so half
// a millionth is a half and rounds away from zero.
std::optional<int64_t> decimalToMicros(const QString& text)
{
    // Both digit runs may be empty so that "5." and ".5" are accepted. The pattern therefore also
    // matches an empty text and a lone ".", which the check on both captures below refuses.
    static const QRegularExpression number(QRegularExpression::anchoredPattern(QStringLiteral("(\\d*)(?:\\.(\\d*))?")));
    const QRegularExpressionMatch match = number.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    QString whole = match.captured(1);
    const QString fraction = match.captured(2);
    if (whole.isEmpty() && fraction.isEmpty())
        return std::nullopt;
    // Leading zeros go before the length is tested, so padding does not make a small number look
    // too long. One digit is kept, so "000" ends as "0".
    while (whole.size() > 1 && whole.front() == QLatin1Char('0'))
        whole.remove(0, 1);
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    // More than 12 whole digits cannot be held in millionths.
    if (whole.size() > 12)
        return std::nullopt;
    // Twelve digits times 10^6 plus a fraction below 10^6 stay under 10^18, so neither this
    // product nor the additions below can overflow an int64.
    int64_t micros = whole.isEmpty() ? 0 : whole.toLongLong() * 1'000'000;
    // The first decimal is worth 100000 millionths and each further one a tenth of that. "0.25"
    // adds 200000 and 50000, which makes 250000.
    int64_t scale = 100'000;
    for (qsizetype i = 0; i < fraction.size() && i < 6; ++i, scale /= 10)
        micros += (fraction[i].unicode() - u'0') * scale;
    // The seventh decimal alone decides the rounding; later ones cannot change it. "0.0000005"
    // becomes 1 millionth, while "0.0000004" stays 0 and is refused below.
    if (fraction.size() > 6 && fraction[6] >= QLatin1Char('5')) {
        if (micros == kMax)
            return std::nullopt;
        ++micros;
    }
    // Tested after rounding, so a positive text that rounds to zero is refused just like "0".
    if (micros <= 0)
        return std::nullopt;
    return micros;
}

} // namespace

QString CountryOption::name(const QString& locale) const
{
    return pickI18n(names, locale);
}

QString CountryOption::primaryCurrency() const
{
    const CountryCurrencies* row = currenciesOf(code);
    return row ? QString::fromLatin1(row->primary) : QStringLiteral("USD");
}

std::optional<QString> CountryOption::secondaryCurrency() const
{
    const CountryCurrencies* row = currenciesOf(code);
    // A missing row and a row without a second currency give the same empty result.
    if (!row || !row->secondary)
        return std::nullopt;
    return QString::fromLatin1(row->secondary);
}

const std::vector<CountryOption>& countryOptions()
{
    // The IQ row must stay first, because countryByCode falls back to the front row. Each row
    // fills CountryOption by position: code, names, time zone.
    static const std::vector<CountryOption> rows {
        { QStringLiteral("IQ"), fiveNames("العراق", "عێراق", "عیراق", "Iraq", "Irak"), QStringLiteral("Asia/Baghdad") },
        { QStringLiteral("JO"), fiveNames("الأردن", "ئوردن", "ئوردن", "Jordan", "Jordanien"),
            QStringLiteral("Asia/Amman") },
        { QStringLiteral("EG"), fiveNames("مصر", "میسر", "میسر", "Egypt", "Ägypten"), QStringLiteral("Africa/Cairo") },
        { QStringLiteral("TR"), fiveNames("تركيا", "تورکیا", "تورکیا", "Türkiye", "Türkei"),
            QStringLiteral("Europe/Istanbul") },
        { QStringLiteral("AE"),
            fiveNames("الإمارات", "ئیمارات", "ئیمارات", "United Arab Emirates", "Vereinigte Arabische Emirate"),
            QStringLiteral("Asia/Dubai") },
        { QStringLiteral("SA"), fiveNames("السعودية", "سعوودیە", "سعوودیە", "Saudi Arabia", "Saudi-Arabien"),
            QStringLiteral("Asia/Riyadh") },
        { QStringLiteral("DE"), fiveNames("ألمانيا", "ئەڵمانیا", "ئەلمانیا", "Germany", "Deutschland"),
            QStringLiteral("Europe/Berlin") },
        { QStringLiteral("AT"), fiveNames("النمسا", "نەمسا", "نەمسا", "Austria", "Österreich"),
            QStringLiteral("Europe/Vienna") },
        { QStringLiteral("US"),
            fiveNames("الولايات المتحدة", "ئەمریکا", "ئەمریکا", "United States", "Vereinigte Staaten"),
            QStringLiteral("America/New_York") },
    };
    return rows;
}

const CountryOption& countryByCode(const QString& code)
{
    const std::vector<CountryOption>& rows = countryOptions();
    const auto found
        = std::find_if(rows.begin(), rows.end(), [&](const CountryOption& row) { return row.code == code; });
    // An unknown code yields the front row instead of an error. A caller that must tell the two
    // apart has to compare the returned code with the one it asked for.
    return found == rows.end() ? rows.front() : *found;
}

std::vector<const CountryOption*> countriesForChooser(const QString& locale)
{
    // The pointers refer to the shared table, so only the order is new for each call and the
    // caller must not delete them.
    std::vector<const CountryOption*> rows;
    for (const CountryOption& row : countryOptions())
        rows.push_back(&row);
    // IQ is settled before names are compared, so it leads in every language. Rows with equal
    // names keep their table order because the sort is stable.
    std::stable_sort(rows.begin(), rows.end(), [&](const CountryOption* a, const CountryOption* b) {
        const bool aFirst = a->code == QLatin1String("IQ");
        const bool bFirst = b->code == QLatin1String("IQ");
        if (aFirst != bFirst)
            return aFirst;
        return QString::compare(a->name(locale), b->name(locale)) < 0;
    });
    return rows;
}

const std::vector<QString>& currencyCodes()
{
    static const std::vector<QString> codes { QStringLiteral("IQD"), QStringLiteral("USD"), QStringLiteral("EUR"),
        QStringLiteral("TRY"), QStringLiteral("AED"), QStringLiteral("SAR"), QStringLiteral("JOD"),
        QStringLiteral("EGP") };
    return codes;
}

LocalizedText currencyNames(const QString& code)
{
    struct Row {
        const char* code;
        LocalizedText names;
    };
    // Each code in currencyCodes has a row here. A code added only there would have no name, and
    // currencyLabel is written to show the bare code when the name is empty.
    static const std::vector<Row> rows {
        { "IQD", fiveNames("دينار عراقي", "دیناری عێراقی", "دینارێ عیراقی", "Iraqi Dinar", "Irakischer Dinar") },
        { "USD", fiveNames("دولار أمريكي", "دۆلاری ئەمریکی", "دۆلارێ ئەمریکی", "US Dollar", "US-Dollar") },
        { "EUR", fiveNames("يورو", "یۆرۆ", "یۆرۆ", "Euro", "Euro") },
        { "TRY", fiveNames("ليرة تركية", "لیرەی تورکی", "لیرەیا تورکی", "Turkish Lira", "Türkische Lira") },
        { "AED", fiveNames("درهم إماراتي", "دیرهەمی ئیماراتی", "دیرهەمێ ئیماراتی", "UAE Dirham", "VAE-Dirham") },
        { "SAR", fiveNames("ريال سعودي", "ڕیاڵی سعوودی", "ڕیالێ سعوودی", "Saudi Riyal", "Saudi-Riyal") },
        { "JOD", fiveNames("دينار أردني", "دیناری ئوردنی", "دینارێ ئوردنی", "Jordanian Dinar", "Jordanischer Dinar") },
        { "EGP", fiveNames("جنيه مصري", "جونەیهی میسری", "جونەیهێ میسری", "Egyptian Pound", "Ägyptisches Pfund") },
    };
    for (const Row& row : rows) {
        if (code == QLatin1String(row.code))
            return row.names;
    }
    return {};
}

QString currencyLabel(const QString& code, const QString& locale)
{
    const QString name = pickI18n(currencyNames(code), locale);
    if (name.isEmpty())
        return code;
    return code + QStringLiteral(" · ") + name;
}

std::optional<QString> suggestedRate(const QString& primary, const std::optional<QString>& secondary)
{
    // The order of the pair matters: USD as primary with IQD as secondary suggests nothing. An
    // absent secondary compares unequal to the text and needs no separate test.
    if (primary == QLatin1String("IQD") && secondary == QStringLiteral("USD"))
        return QStringLiteral("1530");
    return std::nullopt;
}

std::optional<int64_t> parseRateMicros(const QString& text)
{
    QString value;
    // normalizeDigits also turns the Arabic separators into "." and ",", so the patterns below
    // have just these two marks to deal with. White space is dropped wherever it stands, which
    // lets "1 530" read as 1530.
    for (const QChar c : normalizeDigits(text)) {
        if (!c.isSpace() && c != QChar(0x00A0) && c != QChar(0x202F))
            value.append(c);
    }
    if (value.isEmpty())
        return std::nullopt;
    // One comma before exactly three digits already counts as grouping, so "1,530" is 1530.
    static const QRegularExpression commaGroups(
        QRegularExpression::anchoredPattern(QStringLiteral("\\d{1,3}(,\\d{3})+")));
    // Dots need at least two groups to count as grouping. "1.530" therefore stays a decimal and
    // gives 1530000 millionths, while "1.530.000" is read as 1530000 whole units.
    static const QRegularExpression dotGroups(
        QRegularExpression::anchoredPattern(QStringLiteral("\\d{1,3}(\\.\\d{3}){2,}")));
    if (commaGroups.match(value).hasMatch()) {
        value.remove(QLatin1Char(','));
    } else if (dotGroups.match(value).hasMatch()) {
        value.remove(QLatin1Char('.'));
    } else if (value.contains(QLatin1Char(',')) && value.contains(QLatin1Char('.'))) {
        // With both marks present the later one is the decimal mark. "1.530,25" and "1,530.25"
        // both become "1530.25", which gives 1530250000 millionths.
        if (value.lastIndexOf(QLatin1Char(',')) > value.lastIndexOf(QLatin1Char('.'))) {
            value.remove(QLatin1Char('.'));
            value.replace(QLatin1Char(','), QLatin1Char('.'));
        } else {
            value.remove(QLatin1Char(','));
        }
    } else {
        // What remains holds at most one kind of mark, so a comma is taken as the decimal point:
        // "1530,5" becomes "1530.5". Several commas turn into several points, which
        // decimalToMicros refuses.
        value.replace(QLatin1Char(','), QLatin1Char('.'));
    }
    return decimalToMicros(value);
}

const LocalizedText& newStoreReceiptFooter()
{
    static const LocalizedText footer = fiveNames("شكراً لزيارتكم", "سوپاس بۆ سەردانتان", "سوپاس بۆ سەرەدانا هەوە",
        "Thank you for shopping with us!", "Vielen Dank für Ihren Einkauf!");
    return footer;
}

} // namespace tarlex
