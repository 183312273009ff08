#pragma once

// Kitchen prints that failed or found no connected printer, kept in memory until a reprint
// succeeds, and how many tickets they still owe. A store change empties the list.

#include "core/pos/fulfillment.h"
#include "core/state/notifier_provider.h"
#include "features/pos/state/pos_cart.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <set>
#include <variant>
#include <vector>

namespace tarlex::pos {

// A table round for the single kitchen printer: one ticket.
struct KitchenPendingRound {
    QString id;
    QString tableId;
    QString roundId;
    friend bool operator==(const KitchenPendingRound&, const KitchenPendingRound&) = default;
};

// A cart as it was sent, with the stations still to print: one ticket per station.
struct KitchenPendingStations {
    QString id;
    PosCartPtr cart = PosCart::empty();
    std::set<QString> stations;
    std::optional<QString> tableName;
    std::optional<Fulfillment> fulfillment;
    std::optional<QString> invoiceNumber;

    KitchenPendingStations withStations(std::set<QString> next) const;
    friend bool operator==(const KitchenPendingStations&, const KitchenPendingStations&) = default;
};

using KitchenPendingJob = std::variant<KitchenPendingRound, KitchenPendingStations>;
using KitchenPendingList = std::vector<KitchenPendingJob>;

const QString& pendingIdOf(const KitchenPendingJob& job);

// 1 per round, the number of stations per station job.
int64_t kitchenPendingTickets(const KitchenPendingList& jobs);

class KitchenPendingController final : public state::Notifier<KitchenPendingList> {
public:
    KitchenPendingList build(state::Ref& ref) override;

    // Replaces a job of the same id in place, else appends it; a station job without
    // stations removes the job of its id instead.
    void put(const KitchenPendingJob& job);
    // Nothing (not even a notice) when no job has the id.
    void remove(const QString& pendingId);
    std::optional<KitchenPendingJob> byId(const QString& pendingId) const;
};

extern const state::NotifierProvider<KitchenPendingController> kitchenPendingProvider;

} // namespace tarlex::pos
