/*
 * Turns carts and table rounds into kitchen tickets and keeps track of the ones still owed. A
 * station send goes from kitchenSend to afterSend, which first stores or narrows a pending job,
 * then marks the cart's lines, then shows the notice; a table round on the single printer ends in
 * kitchenPrinted instead. Both notices offer a retry that leads back through printPending, so a
 * reprint runs the same path with a job id set. Answers come through callbacks that may outlive
 * the till, so they test its token before touching this object.
 */
#include "features/pos/flow/kitchen_actions.h"

#include "core/kitchen/print_stations.h"
#include "features/pos/state/kitchen_pending.h"
#include "features/pos/state/kitchen_setup.h"
#include "features/pos/state/pos_cart_controller.h"
#include "features/printer_settings/state/printer_visuals.h"
#include "services/print_service/print_service.h"

#include <QDateTime>
#include <QTimeZone>

#include <memory>
#include <set>

namespace tarlex::pos {

namespace {

// The names of the stations, joined as the text direction of the language reads them.
QString kitchenStationNames(const KitchenSetup& setup, const std::vector<QString>& ids, bool rightToLeft)
{
    // An id the setup no longer knows is shown as it is, so a notice still names every station it
    // is about.
    QStringList names {};
    for (const QString& id : ids) {
        const PrintStation* station = setup.station(id);
        names.push_back(station ? station->name : id);
    }
    return names.join(rightToLeft ? QStringLiteral("، ") : QStringLiteral(", "));
}

} // namespace

// The till is held by reference and must outlive this object.
KitchenActions::KitchenActions(TillContext& till, RoundSender sendRound)
    : m_till(till)
    , m_sendRound(std::move(sendRound))
{
}

bool KitchenActions::byStations() const
{
    return m_till.ports().kitchen.setup().enabled;
}

// Builds a one-line slip from the change and hands it to the station printer. The callback is
// empty: the outcome gives no notice and leaves no pending job, unlike a failed send.
void KitchenActions::printStorno(const QString& tableId, const LineChangeResult& change)
{
    const TillKitchenPorts& kitchen = m_till.ports().kitchen;
    try {
        const KitchenSetup setup = kitchen.setup();
        KitchenStornoLine line {};
        if (change.productId) {
            // The category and the product's own station are looked up now, as the change carries
            // only the product id. When the product is not found both stay unset and the slip is
            // still handed on.
            if (const std::optional<ProductDetail> item = m_till.ports().product(*change.productId)) {
                line.categoryId = item->product.categoryId;
                line.lineStationId = item->product.printStationId;
            }
        }
        // Only a line without a product id counts as custom; a product that could not be found
        // does not.
        line.isCustom = !change.productId.has_value();
        line.names = change.nameI18n;
        line.packLabel = change.packLabel;
        line.packNameKey = change.packNameKey;
        line.packQty = change.packQty;
        // This is the quantity taken off the bill, not what is left on it, in thousandths: two
        // pieces are 2000.
        line.quantityMilli = change.removedMilli;
        KitchenSendContext context {};
        context.automatic = true;
        context.timeZone = m_till.timeZone();
        context.tableName = m_till.tableLabel(tableId);
        if (const std::optional<app_state::SessionUser> member = m_till.user())
            context.staffName = member->name;
        // The moment is built in UTC from the till's own clock; the till's time zone travels
        // separately in the context.
        const QDateTime now = QDateTime::fromMSecsSinceEpoch(m_till.nowMillis(), QTimeZone::utc());
        printKitchenStorno(line, kitchen.categoryStations(), context, now, kitchen.stationPrinter(), setup,
            [](KitchenStornoResult) {});
    } catch (const std::exception&) {
        // A cancellation slip that does not print never stops the change of the bill.
    }
}

// ---- Sending by stations ----

void KitchenActions::kitchenSend(const PosCartPtr& cart, bool automatic, KitchenSendOptions options, Done done)
{
    // Common entry for first sends, retries and reprints. The options tell them apart: pendingId
    // marks a reprint and onlyStations narrows the send to some stations.
    if (!m_till.mounted() || !cart)
        return;
    const TillKitchenPorts& kitchen = m_till.ports().kitchen;
    const KitchenSetup setup = kitchen.setup();
    // With station printing off, a job waiting for stations can no longer be served, so a reprint
    // drops it instead of keeping it owed.
    if (!setup.enabled) {
        if (options.pendingId)
            kitchen.pending().remove(*options.pendingId);
        finishWith(done);
        return;
    }
    KitchenSendContext context {};
    context.automatic = automatic;
    context.timeZone = m_till.timeZone();
    context.tableName = options.tableName;
    context.fulfillment = options.fulfillment;
    context.invoiceNumber = options.invoiceNumber;
    if (const std::optional<app_state::SessionUser> user = m_till.user())
        context.staffName = user->name;
    context.onlyStations = options.onlyStations;
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(m_till.nowMillis(), QTimeZone::utc());
    std::shared_ptr<StationTicketPrinter> printer = kitchen.stationPrinter();
    // The callback holds the cart that was sent, because the till may show another one when the
    // printers answer. The token is tested before any member is used.
    sendToKitchen(*cart, kitchen.categoryStations(), context, now, std::move(printer), setup,
        [this, cart, automatic, options, setup, done, token = m_till.token()](KitchenSendResult result) {
            if (!token.expired())
                afterSend(cart, automatic, options, setup, result, done);
        });
}

// Runs once the printers have answered.
void KitchenActions::afterSend(const PosCartPtr& cart, bool automatic, const KitchenSendOptions& options,
    const KitchenSetup& setup, const KitchenSendResult& result, Done done)
{
    // Comes before the notice for two reasons: unprinted tickets are kept even when the screen is
    // gone by now, and the notice's retry can find the job stored here.
    keepUnprinted(cart, options, result);
    // Only a cart without a table is marked here. The cashier may have started another sale while
    // the tickets printed, so at least one sent line must still be in the current cart. With lines
    // a and b sent and only b left, the marking goes ahead; with neither left, it is skipped.
    if (!result.sent.empty() && !cart->tableId) {
        const PosCartPtr current = m_till.cart();
        bool stillThere = false;
        for (const PosCartLine& line : cart->lines)
            stillThere = stillThere || current->lineById(line.id) != nullptr;
        if (stillThere)
            m_till.controller().markKitchenSent(result.sent);
    }
    if (m_till.mounted())
        report(cart, automatic, options, setup, result);
    finishWith(done);
}

void KitchenActions::keepUnprinted(
    const PosCartPtr& cart, const KitchenSendOptions& options, const KitchenSendResult& result)
{
    KitchenPendingController& jobs = m_till.ports().kitchen.pending();
    // What could not be printed is kept for a reprint, for a sale that is recorded (a table or
    // an invoice); a walk-in cart not yet paid can simply be sent again.
    if (!options.pendingId) {
        // Failed and not printed stations go into one job: failed {grill} and not printed {bar}
        // give a single job for both. An answer with neither stores nothing.
        if ((!result.failed.empty() || !result.notPrinted.empty()) && (cart->tableId || options.invoiceNumber)) {
            std::set<QString> stations(result.failed.begin(), result.failed.end());
            stations.insert(result.notPrinted.begin(), result.notPrinted.end());
            jobs.put(KitchenPendingStations { m_till.newIdNow(), cart, std::move(stations), options.tableName,
                options.fulfillment, options.invoiceNumber });
        }
        return;
    }
    // The job is read again, since it may have been removed while the tickets printed; then it is
    // not put back.
    const std::optional<KitchenPendingJob> job = jobs.byId(*options.pendingId);
    if (!job)
        return;
    if (const auto* stationsJob = std::get_if<KitchenPendingStations>(&*job)) {
        // Starts from the stations the job still owes and strikes out those whose ticket was sent:
        // a job for {bar, grill} with a ticket sent to bar is narrowed to {grill}. When the result
        // is empty there was nothing to print, so no station stays owed.
        std::set<QString> left {};
        if (!result.isEmpty()) {
            left = stationsJob->stations;
            for (const KitchenTicketPlan& plan : result.sent)
                left.erase(plan.stationId);
        }
        jobs.put(stationsJob->withStations(std::move(left)));
    }
}

// Shows at most one notice, the worst outcome first: failed, then not printed, then success, then
// nothing to send. The first two appear for automatic sends too; the last two only when the
// cashier asked for the send and the options do not silence them.
void KitchenActions::report(const PosCartPtr& cart, bool automatic, const KitchenSendOptions& options,
    const KitchenSetup& setup, const KitchenSendResult& result)
{
    const AppLocalizations l = m_till.texts();
    const bool rtl = m_till.screen()->layoutDirection() == Qt::RightToLeft;
    if (!result.failed.empty()) {
        m_till.snack(l.kitchenFailed(kitchenStationNames(setup, result.failed, rtl)),
            ui::NoticeAction { l.partnerCardRetry(), retry(cart, options, result.failed) }, ui::NoticeKind::error);
    } else if (!result.notPrinted.empty()) {
        m_till.snack(l.kitchenNotPrinted(kitchenStationNames(setup, result.notPrinted, rtl)),
            ui::NoticeAction { l.kitchenPrintNow(), retry(cart, options, result.notPrinted) }, ui::NoticeKind::warning);
    } else if (!result.printed.empty() && !automatic && !options.quietSuccess) {
        m_till.snack(
            l.kitchenSent(kitchenStationNames(setup, result.printed, rtl)), std::nullopt, ui::NoticeKind::success);
    } else if (result.isEmpty() && !automatic && !options.quietIfEmpty) {
        m_till.snack(l.kitchenNothingToSend());
    }
}

// Returns the action behind the notice's button. What it does is decided when the button is
// pressed, not when the notice is built, as jobs may have come or gone in between.
Done KitchenActions::retry(const PosCartPtr& cart, const KitchenSendOptions& options, std::vector<QString> stations)
{
    return m_till.live([this, cart, options, stations] {
        const std::optional<QString> jobId = [&]() -> std::optional<QString> {
            if (options.pendingId)
                return options.pendingId;
            // A first send has no job id in its options, so the job that keepUnprinted may have
            // stored is found by the cart it holds.
            for (const KitchenPendingJob& job : m_till.ports().kitchen.pendingJobs())
                if (const auto* s = std::get_if<KitchenPendingStations>(&job); s && s->cart == cart)
                    return s->id;
            return std::nullopt;
        }();
        if (jobId) {
            printPending(*jobId, {});
            return;
        }
        // No job holds this cart, as with an unpaid walk-in sale, so the cart is sent again, but
        // only to the stations named in the notice. Without that limit the stations that had
        // printed would be addressed as well.
        KitchenSendOptions again = options;
        again.onlyStations = std::set<QString>(stations.begin(), stations.end());
        kitchenSend(cart, false, again);
    });
}

// An empty cart just finishes. A table's cart goes through the round sender, so that the round is
// stored and not merely printed; done runs whether or not that worked. Other carts are sent
// directly.
void KitchenActions::sendToKitchenNow(Done done)
{
    const PosCartPtr cart = m_till.cart();
    if (cart->lines.empty()) {
        finishWith(done);
        return;
    }
    if (cart->tableId) {
        m_sendRound(true, [done](bool) { finishWith(done); });
        return;
    }
    KitchenSendOptions options {};
    options.fulfillment = cart->fulfillment;
    kitchenSend(cart, false, options, std::move(done));
}

void KitchenActions::chooseFulfillment(Done done)
{
    const KitchenSetup setup = m_till.ports().kitchen.setup();
    // The sheet is a hook that may be unset; then, or with no order kinds set up, the cart keeps
    // its kind.
    if (setup.fulfillments.empty() || !m_till.neighbours().showFulfillmentSheet) {
        finishWith(done);
        return;
    }
    m_till.dropKeyboard();
    m_till.neighbours().showFulfillmentSheet(m_till.screen(), m_till.cart()->fulfillment, setup.fulfillments,
        m_till.live([this, done](std::optional<std::optional<Fulfillment>> chosen) {
            // The outer optional tells whether a choice was made, the inner one what it was. A
            // closed sheet gives no outer value and changes nothing, while a chosen "none" is
            // passed on to the cart.
            if (chosen)
                m_till.controller().setFulfillment(*chosen);
            finishWith(done);
        }));
}

// ---- The single kitchen printer and the prints still owed ----

void KitchenActions::afterRound(const QString& tableId, const QString& roundId, const QString& label)
{
    // The round is already stored, so this is announced before and apart from the printing.
    m_till.snack(m_till.texts().posTablesSent(label), std::nullopt, ui::NoticeKind::success);
    std::shared_ptr<KitchenTicketPrinter> printer = m_till.ports().kitchen.ticketPrinter();
    if (!printer || !m_till.mounted())
        return;
    // Without a kitchen printer (or a readable printer setting) the round is simply not printed
    // here; whether there is one is read with the round, off the till's thread.
    printer->printOnKitchenPrinter(
        tableId, roundId, [this, tableId, roundId, token = m_till.token()](std::optional<PrintResult> result) {
            // Quiet on success, since the notice above has already confirmed the round; a failure
            // still shows its own.
            if (result && !token.expired())
                kitchenPrinted(tableId, roundId, std::nullopt, true, {}, *result);
        });
}

void KitchenActions::printKitchen(const QString& tableId, const QString& roundId,
    const std::optional<QString>& pendingId, bool quietOnSuccess, Done done)
{
    std::shared_ptr<KitchenTicketPrinter> printer = m_till.ports().kitchen.ticketPrinter();
    // Without a printer object a pending job is left as it is, to be tried another time.
    if (!printer) {
        finishWith(done);
        return;
    }
    printer->printKitchenTicket(tableId, roundId,
        [this, tableId, roundId, pendingId, quietOnSuccess, done, token = m_till.token()](PrintResult result) {
            if (!token.expired())
                kitchenPrinted(tableId, roundId, pendingId, quietOnSuccess, done, result);
        });
}

// Settles the job list first and the notice second, so a failed ticket is kept even when the
// screen has closed meanwhile.
void KitchenActions::kitchenPrinted(const QString& tableId, const QString& roundId,
    const std::optional<QString>& pendingId, bool quietOnSuccess, const Done& done, const PrintResult& result)
{
    m_till.nudgeSync();
    KitchenPendingController& jobs = m_till.ports().kitchen.pending();
    const bool failed = result.outcome == PrintOutcome::failed || result.outcome == PrintOutcome::noPrinter;
    std::optional<QString> jobId = pendingId;
    // Only a first failure creates a job. A reprint that fails again keeps its old one, so a round
    // does not collect duplicates. Example: a print fails and job J is stored; the retry prints
    // with J as pendingId; success then removes J.
    if (failed && !pendingId) {
        jobId = m_till.newIdNow();
        // A cancelled print changes nothing here: no new job is stored, and a reprinted job stays
        // owed.
        jobs.put(KitchenPendingRound { *jobId, tableId, roundId });
    } else if (!failed && result.outcome != PrintOutcome::cancelled && pendingId) {
        jobs.remove(*pendingId);
    }
    if (!m_till.mounted() || result.outcome == PrintOutcome::cancelled) {
        finishWith(done);
        return;
    }
    if (failed || !quietOnSuccess) {
        const AppLocalizations l = m_till.texts();
        std::optional<ui::NoticeAction> action {};
        if (failed && jobId)
            action
                = ui::NoticeAction { l.partnerCardRetry(), m_till.live([this, id = *jobId] { printPending(id, {}); }) };
        m_till.snack(printOutcomeMessage(l, result), action, failed ? ui::NoticeKind::error : ui::NoticeKind::success);
    }
    finishWith(done);
}

// Reprints one job by its kind. An id already being printed finishes at once, so pressing twice
// does not give two tickets; so does an id whose job is gone.
void KitchenActions::printPending(const QString& pendingId, Done done)
{
    if (!m_till.mounted() || m_printingPending.contains(pendingId)) {
        finishWith(done);
        return;
    }
    const std::optional<KitchenPendingJob> job = m_till.ports().kitchen.pending().byId(pendingId);
    if (!job) {
        finishWith(done);
        return;
    }
    m_printingPending.insert(pendingId);
    // The id leaves the set when the print has answered, also when it failed.
    auto release = runOnce<>([this, pendingId, done, token = m_till.token()] {
        if (!token.expired())
            m_printingPending.remove(pendingId);
        finishWith(done);
    });
    try {
        if (const auto* stations = std::get_if<KitchenPendingStations>(&*job)) {
            KitchenSendOptions options {};
            options.tableName = stations->tableName;
            options.fulfillment = stations->fulfillment;
            options.invoiceNumber = stations->invoiceNumber;
            options.onlyStations = stations->stations;
            // The id makes keepUnprinted narrow this job instead of storing a second one.
            options.pendingId = pendingId;
            kitchenSend(stations->cart, false, options, release);
        } else if (const auto* round = std::get_if<KitchenPendingRound>(&*job)) {
            printKitchen(round->tableId, round->roundId, pendingId, false, release);
        }
    } catch (...) {
        // When starting the print throws, no answer may come, and the id would stay in the set and
        // block later reprints of this job.
        release();
        throw;
    }
}

void KitchenActions::printKitchenPending(Done done)
{
    if (!m_till.mounted()) {
        finishWith(done);
        return;
    }
    // The jobs are reprinted one after the other, from a copy of the list: the reprints
    // change the list while it is walked. Each step is held only by the print it waits for.
    struct Loop : std::enable_shared_from_this<Loop> {
        KitchenActions* self = nullptr;
        std::weak_ptr<bool> token;
        std::vector<QString> ids;
        Done done;

        // Each callback holds the loop by shared_from_this, which keeps it alive between prints
        // after the starting method has returned.
        void step(size_t index)
        {
            // The token is tested first, because self may only be followed while it is valid.
            if (token.expired() || !self->m_till.mounted())
                return;
            if (index >= ids.size()) {
                finishWith(done);
                return;
            }
            self->printPending(ids[index], [loop = shared_from_this(), index] { loop->step(index + 1); });
        }
    };
    auto loop = std::make_shared<Loop>();
    loop->self = this;
    loop->token = m_till.token();
    loop->done = std::move(done);
    // Only the ids are copied. printPending looks each job up again, so one that went away
    // meanwhile is passed over and the next step follows.
    for (const KitchenPendingJob& job : m_till.ports().kitchen.pendingJobs())
        loop->ids.push_back(pendingIdOf(job));
    // With jobs a and b, step 0 prints a, step 1 prints b and step 2 runs done. With no jobs, step
    // 0 runs done at once.
    loop->step(0);
}

} // namespace tarlex::pos
