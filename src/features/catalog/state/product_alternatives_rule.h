#pragma once

// Whether a product's overview shows its alternatives: in stores with the pharmacy fields,
// and for any product that names an active ingredient.

#include "data/db/generated/catalog_tables.g.h"

#include <QString>

namespace tarlex::catalog {

bool showProductAlternatives(const QString& businessTypeKey, bool pharmacyFieldsEnabled, const ProductRow& product);

} // namespace tarlex::catalog
