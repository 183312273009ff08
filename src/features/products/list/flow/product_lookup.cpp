/*
 * Cleans a typed or scanned code and looks it up in the catalogue, reporting the cleaned code with
 * each result so that the caller can show or reuse it.
 */
#include "features/products/list/flow/product_lookup.h"

#include "core/js_string.h"
#include "core/pos/barcode_digits.h"
#include "data/repositories/catalog_repository.h"

namespace tarlex::product_list {

ProductLookupOutcome lookupProductCode(CatalogRepository& catalog, const QString& code)
{
    ProductLookupOutcome outcome;
    outcome.code = latinizeBarcodeDigits(jsTrim(code));
    if (outcome.code.isEmpty())
        return outcome;
    if (const std::optional<ProductLookup> found = catalog.productByBarcode(outcome.code)) {
        outcome.kind = ProductLookupOutcome::Kind::found;
        outcome.productId = found->product.product.id;
        return outcome;
    }
    outcome.kind = ProductLookupOutcome::Kind::notFound;
    return outcome;
}

ProductLookupOutcome lookupProductCode(const ProductListPorts& ports, const QString& code)
{
    // The temporary shared pointer keeps the repository alive until the lookup returns.
    // `ports.catalog` must be set and must not return null.
    return lookupProductCode(*ports.catalog(), code);
}

} // namespace tarlex::product_list
