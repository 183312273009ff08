#pragma once

// What the label screens read: every product as a label product, and how many products have
// no barcode.

#include "core/state/async_provider.h"
#include "features/labels/state/label_products.h"

#include <cstdint>

namespace tarlex::labels {

// Loaded once per creation (the screens invalidate it after they made barcodes), in the
// store's primary currency, or "IQD" without a store; disposed when no screen watches it.
extern const state::FutureProvider<LabelProductList> labelProductsProvider;

// The first kLabelFirstPage of them, read by seeks in a few milliseconds: what the print
// screen shows while a large catalog is still being read whole.
inline constexpr int kLabelFirstPage = 100;
extern const state::FutureProvider<LabelProductList> labelFirstProductsProvider;

// The live products whose barcode is none or the empty text, again after every change of
// the products.
extern const state::StreamProvider<int64_t> labelMissingCountProvider;

} // namespace tarlex::labels
