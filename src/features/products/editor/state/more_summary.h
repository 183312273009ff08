#pragma once

// The line under the closed "More details" section of the product form: what is set in it
// (a hidden product, no discount, an own tax rate, a brand, further barcodes ...), so that
// the user sees it without opening the section.

#include "l10n/gen/app_localizations.h"

#include <QString>

#include <optional>
#include <vector>

namespace tarlex::product_editor {

// In the order the parts stand in the line.
enum class SummaryKind { unit, warnBelow, hidden, noDiscount, sku, brand, tax, taxFree, station, barcode, barcodes };

struct SummaryPart {
    SummaryKind kind = SummaryKind::unit;
    bool warn = false; // shown in bold
    std::optional<QString> value;

    friend bool operator==(const SummaryPart&, const SummaryPart&) = default;
};

// What the form knows of the section's fields.
struct MoreSummaryInput {
    // The main barcode when the gastronomy flag puts it into this section, else empty.
    QString barcode;
    std::optional<QString> brandName;
    bool discountAllowed = true;
    int extraBarcodeRows = 0;
    bool active = true;
    QString minStockText;
    QString skuText;
    std::optional<QString> stationName;
    bool taxFollowsStore = true;
    bool ownTaxRateZero = false;
    QString taxText;
    bool taxShown = true;
    QString unitKey;
};

std::vector<SummaryPart> moreSummary(const MoreSummaryInput& input);

// One piece of the line as it is shown.
struct MoreSummaryItem {
    QString text;
    bool warn = false;

    friend bool operator==(const MoreSummaryItem&, const MoreSummaryItem&) = default;
};

// The parts in the catalogue's words, the unit left out (the unit chips show it already);
// numbers and codes keep their order inside right-to-left sentences.
std::vector<MoreSummaryItem> moreSummaryItems(const AppLocalizations& texts, const std::vector<SummaryPart>& parts);

} // namespace tarlex::product_editor
