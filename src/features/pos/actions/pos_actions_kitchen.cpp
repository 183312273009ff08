// Kitchen tickets from the till: sending by stations, the single kitchen printer for a table
// round, the prints still owed (pending jobs) and their reprints, and the order kind.

#include "core/kitchen/print_stations.h"
#include "data/providers/catalog_repository_provider.h"
#include "data/repositories/catalog_repository.h"
#include "features/pos/actions/pos_actions.h"
#include "features/pos/actions/pos_actions_impl.h"
#include "features/pos/state/kitchen_pending.h"
#include "features/pos/state/kitchen_send.h"
#include "features/pos/state/kitchen_setup.h"
#include "features/pos/state/pos_tables.h"
#include "features/printing/print_outcome_notice.h"
#include "services/print_service/print_service_providers.h"
#include "ui/catalogue.h"

#include <QDateTime>
#include <QTimeZone>

#include <memory>
#include <set>

namespace tarlex::pos {

namespace {

// Gives the notifier, through which jobs are put, looked up and removed; code that only walks the
// list reads the provider's value instead.
KitchenPendingController& pendingJobsOf(state::ProviderContainer& container)
{
    return container.notifier(kitchenPendingProvider);
}

// Falls back to an empty mapping while the provider holds no value, so sending and cancellation
// slips can go on without waiting for it.
CategoryStations categoryStationsNow(state::ProviderContainer& container)
{
    const auto value = container.read(kitchenCategoryStationsProvider);
    return value.hasValue() ? value.value() : CategoryStations {};
}

// The names of the stations, joined as the text direction of the language reads them.
QString kitchenStationNames(const KitchenSetup& setup, const std::vector<QString>& ids, bool rightToLeft)
{
    QStringList names {};
    for (const QString& id : ids) {
        // A station that is no longer in the setup is shown by its raw id, so the message still
        // has one entry for each id given.
        const PrintStation* station = setup.station(id);
        names.push_back(station ? station->name : id);
    }
    return names.join(rightToLeft ? QStringLiteral("، ") : QStringLiteral(", "));
}

} // namespace

bool PosActions::Impl::kitchenByStations(const PosActions& a)
{
    return a.m_container.read(kitchenSetupProvider).enabled;
}

std::optional<QString> PosActions::Impl::shownTableName(const PosActions& a, const QString& tableId)
{
    const PosTables tables = a.m_container.read(posTablesProvider);
    // Both tests are needed: there may be no table in the state at all, or it may be another one
    // than the caller asks about.
    if (tables.table && tables.table->id() == tableId)
        return tables.table->name();
    return std::nullopt;
}

// Builds one slip line from the bill change, looks up its category and station in the catalog and
// sends it with the same printer provider and category mapping that kitchenSend uses. Exceptions
// derived from std::exception end here, so the caller can go on changing the bill.
void PosActions::Impl::printStorno(PosActions& a, const QString& tableId, const LineChangeResult& change)
{
    try {
        const KitchenSetup setup = a.m_container.read(kitchenSetupProvider);
        KitchenStornoLine line {};
        // Without a product id, or when the catalog no longer finds the product, the category and
        // the line's station stay unset; only the first case also marks the line as custom.
        if (change.productId) {
            if (const std::optional<ProductDetail> item
                = a.m_container.read(catalogRepositoryProvider)->productById(*change.productId)) {
                line.categoryId = item->product.categoryId;
                line.lineStationId = item->product.printStationId;
            }
        }
        line.isCustom = !change.productId.has_value();
        line.names = change.nameI18n;
        line.packLabel = change.packLabel;
        line.packNameKey = change.packNameKey;
        line.packQty = change.packQty;
        // The slip carries the amount taken off the bill, not the amount that is left on it.
        line.quantityMilli = change.removedMilli;
        KitchenSendContext context {};
        context.automatic = true;
        context.timeZone = timeZone(a);
        context.tableName = a.tableLabel(tableId);
        if (const std::optional<app_state::SessionUser> member = user(a))
            context.staffName = member->name;
        // The instant is built in UTC; the till's time zone travels separately in the context.
        const QDateTime now = QDateTime::fromMSecsSinceEpoch(nowMillis(a), QTimeZone::utc());
        // The result callback is empty on purpose of this path: a slip that fails makes no notice
        // and no pending job, unlike a ticket sent by kitchenSend.
        printKitchenStorno(line, categoryStationsNow(a.m_container), context, now,
            a.m_container.read(stationTicketPrinterProvider), setup, [](KitchenStornoResult) {});
    } catch (const std::exception&) {
        // A cancellation slip that does not print never stops the change of the bill.
    }
}

// Serves a first send, a repeat for some stations and the reprint of a pending job, which is told
// apart by options.pendingId. When the printer answers, the pending jobs are brought up to date
// first, then the open cart is marked, and only then is a notice shown and done called.
void PosActions::kitchenSend(const PosCartPtr& cart, bool automatic, KitchenSendOptions options, Done done)
{
    auto finish = [done] {
        if (done)
            done();
    };
    if (!mounted() || !cart)
        return;
    const KitchenSetup setup = m_container.read(kitchenSetupProvider);
    if (!setup.enabled) {
        // With station printing off, a stations job that is asked for again is dropped, so it does
        // not stay listed as owed.
        if (options.pendingId)
            pendingJobsOf(m_container).remove(*options.pendingId);
        finish();
        return;
    }
    KitchenSendContext context {};
    context.automatic = automatic;
    context.timeZone = Impl::timeZone(*this);
    context.tableName = options.tableName;
    context.fulfillment = options.fulfillment;
    context.invoiceNumber = options.invoiceNumber;
    if (const std::optional<app_state::SessionUser> user = Impl::user(*this))
        context.staffName = user->name;
    // A retry or reprint names just the stations still owed here, so that the others do not get
    // the same ticket twice.
    context.onlyStations = options.onlyStations;
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(Impl::nowMillis(*this), QTimeZone::utc());
    std::shared_ptr<StationTicketPrinter> printer = m_container.read(stationTicketPrinterProvider);
    // The answer may come after the till has moved on, so cart, options and setup are captured by
    // value. Notices therefore use the station names as they were at the time of sending, and the
    // token is tested before any member is touched.
    sendToKitchen(*cart, categoryStationsNow(m_container), context, now, std::move(printer), setup,
        [this, cart, automatic, options, setup, finish, token = token()](KitchenSendResult result) {
            if (token.expired())
                return;
            KitchenPendingController& jobs = pendingJobsOf(m_container);
            // What could not be printed is kept for a reprint, for a sale that is recorded (a
            // table or an invoice); a walk-in cart not yet paid can simply be sent again.
            if (!options.pendingId) {
                if ((!result.failed.empty() || !result.notPrinted.empty())
                    && (cart->tableId || options.invoiceNumber)) {
                    // The set merges both lists, so a station is owed once even if it is in both:
                    // failed {A} and not printed {A, B} give {A, B}.
                    std::set<QString> stations(result.failed.begin(), result.failed.end());
                    stations.insert(result.notPrinted.begin(), result.notPrinted.end());
                    jobs.put(KitchenPendingStations { Impl::newIdNow(*this), cart, std::move(stations),
                        options.tableName, options.fulfillment, options.invoiceNumber });
                }
            } else if (const std::optional<KitchenPendingJob> job = jobs.byId(*options.pendingId)) {
                // The job is looked up again by id because it may have been removed while
                // printing; in that case nothing is written back. A round job is not touched here
                // either.
                if (const auto* stationsJob = std::get_if<KitchenPendingStations>(&*job)) {
                    std::set<QString> left {};
                    // Only stations with a sent ticket are struck off: with {A, B} owed and A
                    // sent, {B} is left. An empty result means there was nothing to send for this
                    // cart, so no station is left owed.
                    if (!result.isEmpty()) {
                        left = stationsJob->stations;
                        for (const KitchenTicketPlan& plan : result.sent)
                            left.erase(plan.stationId);
                    }
                    jobs.put(stationsJob->withStations(std::move(left)));
                }
            }
            // Only a cart without a table is marked here. The open cart may have been emptied or
            // replaced while the printer worked, so it is marked only if at least one line of the
            // sent cart is still in it, found by line id.
            if (!result.sent.empty() && !cart->tableId) {
                const PosCartPtr current = Impl::cart(*this);
                bool stillThere = false;
                for (const PosCartLine& line : cart->lines)
                    stillThere = stillThere || current->lineById(line.id) != nullptr;
                if (stillThere)
                    Impl::controller(*this).markKitchenSent(result.sent);
            }
            // The jobs and the cart marks above are kept even when the screen has gone; what
            // follows needs the screen for its texts, direction and notices.
            if (!mounted()) {
                finish();
                return;
            }
            const AppLocalizations l = Impl::texts(*this);
            const bool rtl = m_screen->layoutDirection() == Qt::RightToLeft;
            // A retry sends those stations again, or reprints the job that holds them.
            auto retry = [this, cart, options](std::vector<QString> stations) {
                return Impl::live(*this, [this, cart, options, stations] {
                    // The job is searched when the button is pressed. A first send that failed has
                    // just stored its job under a new id that the retry was not given, so the job
                    // is recognised by holding this same cart.
                    const std::optional<QString> jobId = [&]() -> std::optional<QString> {
                        if (options.pendingId)
                            return options.pendingId;
                        for (const KitchenPendingJob& job : m_container.read(kitchenPendingProvider))
                            if (const auto* s = std::get_if<KitchenPendingStations>(&job); s && s->cart == cart)
                                return s->id;
                        return std::nullopt;
                    }();
                    // Going through the job lets printPending refuse a second run while one is
                    // under way, and lets the answer strike the printed stations off that job.
                    if (jobId) {
                        Impl::printPending(*this, *jobId, {});
                        return;
                    }
                    // Without a job, as for an unpaid walk-in cart, the cart is sent again to just
                    // the stations of the notice. It runs as not automatic, so its success is
                    // reported unless the options ask for quiet.
                    KitchenSendOptions again = options;
                    again.onlyStations = std::set<QString>(stations.begin(), stations.end());
                    kitchenSend(cart, false, again);
                });
            };
            // At most one notice is shown, the most serious first: if A failed and B was not
            // printed, only A is named, though a stored job holds both. Problems are reported for
            // automatic sends too, while success and "nothing to send" are not.
            if (!result.failed.empty()) {
                snack(l.kitchenFailed(kitchenStationNames(setup, result.failed, rtl)),
                    ui::NoticeAction { l.partnerCardRetry(), retry(result.failed) }, ui::NoticeKind::error);
            } else if (!result.notPrinted.empty()) {
                snack(l.kitchenNotPrinted(kitchenStationNames(setup, result.notPrinted, rtl)),
                    ui::NoticeAction { l.kitchenPrintNow(), retry(result.notPrinted) }, ui::NoticeKind::warning);
            } else if (!result.printed.empty() && !automatic && !options.quietSuccess) {
                snack(l.kitchenSent(kitchenStationNames(setup, result.printed, rtl)), std::nullopt,
                    ui::NoticeKind::success);
            } else if (result.isEmpty() && !automatic && !options.quietIfEmpty) {
                snack(l.kitchenNothingToSend());
            }
            finish();
        });
}

// Chooses the route for the open cart: an empty one only calls done, one with a table goes through
// sendToTable, and a walk-in cart goes straight to kitchenSend. That last send is not automatic,
// so the staff also see a success or that nothing was left to send.
void PosActions::sendToKitchenNow(Done done)
{
    const PosCartPtr cart = Impl::cart(*this);
    if (cart->lines.empty()) {
        if (done)
            done();
        return;
    }
    if (cart->tableId) {
        // done runs whichever value sendToTable reports, so it does not tell the caller whether
        // the sending worked.
        sendToTable(true, [done](bool) {
            if (done)
                done();
        });
        return;
    }
    KitchenSendOptions options {};
    options.fulfillment = cart->fulfillment;
    kitchenSend(cart, false, options, std::move(done));
}

void PosActions::chooseFulfillment(Done done)
{
    const KitchenSetup setup = m_container.read(kitchenSetupProvider);
    // With no order kinds set up, or no sheet connected, there is nothing to ask and the cart
    // keeps its kind.
    if (setup.fulfillments.empty() || !m_neighbours.showFulfillmentSheet) {
        if (done)
            done();
        return;
    }
    dropKeyboard();
    // The two optionals mean different things: an empty outer one leaves the cart as it is, while
    // an outer one holding an empty inner one is a choice and is passed on as "no kind".
    m_neighbours.showFulfillmentSheet(m_screen.data(), Impl::cart(*this)->fulfillment, setup.fulfillments,
        Impl::live(*this, [this, done](std::optional<std::optional<Fulfillment>> chosen) {
            if (chosen)
                Impl::controller(*this).setFulfillment(*chosen);
            if (done)
                done();
        }));
}

// Reports the round as sent before printing is tried, since the round stands whether or not a
// ticket comes out.
void PosActions::Impl::kitchenAfterSend(
    PosActions& a, const QString& tableId, const QString& roundId, const QString& label)
{
    a.snack(texts(a).posTablesSent(label), std::nullopt, ui::NoticeKind::success);
    std::shared_ptr<KitchenTicketPrinter> printer {};
    try {
        printer = a.m_container.read(kitchenTicketPrinterProvider);
        // Stopping here without a kitchen printer matters: printKitchen counts "no printer" as a
        // failure and would store a pending job and show an error for every round.
        if (!printer || !printer->hasKitchenPrinter() || !a.mounted())
            return;
    } catch (const std::exception&) {
        // Without a readable printer setting the round is simply not printed here.
        return;
    }
    // No pending id, as this is the first print, and quiet on success because the notice above has
    // already been shown. A failure is still reported and kept for a reprint.
    printKitchen(a, tableId, roundId, std::nullopt, true, {});
}

// Prints one table round on the single kitchen printer. An empty pendingId means a first print,
// which may create a job; a given one means the reprint of that job, which may remove it.
void PosActions::Impl::printKitchen(PosActions& a, const QString& tableId, const QString& roundId,
    const std::optional<QString>& pendingId, bool quietOnSuccess, Done done)
{
    std::shared_ptr<KitchenTicketPrinter> printer = a.m_container.read(kitchenTicketPrinterProvider);
    if (!printer) {
        if (done)
            done();
        return;
    }
    printer->printKitchenTicket(tableId, roundId,
        [&a, tableId, roundId, pendingId, quietOnSuccess, done, token = a.token()](PrintResult result) {
            auto finish = [done] {
                if (done)
                    done();
            };
            if (token.expired())
                return;
            nudgeSync(a);
            KitchenPendingController& jobs = pendingJobsOf(a.m_container);
            // A missing printer counts as failed, so the round stays owed. A cancelled print is
            // neither failed nor done and leaves the jobs as they are.
            const bool failed = result.outcome == PrintOutcome::failed || result.outcome == PrintOutcome::noPrinter;
            std::optional<QString> jobId = pendingId;
            // A first print that fails gets a new job; a reprint that fails keeps the job it has,
            // so repeated failures do not pile up entries for one round. Only a reprint that went
            // through removes its job.
            if (failed && !pendingId) {
                jobId = newIdNow(a);
                jobs.put(KitchenPendingRound { *jobId, tableId, roundId });
            } else if (!failed && result.outcome != PrintOutcome::cancelled && pendingId) {
                jobs.remove(*pendingId);
            }
            if (!a.mounted() || result.outcome == PrintOutcome::cancelled) {
                finish();
                return;
            }
            if (failed || !quietOnSuccess) {
                const AppLocalizations l = texts(a);
                std::optional<ui::NoticeAction> action {};
                // The button carries only the job id. If the job has been removed by the time it
                // is pressed, printPending finds none and finishes without printing.
                if (failed && jobId)
                    action = ui::NoticeAction { l.partnerCardRetry(),
                        live(a, [&a, id = *jobId] { printPending(a, id, {}); }) };
                a.snack(
                    printOutcomeMessage(l, result), action, failed ? ui::NoticeKind::error : ui::NoticeKind::success);
            }
            finish();
        });
}

// Reprints one owed job by the route its kind needs. m_printingPending holds the ids being
// printed, so a second request for the same id finishes at once instead of giving a second ticket.
void PosActions::Impl::printPending(PosActions& a, const QString& pendingId, Done done)
{
    auto finish = [done] {
        if (done)
            done();
    };
    if (!a.mounted() || a.m_printingPending.contains(pendingId)) {
        finish();
        return;
    }
    // Held as a local copy, so the pointers taken from it below stay valid while the reprint
    // changes the list.
    const std::optional<KitchenPendingJob> job = pendingJobsOf(a.m_container).byId(pendingId);
    if (!job) {
        finish();
        return;
    }
    a.m_printingPending.insert(pendingId);
    // The id leaves the set when the print has answered, also when it failed.
    auto release = runOnce<>([&a, pendingId, finish, token = a.token()] {
        if (!token.expired())
            a.m_printingPending.remove(pendingId);
        finish();
    });
    try {
        if (const auto* stations = std::get_if<KitchenPendingStations>(&*job)) {
            KitchenSendOptions options {};
            options.tableName = stations->tableName;
            options.fulfillment = stations->fulfillment;
            options.invoiceNumber = stations->invoiceNumber;
            options.onlyStations = stations->stations;
            // Makes kitchenSend update this job with what is still owed instead of storing a new
            // one.
            options.pendingId = pendingId;
            a.kitchenSend(stations->cart, false, options, release);
        } else if (const auto* round = std::get_if<KitchenPendingRound>(&*job)) {
            printKitchen(a, round->tableId, round->roundId, pendingId, false, release);
        }
    } catch (...) {
        // If the id stayed in the set after an exception, later reprints of this job would return
        // early without printing.
        release();
        throw;
    }
}

void PosActions::printKitchenPending(Done done)
{
    if (!mounted()) {
        if (done)
            done();
        return;
    }
    // The jobs are reprinted one after the other, from a copy of the list: the reprints
    // change the list while it is walked. Each step is held only by the print it waits for.
    struct Loop : std::enable_shared_from_this<Loop> {
        PosActions* self = nullptr;
        std::weak_ptr<bool> token;
        std::vector<QString> ids;
        Done done;

        void step(size_t index)
        {
            // Tested before each job, as the screen can close between two prints. The token comes
            // first because self may only be followed while the token is alive.
            if (token.expired() || !self->mounted())
                return;
            if (index >= ids.size()) {
                if (done)
                    done();
                return;
            }
            // With two ids, step 0 prints the first, its answer starts step 1, and step 2 finds
            // the end and calls done. A failed print also answers, so one bad job does not hold
            // back the rest.
            Impl::printPending(*self, ids[index], [loop = shared_from_this(), index] { loop->step(index + 1); });
        }
    };
    // Must be owned by a shared_ptr before step runs, since step calls shared_from_this.
    auto loop = std::make_shared<Loop>();
    loop->self = this;
    loop->token = token();
    loop->done = std::move(done);
    for (const KitchenPendingJob& job : m_container.read(kitchenPendingProvider))
        loop->ids.push_back(pendingIdOf(job));
    // With no pending jobs this calls done straight away.
    loop->step(0);
}

} // namespace tarlex::pos
