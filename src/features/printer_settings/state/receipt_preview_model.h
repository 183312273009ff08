#pragma once

// The sample sale the printer page previews, the width it is painted at, the key that decides
// when it is laid out again, and the store logo prepared for the preview's roll.

#include "core/state/family.h"
#include "features/printer_settings/state/printer_store.h"
#include "platform/printing/print_blocks.h"
#include "platform/printing/test_page.h"

#include <QDateTime>
#include <QString>

#include <memory>
#include <optional>

namespace tarlex::printer_settings {

struct PreviewSampleInput {
    std::optional<PrinterStoreInfo> store;
    printing::PaperSize paper = printing::PaperSize::roll80;
    QString language; // the print language; its labels decide the document language
    std::optional<QString> cashierName;
    QDateTime now; // the corrected clock's time
    QString appNameShort; // the store name when there is no store
};

// The sample receipt's input: the store's data or the defaults without a store (the short app
// name, "Asia/Baghdad", "IQD", no tax, prices with tax), at the time cut to whole minutes.
printing::SampleReceiptInput previewSampleInput(const PreviewSampleInput& input);
// The roll width the receipt is made for: 58 on the 58 mm roll, 80 on every other paper.
int previewReceiptWidthMm(printing::PaperSize paper);

// The width the page is painted at in an available width (what the preview is offered less 32):
// the paper's natural width (300 for 80 mm, 230 for 58 mm, 340 for sheets), never more than
// the available width nor less than 160, whole pixels.
int previewTargetWidth(printing::PaperSize paper, double available);

// What the sample depends on; an equal key keeps the laid-out page.
struct PreviewKey {
    QString language;
    QDateTime storeUpdatedAt;
    std::optional<QString> cashierName;
    QString sampleTime;
    std::optional<int64_t> rateMicros;
    std::optional<int> logoWidthPx;

    friend bool operator==(const PreviewKey&, const PreviewKey&) = default;
};

// The laid-out page is made again only when this changes.
struct PreviewLayoutKey {
    PreviewKey key;
    printing::PaperSize paper = printing::PaperSize::roll80;
    bool rtl = false;
    int targetWidth = 0;

    friend bool operator==(const PreviewLayoutKey&, const PreviewLayoutKey&) = default;
};

// The page spec for a paper at the resolution that spans `targetWidth` pixels.
printing::PageSpec previewSpec(printing::PaperSize paper, int targetWidth);

// The store logo prepared for printing: for the 58 mm roll on 58 mm paper, for the 80 mm roll
// on every other paper; none without a logo.
using PreviewLogo = std::shared_ptr<const printing::PrintLogo>;
extern const state::ProviderFamily<PreviewLogo, printing::PaperSize> previewLogoProvider;

} // namespace tarlex::printer_settings
