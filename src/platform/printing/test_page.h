#pragma once

// Two documents that exist only to check printers and settings: the test page (every script
// and font the documents use, a millimetre ruler that must reach both paper edges, and the
// settings it was printed with) and the sample receipt that previews the store's current
// receipt settings before anything is sold.

#include "core/receipt/receipt_doc.h"
#include "core/receipt/receipt_input.h"
#include "platform/printing/print_blocks.h"
#include "platform/printing/print_labels.h"
#include "platform/printing/printer_settings.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace tarlex::printing {

struct TestPageData {
    QString storeName;
    QDateTime printedAt;
    QString timeZone;
    std::vector<std::pair<QString, QString>> rows; // label, value
    QString sampleMoney;
};

TestPageData testPageData(const SavedPrinter& printer, const PrintLabels& labels, const QString& currencyCode,
    const QDateTime& printedAt, PaperSize paper, const QString& storeName, const QString& timeZone);

PrintBlocks testPageBlocks(const TestPageData& data, const PrintLabels& labels, const std::optional<PrintLogo>& logo);

// The print language's name in its own script; any other code unchanged.
QString printLanguageName(const QString& code);

struct SampleReceiptInput {
    QDateTime at;
    std::optional<QString> cashierName;
    QString currencyCode;
    QString languageCode;
    MinorDigitsOf minorDigitsOf;
    std::optional<int64_t> rateMicros;
    std::optional<QString> secondaryCurrencyCode;
    ReceiptStoreInput store;
    int64_t taxBp = 0;
    bool taxInclusive = false;
};

// A paid cash receipt of three fixed items, built by the receipt model.
ReceiptDoc sampleReceipt(const SampleReceiptInput& input);

} // namespace tarlex::printing
