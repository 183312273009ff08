/*
 * Tests how posTablesProvider derives a PosTables from the floor plan, the open orders and the
 * table the cart is bound to. Tests write their rows with the fixture's helpers, bind the cart
 * where they need one and then call tables(), which subscribes once, drains the event loop and
 * returns the current state. The subscription also counts rebuilds, so one test can show which
 * cart changes reach this state. PosTablesPayable needs no database and checks billPayable() on
 * states built by hand.
 */
#include "features/pos/state/pos_cart_controller.h"
#include "features/pos/state/pos_tables.h"
#include "pos_test_carts.h"
#include "till_fixture.h"

#include <gtest/gtest.h>

namespace pos_tables_test {

using namespace tarlex;
using namespace tarlex::pos;

namespace {

class PosTablesTest : public tarlex::test::TillFixture {
protected:
    void SetUp() override
    {
        // The trade decides whether the till has tables at all, so the default here is one that
        // does.
        addStore([](StoresCompanion& store) { store.businessTypeKey = QStringLiteral("RESTAURANT"); });
        linkCurrency(QStringLiteral("IQD"), true, 0);
    }
    void addArea(const char* id)
    {
        ServiceAreasCompanion area = ServiceAreasCompanion::insert(QString::fromLatin1(id), QStringLiteral("s1"), at());
        insert(db(), app().serviceAreas(), area);
    }
    void addTable(const char* id, const char* area, const char* name)
    {
        insert(db(), app().restaurantTables(),
            RestaurantTablesCompanion::insert(
                QString::fromLatin1(id), QString::fromLatin1(area), QString::fromLatin1(name), at()));
    }
    // An open order at the table with one line, in the round when one is named.
    void openBill(const char* order, const char* table, std::optional<QString> roundId = {})
    {
        // The table id is stored as given and need not exist in the floor plan; one test relies on
        // that. The line's id is built from the order's, so each order gets exactly one line.
        OrdersCompanion o = OrdersCompanion::insert(QString::fromLatin1(order), QStringLiteral("s1"),
            QStringLiteral("T-") + QString::fromLatin1(order), QStringLiteral("m1"), QStringLiteral("IQD"), at(), at());
        o.paymentStatusKey = QStringLiteral("open");
        o.tableId = std::optional<QString>(QString::fromLatin1(table));
        insert(db(), app().orders(), o);
        OrderItemsCompanion item = OrderItemsCompanion::insert(
            QStringLiteral("i-") + QString::fromLatin1(order), QString::fromLatin1(order), 1000, 1000, 1000);
        item.roundId = roundId;
        insert(db(), app().orderItems(), item);
        // Without a round id the order keeps its line but has no rounds, which is the bill the
        // settle check turns down.
        if (roundId) {
            TableRoundsCompanion round = TableRoundsCompanion::insert(*roundId, QString::fromLatin1(order), at());
            round.tableId = std::optional<QString>(QString::fromLatin1(table));
            insert(db(), app().tableRounds(), round);
        }
    }
    void bindCart(const char* tableId)
    {
        // Replaces the whole cart, so binding again does not add up lines. The line's id l1 is
        // what the rebuild test later changes.
        container->notifier(posCartProvider)
            .replace(
                pos::test::atTable(pos::test::cartOf({ pos::test::productLine("l1", "p1", 1000, 1000) }), tableId));
        tarlex::test::drainEvents();
    }
    PosTables tables()
    {
        // The first call subscribes and later ones reuse that subscription, so a change is counted
        // once however often a test reads the state.
        if (!m_kept)
            m_kept = container->listen(posTablesProvider, [this](const PosTables*, const PosTables&) { ++rebuilds; });
        tarlex::test::drainEvents();
        return container->read(posTablesProvider);
    }

