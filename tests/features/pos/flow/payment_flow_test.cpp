/*
 * Drives PaymentFlow from the confirmed payment through the booking to the steps after the sale,
 * on a seeded store with the till's own services. A test changes single functions of the booking
 * or the services, opens a flow, confirms it, waits until it is no longer busy and then reads the
 * flow, the database and what the fixture recorded. The flow's callbacks write into counters and
 * lists of the fixture, which live for the whole test, so looped cases clear them or compare with
 * an earlier value. The two held printers keep the flow's callback, which lets the test choose
 * when a print is answered and with what.
 */
#include "app_state/session/app_session.h"
#include "app_state/session/unlock.h"
#include "core/errors.h"
#include "data/db/table_access.h"
#include "data/providers/data_providers.h"
#include "data/providers/kv_repository_provider.h"
#include "data/providers/order_repository_provider.h"
#include "data/providers/store_repository_provider.h"
#include "data/providers/table_bill_repository_provider.h"
#include "data/repositories/currency_repository.h"
#include "data/repositories/order_repository.h"
#include "data/repositories/store_repository.h"
#include "data/repositories/table_bill_repository.h"
#include "features/pos/flow/payment_flow.h"
#include "features/pos/state/after_sale_error.h"
#include "features/pos/state/payment_booking.h"
#include "features/pos/state/pos_cart_controller.h"
#include "features/pos/state/pos_providers.h"
#include "features/pos/state/table_bill_drafts.h"
#include "features/pos/state/till_ports.h"
#include "services/print_service/print_service.h"
#include "services/print_service/print_service_providers.h"

#include "features/pos/pos_test_carts.h"
#include "support/event_loop.h"
#include "support/seeded_store.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <utility>

namespace tarlex::pos {
namespace payment_flow_test {
namespace {

const QString kIqd = QStringLiteral("IQD");

// Holds every after-sale job until the test answers it.
class HeldReceiptPrinter final : public SaleReceiptPrinter {
public:
    // Only the newest callback is kept, while the list of orders grows: a second job started
    // before the first is answered drops the first one's callback.
    void afterSale(const QString& orderId, AfterSaleDone done) override
    {
        orders.push_back(orderId);
        pending = std::move(done);
    }
    std::vector<QString> orders;
    // Tests take this out with std::exchange, leaving it empty, so an answer is given once and a
    // filled callback means that a job is waiting.
    AfterSaleDone pending;
};

// Holds the two ways of printing a receipt until the test answers them; the other prints are
// answered within the call.
class HeldPrintService final : public PrintService {
public:
    void printReceipt(const QString& orderId, bool reprint, PrintResultDone done) override
    {
        receipts.push_back(orderId);
        EXPECT_FALSE(reprint) << "the success view's print is the first print of the receipt";
        pending = std::move(done);
    }
    void printReceiptThroughDialog(const QString& orderId, PrintResultDone done) override
    {
        throughDialog.push_back(orderId);
        pending = std::move(done);
    }
    std::vector<QString> throughDialog;
    void printTestPage(PrintResultDone done) override { done(PrintResult::of(PrintOutcome::printed)); }
    // The till prints no shift reports or statements.
    void printShiftReport(const QString&, PrintResultDone done) override
    {
        done(PrintResult::of(PrintOutcome::noPrinter));
    }
    void printCustomerStatement(const QString&, PrintResultDone done) override
    {
        done(PrintResult::of(PrintOutcome::noPrinter));
    }
    std::vector<QString> receipts;
    // Shared by the direct print and the one through the dialog, so one has to be answered before
    // the other starts or its callback is lost.
    PrintResultDone pending;
};

// The seeded store as a supermarket selling in dinar with cash rounded up to 250, its only
// member a cashier, two products, and the device's code.
void seedFlowStore(AppDatabase& app)
{
    const QDateTime now = tarlex::testing::seededStoreTime();
    StoresCompanion store;
    store.businessTypeKey = QStringLiteral("SUPERMARKET");
    store.cashRoundingStep = 250;
    update(app.db(), app.stores(), store, QStringLiteral("\"id\" = ?"), { QStringLiteral("s1") });
    CurrenciesCompanion currency = CurrenciesCompanion::insert(kIqd, kIqd);
    // Without minor units an amount is in whole dinars: 1100 in a cart line is 1,100 dinars, not
    // 11.
    currency.minorUnits = 0;
    currency.roundingStepMinor = 250;
    // Replacing lets this succeed also where the store already has a row with the same key; the
    // link to the store below does the same.
    insert(app.db(), app.currencies(), currency, InsertMode::insertOrReplace);
    StoreCurrenciesCompanion link = StoreCurrenciesCompanion::insert(QStringLiteral("s1"), kIqd);
    link.isPrimary = true;
    link.isActive = true;
    insert(app.db(), app.storeCurrencies(), link, InsertMode::insertOrReplace);
    MembersCompanion member = MembersCompanion::insert(
        QStringLiteral("c1"), QStringLiteral("s1"), QStringLiteral("c1"), QStringLiteral("CASHIER"), now);
    member.isActive = true;
    member.withoutPin = true;
    insert(app.db(), app.members(), member);
    // Carts that are meant to be sold use these two ids only. A line with another product id makes
    // the booking end with unknownProducts.
    for (const char* id : { "p1", "p2" })
        insert(app.db(), app.products(),
            ProductsCompanion::insert(QString::fromLatin1(id), QStringLiteral("s1"), now, now));
    insert(app.db(), app.kvEntries(), KvEntriesCompanion::insert(QStringLiteral("deviceCode"), QStringLiteral("A")),
        InsertMode::insertOrUpdate);
}

// That store with its cashier signed in, and the till's cart, booking and printers as the
// till wires them; the test changes single services.
class PaymentFlowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The member is dereferenced unchecked, so the seeding must have inserted c1 before this
        // runs. It has, because the seeded store is a member of the fixture and is built before
        // SetUp.
        app_state::unlockMember(*container, *container->read(storeRepositoryProvider)->member(QStringLiteral("c1")));
    }

