/*
 * Turns a cart or a reduced line into station tickets, hands them to the station printer and sorts
 * its answers by station. Both printing functions call `done` directly when nothing is due and
 * otherwise from the printer's callback, which may run after they have returned. The callbacks
 * therefore own copies of what they need. Lines are routed to stations by the same stationForLine
 * rule for sending, cancelling and counting.
 */
#include "features/pos/state/kitchen_send.h"

#include <utility>

namespace tarlex::pos {

namespace {

bool reachedPrinter(const PrintResult& result)
{
    return result.outcome == PrintOutcome::printed || result.outcome == PrintOutcome::shared;
}

printing::StationTicketData ticketBase(
    const KitchenSetup& setup, const QString& stationId, const KitchenSendContext& context, const QDateTime& time)
{
    printing::StationTicketData data;
    const PrintStation* station = setup.station(stationId);
    // A station id that the setup does not know gives a ticket with an empty station name.
    data.stationName = station ? station->name : QString();
    data.sentAt = time;
    data.timeZone = context.timeZone;
    data.tableName = context.tableName;
    data.invoiceNumber = context.invoiceNumber;
    data.staffName = context.staffName;
    return data;
}

std::optional<QString> categoryStationOf(const std::optional<QString>& categoryId, const CategoryStations& stations)
{
    if (!categoryId)
        return std::nullopt;
    const auto found = stations.find(*categoryId);
    // A category missing from the map and one that names no station both give none.
    return found == stations.end() ? std::nullopt : found->second;
}

// Walks the planned tickets rather than the answers, so a station without an answer is still
// accounted for and the lists keep ticket order. With noPrinter, a station lands in notPrinted in
// an automatic send and in failed in a manual one. A cancelled ticket enters no list at all, so a
// send whose tickets were all cancelled gives an empty result.
KitchenSendResult classifyStationResults(
    const std::vector<KitchenTicketPlan>& tickets, const StationResults& results, bool automatic)
{
    KitchenSendResult result;
    for (const KitchenTicketPlan& ticket : tickets) {
        const auto found = results.find(ticket.stationId);
        // No answer, or a station this device leaves to others: no device forwards station
        // tickets, so nobody else prints it. The ticket stays owed instead of counting as sent.
        if (found == results.end() || !found->second) {
            result.notPrinted.push_back(ticket.stationId);
            continue;
        }
        const PrintResult& outcome = *found->second;
        if (reachedPrinter(outcome)) {
            result.sent.push_back(ticket);
            result.printed.push_back(ticket.stationId);
        } else if (outcome.outcome == PrintOutcome::noPrinter && automatic) {
            result.notPrinted.push_back(ticket.stationId);
        } else if (outcome.outcome != PrintOutcome::cancelled) {
            result.failed.push_back(ticket.stationId);
        }
    }
    return result;
}

} // namespace

const KitchenSendResult& KitchenSendResult::empty()
{
    static const KitchenSendResult none;
    return none;
}

void sendToKitchen(const PosCart& cart, const CategoryStations& categoryStations, const KitchenSendContext& context,
    const QDateTime& time, std::shared_ptr<StationTicketPrinter> stationPrinter, const KitchenSetup& setup,
    KitchenSendDone done)
{
    if (!setup.enabled)
        return done(KitchenSendResult::empty());
    const std::vector<KitchenPlanLine> lines = kitchenPlanLines(cart, setup, categoryStations);
    std::vector<KitchenTicketPlan> tickets;
    for (KitchenTicketPlan& ticket : kitchenSendPlan(lines, context.automatic, cart.kitchenSentMilli, setup.stations)) {
        // An empty set differs from none: it lets no station through, and the send ends with the
        // empty result.
        if (!context.onlyStations || context.onlyStations->count(ticket.stationId))
            tickets.push_back(std::move(ticket));
    }
    if (tickets.empty())
        return done(KitchenSendResult::empty());

    std::vector<StationPrintJob> jobs;
    jobs.reserve(tickets.size());
    for (const KitchenTicketPlan& ticket : tickets) {
        printing::StationTicketData data = ticketBase(setup, ticket.stationId, context, time);
        data.fulfillment = context.fulfillment;
        for (const KitchenTicketLine& planned : ticket.lines) {
            printing::StationTicketLine line;
            line.quantityMilli = planned.sendMilli;
            // The plan supplies the line id and the quantity to send; names and pack details come
            // from the cart line. If the cart has no such line, the ticket line keeps its quantity
            // without a name.
            if (const PosCartLine* source = cart.lineById(planned.lineId)) {
                line.nameI18n = source->nameI18n;
                line.packQty = source->packQty;
                line.packNameKey = source->packNameKey;
                line.packLabel = source->packLabel;
            }
            data.lines.push_back(std::move(line));
        }
        jobs.push_back(StationPrintJob { ticket.stationId, std::move(data) });
    }
    // Copied out so that the callback does not refer to `context`, which the caller may have
    // released by then.
    const bool automatic = context.automatic;
    stationPrinter->printStationTickets(jobs, automatic, setup.defaultStationId(),
        [tickets, automatic, done = std::move(done)](
            StationResults results) { done(classifyStationResults(tickets, results, automatic)); });
}

bool KitchenStornoResult::failed() const
{
    if (!stationId)
        return false;
    // Stricter than the sorting of a normal send: a cancelled print counts as failed here too,
    // because the kitchen has not been told.
    return !outcome || !reachedPrinter(*outcome);
}

void printKitchenStorno(const KitchenStornoLine& line, const CategoryStations& categoryStations,
    const KitchenSendContext& context, const QDateTime& time, std::shared_ptr<StationTicketPrinter> stationPrinter,
    const KitchenSetup& setup, KitchenStornoDone done)
{
    if (!setup.enabled || line.quantityMilli <= 0)
        return done(KitchenStornoResult {});
    const std::optional<QString> stationId = stationForLine(categoryStationOf(line.categoryId, categoryStations),
        line.isCustom, setup.enabled, line.lineStationId, setup.stations);
    const PrintStation* station = stationId ? setup.station(*stationId) : nullptr;
    if (!station || !station->autoPrint)
        return done(KitchenStornoResult {});

    printing::StationTicketData data = ticketBase(setup, station->id, context, time);
    data.cancelled = true;
    data.lines.push_back(
        printing::StationTicketLine { line.names, line.quantityMilli, line.packQty, line.packNameKey, line.packLabel });
    // `station` points into `setup`, which may be gone when the printer answers, so the callback
    // keeps its own copy of the id.
    const QString id = station->id;
    // The print is always requested as automatic, whatever `context.automatic` says;
    // `context.onlyStations` and `context.fulfillment` play no part either.
    stationPrinter->printStationTickets({ StationPrintJob { id, std::move(data) } }, true, setup.defaultStationId(),
        [id, done = std::move(done)](StationResults results) {
            KitchenStornoResult result;
            result.stationId = id;
            // A missing entry and an entry without a result both leave the outcome empty, which
            // failed() reports as a failure.
            if (const auto found = results.find(id); found != results.end())
                result.outcome = found->second;
            done(result);
        });
}

int64_t kitchenUnsentCount(
    const PosCart& cart, const KitchenSetup& setup, const CategoryStations& categoryStations, bool atTable)
{
    if (!setup.enabled)
        return 0;
    // Only the stations to count over are filtered; routing below still sees the full setup, so a
    // line keeps its real station. With A printing by itself and B not, a table counts over B
    // alone, and a sale without a table over both.
    std::vector<PrintStation> stations;
    for (const PrintStation& station : setup.stations) {
        if (!atTable || !station.autoPrint)
            stations.push_back(station);
    }
    return unsentLineCount(kitchenPlanLines(cart, setup, categoryStations), cart.kitchenSentMilli, stations);
}

} // namespace tarlex::pos
