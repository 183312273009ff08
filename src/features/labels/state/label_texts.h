#pragma once

// The texts a printed label carries for one print run: the print language, the store's name
// and currency, the label of a chosen product and the sample label of the previews and test
// prints.

#include "core/labels/label_data.h"
#include "features/labels/state/label_products.h"
#include "platform/printing/labels/label_settings.h"
#include "platform/printing/print_labels.h"

#include <QString>

#include <memory>
#include <optional>

namespace tarlex {
struct PrinterStoreInfo;
struct StoreRow;
} // namespace tarlex

namespace tarlex::labels {

class LabelTexts {
public:
    // The print language is the store's display locale when the settings' name locale is
    // "store", else the name locale; a code outside the five languages prints Arabic.
    LabelTexts(QString storeName, QString currencyCode, int minorDigits, const LabelSettings& settings,
        const QString& storeLocale);
    static LabelTexts forStore(const LabelSettings& settings, const StoreRow& store, int minorDigits);

    const printing::PrintLabels& labels() const { return *m_labels; }
    const QString& storeName() const { return m_storeName; }
    const QString& currencyCode() const { return m_currencyCode; }
    int minorDigits() const { return m_minorDigits; }

    LabelData dataFor(const LabelEntry& entry) const;
    // A made-up product with a valid own EAN-13 code, a price, a carton of 12 and an expiry.
    LabelData sample() const;

private:
    std::shared_ptr<const printing::PrintLabels> m_labels; // shared: copies stay cheap
    QString m_storeName;
    QString m_currencyCode;
    int m_minorDigits = 2;
};

// None without store data; then nothing is previewed or printed. A currency the table does
// not know counts two minor digits.
std::optional<LabelTexts> labelTextsFor(const LabelSettings& settings, const std::optional<PrinterStoreInfo>& store);

// The code of the sample label: "99", ten fixed digits and the check digit.
QString sampleLabelBarcode();

} // namespace tarlex::labels