    AppDatabase& db() { return *container->read(appDatabaseProvider); }

    // Built anew from the stored row at every call, so the payment and the table rounds of a test
    // work with the same store, currency and device.
    PosSetup setup()
    {
        PosSetup s;
        s.store = *container->read(storeRepositoryProvider)->currentStore();
        s.currency = kIqd;
        s.terminalId = QStringLiteral("term1");
        s.deviceId = QStringLiteral("dev1");
        return s;
    }

    // The till's services with the booking changed by `tamper`.
    PaymentFlowServices services(std::function<void(PaymentBooking&)> tamper = {})
    {
        PaymentFlowServices s = tillPorts(*container).payment;
        if (tamper) {
            // The services hand out the booking through a function, so the change is applied again
            // to whatever booking it makes. State that must last over several confirmations, such
            // as a count of failures, therefore belongs in the test and not in the booking.
            const std::function<PaymentBooking()> real = s.booking;
            s.booking = [real, tamper] {
                PaymentBooking booking = real();
                tamper(booking);
                // The pieces changed here are the interface thread's: the booking runs in place.
                booking.aside = {};
                return booking;
            };
        }
        return s;
    }

    // Puts the cart on the till and starts paying it.
    std::unique_ptr<PaymentFlow> open(
        const PosCartPtr& cart, PaymentFlowServices with, const std::function<void(PaymentRequest&)>& adjust = {})
    {
        // The till and the request get the same cart. That is what lets tillCartEmpty tell whether
        // the booked sale was taken off the till.
        container->notifier(posCartProvider).replace(cart);
        PaymentRequest request;
        request.setup = setup();
        request.cart = cart;
        request.user = app_state::SessionUser { QStringLiteral("c1"), QStringLiteral("c1"), QStringLiteral("CASHIER") };
        // The order id is noted before the test's own action runs, because that action may throw
        // and the call would then go unrecorded.
        request.onPaid = [this](const SaleResult& result, const PosCartPtr&) {
            paid.push_back(result.orderId);
            if (onPaid)
                onPaid();
        };
        request.onNextCode = [this](const QString& code) { nextCodes.push_back(code); };
        // Runs after the defaults are set, so a test can add a table or replace what was filled in
        // above.
        if (adjust)
            adjust(request);
        // These callbacks hold the fixture by pointer; the flows are locals of the test bodies and
        // end before it does.
        PaymentFlowEvents events;
        events.changed = [this] { ++changes; };
        events.autoPrinted = [this](const PrintResult& outcome) { autoPrinted.push_back(outcome); };
        events.receiptNotPrinted = [this](const PrintResult& outcome) { notPrinted.push_back(outcome.outcome); };
        // The last argument is told how the payment closed. Calls are counted as well as stored,
        // so closing twice would show as a count of 2.
        return std::make_unique<PaymentFlow>(
            std::move(with), std::move(request), std::move(events), [this](std::optional<SaleResult> result) {
                ++answers;
                answer = std::move(result);
            });
    }

    // Until the confirmed booking ended, as the flow reports it.
    static void waitForBooking(const PaymentFlow& flow)
    {
        // Events are processed while waiting, so a booking that answers through the event loop can
        // finish. The check is not fatal: after the limit the test goes on and its later checks
        // fail too.
        EXPECT_TRUE(tarlex::test::processEventsUntil([&] { return !flow.busy(); }, 10000)) << "the booking did not end";
    }

    // Counts the rows themselves, so a test can tell what was committed even where the flow
    // reports a failure.
    int64_t orderCount()
    {
        Statement statement = db().db().prepare(QStringLiteral("SELECT COUNT(*) FROM orders"));
        EXPECT_TRUE(statement.step());
        return statement.integer(0);
    }
    int64_t paymentCount()
    {
        Statement statement = db().db().prepare(QStringLiteral("SELECT COUNT(*) FROM order_payments"));
        EXPECT_TRUE(statement.step());
        return statement.integer(0);
    }
    bool tillCartEmpty() { return container->read(posCartProvider)->lines.empty(); }

