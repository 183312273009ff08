#pragma once

// The till's way to its product pictures: the shared picture loader of the state container,
// decoded at twice the device pixels of the cell's picture area.

#include "features/pos/view/products/product_results.h"

class QWidget;

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::pos {

// A loader over `container`; `screen` (watched, may go) gives the device pixel ratio.
ProductImageLoader tillImageLoader(state::ProviderContainer& container, QWidget* screen);

} // namespace tarlex::pos
