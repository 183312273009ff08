#pragma once

// Where the till puts its parts for the space its body gets: the header's size class,
// whether products and cart stand side by side, and how wide the cart is then.

#include "features/pos/view/header/pos_header.h"

#include <vector>

namespace tarlex {
struct StoreNavItem;
}

namespace tarlex::pos {

struct PosBreakpoints {
    bool wide = false;
    bool compact = false;
    bool sideBySide = false;
    PosHeaderSize headerSize = PosHeaderSize::medium;

    bool stacked() const { return !sideBySide; }
    friend bool operator==(const PosBreakpoints&, const PosBreakpoints&) = default;
};

// Wide from 1024, compact below 600; side by side when wide, or at least 600 wide and
// landscape. Width and height in logical pixels.
PosBreakpoints posBreakpoints(double width, double height);

// The cart's width beside the products for the design's cart step (1, 2 or 3; others read
// as the nearest): 3, 6 or 8 twelfths of the width, never below 300 and leaving the products
// at least 240 once the width allows it.
double posCartWidth(double width, int cartStep);

// Whether the till offers a way back into the store: only when the member's navigation holds
// an entry besides the till itself.
bool posHasBackControl(const std::vector<StoreNavItem>& visibleNavigation);

} // namespace tarlex::pos