    // A new table with one round of two p1 at 1,100, and the payment of its bill.
    PosCartPtr tableWithOneRound(std::optional<TablePayment>& payment)
    {
        // Every call takes a new table, t1 and then t2, so looped cases do not add rounds to each
        // other's bill.
        tableId = QStringLiteral("t%1").arg(++tableSerial);
        addRound(QStringLiteral("round1"), 1100);
        const PosTax billTax = billTaxOf(setup());
        const std::optional<TableBill> bill = container->read(tableBillRepositoryProvider)->bill(tableId);
        EXPECT_TRUE(bill.has_value());
        // The payment names the rounds the bill has now. A round added later is not among them,
        // which is how the settlement comes to see a changed bill. A missing bill has failed the
        // check above already; the empty list just avoids dereferencing it.
        payment = TablePayment { tableId, bill ? bill->roundIds() : std::vector<QString> {}, billTax,
            [this] { ++settled; }, [this] { ++billGone; } };
        return tableBillCart(bill, *PosCart::empty(), billTax);
    }
    // A round of two p1 on the last table; `name` tells it from the table's other rounds.
    void addRound(const QString& name, int64_t unitPriceMinor)
    {
        // Table and round name together make the id, such as t1-round1 with the line
        // t1-round1-line, so the same round name can be used on several tables. The table id must
        // be set first, which tableWithOneRound does.
        const QString roundId = tableId + QStringLiteral("-") + name;
        // Quantities are in thousandths: 2000 is two pieces, so a unit price of 1100 makes a round
        // of 2,200.
        PosCartLine line = test::productLine("l", "p1", unitPriceMinor, 2000);
        line.id = roundId + QStringLiteral("-line");
        PosCart cart = *test::cartOf({ line });
        cart.tableId = tableId;
        container->read(tableBillRepositoryProvider)
            ->addRound(buildRoundDraft(
                cart, QStringLiteral("c1"), PosChannel::desktop, roundId, setup(), std::nullopt, tableId));
    }