    // Compared before and after a change, not against a fixed number, because settling the first
    // state may already take several updates.
    int rebuilds = 0;

private:
    // The listener captures `this`, so the subscription must not outlive the fixture.
    std::optional<state::Subscription> m_kept;
};

TEST_F(PosTablesTest, ATradeWithoutTablesIsSettledAndInactive)
{
    // Done before the first read. The plan below does contain a table, so the trade alone makes
    // the state inactive.
    db().execute(QStringLiteral("UPDATE stores SET business_type_key = 'SUPERMARKET'"));
    addArea("a1");
    addTable("t1", "a1", "T1");
    const PosTables state = tables();
    EXPECT_FALSE(state.active);
    // Ready although inactive: there is nothing left to wait for, and the till need not hold back.
    EXPECT_TRUE(state.ready);
    EXPECT_EQ(state.openCount, 0);
}

TEST_F(PosTablesTest, AnEmptyFloorPlanIsSettledAndInactive)
{
    // An area without tables counts as an empty plan, even for a restaurant.
    addArea("a1");
    const PosTables state = tables();
    EXPECT_FALSE(state.active);
    EXPECT_TRUE(state.ready);
}

TEST_F(PosTablesTest, TheCartsTableItsBillAndTheSettleCheck)
{
    addArea("a1");
    addTable("t1", "a1", "T1");
    addTable("t2", "a1", "T2");
    openBill("o1", "t1");
    openBill("o2", "t2", QStringLiteral("r2"));
    bindCart("t1");
    PosTables state = tables();
    EXPECT_TRUE(state.active);
    EXPECT_TRUE(state.ready);
    EXPECT_EQ(state.tableId, QStringLiteral("t1"));
    ASSERT_TRUE(state.table);
    EXPECT_EQ(state.table->name(), QStringLiteral("T1"));
    ASSERT_TRUE(state.bill);
    EXPECT_EQ(state.bill->summary.orderId, QStringLiteral("o1"));
    // Counts the open bills of both tables, not just the one the cart is bound to.
    EXPECT_EQ(state.openCount, 2);
    EXPECT_EQ(state.settlesHere, false) << "a bill without rounds cannot be settled in a cloud store";
    EXPECT_FALSE(state.billPayable());

    bindCart("t2");
    state = tables();
    // o2 differs from o1 by its round, and that turns the answer around.
    EXPECT_EQ(state.settlesHere, true);
    EXPECT_TRUE(state.billPayable());
}

TEST_F(PosTablesTest, ABillMarkedStaleBySyncIsNotSettledHere)
{
    addArea("a1");
    addTable("t1", "a1", "T1");
    openBill("o1", "t1", QStringLiteral("r1"));
    // The key ends in the order's id. This bill has a round and would settle here without the
    // mark, as t2 does in the test before.
    setKv(QStringLiteral("sync.staleBill.o1"), QStringLiteral("1"));
    bindCart("t1");
    const PosTables state = tables();
    EXPECT_EQ(state.settlesHere, false);
    EXPECT_FALSE(state.billPayable());
}

TEST_F(PosTablesTest, ATableNoLongerInThePlanStillReadsItsBill)
{
    addArea("a1");
    addTable("t1", "a1", "T1");
    // No table row has this id. t1 is there so that the plan is not empty, which would make the
    // state inactive.
    openBill("o9", "gone", QStringLiteral("r9"));
    bindCart("gone");
    const PosTables state = tables();
    EXPECT_TRUE(state.active);
    EXPECT_EQ(state.table, std::nullopt);
    ASSERT_TRUE(state.bill);
    EXPECT_EQ(state.bill->summary.orderId, QStringLiteral("o9"));
}

TEST(PosTablesPayable, FollowsTheSettleCheckOnceItAnswered)
{
    TableBill withoutRounds;
    TableBill withRound;
    withRound.rounds.push_back(BillRound { QStringLiteral("r1"), 1, {}, {}, std::nullopt });
    struct Case {
        const char* name;
        std::optional<TableBill> bill;
        // Once there is an answer it decides, even against the rounds. While it is empty, a bill
        // with a round counts as payable and one without does not. Without a bill nothing is
        // payable, whatever the check says.
        std::optional<bool> settlesHere;
        bool payable;
    };
    const Case cases[] = {
        { "no bill", std::nullopt, true, false },
        { "no rounds, check running", withoutRounds, std::nullopt, false },
        { "a round, check running", withRound, std::nullopt, true },
        { "no rounds, check says yes", withoutRounds, true, true },
        { "a round, check says no", withRound, false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PosTables state;
        state.bill = c.bill;
        state.settlesHere = c.settlesHere;
        EXPECT_EQ(state.billPayable(), c.payable);
    }
}

TEST_F(PosTablesTest, OnlyTheCartsTableRebuildsTheState)
{
    addArea("a1");
    addTable("t1", "a1", "T1");
    addTable("t2", "a1", "T2");
    bindCart("t1");
    // Subscribes and lets the first state settle, so that the count taken next is a steady
    // starting point.
    tables();
    const int before = rebuilds;
    // 3000 thousandths are three pieces; the table stays the same.
    container->notifier(posCartProvider).setQuantity(QStringLiteral("l1"), 3000);
    tables();
    EXPECT_EQ(rebuilds, before) << "a line's quantity is no concern of the tables";
    container->notifier(posCartProvider).setTable(QStringLiteral("t2"));
    const PosTables state = tables();
    // More than before, not exactly one more, since a new table may arrive in several steps, such
    // as its bill and then the settle check.
    EXPECT_GT(rebuilds, before);
    ASSERT_TRUE(state.table);
    EXPECT_EQ(state.table->id(), QStringLiteral("t2"));
}

} // namespace

} // namespace pos_tables_test
