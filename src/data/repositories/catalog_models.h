#pragma once

// The records of the catalog repository: products as lists and details show them, the answer
// to a scanned code, and the inputs and refusals of the catalog writes.

#include "core/errors.h"
#include "data/db/generated/catalog_tables.g.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace tarlex {

// One product as lists show it: the row as stored, its price rows (ascending by currency
// code, empty when it has none) and its current stock (stored figure plus the journal).
struct ProductListItem {
    ProductRow product;
    std::vector<ProductPriceRow> prices;
    int64_t stockMilli = 0;

    // The first price row in that currency, or none.
    std::optional<ProductPriceRow> priceIn(const QString& currencyCode) const;
    friend bool operator==(const ProductListItem&, const ProductListItem&) = default;
};

// A product with its extra barcodes (pack barcodes and aliases), ascending by barcode.
struct ProductDetail : ProductListItem {
    std::vector<ProductBarcodeRow> barcodes;
    friend bool operator==(const ProductDetail&, const ProductDetail&) = default;
};

// Which kind of code a scan matched, in the order they are tried.
enum class ProductMatch { barcode, packBarcode, sku };

// "ProductMatch." followed by the value's name.
QString productMatchName(ProductMatch match);

// The answer to a scanned code: the product that owns it, how many thousandths of its base
// unit one scan stands for, and what matched.
struct ProductLookup {
    ProductDetail product;
    int64_t qtyMilli = 1000;
    ProductMatch match = ProductMatch::barcode;
    friend bool operator==(const ProductLookup&, const ProductLookup&) = default;
};

} // namespace tarlex
