#pragma once

// A restaurant table's bill at the till: the round a send stores, the cart that stands for
// the bill on the till (so that totals, discounts and the payment sheet treat it like any
// cart), the tax of a bill, and the settlement that pays it. Pure builders; storing and
// reading bills is the table bill repository's work.

#include "data/repositories/table_models.h"
#include "features/pos/state/pos_cart.h"
#include "features/pos/state/pos_channel.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace tarlex::pos {

class PaymentSession;
struct PosSetup;

// The table part of a payment request.
struct TablePayment {
    QString tableId;
    std::vector<QString> roundIds; // the bill's rounds when the payment sheet opened
    PosTax tax; // the bill's tax (billTaxOf)
    std::function<void()> onSettled;
    std::function<void()> onBillGone; // the bill no longer exists on reload
};

// The lines of a round: each with its own line discount and line tax, never a share of the
// cart discount or of a service fee; those come once, when the bill is paid.
std::vector<SaleLineDraft> roundLinesFrom(const PosCart& cart, const PosTax& tax);

// The round the cart's new lines make, with the till's tax and its terminal and device ids.
// `roundId` is kept by the caller until a send succeeds: the repository stores a round id
// only once.
TableRoundDraft buildRoundDraft(const PosCart& cart, const QString& cashierId, PosChannel channel,
    const QString& roundId, const PosTax& tax, const std::optional<QString>& terminalId,
    const std::optional<QString>& deviceId, const std::optional<QString>& shiftId, const QString& tableId);

// The bill's sent lines, round by round, as cart lines that keep the tax rate they were sent
// with; with `withNew` the cart's own lines follow, their rate resolved now. Customer, cart
// discount, approval and table come from the cart.
PosCartPtr tableBillCart(
    const std::optional<TableBill>& bill, const PosCart& cart, const PosTax& tax, bool withNew = false);

// The same with the setup's tax and ids, as the till sends.
TableRoundDraft buildRoundDraft(const PosCart& cart, const QString& cashierId, PosChannel channel,
    const QString& roundId, const PosSetup& setup, const std::optional<QString>& shiftId, const QString& tableId);

// Tax on and no default rate (every bill line has its own), with the store's inclusive
// switch and the service fee of the till's tax.
PosTax billTaxOf(const PosTax& tillTax, bool taxInclusive);
// The bill tax of the setup: its tax's service fee and the store row's inclusive switch.
PosTax billTaxOf(const PosSetup& setup);

// The settlement of the bill cart with the session; its id is the session's, so a repeated
// confirmation pays the bill once.
TableSettlementDraft buildTableSettlement(const PosCart& cart, const PosTax& tax, const QString& cashierId,
    const std::vector<QString>& roundIds, const PaymentSession& session, const std::optional<QString>& shiftId,
    const QString& tableId, const std::optional<QString>& terminalId);

} // namespace tarlex::pos
