#pragma once

// What the cart panel's controls call, one entry per control; the till screen wires each
// entry to a till action.

#include "data/repositories/order_models.h"
#include "features/pos/state/pos_cart.h"

#include <functional>

namespace tarlex::pos {

struct CartActions {
    std::function<void()> payOnDebt {}; // may be absent
    std::function<void(const OrderItemRow&)> billLineTap {};
    std::function<void()> pay {};
    std::function<void()> chooseCustomer {};
    std::function<void()> clearCustomer {};
    std::function<void()> cartDiscount {};
    std::function<void()> clearDiscount {};
    std::function<void()> park {};
    std::function<void()> recall {};
    std::function<void()> clearCart {};
    std::function<void(const PosCartLine&)> lineActions {};
    std::function<void(const PosCartLine&)> editQuantity {};
    std::function<void(const PosCartLine&, int)> step {};
    std::function<void(const PosCartLine&)> removeLine {};
    std::function<void()> findProduct {};
    std::function<void()> removeCoupon {};
    std::function<void(const PosCartLine&)> switchUnit {};
    std::function<void()> chooseTable {};
    std::function<void()> sendAndPay {};
    std::function<void()> sendToKitchen {};
    std::function<void()> printKitchenPending {};
    std::function<void()> chooseFulfillment {};
};

} // namespace tarlex::pos
