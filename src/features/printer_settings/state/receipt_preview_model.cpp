/*
 * Turns the printer page's choices into what the receipt preview is laid out from. One path fills
 * the sample receipt's input from the store record or, without one, from fixed defaults. Another
 * takes a paper and the offered width to a pixel width, and from there to a page spec whose
 * resolution makes the print width span those pixels. The logo provider stands apart and prepares
 * the store's image per paper.
 */
#include "features/printer_settings/state/receipt_preview_model.h"

#include "core/money/currency.h"
#include "platform/printing/print_layout.h"
#include "services/images/store_logo_provider.h"

#include <algorithm>
#include <cmath>

namespace tarlex::printer_settings {

using printing::PageSpec;
using printing::PaperSize;

int previewReceiptWidthMm(PaperSize paper)
{
    return paper == PaperSize::roll58 ? 58 : 80;
}

printing::SampleReceiptInput previewSampleInput(const PreviewSampleInput& input)
{
    printing::SampleReceiptInput sample;
    QDateTime at = input.now.toUTC();
    // Seconds and milliseconds are dropped: 12:34:56.789 becomes 12:34:00.000, so calls within one
    // minute get the same time.
    at.setTime(QTime(at.time().hour(), at.time().minute()));
    sample.at = at;
    sample.cashierName = input.cashierName;
    sample.languageCode = input.language;
    sample.minorDigitsOf = [](const QString& code) {
        const std::optional<Currency> currency = tryGetCurrency(code);
        // A code that tryGetCurrency does not find counts as having 2 minor digits.
        return currency ? currency->minorUnits : 2;
    };
    sample.store.paperMm = previewReceiptWidthMm(input.paper);
    // This branch returns early, so phone, address, VAT number, rate and second currency keep the
    // defaults of SampleReceiptInput.
    if (!input.store) {
        sample.store.name = input.appNameShort;
        sample.store.timezone = QStringLiteral("Asia/Baghdad");
        sample.currencyCode = QStringLiteral("IQD");
        sample.taxBp = 0;
        sample.taxInclusive = true;
        return sample;
    }
    const StoreRow& store = input.store->store;
    sample.store.name = store.name;
    sample.store.phone = store.phone;
    sample.store.address = store.address;
    sample.store.vatNumber = store.vatNumber;
    sample.store.timezone = store.timezone;
    sample.store.headerI18n = store.receiptHeaderI18n;
    sample.store.footerI18n = store.receiptFooterI18n;
    sample.currencyCode = store.primaryCurrencyCode;
    sample.rateMicros = input.store->rateMicros;
    sample.secondaryCurrencyCode = input.store->secondCurrency;
    // A switched-off tax wins over a stored rate: taxEnabled false with defaultTaxBp 1500 gives 0.
    sample.taxBp = store.taxEnabled ? store.defaultTaxBp : 0;
    sample.taxInclusive = store.taxInclusive;
    return sample;
}

int previewTargetWidth(PaperSize paper, double available)
{
    double natural = 340;
    if (paper == PaperSize::roll80) {
        natural = 300;
    } else if (paper == PaperSize::roll58) {
        natural = 230;
    }
    // The lower bound is applied last and wins over the offered width: an offer of 100 gives 160,
    // while 250.7 on roll80 gives 250.
    return static_cast<int>(std::floor(std::max(160.0, std::min(natural, available))));
}

PageSpec previewSpec(PaperSize paper, int targetWidth)
{
    const PageSpec spec = PageSpec::forPaper(paper);
    // Dividing by 25.4 turns millimetres into inches: a print width of 72 mm, for example, at 300
    // pixels gives about 105.8 dpi.
    return spec.withDpi(targetWidth / (spec.printWidthMm / 25.4));
}

const state::ProviderFamily<PreviewLogo, PaperSize> previewLogoProvider(
    [](state::Ref& ref, const PaperSize& paper) -> PreviewLogo {
        const std::optional<QImage> image = ref.watch(storeLogoImageProvider);
        if (!image || image->isNull()) {
            return nullptr;
        }
        const PaperSize roll = paper == PaperSize::roll58 ? PaperSize::roll58 : PaperSize::roll80;
        std::optional<printing::PrintLogo> logo = printing::preparePrintLogo(*image, PageSpec::forPaper(roll), false);
        if (!logo) {
            return nullptr;
        }
        return std::make_shared<const printing::PrintLogo>(std::move(*logo));
    },
    { .name = "previewLogoProvider" });

} // namespace tarlex::printer_settings
