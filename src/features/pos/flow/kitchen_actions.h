#pragma once

// Kitchen tickets from the till: sending by stations, the single kitchen printer for a table
// round, the prints still owed (pending jobs) and their reprints, the cancellation slip of a
// reduced bill line, and the order kind (pickup, delivery, dine in).

#include "data/repositories/table_models.h"
#include "features/pos/flow/till_context.h"
#include "features/pos/state/kitchen_send.h"
#include "features/pos/state/pos_cart.h"

#include <QSet>
#include <QString>

#include <optional>
#include <set>
#include <vector>

namespace tarlex::pos {

// The options of one kitchen send.
struct KitchenSendOptions {
    std::optional<QString> tableName;
    std::optional<Fulfillment> fulfillment;
    std::optional<QString> invoiceNumber;
    std::optional<std::set<QString>> onlyStations; // none: every station
    std::optional<QString> pendingId; // the pending job being printed again
    bool quietIfEmpty = false;
    bool quietSuccess = false;
};

class KitchenActions final {
public:
    // Sends the table cart's new lines as a round (`allStations`: to every station); true
    // when the round was stored. The tables own it; the kitchen's send-now key uses it.
    using RoundSender = std::function<void(bool allStations, DoneBool done)>;

    KitchenActions(TillContext& till, RoundSender sendRound);

    void kitchenSend(const PosCartPtr& cart, bool automatic, KitchenSendOptions options = {}, Done done = {});
    void sendToKitchenNow(Done done = {});
    void chooseFulfillment(Done done = {});
    void printKitchenPending(Done done = {});
    const QSet<QString>& printingPending() const { return m_printingPending; }

    // Kitchen printing by stations is on (the store prints to kitchen stations and has some).
    bool byStations() const;
    // After a stored round without stations: the notice, and the single kitchen printer's
    // ticket when there is one.
    void afterRound(const QString& tableId, const QString& roundId, const QString& label);
    // The cancellation slip of a reduced or removed bill line; its errors are ignored.
    void printStorno(const QString& tableId, const LineChangeResult& change);

private:
    void afterSend(const PosCartPtr& cart, bool automatic, const KitchenSendOptions& options, const KitchenSetup& setup,
        const KitchenSendResult& result, Done done);
    // What could not be printed is kept (or a reprinted job narrowed) for a later reprint.
    void keepUnprinted(const PosCartPtr& cart, const KitchenSendOptions& options, const KitchenSendResult& result);
    void report(const PosCartPtr& cart, bool automatic, const KitchenSendOptions& options, const KitchenSetup& setup,
        const KitchenSendResult& result);
    // A retry sends those stations again, or reprints the job that holds them.
    Done retry(const PosCartPtr& cart, const KitchenSendOptions& options, std::vector<QString> stations);
    void printKitchen(const QString& tableId, const QString& roundId, const std::optional<QString>& pendingId,
        bool quietOnSuccess, Done done);
    // What a round's ticket answered: a failed one is kept for a reprint, a reprinted one that
    // arrived is let go, and the notice as `quietOnSuccess` says.
    void kitchenPrinted(const QString& tableId, const QString& roundId, const std::optional<QString>& pendingId,
        bool quietOnSuccess, const Done& done, const PrintResult& result);
    void printPending(const QString& pendingId, Done done);

    TillContext& m_till;
    RoundSender m_sendRound;
    QSet<QString> m_printingPending;
};

} // namespace tarlex::pos