    // Both printers are declared before the seeded store because its initializer passes them on as
    // overrides, and members are initialized in the order of their declaration.
    std::shared_ptr<HeldReceiptPrinter> receiptPrinter = std::make_shared<HeldReceiptPrinter>();
    std::shared_ptr<HeldPrintService> printService = std::make_shared<HeldPrintService>();
    tarlex::testing::SeededStore seeded { nullptr, "offline", seedFlowStore,
        {
            saleReceiptPrinterProvider.overrideWithValue(std::shared_ptr<SaleReceiptPrinter>(receiptPrinter)),
            printServiceProvider.overrideWithValue(std::shared_ptr<PrintService>(printService)),
        } };
    // A reference into the seeded store, not a second owner, so it has to come after that member.
    std::unique_ptr<state::ProviderContainer>& container = seeded.container;
    std::vector<QString> paid;
    std::function<void()> onPaid;
    std::vector<QString> nextCodes;
    // Outcomes of the print that follows the sale by itself; the next list has those of receipts
    // the cashier asked for that did not print.
    std::vector<PrintResult> autoPrinted;
    std::vector<PrintOutcome> notPrinted;
    int changes = 0;
    int answers = 0;
    int settled = 0;
    int billGone = 0;
    int tableSerial = 0;
    QString tableId;
    // Empty before the payment closes and also when it closes without a sale; only the count of
    // answers tells the two apart.
    std::optional<SaleResult> answer;
};

// A line with an id of its own: order items are stored under their line's id.
PosCartLine uniqueLine(const char* productId, int64_t unitPriceMinor, int64_t quantityMilli)
{
    // Static, so the numbers go on across the cases and tests of one run and no id comes twice.
    static int serial = 0;
    PosCartLine line = test::productLine("l", productId, unitPriceMinor, quantityMilli);
    line.id = QStringLiteral("flow-line-%1").arg(++serial);
    return line;
}

// 2 × 1,100 and 1 × 1,400 dinars: 3,600, cash-rounded up to 3,750.
PosCartPtr threeItems()
{
    return test::cartOf({ uniqueLine("p1", 1100, 2000), uniqueLine("p2", 1400, 1000) });
}

// When creating the sale throws, the flow looks once for an order under the session's id before it
// reports a failure. The cases differ in whether that order exists and whether the look-up works.
TEST_F(PaymentFlowTest, ASaleWhoseReplyWasLostIsFoundBookedUnderTheSessionsId)
{
    struct Case {
        const char* name;
        bool written; // the order was committed before the failure
        bool lookupFails;
        bool booked; // the flow shows the sale as booked
    };
    const Case cases[] = {
        { "committed, the reply lost", true, false, true },
        { "committed, the look-up failing too", true, true, false },
        { "nothing committed", false, false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        paid.clear();
        receiptPrinter->orders.clear();
        const int64_t ordersBefore = orderCount();
        // Only the first attempt fails: the count goes to 0 with it, so the second confirmation
        // reaches the real booking undisturbed.
        int failing = 1;
        int lookups = 0;
        auto flow = open(threeItems(), services([&](PaymentBooking& booking) {
            // A copy taken before the functions are replaced; calling through the booking itself
            // would make the replacement call itself without end.
            const PaymentBooking real = booking;
            booking.createSale = [&, real](const SaleDraft& draft) {
                // Thrown before the real call, so no order is written in this case.
                if (failing > 0 && !c.written) {
                    --failing;
                    throw StateError(QStringLiteral("Verbindung verloren"));
                }
                const SaleResult result = real.createSale(draft);
                // Here the sale is already committed when the error is thrown. The first call sees
                // 1, throws and leaves 0; a second call sees 0 and returns the result.
                if (failing-- > 0)
                    throw StateError(QStringLiteral("Verbindung verloren"));
                return result;
            };
            booking.bookedSale = [&, real](const QString& id) {
                // Counted before the failure below, so a look-up that throws counts as one too.
                ++lookups;
                if (c.lookupFails)
                    throw StateError(QStringLiteral("Datenbank belegt"));
                return real.bookedSale(id);
            };
        }));
        const QString sessionId = flow->session().id();
        flow->confirm();
        waitForBooking(*flow);
        EXPECT_EQ(lookups, 1);
        EXPECT_FALSE(flow->busy());
        ASSERT_EQ(flow->result().has_value(), c.booked);
        EXPECT_EQ(flow->failed(), !c.booked);
        // This follows what was written, not what the flow shows: in the second case the flow
        // reports a failure although one order was added.
        EXPECT_EQ(orderCount(), ordersBefore + (c.written ? 1 : 0));
        if (c.booked) {
            EXPECT_EQ(flow->result()->orderId, sessionId);
            EXPECT_FALSE(flow->result()->replayed);
            EXPECT_EQ(paid, std::vector<QString> { sessionId }) << "the after-sale action runs for a found sale";
            EXPECT_TRUE(tillCartEmpty());
            EXPECT_EQ(receiptPrinter->orders, std::vector<QString> { sessionId });
            continue;
        }
        EXPECT_EQ(flow->failure(), PaymentFailure::failed);
        EXPECT_TRUE(paid.empty());
        EXPECT_FALSE(tillCartEmpty()) << "a failed sale leaves the till's cart as it was";
        // The session keeps its id after a failure. The next confirmation depends on that, as a
        // new id would book a second order beside the one already committed.
        EXPECT_EQ(flow->session().id(), sessionId);

        // The cashier confirms again: the same session books at most one order, and the
        // after-sale action runs once, also when the order was there already.
        flow->confirm();
        waitForBooking(*flow);
        ASSERT_TRUE(flow->result().has_value());
        EXPECT_EQ(flow->result()->orderId, sessionId);
        // In the second case the order was there from the first attempt, so the result is marked
        // as replayed; in the third it is created only now.
        EXPECT_EQ(flow->result()->replayed, c.written);
        EXPECT_EQ(paid, std::vector<QString> { sessionId });
        // One order more than before in both failed cases: from the first attempt in one, from the
        // second in the other.
        EXPECT_EQ(orderCount(), ordersBefore + 1);
    }
}

TEST_F(PaymentFlowTest, ATableSettlementIsNotLookedUpAfterAFailure)
{
    std::optional<TablePayment> table;
    const PosCartPtr bill = tableWithOneRound(table);
    int lookups = 0;
    auto flow = open(bill, services([&](PaymentBooking& booking) {
        booking.settle = [](const TableSettlementDraft&) -> SettleResult {
            throw StateError(QStringLiteral("Verbindung verloren"));
        };
        // Answers with a sale on purpose. If the flow did ask after a failed settlement, it would
        // show that foreign order as booked instead of the failure.
        booking.bookedSale = [&](const QString&) -> std::optional<SaleResult> {
            ++lookups;
            return SaleResult { QStringLiteral("elsewhere"), QStringLiteral("A-1"), false };
        };
    }),
        [&](PaymentRequest& r) { r.table = table; });
    flow->payExact();
    waitForBooking(*flow);
    EXPECT_EQ(flow->failure(), PaymentFailure::failed);
    EXPECT_EQ(lookups, 0);
    EXPECT_EQ(settled, 0);
}

TEST_F(PaymentFlowTest, EachFailureOfTheBookingHasItsOwnOutcomeAndLeavesThePaymentAsItWas)
{
    struct Case {
        const char* name;
        bool table;
        std::function<void(PaymentBooking&)> tamper;
        PaymentFailure failure;
    };
    // The error is captured with its exact type, so it is thrown as that type and the flow can
    // tell a bill without rounds from other failures.
    const auto settleThrows = [](auto error) {
        return [error](PaymentBooking& booking) {
            booking.settle = [error](const TableSettlementDraft&) -> SettleResult { throw error; };
        };
    };
    const Case cases[] = {
        { "a bill this device may not settle", true,
            settleThrows(TableBillWithoutRoundsException(QStringLiteral("t1"), QStringLiteral("o-web"))),
            PaymentFailure::noRounds },
        { "a changed bill that cannot be read again", true,
            [](PaymentBooking& booking) {
                // A changed bill makes the flow read it again, and here that reading throws. The
                // outcome is an ordinary failure: the payment is neither renewed nor closed as it
                // would be for a bill that is gone.
                booking.settle = [](const TableSettlementDraft&) -> SettleResult {
                    throw TableBillChangedException({ QStringLiteral("round1"), QStringLiteral("round2") });
                };
                booking.bill = [](const QString&) -> std::optional<TableBill> {
                    throw StateError(QStringLiteral("Datenbank belegt"));
                };
            },
            PaymentFailure::failed },
        { "any other failure of a settlement", true, settleThrows(std::runtime_error("disk full")),
            PaymentFailure::failed },
        { "any other failure of a sale", false,
            [](PaymentBooking& booking) {
                booking.createSale = [](const SaleDraft&) -> SaleResult { throw std::runtime_error("disk full"); };
            },
            PaymentFailure::failed },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Stays empty in the sale case, and an empty table in the request makes the flow create a
        // sale instead of settling a bill.
        std::optional<TablePayment> table;
        const PosCartPtr cart = c.table ? tableWithOneRound(table) : threeItems();
        auto flow = open(cart, services(c.tamper), [&](PaymentRequest& r) { r.table = table; });
        // A copy from before the confirmation, so the comparison below covers the whole session
        // and not just its id.
        const PaymentSession before = flow->session();
        flow->confirm();
        waitForBooking(*flow);
        EXPECT_EQ(flow->failure(), c.failure);
        EXPECT_FALSE(flow->busy());
        EXPECT_FALSE(flow->result().has_value());
        EXPECT_FALSE(flow->closed());
        EXPECT_EQ(flow->session(), before);
        EXPECT_EQ(flow->cart(), cart);
        EXPECT_TRUE(paid.empty());
        EXPECT_EQ(settled, 0);
        EXPECT_FALSE(tillCartEmpty());
        EXPECT_TRUE(receiptPrinter->orders.empty());
        // An absolute count is enough because none of these cases completes a payment, so there is
        // nothing left over from the one before.
        EXPECT_EQ(paymentCount(), 0) << "nothing was paid";
        // The next change of the payment takes the notice away.
        flow->update([](const PaymentSession& s) { return s.input(QStringLiteral("5")); });
        EXPECT_EQ(flow->failure(), PaymentFailure::none);
    }
}

TEST_F(PaymentFlowTest, LinesOfProductsTheShopDoesNotHaveAreNamedInCartOrder)
{
    const auto named = [](const char* id, const char* productId, const char* name) {
        PosCartLine line = test::productLine(id, productId, 1000, 1000);
        line.nameI18n = { { QStringLiteral("en"), QString::fromLatin1(name) } };
        return line;
    };
    // The ids are chosen so that order and repetition show: zz-gone stands before aa-gone, which
    // sorting would turn round, and it comes twice under two names, which merging by product would
    // reduce to one.
    const PosCartPtr cart = test::cartOf({ named("l1", "zz-gone", "Zaatar"), named("l2", "p1", "Bread"),
        named("l3", "aa-gone", "Apricots"), named("l4", "zz-gone", "Zaatar, the large bag") });
    // Bread is known: only the other three are named.
    auto flow = open(cart, services());
    flow->payExact();
    waitForBooking(*flow);
    EXPECT_EQ(flow->failure(), PaymentFailure::unknownProducts);
    std::vector<QString> names;
    for (const LocalizedText& name : flow->unknownProducts())
        names.push_back(pickI18n(name, QStringLiteral("en")));
    EXPECT_EQ(names,
        (std::vector<QString> {
            QStringLiteral("Zaatar"), QStringLiteral("Apricots"), QStringLiteral("Zaatar, the large bag") }));
    // One unknown product refuses the whole sale; the line with bread is not booked on its own.
    EXPECT_EQ(orderCount(), 0);

    // A confirmation that starts again forgets the names of the last one.
    flow->confirm();
    waitForBooking(*flow);
    EXPECT_EQ(flow->failure(), PaymentFailure::unknownProducts);
    // Three names and not six: the second attempt replaced the list of the first.
    EXPECT_EQ(flow->unknownProducts().size(), 3u);
    flow->chooseMode(PayMode::cash);
    EXPECT_TRUE(flow->unknownProducts().empty());
}

TEST_F(PaymentFlowTest, ATableBillThatChangedIsReadAgainAndOneThatWentClosesThePayment)
{
    std::optional<TablePayment> table;
    const PosCartPtr bill = tableWithOneRound(table);
    auto flow = open(bill, services(), [&](PaymentRequest& r) { r.table = table; });
    // Two pieces at 1,100 make 2,200, an amount that needs no rounding up for cash only if the
    // total is left as it is, as here.
    EXPECT_EQ(flow->session().total(), 2200);
    // Another device adds a round while the bill is being paid.
    addRound(QStringLiteral("round2"), 500);
    // Electronic is chosen so that the return to cash after the bill is read again can be seen.
    flow->chooseMode(PayMode::electronic);
    const QString firstSession = flow->session().id();
    flow->confirm();
    waitForBooking(*flow);
    EXPECT_FALSE(flow->failed());
    EXPECT_FALSE(flow->busy());
    EXPECT_FALSE(flow->result().has_value());
    // The added round is two pieces at 500, so 2,200 + 1,000 = 3,200. The changed bill is reported
    // through the new total, not as a failure, and nothing is settled yet.
    EXPECT_EQ(flow->newTotal(), 3200);
    EXPECT_EQ(flow->session().total(), 3200);
    EXPECT_NE(flow->session().id(), firstSession) << "the new total is a new payment";
    EXPECT_EQ(flow->mode(), PayMode::cash);
    EXPECT_EQ(flow->cart()->lines.size(), 2u);
    EXPECT_EQ(settled, 0);

    // The payment now holds the rounds as read again, so the same bill that was turned down before
    // is settled by this confirmation.
    flow->confirm();

    waitForBooking(*flow);
    ASSERT_TRUE(flow->result().has_value());
    EXPECT_EQ(settled, 1);
    EXPECT_FALSE(container->read(tableBillRepositoryProvider)->bill(tableId).has_value());
    const std::optional<OrderDetail> stored
        = container->read(orderRepositoryProvider)->orderDetail(flow->result()->orderId);
    ASSERT_TRUE(stored.has_value());
    // The stored order carries both rounds, which shows that the one added in between was paid as
    // well.
    EXPECT_EQ(stored->order.totalMinor, 3200);

    // Paid on another device in between: the payment closes without a sale.
    auto second = open(bill, services([](PaymentBooking& booking) {
        // An empty list of rounds together with a bill that reads as missing stands for a table
        // already paid, whatever the database holds for it at this point.
        booking.settle = [](const TableSettlementDraft&) -> SettleResult { throw TableBillChangedException({}); };
        booking.bill = [](const QString&) -> std::optional<TableBill> { return std::nullopt; };
    }),
        [&](PaymentRequest& r) { r.table = table; });
    // Counted from here, so the single answer below belongs to the second payment.
    answers = 0;
    second->confirm();
    waitForBooking(*second);
    EXPECT_EQ(billGone, 1);
    EXPECT_TRUE(second->closed());
    EXPECT_EQ(answers, 1);
    EXPECT_FALSE(answer.has_value());
    EXPECT_FALSE(second->busy());
}

// After the order is booked an exception no longer fails the payment; the flow only notes which
// step went wrong. The same step reported twice is named once, and an error of unknown type from
// the till's action is put down to both the kitchen and the display.
TEST_F(PaymentFlowTest, AStepThatFailsAfterTheBookingIsNamedAndTheSaleStands)
{
    struct Case {
        const char* name;
        std::function<void()> onPaid;
        bool cartFails;
        std::vector<AfterSaleFailure> named;
    };
    const Case cases[] = {
        { "the kitchen, reported twice",
            [] {
                throw AfterSaleError({ AfterSaleStep::kitchen, AfterSaleStep::kitchen });
            },
            false, { AfterSaleFailure::kitchen } },
        { "an unknown failure of the till's action", [] { throw std::runtime_error("display gone"); }, false,
            { AfterSaleFailure::kitchen, AfterSaleFailure::display } },
        { "emptying the till's cart", {}, true, { AfterSaleFailure::cart } },
        { "nothing", {}, false, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty function is skipped when the payment is done, so the last two cases run with no
        // action of the till.
        onPaid = c.onPaid;
        PaymentFlowServices with = services();
        if (c.cartFails)
            with.takePaidFromTillCart = [](const PosCartPtr&) { throw StateError(QStringLiteral("Speicher voll")); };
        // Fails in every case, also in the one that expects no names: a failed nudge to
        // synchronize is not reported to the cashier.
        with.nudgeSync = [] { throw std::runtime_error("offline"); };
        auto flow = open(threeItems(), std::move(with));
        flow->payExact();
        waitForBooking(*flow);
        ASSERT_TRUE(flow->result().has_value());
        EXPECT_FALSE(flow->failed());
        EXPECT_EQ(flow->afterSaleFailures(), c.named);
        // Paying the exact amount leaves neither change nor debt, and the failed steps do not
        // alter that.
        EXPECT_EQ(flow->change(), 0);
        EXPECT_EQ(flow->debt(), 0);
    }
}

TEST_F(PaymentFlowTest, ThePrintAfterTheSaleReportsTheReceiptOrElseTheDrawer)
{
    struct Case {
        const char* name;
        AfterSaleResult answer;
        std::optional<PrintOutcome> shown; // none: the receipt state stays idle
    };
    // An answer holds the receipt first and the drawer second. A receipt result wins, so in the
    // first case the failed drawer is not shown; the drawer counts only when there is no receipt
    // result.
    const Case cases[] = {
        { "the receipt printed", { PrintResult::of(PrintOutcome::printed), PrintResult::failedWith(std::nullopt) },
            PrintOutcome::printed },
        { "only the drawer opened", { std::nullopt, PrintResult::of(PrintOutcome::printed) }, PrintOutcome::printed },
        { "only the drawer, failing", { std::nullopt, PrintResult::failedWith(std::nullopt) }, PrintOutcome::failed },
        { "nothing to print", { std::nullopt, std::nullopt }, std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        autoPrinted.clear();
        auto flow = open(threeItems(), services());
        flow->payExact();
        waitForBooking(*flow);
        ASSERT_TRUE(flow->result().has_value());
        ASSERT_TRUE(receiptPrinter->pending);
        EXPECT_EQ(receiptPrinter->orders.back(), flow->result()->orderId);
        EXPECT_TRUE(flow->autoPrinting()) << "the success view's countdown waits for it";
        // Taken just before the answer, so the increase checked below comes from the answer and
        // not from the booking.
        const int before = changes;
        // The callback is emptied before it is called, so the check for a waiting job in the next
        // case cannot be met by this one.
        std::exchange(receiptPrinter->pending, {})(c.answer);
        EXPECT_FALSE(flow->autoPrinting());
        EXPECT_GT(changes, before);
        EXPECT_EQ(flow->receiptState(), c.shown ? ReceiptState::done : ReceiptState::idle);
        EXPECT_EQ(flow->printOutcome().has_value(), c.shown.has_value());
        ASSERT_EQ(autoPrinted.size(), c.shown ? 1u : 0u);
        if (c.shown) {
            EXPECT_EQ(flow->printOutcome()->outcome, *c.shown);
            EXPECT_EQ(autoPrinted[0].outcome, *c.shown);
        }
    }
}

TEST_F(PaymentFlowTest, APrinterThatCannotBeReachedFailsThePrintNotTheSale)
{
    struct Case {
        const char* name;
        std::function<std::shared_ptr<SaleReceiptPrinter>()> printer;
        std::optional<PrintOutcome> shown;
    };
    // Having no printer is not a failure and leaves the receipt state idle, while an error in
    // getting the printer is shown as a failed print.
    const Case cases[] = {
        { "no receipt printer", [] { return std::shared_ptr<SaleReceiptPrinter>(); }, std::nullopt },
        { "the printer's settings unreadable",
            []() -> std::shared_ptr<SaleReceiptPrinter> { throw StateError(QStringLiteral("Datenbank belegt")); },
            PrintOutcome::failed },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PaymentFlowServices with = services();
        with.receiptPrinter = c.printer;
        auto flow = open(threeItems(), std::move(with));
        flow->payExact();
        waitForBooking(*flow);
        ASSERT_TRUE(flow->result().has_value());
        EXPECT_FALSE(flow->failed());
        // No job was handed over in either case, so there is no answer to come; a flow still
        // marked as printing would wait for good.
        EXPECT_FALSE(flow->autoPrinting());
        EXPECT_EQ(flow->receiptState(), c.shown ? ReceiptState::done : ReceiptState::idle);
        if (c.shown) {
            EXPECT_EQ(flow->printOutcome()->outcome, *c.shown);
        }
    }
}

TEST_F(PaymentFlowTest, APrintAnsweredAfterThePaymentClosedOrWentChangesNothing)
{
    auto flow = open(threeItems(), services());
    flow->payExact();
    waitForBooking(*flow);
    ASSERT_TRUE(receiptPrinter->pending);
    flow->close(flow->result());
    // Read after closing, so a change reported by the close itself is not held against the late
    // answer.
    const int before = changes;
    std::exchange(receiptPrinter->pending, {})({ PrintResult::of(PrintOutcome::printed), std::nullopt });
    EXPECT_EQ(changes, before);
    EXPECT_EQ(flow->receiptState(), ReceiptState::idle);
    EXPECT_TRUE(autoPrinted.empty());

    auto gone = open(threeItems(), services());
    gone->payExact();
    waitForBooking(*gone);
    ASSERT_TRUE(receiptPrinter->pending);
    // The flow is destroyed while its callback is still held by the printer. Answering it then
    // must not reach the flow or its events.
    gone.reset();
    std::exchange(receiptPrinter->pending, {})({ PrintResult::of(PrintOutcome::printed), std::nullopt });
    EXPECT_TRUE(autoPrinted.empty());
}

TEST_F(PaymentFlowTest, TheReceiptIsPrintedAgainOnlyForABookedSaleAndOneAtATime)
{
    auto flow = open(threeItems(), services());
    flow->print();
    EXPECT_TRUE(printService->receipts.empty()) << "nothing is booked yet";
    flow->payExact();
    waitForBooking(*flow);
    // The print after the sale is answered first; it is the single entry expected in autoPrinted
    // further down.
    std::exchange(receiptPrinter->pending, {})({ PrintResult::of(PrintOutcome::printed), std::nullopt });

    flow->print();
    EXPECT_EQ(flow->receiptState(), ReceiptState::printing);
    // Ignored because the first print has no answer yet, so the service sees one receipt and its
    // pending callback is not overwritten.
    flow->print();
    EXPECT_EQ(printService->receipts, std::vector<QString> { flow->result()->orderId });
    std::exchange(printService->pending, {})(PrintResult::of(PrintOutcome::cancelled));
    // Done means only that the print was answered, also when it was cancelled; whether paper came
    // out is in the outcome.
    EXPECT_EQ(flow->receiptState(), ReceiptState::done);
    EXPECT_EQ(flow->printOutcome()->outcome, PrintOutcome::cancelled);
    EXPECT_EQ(autoPrinted.size(), 1u) << "only the print after the sale shows its notice";

    // Without a print service the receipt fails at once rather than printing for good.
    PaymentFlowServices with = services();
    with.printService = [] { return std::shared_ptr<PrintService>(); };
    auto alone = open(threeItems(), std::move(with));
    alone->payExact();
    waitForBooking(*alone);
    alone->print();
    EXPECT_EQ(alone->receiptState(), ReceiptState::done);
    EXPECT_EQ(alone->printOutcome()->outcome, PrintOutcome::failed);
}

// A receipt the cashier asked for that did not print leads on: each such outcome is told, the
// system's print dialog prints it once, and the printer set-up opens after the payment closed
// with its sale (only where the member may set printers up).
TEST_F(PaymentFlowTest, AReceiptThatDidNotPrintLeadsToTheDialogOrThePrinterSetUp)
{
    int openedSetUp = 0;
    // Giving the request this function is what allows the printer set-up; the flow at the end of
    // the test leaves it out and may not open it.
    auto flow = open(threeItems(), services(),
        [&](PaymentRequest& request) { request.openPrinterSettings = [&] { ++openedSetUp; }; });
    flow->payExact();
    waitForBooking(*flow);
    std::exchange(receiptPrinter->pending, {})({ PrintResult::of(PrintOutcome::printed), std::nullopt });
    const QString orderId = flow->result()->orderId;
    for (const PrintOutcome outcome : { PrintOutcome::cancelled, PrintOutcome::noPrinter, PrintOutcome::failed }) {
        flow->print();
        // Answered within the loop, because a print asked for while another is running would be
        // ignored.
        std::exchange(printService->pending, {})(PrintResult::of(outcome));
    }
    // Goes to the service's dialog print and is recorded apart from the direct ones, under the
    // same order.
    flow->printThroughDialog();
    EXPECT_EQ(printService->throughDialog, std::vector<QString> { orderId });
    std::exchange(printService->pending, {})(PrintResult::of(PrintOutcome::printed));
    EXPECT_EQ(notPrinted,
        (std::vector<PrintOutcome> { PrintOutcome::cancelled, PrintOutcome::noPrinter, PrintOutcome::failed }))
        << "a receipt that printed needs no way on";
    EXPECT_TRUE(flow->canOpenPrinterSettings());
    flow->openPrinterSettings();
    EXPECT_EQ(answers, 1) << "the payment closed with its sale first";
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->orderId, orderId);
    EXPECT_EQ(openedSetUp, 1);

    auto cashier = open(threeItems(), services());
    EXPECT_FALSE(cashier->canOpenPrinterSettings()) << "no printer set-up for a member who may not";
}

TEST_F(PaymentFlowTest, AScanOnTheSuccessViewClosesWithTheSaleBeforeTheTillGetsTheCode)
{
    auto flow = open(threeItems(), services());
    flow->payExact();
    waitForBooking(*flow);
    ASSERT_TRUE(flow->result().has_value());
    flow->closeForScan(QStringLiteral("6291"));
    // The payment is closed by the first scan, so this one changes nothing: one answer is given
    // and only 6291 reaches the till.
    flow->closeForScan(QStringLiteral("7000"));
    EXPECT_EQ(answers, 1);
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->orderId, flow->result()->orderId);
    EXPECT_EQ(nextCodes, std::vector<QString> { QStringLiteral("6291") });
}

} // namespace
} // namespace payment_flow_test
} // namespace tarlex::pos
