/*
 * Turns label settings and store data into the finished texts of a label. The print language is
 * settled once, when a LabelTexts is built, and every later text goes through the shared
 * PrintLabels made for it. For a chosen product, dataFor wraps those texts in formatter callbacks
 * and leaves the choice between pack and unit to labelDataFor. The sample label skips that step
 * and fills a LabelData directly from fixed values.
 */
#include "features/labels/state/label_texts.h"

#include "core/catalog/barcode_generator.h"
#include "core/catalog/units.h"
#include "core/format/datetime.h"
#include "core/money/currency.h"
#include "features/printer_settings/state/printer_store.h"
#include "l10n/labels.h"

namespace tarlex::labels {

namespace {

QString printLanguage(const LabelSettings& settings, const QString& storeLocale)
{
    // With the name locale "store" and a store locale of "ar" this gives "ar"; with the name
    // locale "en" the store locale plays no part.
    return settings.nameLocale == u"store" ? storeLocale : settings.nameLocale;
}

QString expiryText(const printing::PrintLabels& labels, const QString& dayKey)
{
    return labels.l10n().labelsExpiryText(formatTypedDayKey(dayKey, labels.locale()));
}

} // namespace

LabelTexts::LabelTexts(
    QString storeName, QString currencyCode, int minorDigits, const LabelSettings& settings, const QString& storeLocale)
    : m_labels(std::make_shared<const printing::PrintLabels>(printLanguage(settings, storeLocale)))
    , m_storeName(std::move(storeName))
    , m_currencyCode(std::move(currencyCode))
    , m_minorDigits(minorDigits)
{
}

LabelTexts LabelTexts::forStore(const LabelSettings& settings, const StoreRow& store, int minorDigits)
{
    return LabelTexts(store.name, store.primaryCurrencyCode, minorDigits, settings, store.displayLocale);
}

LabelData LabelTexts::dataFor(const LabelEntry& entry) const
{
    // The callbacks capture this pointer by value instead of `this`, so they do not depend on the
    // LabelTexts object staying alive.
    const std::shared_ptr<const printing::PrintLabels> labels = m_labels;
    LabelFormatters formatters;
    formatters.expiry = [labels](const QString& dayKey) { return expiryText(*labels, dayKey); };
    formatters.money
        = [labels](int64_t amountMinor, const QString& currency) { return labels->money(amountMinor, currency); };
    formatters.languageCode = labels->locale();
    formatters.pack = [labels](const LabelPack& pack) {
        return packWithQtyLabel(labels->l10n(), pack.qty, pack.nameKey.value_or(QString()), pack.label);
    };
    formatters.name = [](const LocalizedText& names, const QString& code) { return pickI18n(names, code); };
    formatters.storeName = m_storeName;
    formatters.perUnit = [labels](const QString& price, const LabelProduct& product) {
        // Stays empty unless the product carries a unit name; then its single entry ties the unit
        // key to that name for unitCountText.
        std::vector<StoreUnitRef> own;
        if (product.unitName) {
            StoreUnitRef unit;
            unit.id = product.unitKey;
            unit.name = product.unitName;
            own.push_back(std::move(unit));
        }
        // The unit as counted once ("strip", "piece"), the store's own unit by its name.
        return labels->l10n().posPricePerUnit(price, unitCountText(labels->l10n(), product.unitKey, own, 1));
    };
    return labelDataFor(entry, formatters);
}

QString sampleLabelBarcode()
{
    const QString first12 = QStringLiteral("992026031500");
    // Weighted 1 and 3 in turn from the left, the twelve digits sum to 83, so the EAN-13 check
    // digit is 7 and the whole code 9920260315007.
    return first12 + QString::number(barcode_generator::ean13CheckDigit(first12));
}

LabelData LabelTexts::sample() const
{
    // The amount is in minor units: without minor digits it stays 2500, with two it becomes 5 × 10
    // × 10 = 500, shown as 5.00, and with three 5000, shown as 5.000.
    int64_t amount = 2500;
    if (m_minorDigits > 0) {
        amount = 5;
        for (int i = 0; i < m_minorDigits; ++i)
            amount *= 10;
    }
    LabelData data;
    data.name = m_labels->l10n().labelsSampleName();
    data.price = m_labels->money(amount, m_currencyCode);
    data.barcode = sampleLabelBarcode();
    data.store = m_storeName;
    data.pack = packWithQtyLabel(m_labels->l10n(), 12, QStringLiteral("carton"), std::nullopt);
    data.expiry = expiryText(*m_labels, QStringLiteral("2027-03-15"));
    return data;
}

std::optional<LabelTexts> labelTextsFor(const LabelSettings& settings, const std::optional<PrinterStoreInfo>& store)
{
    if (!store)
        return std::nullopt;
    const std::optional<Currency> currency = tryGetCurrency(store->store.primaryCurrencyCode);
    return LabelTexts::forStore(settings, store->store, currency ? currency->minorUnits : 2);
}

} // namespace tarlex::labels
