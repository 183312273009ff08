/*
 * Takes a restaurant table through its life at the till: opened, sent to the kitchen, paid. The
 * usual path is openTableFromRoute, which puts the table on the cart, tapProduct, which adds
 * lines, sendToTable, which stores them as a round and empties the cart's lines, and pay, which
 * hands the payment dialog a cart made from the stored bill. The tests then read the bill back
 * from the repository and the tickets from a fake printer. The fixture's container carries that
 * printer, the test clock and a database file of its own.
 */
#include "data/db/table_rules/held_cart_payload.h"
#include "data/providers/data_providers.h"
#include "data/providers/kv_repository_provider.h"
#include "data/providers/table_bill_repository_provider.h"
#include "data/repositories/kv_repository.h"
#include "data/repositories/table_bill_repository.h"
#include "features/pos/state/cart_autosave.h"
#include "features/pos/state/payment_session.h"
#include "features/pos/state/table_bill_drafts.h"
#include "pos_actions_fixture.h"
#include "services/print_service/print_service.h"
#include "services/print_service/print_service_providers.h"
#include "support/event_loop.h"

#include <gtest/gtest.h>

namespace tarlex::pos {
namespace pos_actions_tables_test {
namespace {

// A kitchen printer that records the rounds it is asked to print and answers as told.
class FakeKitchenPrinter final : public KitchenTicketPrinter {
public:
    // Notes the ticket before answering, and answers within the call, so a caller that waits for
    // done is never left hanging.
    void printKitchenTicket(const QString& tableId, const QString& roundId, PrintResultDone done) override
    {
        printed.emplace_back(tableId, roundId);
        done(PrintResult::of(outcome));
    }
    bool hasKitchenPrinter() override { return present; }

    std::vector<std::pair<QString, QString>> printed;
    PrintOutcome outcome = PrintOutcome::printed;
    bool present = true;
};

// A restaurant with one area and the table "t1" named "5".
class PosTableActionsTest : public test::PosActionsFixture {
protected:
    void SetUp() override
    {
        // The printer and the container come before the base SetUp, because overrides are given to
        // a container as it is built and the base subscribes on the one it finds. The fixture
        // keeps the fake under its own type to read printed, while the container hands out the
        // same object as a KitchenTicketPrinter.
        printer = std::make_shared<FakeKitchenPrinter>();
        container = std::make_unique<state::ProviderContainer>(
            std::vector<state::Override> {
                databasePathProvider.overrideWithValue(dir.filePath(QStringLiteral("tables.sqlite"))),
                appClockProvider.overrideWithValue(clock),
                kitchenTicketPrinterProvider.overrideWithValue(std::shared_ptr<KitchenTicketPrinter>(printer)),
            },
            state::ContainerOptions { .scheduler = [](std::function<void()>) {} });
        // The container's scheduler ignores the work it is given, so nothing handed to it runs
        // behind a test's back.
        PosActionsFixture::SetUp();
        // The base has already added the store, so it is patched and not inserted again: the id
        // picks the row and the business type is the one field that changes.
        updateStore([] {
            StoresCompanion patch {};
            patch.id = QStringLiteral("s1");
            patch.businessTypeKey = QStringLiteral("RESTAURANT");
            return patch;
        }());
        // The area goes in first, since the table's row refers to it by id.
        insert(db(), app().serviceAreas(),
            ServiceAreasCompanion::insert(QStringLiteral("a1"), QStringLiteral("s1"), at()));
        insert(db(), app().restaurantTables(),
            RestaurantTablesCompanion::insert(QStringLiteral("t1"), QStringLiteral("a1"), QStringLiteral("5"), at()));
        // Lets the change of business type and the new table reach the listening providers before
        // a test acts on them.
        tarlex::test::drainEvents();
    }

    // Read anew from the repository on each call. It is empty before a first round is stored and
    // again once the bill is settled.
    std::optional<TableBill> bill() { return container->read(tableBillRepositoryProvider)->bill(QStringLiteral("t1")); }

