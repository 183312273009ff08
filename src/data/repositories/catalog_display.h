#pragma once

// What the catalog's display rules read off the stored records: a product row's pack levels
// and the code of an offer or coupon failure (for offerErrorText).

#include "core/catalog/pack.h"
#include "data/db/generated/catalog_tables.g.h"

#include <QString>

#include <exception>
#include <optional>

namespace tarlex {

// A stored text or number as the level rules read it; none reads as null.
RawValue rawText(const std::optional<QString>& text);
RawValue rawNumber(const std::optional<int64_t>& number);

// storedLevels over the row's six level columns.
Levels levelsOfProduct(const ProductRow& row);
// The pack of levelsOfProduct, or none.
std::optional<Pack> packOfProduct(const ProductRow& row);

// The code of a PromotionException; none for any other failure (which reads as the generic
// text).
std::optional<QString> offerFailureCode(const std::exception_ptr& failure);

} // namespace tarlex
