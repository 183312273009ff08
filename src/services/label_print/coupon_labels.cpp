/*
 * Prints coupon codes through the general label service by recasting each coupon as a product
 * label. printCoupons hands its settings over as an override, so the service does not load the
 * stored ones.
 */
#include "services/label_print/coupon_labels.h"

namespace tarlex::labels {

LabelSettings couponLabelSettings(const LabelSettings& settings, bool a4)
{
    const LabelContent content { true, true, true, true, true, false };
    LabelSettings coupon
        = settings.copyWith({ .content = content, .design = LabelDesign::classic, .showDigits = true });
    if (a4) {
        // Laid over the coupon settings, so content and design hold for the sheet too. Clearing
        // the printer matters: a PDF without a saved printer goes to the print dialog.
        coupon = coupon.copyWith(
            { .language = LabelLanguage::pdf, .columns = 1, .sheet = LabelSheet::a4_3x8, .clearPrinter = true });
    }
    return coupon;
}

std::vector<LabelPrintEntry> couponEntries(const std::vector<QString>& codes, const CouponLabelTexts& texts)
{
    std::vector<LabelPrintEntry> entries;
    entries.reserve(codes.size());
    for (const QString& code : codes) {
        LabelData data;
        data.name = texts.title.value_or(QString());
        data.price = texts.headline;
        data.barcode = code;
        data.store = texts.storeName;
        data.pack = texts.validUntil;
        // The code stands in the product id's place, so the service's list of unprintable ids
        // names coupon codes.
        entries.push_back({ 1, std::move(data), code });
    }
    return entries;
}

std::shared_ptr<LabelPrintJob> printCoupons(LabelPrintService& service, const std::vector<QString>& codes,
    const LabelSettings& settings, const CouponLabelTexts& texts, bool a4, LabelResultDone done)
{
    LabelPrintOptions options;
    options.override = couponLabelSettings(settings, a4);
    return service.printData(couponEntries(codes, texts), std::move(options), std::move(done));
}

} // namespace tarlex::labels
