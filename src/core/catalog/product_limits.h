#pragma once

// What the product form lets a product hold, for every other way a product comes in (an
// import) to hold no more.

#include "core/money/input.h"

#include <cstdint>

namespace tarlex {

// Characters of one language's name: a product's, and a category's or a brand's, which the
// same names editor takes.
inline constexpr int kProductNameMaxLength = 500;
// Characters of a barcode (the main one or another) and of an internal code.
inline constexpr int kProductCodeMaxLength = 200;
// Characters of a text attribute, the longest field of the form's attributes (the pharmacy
// fields take fewer).
inline constexpr int kProductAttributeMaxLength = 500;
// The highest price in minor units, as the form's amount fields take it.
inline constexpr int64_t kProductPriceMaxMinor = kMaxMoneyInputMinor;

} // namespace tarlex
