#pragma once

// Tables and rounds: opening a table from the route, choosing and switching tables, sending
// the cart's new lines as a round, and changing a line already on the bill.

#include "data/db/generated/order_tables.g.h"
#include "features/pos/flow/till_context.h"
#include "features/pos/state/pos_product.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <string>

namespace tarlex::pos {

class CartCommandActions;
class KitchenActions;

class TableActions final {
public:
    TableActions(TillContext& till, CartCommandActions& cart, KitchenActions& kitchen);

    void openTableFromRoute(const QString& tableId, Done done = {});
    void chooseTable(Done done = {});
    // True when the cart now belongs to the table (none: the direct sale).
    void switchTable(const std::optional<QString>& tableId, DoneBool done = {});
    // True when the round was stored.
    void sendToTable(bool allStations = false, DoneBool done = {});
    void billLineActions(const OrderItemRow& line, Done done = {});
    QString tableLabel(const QString& tableId) const;

    bool sendingTable() const { return m_sendingTable; }
    const std::optional<QString>& pendingRoundId() const { return m_pendingRoundId; }

private:
    std::optional<QString> planTableName(const QString& tableId);
    // The walk-in cart's lines go along to the table, are parked, or the table stays closed.
    void carryLinesTo(const QString& tableId, const QString& name, Done done);
    // The id of the round for the cart's lines: kept across failed sends of the same lines.
    QString roundIdFor(const PosCart& cart);
    // Stores the round; false (and the cashier told) when it was not stored.
    bool storeRound(const PosCart& cart, const PosSetup& setup, const app_state::SessionUser& user,
        const QString& tableId, const QString& roundId);
    void afterRoundStored(
        const PosCartPtr& cart, const QString& tableId, const QString& roundId, const QString& label, bool allStations);

    // The till product of a catalog product that is active and not deleted, or none.
    std::optional<PosProduct> catalogProduct(const std::optional<QString>& productId);
    void billLineQuantity(const OrderItemRow& line, const QString& tableId, const QString& name,
        const std::optional<PosProduct>& product, const QString& currency, Done done);
    void billLineRemove(const OrderItemRow& line, const QString& tableId, const QString& name, Done done);
    // More than was sent: the extra goes to the new items, not into the round that already
    // went out.
    void addBeyondSent(const OrderItemRow& line, const std::optional<PosProduct>& product, int64_t newMilli, Done done);
    // Writes the new quantity of the sent line and reports it.
    void changeBillLine(const OrderItemRow& line, const QString& tableId, int64_t newMilli, Done done);

    TillContext& m_till;
    CartCommandActions& m_cart;
    KitchenActions& m_kitchen;
    bool m_sendingTable = false;
    std::optional<QString> m_pendingRoundId;
    std::string m_pendingRoundLines; // the lines the pending round id was made for
};

} // namespace tarlex::pos
