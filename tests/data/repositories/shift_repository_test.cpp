/*
 * Runs ShiftRepository against the fixture's database: opening and closing a shift, finding the
 * open one, and gathering the sales, debt payments, expenses and refunds that belong to it. The
 * tests open a shift for the signed-in member, add rows through OrderRepository or by direct
 * insert, and read them back through the shift queries. Both repositories share one database,
 * clock and session, so the member signed in and the minutes passed are part of a test's input.
 */
#include "data/repositories/shift_repository.h"

#include "../repo_fixture.h"
#include "data/repositories/order_repository.h"
#include "data/repositories/setup_authority.h"
#include "support/event_loop.h"

namespace shift_repository_test {

using namespace tarlex;
using tarlex::test::drainEvents;

namespace {

class ShiftRepositoryTest : public tarlex::testing::RepoTest {
protected:
    void SetUp() override
    {
        RepoTest::SetUp();
        addStore();
        addMember(QStringLiteral("owner"), QStringLiteral("OWNER"));
        addMember(QStringLiteral("cashier"), QStringLiteral("CASHIER"));
        addProduct(QStringLiteral("p1"));
        // The cashier is the session's resting state: open() books for this member by default, and
        // openAsOwner() and voidAs() come back to it.
        signIn(QStringLiteral("cashier"));
        // voidOrder() takes no terminal; the refunds test looks for this device's voids under the
        // same t1.
        insert(db(), app().kvEntries(), KvEntriesCompanion::insert(QStringLiteral("terminalId"), QStringLiteral("t1")));
        shifts = std::make_unique<ShiftRepository>(app(), &clock, &session);
        orders = std::make_unique<OrderRepository>(app(), &clock, &session);
    }

    QString open(
        const std::optional<QString>& terminal = QStringLiteral("t1"), const QString& user = QStringLiteral("cashier"))
    {
        return shifts->openShift({ { QStringLiteral("USD"), 5000 }, { QStringLiteral("IQD"), 25000 } }, terminal, user);
    }
    // A member opens its own shift: the owner is signed in for it, the cashier again afterwards.
    QString openAsOwner(const std::optional<QString>& terminal)
    {
        signIn(QStringLiteral("owner"));
        const QString id = open(terminal, QStringLiteral("owner"));
        signIn(QStringLiteral("cashier"));
        return id;
    }
    // A void by `member`, signed in for it; the cashier is signed in again afterwards.
    void voidAs(
        const QString& member, const QString& orderId, const std::optional<QString>& approver, const QString& reason)
    {
        signIn(member);
        orders->voidOrder(orderId, approver, reason);
        signIn(QStringLiteral("cashier"));
    }
    void pass(int minutes)
    {
        wall.advance(std::chrono::minutes(minutes));
        stopwatch.advance(std::chrono::minutes(minutes));
    }
    // A paid cash sale of `amount` booked to `shiftId` (or none), with a second card tender.
    void sell(const QString& id, const std::optional<QString>& shiftId, int64_t amount)
    {
        // The amount has to be above 100, because the card pays a fixed 100 and cash the rest. For
        // 1000 that is 900 in cash, with 1000 handed over and 100 given back, plus 100 by card:
        // together the total of 1000.
        SaleDraft d;
        d.id = id;
        d.cashierId = QStringLiteral("cashier");
        d.currencyCode = QStringLiteral("IQD");
        SaleLineDraft l;
        l.id = id + QStringLiteral("-l");
        l.productId = QStringLiteral("p1");
        // 1000 thousandths are one piece, which is why the subtotal equals the unit price.
        l.quantityMilli = 1000;
        l.unitPriceMinor = amount;
        l.subtotalMinor = amount;
        d.lines = { l };
        d.payments = { SalePaymentDraft { QStringLiteral("cash"), QStringLiteral("IQD"), amount - 100, amount, 100,
                           QStringLiteral("IQD"), std::nullopt },
            SalePaymentDraft {
                QStringLiteral("card"), QStringLiteral("IQD"), 100, std::nullopt, 0, std::nullopt, std::nullopt } };
        d.subtotalMinor = amount;
        d.totalMinor = amount;
        d.shiftId = shiftId;
        d.paymentStatusKey = QStringLiteral("paid");
        d.channelKey = QStringLiteral("pos-desktop");
        orders->createSale(d);
    }
    void ledgerEntry(const QString& id, const QString& type, int64_t amount, const std::optional<QString>& method,
        const QString& shiftId)
    {
        CustomerLedgerEntriesCompanion e = CustomerLedgerEntriesCompanion::insert(
            id, QStringLiteral("s1"), QStringLiteral("c1"), type, QStringLiteral("IQD"), amount, at());
        e.methodKey = method;
        e.refType = std::optional<QString>(QStringLiteral("shift"));
        e.refId = std::optional<QString>(shiftId);
        insert(db(), app().customerLedgerEntries(), e);
    }

