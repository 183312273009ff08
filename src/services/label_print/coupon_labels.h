#pragma once

// Coupon codes printed as labels: the code as the barcode, the coupon's value where a price
// stands and its validity where a pack line stands.

#include "services/label_print/label_print_service.h"

#include <QString>

#include <optional>
#include <vector>

namespace tarlex::labels {

// The fixed texts of the coupon labels of one print, as the coupon codes screen words them.
struct CouponLabelTexts {
    QString storeName;
    QString headline; // the coupon's value, printed as the price
    std::optional<QString> validUntil; // printed as the pack line; none when it never ends
    std::optional<QString> title; // the coupon's own name, trimmed; none when empty

    friend bool operator==(const CouponLabelTexts&, const CouponLabelTexts&) = default;
};

// The classic design with digits and every text but the expiry; with `a4` moreover the 3 × 8
// sheet as a PDF for the print dialog (no printer, one column).
LabelSettings couponLabelSettings(const LabelSettings& settings, bool a4);

// One entry of one copy per code, reported under the code.
std::vector<LabelPrintEntry> couponEntries(const std::vector<QString>& codes, const CouponLabelTexts& texts);

std::shared_ptr<LabelPrintJob> printCoupons(LabelPrintService& service, const std::vector<QString>& codes,
    const LabelSettings& settings, const CouponLabelTexts& texts, bool a4, LabelResultDone done);

} // namespace tarlex::labels
