#pragma once

// What the scanner test shows of the last scan: the code as it arrived, where it came from,
// its probable kind and whether (and how) a product of the catalog has it.

#include "core/pos/symbology.h"
#include "data/repositories/catalog_models.h"
#include "platform/scanner/external_scan_hub.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace tarlex {
class CatalogRepository;
struct WeightBarcode;
} // namespace tarlex

namespace tarlex::scanner_settings {

enum class ScanMatchKind {
    barcode, // the product's own barcode
    packBarcode, // an extra barcode of a pack
    sku, // the item number
    scaleLabel, // the item code inside a scale label
};

struct ScanMatch {
    ProductRow product;
    ScanMatchKind kind = ScanMatchKind::barcode;
    friend bool operator==(const ScanMatch&, const ScanMatch&) = default;
};

enum class ScanLookupState { searching, found, none };

struct ScanRecord {
    QString code;
    scanner::ScanSource source = scanner::ScanSource::keyboard;
    Symbology symbology = Symbology::code128;
    ScanLookupState state = ScanLookupState::searching;
    std::optional<ScanMatch> match;

    // The code as received, its guessed kind, still searching.
    static ScanRecord of(const QString& code, scanner::ScanSource source);
    // Found with the match, else none.
    ScanRecord withMatch(std::optional<ScanMatch> match) const;
    friend bool operator==(const ScanRecord&, const ScanRecord&) = default;
};

// The product of the code: the trimmed code with Latin digits as a barcode, pack barcode or
// item number, else, for a scale label, the first of its candidates that finds a product.
// A failing repository call propagates.
std::optional<ScanMatch> lookupScannedCode(CatalogRepository& catalog, const QString& code);

// The codes a scale label's item may be stored under, in order and without repeats: the
// five-digit item code, the same without leading zeros, and the zero-value label of the item
// ("2", item code, six zeros, EAN-13 check digit).
QStringList scaleLabelCandidates(const WeightBarcode& label);

} // namespace tarlex::scanner_settings
