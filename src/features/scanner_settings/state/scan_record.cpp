/*
 * Builds the record of a scan and finds its product in the catalog. A record starts as searching,
 * and a changed copy carries the result. The lookup tries the whole code first and takes it apart
 * as a scale label only when that finds nothing, so a label stored whole wins over the item code
 * inside it.
 */
#include "features/scanner_settings/state/scan_record.h"

#include "core/pos/barcode_digits.h"
#include "core/pos/weight_barcode.h"
#include "data/repositories/catalog_repository.h"

#include <utility>

namespace tarlex::scanner_settings {

namespace {

ScanMatchKind kindOf(ProductMatch match)
{
    switch (match) {
    case ProductMatch::packBarcode:
        return ScanMatchKind::packBarcode;
    case ProductMatch::sku:
        return ScanMatchKind::sku;
    case ProductMatch::barcode:
        break;
    }
    return ScanMatchKind::barcode;
}

} // namespace

ScanRecord ScanRecord::of(const QString& code, scanner::ScanSource source)
{
    return ScanRecord { code, source, guessSymbology(code), ScanLookupState::searching, std::nullopt };
}

ScanRecord ScanRecord::withMatch(std::optional<ScanMatch> found) const
{
    // State and match are set from the same value, so found comes with a match and none without
    // one.
    ScanRecord next = *this;
    next.state = found ? ScanLookupState::found : ScanLookupState::none;
    next.match = std::move(found);
    return next;
}

QStringList scaleLabelCandidates(const WeightBarcode& label)
{
    QStringList candidates { label.itemCode };
    const QString stripped = stripZeros(label.itemCode);
    // Item code 00123 gives 00123, then 123, then 2001230000004, where the last 4 is the check
    // digit of 200123000000. An item code that strips to nothing adds no empty candidate.
    if (!stripped.isEmpty() && stripped != label.itemCode)
        candidates.push_back(stripped);
    const QString zeroLabel = withCheckDigit(QStringLiteral("2") + label.itemCode + QStringLiteral("000000"));
    if (!candidates.contains(zeroLabel))
        candidates.push_back(zeroLabel);
    return candidates;
}

std::optional<ScanMatch> lookupScannedCode(CatalogRepository& catalog, const QString& code)
{
    const QString barcode = latinizeBarcodeDigits(code.trimmed());
    if (barcode.isEmpty())
        return std::nullopt;
    if (const std::optional<ProductLookup> hit = catalog.productByBarcode(barcode))
        return ScanMatch { hit->product.product, kindOf(hit->match) };
    const std::optional<WeightBarcode> label = parseWeightBarcode(barcode);
    if (!label)
        return std::nullopt;
    for (const QString& candidate : scaleLabelCandidates(*label)) {
        if (const std::optional<ProductLookup> hit = catalog.productByBarcode(candidate))
            return ScanMatch { hit->product.product, ScanMatchKind::scaleLabel };
    }
    return std::nullopt;
}

} // namespace tarlex::scanner_settings