    std::unique_ptr<ShiftRepository> shifts;
    std::unique_ptr<OrderRepository> orders;
};

TEST_F(ShiftRepositoryTest, OpeningTwiceOnOneTerminalKeepsOneOpenShift)
{
    const QString id = open();
    // The minute in between makes a second shift visible: openedAt still equals at() below, so the
    // repeated call returned the first shift without moving its start.
    pass(1);
    EXPECT_EQ(open(), id);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM cashier_shifts")), 1);
    const std::optional<ShiftDetail> detail = shifts->shiftDetail(id);
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->shift.statusKey, QStringLiteral("open"));
    EXPECT_EQ(detail->shift.openedAt, at());
    EXPECT_EQ(detail->shift.terminalId, QStringLiteral("t1"));
    // Sorted by currency code, not in the order open() passed them, so index 0 of counts is IQD.
    EXPECT_EQ(detail->openingByCurrency(),
        (std::vector<std::pair<QString, int64_t>> {
            { QStringLiteral("IQD"), 25000 }, { QStringLiteral("USD"), 5000 } }));
    EXPECT_EQ(detail->counts[0].expectedMinor, 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM outbox WHERE kind = 'cashierShifts'")), 1);

    // Another terminal, and a device without one (per member), open shifts of their own.
    EXPECT_NE(open(QStringLiteral("t2")), id);
    // Without a terminal the member takes its place as the key: the cashier gets the same shift
    // back, the owner a separate one.
    const QString noTerminal = open(std::nullopt);
    EXPECT_EQ(open(std::nullopt), noTerminal);
    EXPECT_NE(openAsOwner(std::nullopt), noTerminal);
    EXPECT_EQ(shifts->shiftDetail(QStringLiteral("missing")), std::nullopt);
}

TEST_F(ShiftRepositoryTest, OpeningAndClosingNeedTheRightAndAStore)
{
    // One session state and whether openShift() accepts it. An empty signedIn clears the session.
    struct Case {
        const char* name;
        std::optional<QString> signedIn;
        bool allowed;
    };
    const Case cases[] = {
        { "cashier", QStringLiteral("cashier"), true },
        { "nobody signed in", std::nullopt, false },
        { "no member row", QStringLiteral("ghost"), false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cashier's case leaves its closed shift behind, and the refused cases expect to count
        // 0 rows.
        db().execute(QStringLiteral("DELETE FROM cashier_shifts"));
        if (c.signedIn)
            session.set(*c.signedIn);
        else
            session.clear();
        try {
            const QString id = open();
            EXPECT_TRUE(c.allowed);
            shifts->closeShift(id, {}, std::nullopt);
        } catch (const ShiftException& e) {
            EXPECT_FALSE(c.allowed);
            EXPECT_EQ(e.message(), QStringLiteral("ShiftException(forbidden)"));
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM cashier_shifts")), 0);
        }
    }
    // With nobody signed in, the setup actor passed explicitly carries the right. The closing
    // without it is refused and has to leave the shift open: closing a closed shift raises a
    // StateError, and the next call expects no exception.
    session.clear();
    const QString seeded
        = shifts->openShift({}, QStringLiteral("t1"), QStringLiteral("cashier"), SetupAuthority::actor());
    EXPECT_THROW(shifts->closeShift(seeded, {}, std::nullopt), ShiftException);
    EXPECT_NO_THROW(shifts->closeShift(seeded, {}, std::nullopt, SetupAuthority::actor()));

    // The right is in order here, so what fails is the missing store, reported as a StateError and
    // not as a ShiftException.
    db().execute(QStringLiteral("DELETE FROM stores"));
    EXPECT_THROW(
        shifts->openShift({}, QStringLiteral("t9"), QStringLiteral("cashier"), SetupAuthority::actor()), StateError);
}

TEST_F(ShiftRepositoryTest, TheOpenShiftIsFoundByTerminalElseByMember)
{
    const QString mine = open(QStringLiteral("t1"), QStringLiteral("cashier"));
    // Makes the owner's shift the newer one, which is found when neither terminal nor member is
    // given.
    pass(1);
    const QString other = openAsOwner(QStringLiteral("t2"));
    // A terminal outranks the member: t1 yields the cashier's shift although the owner is asked
    // for. There is no fallback either, so t3 finds nothing while the cashier has a shift open on
    // t1.
    EXPECT_EQ(shifts->currentOpenShift(QStringLiteral("t1"), QStringLiteral("owner"))->id, mine);
    EXPECT_EQ(shifts->currentOpenShift(std::nullopt, QStringLiteral("cashier"))->id, mine);
    EXPECT_EQ(shifts->currentOpenShift(std::nullopt, std::nullopt)->id, other);
    EXPECT_EQ(shifts->currentOpenShift(QStringLiteral("t3"), QStringLiteral("cashier")), std::nullopt);

    // An empty entry stands for no open shift. The list has to begin with the cashier's shift, so
    // the watch must report the current state before closeShift() runs.
    std::vector<std::optional<QString>> seen;
    auto watch
        = shifts->watchCurrentOpenShift(QStringLiteral("t1"), std::nullopt, [&](const std::optional<ShiftRow>& row) {
              seen.push_back(row ? std::optional<QString>(row->id) : std::nullopt);
          });
    shifts->closeShift(mine, {}, std::nullopt);
    drainEvents();
    EXPECT_EQ(seen, (std::vector<std::optional<QString>> { mine, std::nullopt }));
}

TEST_F(ShiftRepositoryTest, ClosingStoresTheCountsAndKeepsOpeningAmountsAndNotes)
{
    const QString id = open();
    db().execute(QStringLiteral("UPDATE cashier_shifts SET notes = 'Wechselgeld knapp'"));
    pass(60);
    // A count gives currency, expected, counted and variance: 29750 - 30000 = -250. EUR was not in
    // the drawer at the opening, and USD is left out of the closing.
    shifts->closeShift(id,
        { ShiftCloseCount { QStringLiteral("IQD"), 30000, 29750, -250 },
            ShiftCloseCount { QStringLiteral("EUR"), 0, 20, 20 } },
        std::nullopt);
    const ShiftDetail detail = *shifts->shiftDetail(id);
    EXPECT_EQ(detail.shift.statusKey, QStringLiteral("closed"));
    EXPECT_EQ(detail.shift.closedAt, at(60 * 60 * 1000));
    EXPECT_EQ(detail.shift.notes, QStringLiteral("Wechselgeld knapp"));
    // The rows are the union of opening and closing, by currency code: EUR with an opening of 0,
    // IQD with its 25000 kept, USD with 0 expected because no count named it.
    ASSERT_EQ(detail.counts.size(), 3u);
    EXPECT_EQ(detail.counts[0].currencyCode, QStringLiteral("EUR"));
    EXPECT_EQ(detail.counts[0].openingMinor, 0);
    EXPECT_EQ(detail.counts[1].openingMinor, 25000);
    EXPECT_EQ(detail.counts[1].countedMinor, 29750);
    EXPECT_EQ(detail.counts[1].varianceMinor, -250);
    EXPECT_EQ(detail.counts[2].expectedMinor, 0);

    try {
        // The note x must not reach the row: the last check of this test still reads the old text.
        shifts->closeShift(id, {}, QStringLiteral("x"));
        FAIL() << "closed twice";
    } catch (const StateError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Schicht ") + id + QStringLiteral(" ist schon geschlossen"));
    }
    try {
        shifts->closeShift(QStringLiteral("nope"), {}, std::nullopt);
        FAIL() << "unknown shift";
    } catch (const StateError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Unbekannte Schicht nope"));
    }
    EXPECT_EQ(shifts->shiftDetail(id)->shift.notes, QStringLiteral("Wechselgeld knapp"));
}

TEST_F(ShiftRepositoryTest, TheDrawersInputsCarryTheirSigns)
{
    const QString id = open();
    insert(db(), app().customers(),
        CustomersCompanion::insert(QStringLiteral("c1"), QStringLiteral("s1"), QStringLiteral("Ali"), at(), at()));
    // Payments are negative in the ledger but enter the drawer as positive: -1000 comes back as
    // 1000, and without a method it counts as cash. The cash-out of 300 keeps its sign. e4 names
    // another shift and is left out.
    ledgerEntry(QStringLiteral("e1"), QStringLiteral("PAYMENT"), -1000, std::nullopt, id);
    ledgerEntry(QStringLiteral("e2"), QStringLiteral("PAYMENT"), -400, QStringLiteral("card"), id);
    ledgerEntry(QStringLiteral("e3"), QStringLiteral("CASH_OUT"), 300, QStringLiteral("cash"), id);
    ledgerEntry(QStringLiteral("e4"), QStringLiteral("PAYMENT"), -99, std::nullopt, QStringLiteral("other"));
    const auto payments = shifts->debtPaymentsForShift(id);
    ASSERT_EQ(payments.size(), 2u);
    EXPECT_EQ(payments[0].methodKey, QStringLiteral("cash"));
    EXPECT_EQ(payments[0].amountMinor, 1000);
    EXPECT_EQ(payments[1].methodKey, QStringLiteral("card"));
    const auto cashOuts = shifts->cashOutsForShift(id);
    ASSERT_EQ(cashOuts.size(), 1u);
    EXPECT_EQ(cashOuts[0].amountMinor, 300);

    // Expenses: from the drawer, not voided, or voided only after the closing.
    const auto expense = [&](const QString& eid, bool fromDrawer, std::optional<int64_t> voidedAfterMs) {
        ExpensesCompanion e = ExpensesCompanion::insert(
            eid, QStringLiteral("s1"), QStringLiteral("IQD"), 700, QStringLiteral("2024-03-01"), at(), at());
        e.fromDrawer = fromDrawer;
        e.shiftId = std::optional<QString>(id);
        e.categoryKey = std::optional<QString>(QStringLiteral("other"));
        if (voidedAfterMs)
            e.voidedAt = std::optional<QDateTime>(at(*voidedAfterMs));
        insert(db(), app().expenses(), e);
    };
    expense(QStringLiteral("x1"), true, std::nullopt);
    expense(QStringLiteral("x2"), false, std::nullopt);
    expense(QStringLiteral("x3"), true, 30 * 60 * 1000); // voided during the shift
    expense(QStringLiteral("x4"), true, 90 * 60 * 1000); // voided after it closed
    const QDateTime closedAt = at(60 * 60 * 1000);
    // While no closing time is given, a void removes the expense, which leaves x1. With the
    // closing at 60 minutes x4 counts too, because it was voided at 90 and still stood at the
    // closing; x3, voided at 30, stays out. x2 didn't come from the drawer.
    EXPECT_EQ(shifts->expensesForShift(id, std::nullopt).size(), 1u);
    EXPECT_EQ(shifts->expensesForShift(id, closedAt).size(), 2u);
}

TEST_F(ShiftRepositoryTest, TheShiftsOrdersAndPaymentsIncludeVoidsButNotOpenBills)
{
    const QString id = open();
    sell(QStringLiteral("a"), id, 1000);
    // Separates the two sales in time, so that a comes before b in both lists.
    pass(1);
    sell(QStringLiteral("b"), id, 2000);
    sell(QStringLiteral("elsewhere"), std::nullopt, 500);
    voidAs(QStringLiteral("owner"), QStringLiteral("a"), std::nullopt, QStringLiteral("x"));
    OrdersCompanion bill = OrdersCompanion::insert(QStringLiteral("bill"), QStringLiteral("s1"), QStringLiteral("T-1"),
        QStringLiteral("cashier"), QStringLiteral("IQD"), at(), at());
    // Bound to the same shift but still unpaid, so ordersForShift() has to leave it out.
    bill.paymentStatusKey = QStringLiteral("open");
    bill.shiftId = std::optional<QString>(id);
    insert(db(), app().orders(), bill);

    const auto payments = shifts->paymentsForShift(id);
    ASSERT_EQ(payments.size(), 4u);
    EXPECT_EQ(payments[0].order.id, QStringLiteral("a"));
    EXPECT_EQ(payments[0].payment.methodKey, QStringLiteral("cash"));
    EXPECT_EQ(payments[1].payment.methodKey, QStringLiteral("card"));
    EXPECT_EQ(payments[3].order.id, QStringLiteral("b"));
    const auto details = shifts->ordersForShift(id);
    ASSERT_EQ(details.size(), 2u);
    EXPECT_TRUE(details[0].order.voidedAt);
    EXPECT_EQ(details[1].order.id, QStringLiteral("b"));
}

TEST_F(ShiftRepositoryTest, RefundsAreTheVoidsMadeOnTheShiftsTerminalWhileItRan)
{
    const QString earlier = open();
    sell(QStringLiteral("old1"), earlier, 1000);
    sell(QStringLiteral("old2"), earlier, 3000);
    sell(QStringLiteral("old3"), earlier, 4000);
    sell(QStringLiteral("loose"), std::nullopt, 2000);
    sell(QStringLiteral("pulled"), earlier, 5000);
    // Needed before the next open(): while this shift is open on t1, open() would return it
    // instead of starting a second one.
    shifts->closeShift(earlier, {}, std::nullopt);
    pass(10);
    const QString current = open();
    // Its void is no refund of this shift, because the sale itself belongs to the same shift.
    sell(QStringLiteral("mine"), current, 700);
    pass(10);
    voidAs(QStringLiteral("owner"), QStringLiteral("old2"), std::nullopt, QStringLiteral("x"));
    pass(1);
    voidAs(QStringLiteral("owner"), QStringLiteral("loose"), std::nullopt, QStringLiteral("x"));
    voidAs(QStringLiteral("owner"), QStringLiteral("mine"), std::nullopt, QStringLiteral("x"));
    // A void made on another till reaches this device with the pull and has no record here.
    OrderVoidsCompanion pulled = OrderVoidsCompanion::insert(
        QStringLiteral("pulled"), at(21 * 60 * 1000), QStringLiteral("owner"), QStringLiteral("dort"));
    insert(db(), app().orderVoids(), pulled);
    // The void lies at minute 21, inside the current shift, which began at minute 10, so its time
    // alone would not exclude it.
    db().execute(QStringLiteral("UPDATE orders SET voided_at = ? WHERE id = 'pulled'"),
        { at(21 * 60 * 1000).toMSecsSinceEpoch() });

    // Ordered by the time of the void: old2 at minute 20, then loose at 21, cash before card. Cash
    // is the total less the card's 100, so 3000 gives 2900 and 2000 gives 1900.
    const auto refunds = shifts->refundsForShift(current, QStringLiteral("t1"));
    ASSERT_EQ(refunds.size(), 4u); // two payments each of old2 and loose
    EXPECT_EQ(refunds[0].amountMinor, 2900);
    EXPECT_EQ(refunds[0].changeMinor, 100);
    EXPECT_EQ(refunds[0].changeCurrencyCode, QStringLiteral("IQD"));
    EXPECT_EQ(refunds[1].methodKey, QStringLiteral("card"));
    EXPECT_EQ(refunds[2].amountMinor, 1900);
    EXPECT_TRUE(shifts->refundsForShift(current, QStringLiteral("t2")).empty());
    // Without a terminal the result is empty, not the voids of all tills.
    EXPECT_TRUE(shifts->refundsForShift(current, std::nullopt).empty());
    EXPECT_TRUE(shifts->refundsForShift(earlier, QStringLiteral("t1")).empty()); // closed before the voids

    // After the shift closed, later voids are not its refunds.
    shifts->closeShift(current, {}, std::nullopt);
    // Puts the void of old3 at minute 26, past the closing at 21, so the count stays at 4.
    pass(5);
    voidAs(QStringLiteral("owner"), QStringLiteral("old3"), std::nullopt, QStringLiteral("x"));
    EXPECT_EQ(shifts->refundsForShift(current, QStringLiteral("t1")).size(), 4u);
}

} // namespace

} // namespace shift_repository_test
