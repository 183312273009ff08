/*
 * Joins two independent conditions; the product's attributes are read only when the store's
 * settings have not already answered yes.
 */
#include "features/catalog/state/product_alternatives_rule.h"

#include "core/catalog/pharmacy.h"

namespace tarlex::catalog {

bool showProductAlternatives(const QString& businessTypeKey, bool pharmacyFieldsEnabled, const ProductRow& product)
{
    return pharmacyFieldsOn(businessTypeKey, pharmacyFieldsEnabled)
        || readPharmacyAttrs(product.attributes).activeIngredient.has_value();
}

} // namespace tarlex::catalog
