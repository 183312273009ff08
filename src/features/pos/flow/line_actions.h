#pragma once

// One line of the open cart: its actions sheet, its quantity, its unit switch, and the weigh
// dialog that sets a measured line's quantity or adds a new measured line.

#include "features/pos/flow/till_context.h"
#include "features/pos/state/pos_cart.h"
#include "features/pos/state/pos_product.h"

namespace tarlex::pos {

class DiscountActions;
class NewLineGate;

class LineActions final {
public:
    LineActions(TillContext& till, NewLineGate& gate, DiscountActions& discounts);

    void lineActions(const PosCartLine& line, Done done = {});
    void editQuantity(const PosCartLine& line, Done done = {});
    void switchUnit(const PosCartLine& line);
    // A new line without `line`; else the given line's quantity.
    void weigh(const PosProduct& product, const PosCartLine* line = nullptr, Done done = {});

private:
    TillContext& m_till;
    NewLineGate& m_gate;
    DiscountActions& m_discounts;
};

} // namespace tarlex::pos
