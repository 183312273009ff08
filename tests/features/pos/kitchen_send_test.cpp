/*
 * Checks how a cart becomes kitchen tickets, how the printer's answers are sorted, and how
 * unprinted work is kept and retried. A cart, the category map and a KitchenSetup go into
 * sendToKitchen or printKitchenStorno, which hand jobs to a FakeStationPrinter; the test then
 * answers with reply(), and the result arrives in a callback that Sent or Storno records. When
 * nothing is due the callback runs at once and the printer is not called. Stations that still owe
 * a ticket become jobs of kitchenPendingProvider, which shrink with each retry. The last tests run
 * on a database and follow the setup and the pending jobs through changes of the store row.
 */
#include "app_state/session/store_context.h"
#include "fake_station_printer.h"
#include "features/pos/state/kitchen_pending.h"
#include "features/pos/state/kitchen_send.h"
#include "features/pos/state/kitchen_setup.h"
#include "l10n/app_locale.h"
#include "l10n/gen/app_localizations.h"
#include "pos_test_carts.h"
#include "till_fixture.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace kitchen_send_test {

using namespace tarlex;
using namespace tarlex::pos;
using namespace tarlex::pos::test;

namespace {

const QString kGrill = QStringLiteral("grill");
const QString kBar = QStringLiteral("bar");
const QString kSalad = QStringLiteral("salad");

// Grill first (the default station), a bar that prints only on demand, and a salad station.
KitchenSetup restaurant()
{
    // The second switch turns printing on. The last field of a station says whether it prints by
    // itself, which is false for the bar alone, so automatic sends and cancellations leave the bar
    // out.
    return kitchenSetupOf(false, true, true, true,
        { PrintStation { kGrill, QStringLiteral("Grill"), true }, PrintStation { kBar, QStringLiteral("Bar"), false },
            PrintStation { kSalad, QStringLiteral("Salad"), true } });
}

// The value "none" is no station id: it keeps a category from printing at all. A category missing
// from this map, or a line without one, falls to the default station instead.
const CategoryStations kCategories {
    { QStringLiteral("hot"), QStringLiteral("grill") },
    { QStringLiteral("drinks"), QStringLiteral("bar") },
    { QStringLiteral("bread"), QStringLiteral("none") },
};

// The id serves as line id and as product name. Quantities are in thousandths, so 3000 is 3
// pieces.
PosCartLine line(const char* id, const char* category, int64_t quantityMilli)
{
    PosCartLine l = productLine(id, id, 1000, quantityMilli);
    l.categoryId = QString::fromLatin1(category);
    return l;
}

// Kebab 3 (2 sent before), cola 2 at the bar, a custom amount (the default station), bread
// that prints nowhere, a salad by the product's own station and soup already sent in full.
PosCartPtr tableCart()
{
    PosCartLine kebab = line("kebab", "hot", 3000);
    kebab.packQty = 6;
    kebab.packNameKey = QStringLiteral("box");
    kebab.packLabel = QStringLiteral("Box of 6");
    PosCartLine salad = line("salad", "hot", 1000);
    // The category "hot" would send the salad to the grill; the product's own station goes first.
    salad.printStationId = kSalad;
    PosCart cart;
    // The order of the lines counts: the tests below compare stations and quantities by position.
    cart.lines = { kebab, line("cola", "drinks", 2000), customLine("custom", 5000), line("bread", "bread", 1000), salad,
        line("soup", "hot", 1000) };
    // Keyed by line id, with the quantity sent so far. The kebab has 3000 - 2000 = 1000 left to
    // send, the soup 1000 - 1000 = 0, and a line without an entry is wholly unsent.
    cart.kitchenSentMilli = { { QStringLiteral("kebab"), 2000 }, { QStringLiteral("soup"), 1000 } };
    cart.tableId = QStringLiteral("t1");
    return makeCart(std::move(cart));
}

// A container without a database: the pending jobs see no store.
std::unique_ptr<state::ProviderContainer> noStoreContainer()
{
    return std::make_unique<state::ProviderContainer>(
        std::vector<state::Override> { app_state::currentStoreProvider.overrideWithValue(
            state::AsyncValue<std::optional<StoreRow>>::data(std::nullopt)) });
}

// One fixed moment, so the time on a ticket can be compared exactly.
QDateTime sendTime()
{
    return QDateTime::fromMSecsSinceEpoch(1709285400000, QTimeZone::utc());
}

// Records the answer and how often it came. The callback from done() points back at this object,
// so it has to stay alive and in place until the printer has replied. A count of 0 means the send
// is still waiting, and anything above 1 would be a double answer.
struct Sent {
    std::optional<KitchenSendResult> result;
    int calls = 0;
    KitchenSendDone done()
    {
        return [this](KitchenSendResult r) {
            ++calls;
            result = std::move(r);
        };
    }
};

// Reduces the plans to their station ids in the order given, so the expected lists are sensitive
// to order.
std::vector<QString> stationsOf(const std::vector<KitchenTicketPlan>& plans)
{
    std::vector<QString> ids;
    for (const KitchenTicketPlan& plan : plans)
        ids.push_back(plan.stationId);
    return ids;
}

TEST(KitchenSetupOf, SwitchesStationsAndOrderKinds)
{
    const std::vector<PrintStation> one { PrintStation { kGrill, QStringLiteral("Grill"), true } };
    const KitchenSetup on = kitchenSetupOf(true, true, true, false, one);
    EXPECT_TRUE(on.enabled);
    EXPECT_EQ(on.stations, one);
    EXPECT_EQ(on.fulfillments, std::vector<FulfillmentType> { FulfillmentType::delivery });
    EXPECT_EQ(on.defaultStationId(), kGrill);

    const KitchenSetup printingOff = kitchenSetupOf(false, false, true, true, one);
    EXPECT_FALSE(printingOff.enabled);
    EXPECT_EQ(printingOff.stations, one) << "the stations stay for the settings even with printing off";

    const KitchenSetup noStation = kitchenSetupOf(false, true, true, false, {});
    EXPECT_FALSE(noStation.enabled) << "printing switched on without a station prints nothing";
    EXPECT_EQ(noStation.defaultStationId(), std::nullopt);

    // The third switch is off here, and that outweighs the rest: with printing on and a station
    // present the result still equals disabled(), with no stations and no order kinds kept.
    EXPECT_EQ(kitchenSetupOf(true, true, false, true, one), KitchenSetup::disabled());
}

TEST(KitchenPlanLines, EachLineGoesToItsStation)
{
    const std::vector<KitchenPlanLine> lines = kitchenPlanLines(*tableCart(), restaurant(), kCategories);
    ASSERT_EQ(lines.size(), 6u);
    // In cart order: kebab, cola, custom amount, bread, salad, soup. The soup still gets the grill
    // although all of it was sent, as the plan only assigns stations.
    const std::vector<std::optional<QString>> expected { kGrill, kBar, kGrill, std::nullopt, kSalad, kGrill };
    for (size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(lines[i].lineId.toStdString());
        EXPECT_EQ(lines[i].stationId, expected[i]);
    }
    // The full 3, not the 1 that is new: what was sent before is taken off later, when the tickets
    // are made.
    EXPECT_EQ(lines[0].quantityMilli, 3000);
    // With printing off even the salad, which names a station of its own, is planned for none.
    for (const KitchenPlanLine& planned : kitchenPlanLines(*tableCart(), KitchenSetup::disabled(), kCategories))
        EXPECT_EQ(planned.stationId, std::nullopt);
}

TEST(SendToKitchen, OneTicketPerStationWithWhatWasNotSent)
{
    auto printer = std::make_shared<FakeStationPrinter>();
    KitchenSendContext context;
    context.timeZone = QStringLiteral("Europe/Berlin");
    context.tableName = QStringLiteral("T1");
    context.invoiceNumber = QStringLiteral("INV-7");
    context.staffName = QStringLiteral("Samir");
    context.fulfillment = Fulfillment { FulfillmentType::pickup, QStringLiteral("Lina"), std::nullopt, std::nullopt };
    Sent sent;
    sendToKitchen(*tableCart(), kCategories, context, sendTime(), printer, restaurant(), sent.done());

    // All stations travel in a single call with one job each, so the printer answers for them
    // together.
    ASSERT_EQ(printer->calls.size(), 1u);
    const FakeStationPrinter::Call& call = printer->calls[0];
    // The context was left at its default, which is a manual send; only an automatic one asks for
    // direct printing.
    EXPECT_FALSE(call.directOnly);
    EXPECT_EQ(call.defaultStationId, kGrill);
    // Six lines make three jobs: the bread has no station, and the soup has nothing left for the
    // grill.
    ASSERT_EQ(call.jobs.size(), 3u);
    EXPECT_EQ(call.jobs[0].stationId, kGrill);
    EXPECT_EQ(call.jobs[1].stationId, kBar);
    EXPECT_EQ(call.jobs[2].stationId, kSalad);

    const printing::StationTicketData& grill = call.jobs[0].data;
    EXPECT_EQ(grill.stationName, QStringLiteral("Grill"));
    EXPECT_FALSE(grill.cancelled);
    EXPECT_EQ(grill.sentAt, sendTime());
    EXPECT_EQ(grill.timeZone, QStringLiteral("Europe/Berlin"));
    EXPECT_EQ(grill.tableName, QStringLiteral("T1"));
    EXPECT_EQ(grill.invoiceNumber, QStringLiteral("INV-7"));
    EXPECT_EQ(grill.staffName, QStringLiteral("Samir"));
    EXPECT_EQ(grill.fulfillment, context.fulfillment);
    // Kebab: 1 of 3 is new; the custom amount goes to the default station; soup is done.
    ASSERT_EQ(grill.lines.size(), 2u);
    EXPECT_EQ(grill.lines[0].quantityMilli, 1000);
    EXPECT_EQ(grill.lines[0].packQty, 6);
    EXPECT_EQ(grill.lines[0].packNameKey, QStringLiteral("box"));
    EXPECT_EQ(grill.lines[0].packLabel, QStringLiteral("Box of 6"));
    EXPECT_EQ(grill.lines[0].nameI18n, (LocalizedText { { QStringLiteral("en"), QStringLiteral("Item kebab") } }));
    EXPECT_EQ(grill.lines[1].nameI18n, (LocalizedText { { QStringLiteral("en"), QStringLiteral("Amount") } }));
    // None of the cola was sent before, so its ticket carries the full 2.
    EXPECT_EQ(call.jobs[1].data.lines.at(0).quantityMilli, 2000);

    EXPECT_EQ(sent.calls, 0) << "the result waits for the printer";
    printer->reply({ { kGrill, outcome(PrintOutcome::printed) }, { kBar, outcome(PrintOutcome::printed) },
        { kSalad, outcome(PrintOutcome::printed) } });
    ASSERT_EQ(sent.calls, 1);
    EXPECT_EQ(sent.result->printed, (std::vector<QString> { kGrill, kBar, kSalad }));
    ASSERT_EQ(sent.result->sent.size(), 3u);
    // Each entry holds the line id, the quantity on this ticket and the total sent once it is
    // printed. For the kebab that is 1000 now and 2000 + 1000 = 3000 in total; for the custom
    // amount both are 1000.
    EXPECT_EQ(sent.result->sent[0].lines,
        (std::vector<KitchenTicketLine> {
            { QStringLiteral("kebab"), 1000, 3000 }, { QStringLiteral("custom"), 1000, 1000 } }));
}

// Each station's answer decides whether its ticket is done and in which list it lands.
TEST(SendToKitchen, StationOutcomesAreClassified)
{
    // The lists hold station ids. In each row the stations in sent are the ones in printed, since
    // only a ticket that came out may count as delivered to the kitchen.
    struct Case {
        const char* name;
        bool automatic;
        StationResults results;
        std::vector<QString> printed;
        std::vector<QString> failed;
        std::vector<QString> notPrinted;
        std::vector<QString> sent;
    };
    // The same answer can land in different lists. A missing printer is a failure when the cashier
    // sent by hand, but merely not printed when the send was automatic. A station with an empty
    // answer, or with none, is not printed in either mode, provided it was due: the bar never is
    // in an automatic send. Shared counts as printed, and cancelled goes in no list.
    const Case cases[] = {
        { "manual: printed, failed and no printer", false,
            { { kGrill, outcome(PrintOutcome::printed) }, { kBar, outcome(PrintOutcome::failed) },
                { kSalad, outcome(PrintOutcome::noPrinter) } },
            { kGrill }, { kBar, kSalad }, {}, { kGrill } },
        { "automatic: the bar is left out, no printer is not printed", true,
            { { kGrill, outcome(PrintOutcome::shared) }, { kSalad, outcome(PrintOutcome::noPrinter) } }, { kGrill }, {},
            { kSalad }, { kGrill } },
        { "automatic: a failed print is failed", true,
            { { kGrill, outcome(PrintOutcome::failed) }, { kSalad, outcome(PrintOutcome::printed) } }, { kSalad },
            { kGrill }, {}, { kSalad } },
        { "switched off on this device: nobody prints it, so it is owed", false,
            { { kGrill, std::nullopt }, { kBar, std::nullopt }, { kSalad, outcome(PrintOutcome::printed) } },
            { kSalad }, {}, { kGrill, kBar }, { kSalad } },
        { "a cancelled dialog: not done, in no list", false,
            { { kGrill, outcome(PrintOutcome::cancelled) }, { kBar, outcome(PrintOutcome::printed) },
                { kSalad, outcome(PrintOutcome::printed) } },
            { kBar, kSalad }, {}, {}, { kBar, kSalad } },
        { "a station no printer answered for is not printed and not done", false,
            { { kGrill, outcome(PrintOutcome::printed) } }, { kGrill }, {}, { kBar, kSalad }, { kGrill } },
        { "an automatic send nobody answered", true, {}, {}, {}, { kGrill, kSalad }, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto printer = std::make_shared<FakeStationPrinter>();
        KitchenSendContext context;
        context.automatic = c.automatic;
        Sent sent;
        sendToKitchen(*tableCart(), kCategories, context, sendTime(), printer, restaurant(), sent.done());
        ASSERT_EQ(printer->calls.size(), 1u);
        EXPECT_EQ(printer->calls[0].directOnly, c.automatic);
        printer->reply(c.results);
        ASSERT_EQ(sent.calls, 1);
        EXPECT_EQ(sent.result->printed, c.printed);
        EXPECT_EQ(sent.result->failed, c.failed);
        EXPECT_EQ(sent.result->notPrinted, c.notPrinted);
        EXPECT_EQ(stationsOf(sent.result->sent), c.sent);
    }
}

TEST(SendToKitchen, NothingToPrintAnswersAtOnceWithoutPrinting)
{
    struct Case {
        const char* name;
        PosCartPtr cart;
        KitchenSetup setup;
        std::optional<std::set<QString>> only;
    };
    // The bread has no entry here and still counts as unsent, but as it prints nowhere it must not
    // bring about a ticket.
    PosCart allSent = *tableCart();
    allSent.kitchenSentMilli = { { QStringLiteral("kebab"), 3000 }, { QStringLiteral("cola"), 2000 },
        { QStringLiteral("custom"), 1000 }, { QStringLiteral("salad"), 1000 }, { QStringLiteral("soup"), 1000 } };
    const Case cases[] = {
        { "printing by stations off", tableCart(), KitchenSetup::disabled(), std::nullopt },
        { "no station defined", tableCart(), kitchenSetupOf(false, true, true, false, {}), std::nullopt },
        { "everything was sent before", makeCart(allSent), restaurant(), std::nullopt },
        { "only a station without new lines", tableCart(), restaurant(), std::set<QString> { QStringLiteral("x") } },
        { "an empty cart", cartOf({}), restaurant(), std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto printer = std::make_shared<FakeStationPrinter>();
        KitchenSendContext context;
        context.onlyStations = c.only;
        Sent sent;
        sendToKitchen(*c.cart, kCategories, context, sendTime(), printer, c.setup, sent.done());
        EXPECT_TRUE(printer->calls.empty());
        // No reply() was given, so the callback has to have run inside sendToKitchen itself. A
        // caller waiting for the answer would otherwise hang whenever nothing is due.
        ASSERT_EQ(sent.calls, 1);
        EXPECT_TRUE(sent.result->isEmpty());
    }
}

// What failed, or found no printer, is kept as a pending job; a retry sends to those
// stations only and the job shrinks by what printed, until it is gone.
TEST(SendToKitchen, PendingStationsAreRetriedUntilPrinted)
{
    const auto owner = noStoreContainer();
    state::ProviderContainer& container = *owner;
    auto& pending = container.notifier(kitchenPendingProvider);
    const PosCartPtr cart = tableCart();
    auto printer = std::make_shared<FakeStationPrinter>();
    KitchenSendContext context;
    context.automatic = true;
    context.tableName = QStringLiteral("T1");
    Sent first;
    sendToKitchen(*cart, kCategories, context, sendTime(), printer, restaurant(), first.done());
    // The bar is not answered for because an automatic send does not include it; its cola is
    // therefore not owed either.
    printer->reply({ { kGrill, outcome(PrintOutcome::failed) }, { kSalad, outcome(PrintOutcome::noPrinter) } });
    ASSERT_EQ(first.calls, 1);
    EXPECT_TRUE(first.result->sent.empty()) << "nothing printed, so nothing may be marked sent";

    // Both lists are owed alike: the grill comes from failed and the salad from notPrinted, which
    // makes two stations and so two pending tickets.
    std::set<QString> owed(first.result->failed.begin(), first.result->failed.end());
    owed.insert(first.result->notPrinted.begin(), first.result->notPrinted.end());
    pending.put(KitchenPendingStations { QStringLiteral("job-1"), cart, owed, context.tableName, std::nullopt, {} });
    EXPECT_EQ(kitchenPendingTickets(container.read(kitchenPendingProvider)), 2);

    // The reprint of the job: a manual send to its stations only.
    auto retry = [&](const StationResults& results) {
        // A copy, as the put at the end replaces the stored job. The job has to exist, so retry
        // cannot be called again once the last station has printed.
        const auto job = std::get<KitchenPendingStations>(*pending.byId(QStringLiteral("job-1")));
        KitchenSendContext again;
        again.tableName = job.tableName;
        // A manual send covers every station with unsent lines, the bar included; this set is what
        // holds the retry to the owed ones. The job's cart is not updated between tries, so the
        // shrinking set alone keeps a printed ticket from coming out twice.
        again.onlyStations = job.stations;
        Sent sent;
        sendToKitchen(*job.cart, kCategories, again, sendTime(), printer, restaurant(), sent.done());
        printer->reply(results);
        EXPECT_EQ(sent.calls, 1);
        std::set<QString> left = job.stations;
        for (const KitchenTicketPlan& done : sent.result->sent)
            left.erase(done.stationId);
        // An empty result means the cart has nothing to print for these stations any more, so the
        // job is cleared and not left to be tried forever. Otherwise it keeps what is left: after
        // the salad prints, {grill, salad} becomes {grill}. Putting a job without stations removes
        // it.
        pending.put(sent.result->isEmpty() ? job.withStations({}) : job.withStations(left));
        // Returned by value, so a later retry that adds a call leaves this one untouched.
        return printer->calls.back();
    };

    const FakeStationPrinter::Call salad
        = retry({ { kGrill, outcome(PrintOutcome::failed) }, { kSalad, outcome(PrintOutcome::printed) } });
    ASSERT_EQ(salad.jobs.size(), 2u) << "the retry prints the owed stations, not the bar";
    EXPECT_EQ(salad.jobs[0].stationId, kGrill);
    EXPECT_EQ(salad.jobs[1].stationId, kSalad);
    EXPECT_EQ(kitchenPendingTickets(container.read(kitchenPendingProvider)), 1);

    const FakeStationPrinter::Call grill = retry({ { kGrill, outcome(PrintOutcome::printed) } });
    ASSERT_EQ(grill.jobs.size(), 1u);
    EXPECT_EQ(grill.jobs[0].stationId, kGrill);
    EXPECT_TRUE(container.read(kitchenPendingProvider).empty());
}

// The counterpart of Sent for cancellations, with the same rule: it must outlive the reply that
// its callback writes into.
struct Storno {
    std::optional<KitchenStornoResult> result;
    int calls = 0;
    KitchenStornoDone done()
    {
        return [this](KitchenStornoResult r) {
            ++calls;
            result = r;
        };
    }
};

// The quantity is what was taken off the line, not what remains on it. The category "hot" leads to
// the grill, which prints by itself.
KitchenStornoLine reducedKebab(int64_t removedMilli)
{
    KitchenStornoLine line;
    line.categoryId = QStringLiteral("hot");
    line.names = { { QStringLiteral("en"), QStringLiteral("Kebab") } };
    line.packQty = 6;
    line.packLabel = QStringLiteral("Box of 6");
    line.quantityMilli = removedMilli;
    return line;
}

TEST(KitchenStorno, PrintsACancellationAtAnAutomaticStation)
{
    auto printer = std::make_shared<FakeStationPrinter>();
    KitchenSendContext context;
    context.tableName = QStringLiteral("T1");
    context.staffName = QStringLiteral("Samir");
    // Set so that its absence below means something: a cancellation ticket leaves the order kind
    // out even when the context has one.
    context.fulfillment = Fulfillment {};
    Storno storno;
    printKitchenStorno(reducedKebab(2000), kCategories, context, sendTime(), printer, restaurant(), storno.done());
    ASSERT_EQ(printer->calls.size(), 1u);
    // The context does not ask for an automatic send, yet a cancellation prints directly all the
    // same.
    EXPECT_TRUE(printer->calls[0].directOnly);
    ASSERT_EQ(printer->calls[0].jobs.size(), 1u);
    const StationPrintJob& job = printer->calls[0].jobs[0];
    EXPECT_EQ(job.stationId, kGrill);
    EXPECT_TRUE(job.data.cancelled);
    EXPECT_EQ(job.data.tableName, QStringLiteral("T1"));
    EXPECT_EQ(job.data.staffName, QStringLiteral("Samir"));
    EXPECT_EQ(job.data.fulfillment, std::nullopt);
    ASSERT_EQ(job.data.lines.size(), 1u);
    // The removed 2 pieces stand on the ticket as a positive quantity; the cancelled flag alone
    // tells it from an order.
    EXPECT_EQ(job.data.lines[0].quantityMilli, 2000);
    EXPECT_EQ(job.data.lines[0].packQty, 6);
    EXPECT_EQ(job.data.lines[0].packLabel, QStringLiteral("Box of 6"));

    printer->reply({ { kGrill, outcome(PrintOutcome::printed) } });
    ASSERT_EQ(storno.calls, 1);
    EXPECT_EQ(storno.result->stationId, kGrill);
    EXPECT_FALSE(storno.result->failed());
}

// A cancellation that reached no printer is reported, so that the till can tell the
// cashier; one that was not due is not.
TEST(KitchenStorno, OutcomesThatNeedANotice)
{
    struct Case {
        const char* name;
        StationResults results;
        bool failed;
    };
    // Stricter than a send: there is no separate list for what was not printed, so a missing
    // printer, an empty answer and no answer at all each count as failed. Only printed and shared
    // pass.
    const Case cases[] = {
        { "printed", { { kGrill, outcome(PrintOutcome::printed) } }, false },
        { "shared", { { kGrill, outcome(PrintOutcome::shared) } }, false },
        { "failed", { { kGrill, outcome(PrintOutcome::failed) } }, true },
        { "no connected printer", { { kGrill, outcome(PrintOutcome::noPrinter) } }, true },
        { "no answer for the station", {}, true },
        { "the station is switched off on this device", { { kGrill, std::nullopt } }, true },
    };
    const AppLocalizations en = lookupAppLocalizations(AppLocale::fromTag(QStringLiteral("en")));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto printer = std::make_shared<FakeStationPrinter>();
        Storno storno;
        printKitchenStorno(reducedKebab(1000), kCategories, {}, sendTime(), printer, restaurant(), storno.done());
        printer->reply(c.results);
        ASSERT_EQ(storno.calls, 1);
        EXPECT_EQ(storno.result->failed(), c.failed);
        // The notice shows the station's name from the setup, "Grill", while the result carries
        // only its id.
        EXPECT_EQ(kitchenStornoNotice(en, restaurant(), *storno.result),
            c.failed ? std::optional(QStringLiteral("Cancellation not printed at: Grill")) : std::nullopt);
    }
}

TEST(KitchenStorno, NothingIsDueWithoutAnAutomaticStation)
{
    // Both lines are a real reduction of 1 piece and differ from the kebab only in category, so
    // the missing ticket is down to where they would print.
    KitchenStornoLine cola = reducedKebab(1000);
    cola.categoryId = QStringLiteral("drinks");
    KitchenStornoLine bread = reducedKebab(1000);
    bread.categoryId = QStringLiteral("bread");
    struct Case {
        const char* name;
        KitchenStornoLine line;
        KitchenSetup setup;
    };
    const Case cases[] = {
        { "printing off", reducedKebab(1000), KitchenSetup::disabled() },
        { "nothing removed", reducedKebab(0), restaurant() },
        { "a station that prints only on demand", cola, restaurant() },
        { "a line that prints nowhere", bread, restaurant() },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto printer = std::make_shared<FakeStationPrinter>();
        Storno storno;
        printKitchenStorno(c.line, kCategories, {}, sendTime(), printer, c.setup, storno.done());
        EXPECT_TRUE(printer->calls.empty());
        ASSERT_EQ(storno.calls, 1);
        // No station in the result is how "nothing was due" differs from a failure, which keeps
        // its station id and gives a notice.
        EXPECT_EQ(storno.result->stationId, std::nullopt);
        EXPECT_FALSE(storno.result->failed());
        EXPECT_EQ(kitchenStornoNotice(
                      lookupAppLocalizations(AppLocale::fromTag(QStringLiteral("en"))), c.setup, *storno.result),
            std::nullopt);
    }
}

TEST(KitchenUnsentCount, AtATableOnlyStationsThatDoNotPrintByThemselves)
{
    // Counts lines, not pieces: the kebab adds one although only 1 of its 3 is new, and the 2
    // colas add one as well.
    EXPECT_EQ(kitchenUnsentCount(*tableCart(), restaurant(), kCategories, false), 4)
        << "kebab, custom, cola and salad; soup is sent and bread prints nowhere";
    EXPECT_EQ(kitchenUnsentCount(*tableCart(), restaurant(), kCategories, true), 1) << "only the cola at the bar";
    EXPECT_EQ(kitchenUnsentCount(*tableCart(), KitchenSetup::disabled(), kCategories, false), 0);
}

// The cart is the shared empty one, since the list tests look only at the id and the stations.
KitchenPendingStations stationsJob(const char* id, std::set<QString> stations)
{
    return KitchenPendingStations { QString::fromLatin1(id), PosCart::empty(), std::move(stations), std::nullopt,
        std::nullopt, std::nullopt };
}

TEST(KitchenPending, PutReplacesInPlaceAndDropsJobsWithoutStations)
{
    const auto owner = noStoreContainer();
    state::ProviderContainer& container = *owner;
    int notices = 0;
    // The subscription is held to the end of the test; the counter is read right after each
    // change, with no events drained in between.
    const auto subscription = container.listen(kitchenPendingProvider, [&](const auto*, const auto&) { ++notices; });
    auto& pending = container.notifier(kitchenPendingProvider);
    pending.put(KitchenPendingRound { QStringLiteral("r1"), QStringLiteral("t1"), QStringLiteral("round-1") });
    pending.put(stationsJob("s1", { kGrill, kBar, kSalad }));
    // A round counts as one ticket and a stations job as one per station: 1 + 3 = 4.
    EXPECT_EQ(kitchenPendingTickets(container.read(kitchenPendingProvider)), 4);

    pending.put(stationsJob("s1", { kGrill, kSalad }));
    pending.put(KitchenPendingRound { QStringLiteral("r2"), QStringLiteral("t2"), QStringLiteral("round-2") });
    const KitchenPendingList& jobs = container.read(kitchenPendingProvider);
    ASSERT_EQ(jobs.size(), 3u);
    EXPECT_EQ(pendingIdOf(jobs[1]), QStringLiteral("s1")) << "a job put again keeps its place";
    // Again 4, but made up differently: r1 gives 1, the reduced s1 gives 2 and r2 gives 1.
    EXPECT_EQ(kitchenPendingTickets(jobs), 4);
    const int before = notices;

    // A job without stations is not added, even under an id the list does not know, and removing
    // an unknown id does nothing. Listeners hear of neither.
    pending.put(stationsJob("new", {}));
    pending.remove(QStringLiteral("unknown"));
    EXPECT_EQ(notices, before) << "neither changed the list";
    EXPECT_EQ(container.read(kitchenPendingProvider).size(), 3u);

    // For an id that is in the list, the same empty set takes the job out.
    pending.put(stationsJob("s1", {}));
    EXPECT_EQ(pending.byId(QStringLiteral("s1")), std::nullopt);
    pending.remove(QStringLiteral("r1"));
    ASSERT_EQ(container.read(kitchenPendingProvider).size(), 1u);
    EXPECT_EQ(pendingIdOf(*pending.byId(QStringLiteral("r2"))), QStringLiteral("r2"));
    // One notice for dropping s1 and one for removing r1; looking a job up by id gives none.
    EXPECT_EQ(notices, before + 2);
}

class KitchenStoreTest : public tarlex::test::TillFixture {
protected:
    // Writes a store whose single station prints by itself and that allows pickup. The trade can
    // be chosen, as it decides whether the kitchen setup applies at all.
    void addRestaurant(const QString& businessType = QStringLiteral("RESTAURANT"))
    {
        addStore([&](StoresCompanion& store) {
            store.businessTypeKey = businessType;
            store.kitchenPrintEnabled = true;
            store.printStations = PrintStations { PrintStation { kGrill, QStringLiteral("Grill"), true } };
            store.pickupEnabled = true;
        });
    }
};

TEST_F(KitchenStoreTest, SetupFollowsTheStoreAndItsTrade)
{
    addRestaurant();
    // Held for the whole test so that the provider goes on following the store row between the two
    // reads.
    const auto subscription = container->listen(kitchenSetupProvider, [](const auto*, const auto&) {});
    tarlex::test::drainEvents();
    KitchenSetup setup = container->read(kitchenSetupProvider);
    EXPECT_TRUE(setup.enabled);
    EXPECT_EQ(setup.defaultStationId(), kGrill);
    EXPECT_EQ(setup.fulfillments, std::vector<FulfillmentType> { FulfillmentType::pickup });

    // Only the trade changes; the print switch, the station and pickup stay set in the row. The
    // setup must still become disabled(), so the trade outranks the stored switches.
    db().execute(QStringLiteral("UPDATE stores SET business_type_key = 'SUPERMARKET'"));
    // The statement goes past the repositories, so the table is marked as written by hand for the
    // queries that watch it. Draining events then lets the new row reach the provider before it is
    // read.
    db().markWritten(QStringLiteral("stores"));
    tarlex::test::drainEvents();
    EXPECT_EQ(container->read(kitchenSetupProvider), KitchenSetup::disabled()) << "a trade without tables or kitchen";
}

TEST_F(KitchenStoreTest, AnotherStoreEmptiesThePendingJobs)
{
    addRestaurant();
    const auto subscription = container->listen(kitchenPendingProvider, [](const auto*, const auto&) {});
    tarlex::test::drainEvents();
    auto& pending = container->notifier(kitchenPendingProvider);
    pending.put(stationsJob("s1", { kGrill }));
    // The row changes but its id does not, so pending jobs must not be tied to the store row as a
    // whole: a mere rename would lose tickets that are still owed.
    db().execute(QStringLiteral("UPDATE stores SET name = 'Renamed'"));
    db().markWritten(QStringLiteral("stores"));
    tarlex::test::drainEvents();
    EXPECT_EQ(container->read(kitchenPendingProvider).size(), 1u) << "an edit of the same store keeps the jobs";

    // A new id stands for a change of store. The jobs belong to the old store's kitchen and have
    // to be gone once the change has come through.
    db().execute(QStringLiteral("UPDATE stores SET id = 's2'"));
    db().markWritten(QStringLiteral("stores"));
    tarlex::test::drainEvents();
    EXPECT_TRUE(container->read(kitchenPendingProvider).empty());
}

} // namespace

} // namespace kitchen_send_test
