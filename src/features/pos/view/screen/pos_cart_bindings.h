#pragma once

// The record handed to every cart panel of the till: each entry runs one of the till's
// actions or changes the cart directly.

#include "features/pos/view/cart/cart_panel.h"

#include <functional>

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::pos {

class PosActions;

// `before` runs first in the entries that leave the panel (pay, bill line, find product,
// send); `findProduct` is the screen's way to the search field.
CartActions tillCartActions(state::ProviderContainer& container, PosActions& actions, bool canCheckout,
    std::function<void()> before, std::function<void()> findProduct);

} // namespace tarlex::pos
