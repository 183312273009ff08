#pragma once

// A confirmed payment as the order repository books it: the paid cart, its totals and the
// final payment session turned into one sale draft. Pure: it reads nothing else and stores
// nothing.

#include "data/repositories/order_models.h"
#include "features/pos/state/pos_cart.h"
#include "features/pos/state/pos_channel.h"

#include <QString>

#include <optional>
#include <vector>

namespace tarlex::pos {

class PaymentSession;

// The sale draft of the cart paid with the session; its id is the session's, so booking the
// same session twice finds the first order. A session opened for another total than the
// cart's raises a StateError: its settlement would not describe this sale.
SaleDraft buildSaleDraft(const PosCart& cart, const QString& cashierId, const PaymentSession& session,
    const std::optional<QString>& shiftId, const PosTax& tax, const std::optional<QString>& terminalId,
    PosChannel channel = PosChannel::desktop, const std::optional<QString>& deviceId = std::nullopt);

// One line draft per cart line, in cart order; `totals` must be the totals of this cart.
std::vector<SaleLineDraft> saleLineDrafts(const PosCart& cart, const CartTotals& totals);

} // namespace tarlex::pos