    std::shared_ptr<FakeKitchenPrinter> printer;
};

TEST_F(PosTableActionsTest, ARoundGoesToTheKitchenAndTheTableIsSettled)
{
    // Paying settles the whole bill in cash, as the payment sheet does.
    std::vector<PaymentRequest> requests;
    dialogs.showPaymentSheet = [&](QWidget*, std::shared_ptr<PaymentFlow> flow, PosDone<SaleResult> done) {
        const PaymentRequest request = flow->request();
        requests.push_back(request);
        ASSERT_TRUE(request.table);
        // The total and the settlement use the same tax, the one the request carries for the
        // table; with two different ones the amount paid would not match the bill.
        const PosTax tax = request.table->tax;
        const int64_t total = request.cart->totals(&tax).totalMinor;
        const PaymentSession payment = PaymentSession::open(*clock, request.setup.cashRoundingMode(), 0,
            request.setup.currency, std::nullopt, std::nullopt, total, request.method);
        // The settlement names the rounds it pays, taken from the request and not looked up again.
        container->read(tableBillRepositoryProvider)
            ->settle(buildTableSettlement(*request.cart, tax, request.user.userId, request.table->roundIds, payment,
                request.shiftId, request.table->tableId, request.setup.terminalId));
        // A table payment is reported through onSettled. The empty result passed to done therefore
        // does not mean that the bill was left unpaid.
        request.table->onSettled();
        done(std::nullopt);
    };

    bool opened = false;
    till().tables().openTableFromRoute(QStringLiteral("t1"), [&] { opened = true; });
    EXPECT_TRUE(opened);
    ASSERT_EQ(cart()->tableId, QStringLiteral("t1")) << "an empty cart opens the table at once";

    till().codes().tapProduct(product(QStringLiteral("p1")));
    till().codes().tapProduct(product(QStringLiteral("p2")));
    std::optional<bool> sent;
    till().tables().sendToTable(false, [&](bool ok) { sent = ok; });
    ASSERT_EQ(sent, true);
    EXPECT_TRUE(cart()->lines.empty()) << "the sent lines left the cart";
    EXPECT_EQ(cart()->tableId, QStringLiteral("t1"));
    EXPECT_FALSE(till().tables().sendingTable());
    EXPECT_EQ(till().tables().pendingRoundId(), std::nullopt);

    const std::optional<TableBill> stored = bill();
    ASSERT_TRUE(stored);
    // One send makes one round however many lines it carries: two products tapped give one round
    // with two items.
    ASSERT_EQ(stored->roundIds().size(), 1u);
    ASSERT_EQ(stored->rounds.front().items.size(), 2u);
    ASSERT_EQ(printer->printed.size(), 1u) << "the round went to the kitchen printer";
    EXPECT_EQ(printer->printed.front(), std::make_pair(QStringLiteral("t1"), stored->roundIds().front()));

    // The cart has no lines of its own by now, so the two lines in the request can only come from
    // the stored round.
    till().payment().pay(true);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests.front().table->roundIds, stored->roundIds());
    EXPECT_EQ(requests.front().cart->lines.size(), 2u) << "the bill cart holds the sent lines";
    EXPECT_EQ(bill(), std::nullopt) << "the bill is settled";
    EXPECT_EQ(notice(), texts().posTablesPaid(till().tables().tableLabel(QStringLiteral("t1"))));
    EXPECT_FALSE(till().payment().paying());
}

// The pay action's own payment settles the bill: a sheet that only pays through the flow it
// is handed leaves the table paid, without a widget in between.
TEST_F(PosTableActionsTest, ThePayActionsOwnPaymentSettlesTheTableBill)
{
    dialogs.showPaymentSheet = [&](QWidget*, std::shared_ptr<PaymentFlow> flow, PosDone<SaleResult> done) {
        flow->payExact();
        // The sheet shows the booking under way until its answer comes.
        EXPECT_TRUE(tarlex::test::processEventsUntil([&] { return !flow->busy(); }));
        EXPECT_TRUE(flow->result()) << "the flow settled the bill";
        // The flow is closed with its own result while done gets none, so the till has to learn
        // from the flow that the bill is paid.
        flow->close(flow->result());
        done(std::nullopt);
    };
    till().tables().openTableFromRoute(QStringLiteral("t1"));
    till().codes().tapProduct(product(QStringLiteral("p1")));
    std::optional<bool> sent;
    till().tables().sendToTable(false, [&](bool ok) { sent = ok; });
    ASSERT_EQ(sent, true);
    ASSERT_TRUE(bill());
    // Taken before paying, so the expected notice does not depend on what the till still knows
    // about the table afterwards.
    const QString label = till().tables().tableLabel(QStringLiteral("t1"));
    // The till's cart (its table) saved, as after the autosave's quiet time.
    container->read(cartAutosaveProvider)->flush();
    // The saved cart must be there first, or finding it gone after the payment would prove
    // nothing.
    ASSERT_TRUE(container->read(kvRepositoryProvider)->read(kOpenCartKey).has_value());
    std::vector<TableSet> commits;
    // Starts after the flush, so commits holds only what is written from the payment on. The
    // subscription is kept in a variable to stay in force until the test ends.
    const Subscription listening = db().addChangeListener([&](const TableSet& tables) { commits.push_back(tables); });

    till().payment().pay(true);
    EXPECT_EQ(bill(), std::nullopt) << "the bill is settled";
    EXPECT_EQ(notice(), texts().posTablesPaid(label));
    EXPECT_FALSE(till().payment().paying());
    // The settlement's own commit removed the saved cart; emptying the till wrote nothing more.
    EXPECT_FALSE(container->read(kvRepositoryProvider)->read(kOpenCartKey).has_value());
    // Each commit reports a set of tables along with marks for single rows. Exactly one commit may
    // touch the saved cart, and it must be one that also wrote to orders: with two separate
    // commits, a stop between them could leave the cart of a paid table to be restored.
    std::vector<TableSet> withCart;
    for (const TableSet& tables : commits) {
        if (tables.contains(rowMark(QStringLiteral("kv"), kOpenCartKey)))
            withCart.push_back(tables);
    }
    ASSERT_EQ(withCart.size(), 1u);
    EXPECT_TRUE(withCart.front().contains(QStringLiteral("orders")));
}

// A refused round keeps its id for a retry with the same lines; once the lines change, the next
// send gets a new id.
TEST_F(PosTableActionsTest, TheRoundIdIsKeptOnlyForTheSameLines)
{
    till().tables().openTableFromRoute(QStringLiteral("t1"));
    till().codes().tapProduct(product(QStringLiteral("p1")));
    // A line whose product is not in the store: the repository refuses the round.
    PosCart withGhost = *cart();
    // No row exists for the product "gone". The notice names the line by its own text, "Item
    // ghost", as there is no product to take a name from.
    PosCartLine ghost = test::productLine("ghost", "gone", 900, 1000);
    withGhost.lines.push_back(ghost);
    // The cart is replaced as a whole because product() works only for seeded products, so tapping
    // could not bring this line in.
    controller().replace(makeCart(std::move(withGhost)));

    std::optional<bool> sent;
    till().tables().sendToTable(false, [&](bool ok) { sent = ok; });
    EXPECT_EQ(sent, false);
    EXPECT_EQ(notice(), texts().posSaleUnknownProducts(QStringLiteral("Item ghost")));
    EXPECT_EQ(cart()->lines.size(), 2u) << "the lines stay";
    // The refusal leaves the id pending, whereas after a successful send pendingRoundId() is
    // empty.
    const std::optional<QString> first = till().tables().pendingRoundId();
    ASSERT_TRUE(first);

    till().tables().sendToTable(false, [&](bool ok) { sent = ok; });
    EXPECT_EQ(till().tables().pendingRoundId(), first) << "the same lines keep their round id";

    // The cashier takes the ghost out and adds another line: that is another round.
    controller().remove(QStringLiteral("ghost"));
    till().codes().tapProduct(product(QStringLiteral("p2")));
    till().tables().sendToTable(false, [&](bool ok) { sent = ok; });
    ASSERT_EQ(sent, true);
    const std::optional<TableBill> stored = bill();
    ASSERT_TRUE(stored);
    ASSERT_EQ(stored->roundIds().size(), 1u);
    // The tea and the cake are stored under a new id; the one tried with the ghost line is not
    // used for them.
    EXPECT_NE(stored->roundIds().front(), *first);
    EXPECT_EQ(stored->rounds.front().items.size(), 2u) << "both lines are on the bill";
}

// Two refusals in turn, first for want of a table and then for want of the right. The empty bill
// at the end covers both sends.
TEST_F(PosTableActionsTest, SendingNeedsTheRightAndATable)
{
    till().codes().tapProduct(product(QStringLiteral("p1")));
    std::optional<bool> sent;
    till().tables().sendToTable(false, [&](bool ok) { sent = ok; });
    EXPECT_EQ(sent, false) << "a walk-in cart";

    // Puts the table on a cart that already has a line, without the question openTableFromRoute
    // would ask, so that the role is all that stands in the way of the second send.
    controller().setTable(QStringLiteral("t1"));
    signIn(QStringLiteral("k1"), QStringLiteral("KITCHEN"));
    till().tables().sendToTable(false, [&](bool ok) { sent = ok; });
    EXPECT_EQ(sent, false) << "a member without pos.checkout";
    EXPECT_EQ(bill(), std::nullopt);
}

TEST_F(PosTableActionsTest, AWalkInCartAsksWhatToDoWhenATableOpens)
{
    // The dialog reads this when it is called, so each assignment below decides how the next
    // question is answered.
    std::optional<CarryChoice> answer = CarryChoice::park;
    std::vector<std::pair<int64_t, QString>> asked;
    dialogs.showCarryLinesDialog = [&](QWidget*, int64_t lines, QString label, PosDone<CarryChoice> done) {
        asked.emplace_back(lines, label);
        done(answer);
    };
    till().codes().tapProduct(product(QStringLiteral("p1")));
    till().codes().tapProduct(product(QStringLiteral("p2")));

    // Going back leaves the cart a walk-in cart with both lines, which the later question about
    // two lines relies on.
    answer = CarryChoice::back;
    till().tables().openTableFromRoute(QStringLiteral("t1"));
    EXPECT_EQ(cart()->tableId, std::nullopt);
    till().tables().openTableFromRoute(QStringLiteral("nowhere"));
    EXPECT_EQ(asked.size(), 1u) << "a table the plan does not know asks nothing";

    answer = CarryChoice::park;
    till().tables().openTableFromRoute(QStringLiteral("t1"));
    ASSERT_EQ(asked.size(), 2u);
    // The dialog is told the number of lines, 2 for the tea and the cake, and a label made from
    // the table's name "5", not from its id "t1".
    EXPECT_EQ(asked.back(), std::make_pair(int64_t { 2 }, texts().tablesTableName(QStringLiteral("5"))));
    EXPECT_EQ(cart()->tableId, QStringLiteral("t1"));
    EXPECT_TRUE(cart()->lines.empty());
    // The walk-in lines went to a held cart and not onto the table, which opens with none.
    EXPECT_EQ(heldCartCount(db()), 1);
}

} // namespace
} // namespace pos_actions_tables_test
} // namespace tarlex::pos
