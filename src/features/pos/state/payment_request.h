#pragma once

// What the payment sheet is opened with: the till setup and the cart at the moment of paying,
// the cashier, how the payment starts, the table whose bill is paid, and the till's callbacks.

#include "app_state/session/app_session.h"
#include "data/repositories/order_models.h"
#include "features/pos/state/pos_cart.h"
#include "features/pos/state/pos_channel.h"
#include "features/pos/state/pos_setup.h"
#include "features/pos/state/table_bill_drafts.h"

#include <QString>

#include <functional>
#include <optional>

namespace tarlex::pos {

struct PaymentRequest {
    PosSetup setup;
    PosCartPtr cart; // for a table bill: the bill cart
    app_state::SessionUser user; // the cashier; the role decides who may exceed a credit limit
    std::optional<QString> shiftId;
    QString method = QStringLiteral("cash"); // the method to start with
    bool exact = false; // start with one cash tender of exactly the cash total
    PosChannel channel = PosChannel::desktop;
    std::optional<TablePayment> table;
    // After a new sale was stored (not when an order with the same id existed already).
    std::function<void(const SaleResult&, const PosCartPtr&)> onPaid;
    // Reprints kitchen tickets still pending; offered on the success view.
    std::function<void()> onPrintKitchenPending;
    // A code typed on the success view; the sheet closes first and the till handles it.
    std::function<void(const QString&)> onNextCode;
    // Opens the printer settings; offered after a receipt that did not print, only to members
    // who may manage the device's printers.
    std::function<void()> openPrinterSettings;
};

} // namespace tarlex::pos
