/*
 * Looks up currencies by code in a fixed table and shapes them for the settings. Figures and
 * symbols come from the money core where it has the code and from the table otherwise, while names
 * come from the table alone. The row to store and the list to offer are both built on these
 * lookups, so they agree on a currency's figures.
 */
#include "features/settings/state/currency/currency_catalog.h"

#include <array>

namespace tarlex::store_settings {

namespace {

// Entries are filled by position, so a new field or another field order means changing every line
// of the table.
struct CatalogEntry {
    const char* code;
    bool common;
    int minorUnits;
    // Counted in minor units, so it depends on the field before it: SAR with 2 and 5 steps by
    // 0.05, JOD with 3 and 5 by 0.005, and IQD with 0 and 250 by 250 whole dinars.
    int64_t cashStep;
    const char16_t* symbol;
    const char16_t* ar;
    const char16_t* ckb;
    const char16_t* kmr;
    const char16_t* en;
    const char16_t* de;
};

// In the order the add sheet lists them: the common group, then the others.
constexpr std::array<CatalogEntry, 16> kCatalog { {
    { "USD", true, 2, 1, u"$", u"دولار أمريكي", u"دۆلاری ئەمریکی", u"دۆلارێ ئەمریکی", u"US Dollar", u"US-Dollar" },
    { "EUR", true, 2, 1, u"€", u"يورو", u"یۆرۆ", u"یۆرۆ", u"Euro", u"Euro" },
    { "TRY", true, 2, 1, u"₺", u"ليرة تركية", u"لیرەی تورکی", u"لیرەیا تورکی", u"Turkish Lira", u"Türkische Lira" },
    { "IRR", true, 0, 10000, u"﷼", u"ريال إيراني", u"ڕیاڵی ئێرانی", u"ڕیالێ ئیرانی", u"Iranian Rial",
        u"Iranischer Rial" },
    { "SAR", true, 2, 5, u"﷼", u"ريال سعودي", u"ڕیاڵی سعوودی", u"ڕیالێ سعوودی", u"Saudi Riyal", u"Saudi-Riyal" },
    { "AED", true, 2, 25, u"د.إ", u"درهم إماراتي", u"دیرهەمی ئیماراتی", u"دیرهەمێ ئیماراتی", u"UAE Dirham",
        u"VAE-Dirham" },
    { "JOD", true, 3, 5, u"د.ا", u"دينار أردني", u"دیناری ئوردنی", u"دینارێ ئوردنی", u"Jordanian Dinar",
        u"Jordanischer Dinar" },
    { "KWD", true, 3, 1, u"د.ك", u"دينار كويتي", u"دیناری کوەیتی", u"دینارێ کوەیتی", u"Kuwaiti Dinar",
        u"Kuwait-Dinar" },
    { "IQD", false, 0, 250, u"د.ع", u"دينار عراقي", u"دیناری عێراقی", u"دینارێ عیراقی", u"Iraqi Dinar",
        u"Irakischer Dinar" },
    { "EGP", false, 2, 25, u"ج.م", u"جنيه مصري", u"جونەیهی میسری", u"جونەیهێ میسری", u"Egyptian Pound",
        u"Ägyptisches Pfund" },
    { "GBP", false, 2, 1, u"£", u"جنيه إسترليني", u"پاوەندی بەریتانی", u"پاوەندێ بەریتانی", u"British Pound",
        u"Britisches Pfund" },
    { "QAR", false, 2, 1, u"ر.ق", u"ريال قطري", u"ڕیاڵی قەتەری", u"ڕیالێ قەتەری", u"Qatari Riyal", u"Katar-Riyal" },
    { "BHD", false, 3, 1, u"د.ب", u"دينار بحريني", u"دیناری بەحرەینی", u"دینارێ بەحرەینی", u"Bahraini Dinar",
        u"Bahrain-Dinar" },
    { "OMR", false, 3, 1, u"ر.ع", u"ريال عماني", u"ڕیاڵی عومانی", u"ڕیالێ عومانی", u"Omani Rial", u"Omanischer Rial" },
    { "SYP", false, 0, 500, u"ل.س", u"ليرة سورية", u"لیرەی سووری", u"لیرەیا سووری", u"Syrian Pound",
        u"Syrisches Pfund" },
    { "LBP", false, 0, 5000, u"ل.ل", u"ليرة لبنانية", u"لیرەی لوبنانی", u"لیرەیا لوبنانی", u"Lebanese Pound",
        u"Libanesisches Pfund" },
} };

// The match is exact, including case: "usd" finds nothing. The pointer leads into the constant
// table and stays valid for the whole run.
const CatalogEntry* catalogEntry(const QString& code)
{
    for (const CatalogEntry& entry : kCatalog) {
        if (code == QLatin1String(entry.code))
            return &entry;
    }
    return nullptr;
}

} // namespace

std::optional<Currency> catalogCurrency(const QString& code)
{
    // For a code in both places this loop returns first, so changing the table's minor units, cash
    // step or symbol has no effect on a built-in currency.
    for (const Currency& builtIn : builtInCurrencies()) {
        if (builtIn.code == code)
            return builtIn;
    }
    const CatalogEntry* entry = catalogEntry(code);
    if (!entry)
        return std::nullopt;
    return Currency { QString::fromLatin1(entry->code), entry->minorUnits, entry->cashStep,
        QString::fromUtf16(entry->symbol) };
}

// Built-in currencies are not consulted here: one without a table entry has figures but no names.
LocalizedText catalogCurrencyNames(const QString& code)
{
    const CatalogEntry* entry = catalogEntry(code);
    if (!entry)
        return {};
    return { { QStringLiteral("ar"), QString::fromUtf16(entry->ar) },
        { QStringLiteral("ckb"), QString::fromUtf16(entry->ckb) },
        { QStringLiteral("kmr"), QString::fromUtf16(entry->kmr) },
        { QStringLiteral("en"), QString::fromUtf16(entry->en) },
        { QStringLiteral("de"), QString::fromUtf16(entry->de) } };
}

QString catalogCurrencyName(const QString& code, const QString& language)
{
    const QString name = pickI18n(catalogCurrencyNames(code), language);
    // Covers a code without names, so a label is not left blank.
    return name.isEmpty() ? code : name;
}

std::optional<CurrenciesCompanion> catalogCurrencyRow(const QString& code)
{
    const std::optional<Currency> currency = catalogCurrency(code);
    if (!currency)
        return std::nullopt;
    // Only these five columns are set; any others of the companion are left as it is constructed.
    CurrenciesCompanion row;
    row.code = currency->code;
    row.symbol = currency->symbol;
    row.minorUnits = static_cast<int64_t>(currency->minorUnits);
    row.roundingStepMinor = currency->roundingStepMinor;
    row.nameI18n = catalogCurrencyNames(code);
    return row;
}

// With USD and IQD already in the store, `common` begins with EUR and `more` with EGP. The codes
// are compared exactly, as in the lookups.
AddableCurrencies addableCurrencies(const QStringList& storeCodes)
{
    AddableCurrencies out;
    for (const CatalogEntry& entry : kCatalog) {
        const QString code = QString::fromLatin1(entry.code);
        if (storeCodes.contains(code))
            continue;
        // Taken through the lookup and not straight from the entry, so the sheet offers the same
        // figures that catalogCurrencyRow would store.
        const std::optional<Currency> currency = catalogCurrency(code);
        if (!currency)
            continue;
        (entry.common ? out.common : out.more).push_back(*currency);
    }
    return out;
}

} // namespace tarlex::store_settings
