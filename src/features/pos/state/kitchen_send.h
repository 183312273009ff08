#pragma once

// Sending a cart to the kitchen stations: one ticket per station without prices, holding only
// what the station has not received yet, and what became of each station's ticket. Also the
// cancellation ticket for a reduced table line and the number of lines not yet sent.

#include "core/kitchen/print_stations.h"
#include "core/pos/fulfillment.h"
#include "features/pos/state/kitchen_setup.h"
#include "features/pos/state/pos_cart.h"
#include "services/print_service/print_service.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace tarlex::pos {

// What a send prints on its tickets, and how.
struct KitchenSendContext {
    // After a payment or a table round rather than the kitchen button: only the stations that
    // print by themselves get tickets, and a station without a connected printer counts as
    // not printed instead of failed.
    bool automatic = false;
    QString timeZone = QStringLiteral("Asia/Baghdad");
    std::optional<QString> tableName;
    std::optional<Fulfillment> fulfillment;
    std::optional<QString> invoiceNumber;
    std::optional<QString> staffName;
    // Only these stations; none for all.
    std::optional<std::set<QString>> onlyStations;
};

struct KitchenSendResult {
    std::vector<QString> printed; // station ids, in ticket order
    std::vector<QString> failed;
    // Stations whose ticket no printer took: no connected one in an automatic send, a station
    // switched off on this device (no other device prints it for this one), or no answer at
    // all. Their tickets are not done.
    std::vector<QString> notPrinted;
    // The tickets that count as done; only these may be marked sent on the cart.
    std::vector<KitchenTicketPlan> sent;

    bool isEmpty() const { return printed.empty() && failed.empty() && notPrinted.empty() && sent.empty(); }
    static const KitchenSendResult& empty();

    friend bool operator==(const KitchenSendResult&, const KitchenSendResult&) = default;
};

using KitchenSendDone = std::function<void(KitchenSendResult result)>;

// Plans and prints the cart's tickets through the station printer and classifies each
// station's outcome. `done` runs exactly once: at once when there is nothing to print, else
// when the printer has answered for all tickets. Errors the printer raises pass on.
void sendToKitchen(const PosCart& cart, const CategoryStations& categoryStations, const KitchenSendContext& context,
    const QDateTime& time, std::shared_ptr<StationTicketPrinter> stationPrinter, const KitchenSetup& setup,
    KitchenSendDone done);

// The line of a stored table bill whose quantity went down.
struct KitchenStornoLine {
    std::optional<QString> categoryId;
    bool isCustom = false;
    LocalizedText names;
    std::optional<QString> packLabel;
    std::optional<QString> packNameKey;
    int64_t packQty = 1;
    std::optional<QString> lineStationId;
    int64_t quantityMilli = 0; // the removed quantity
};

// What became of a cancellation ticket. `stationId` is none when none was due (printing off,
// nothing removed, or the line's station does not print by itself).
struct KitchenStornoResult {
    std::optional<QString> stationId;
    // The printer's answer for the station; none when the station is switched off on this
    // device or the printer gave no answer for it.
    std::optional<PrintResult> outcome;

    // A due ticket that reached no printer: the kitchen must be told some other way.
    bool failed() const;
    friend bool operator==(const KitchenStornoResult&, const KitchenStornoResult&) = default;
};
using KitchenStornoDone = std::function<void(KitchenStornoResult result)>;

// Prints the cancellation ticket of a reduced table line at the line's station when that
// station exists and prints by itself. `done` runs exactly once, at once when nothing is due.
void printKitchenStorno(const KitchenStornoLine& line, const CategoryStations& categoryStations,
    const KitchenSendContext& context, const QDateTime& time, std::shared_ptr<StationTicketPrinter> stationPrinter,
    const KitchenSetup& setup, KitchenStornoDone done);

// Lines with a quantity the kitchen has not received; at a table only over the stations that
// do not print by themselves (the others print when the round is stored).
int64_t kitchenUnsentCount(
    const PosCart& cart, const KitchenSetup& setup, const CategoryStations& categoryStations, bool atTable);

} // namespace tarlex::pos
