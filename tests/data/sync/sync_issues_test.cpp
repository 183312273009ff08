/*
 * Checks how rejected outbox rows become issues that can be shown, and which of them may be sent
 * again. The fixture writes the business records and the outbox rows straight into the database,
 * without a sync run, and then has a row described from what is stored at that moment. Records
 * that a description draws on must therefore be inserted before the row is described. The later
 * tests go through the live watch, the cache and the bulk retry, which all work on the same outbox
 * table.
 */
#include "../repo_fixture.h"
#include "data/sync/kv_keys.h"
#include "data/sync/sync_issues.h"
#include "support/event_loop.h"

namespace sync_issues_test {

using namespace tarlex;
using namespace tarlex::testing;
using tarlex::test::drainEvents;

namespace {

class SyncIssuesTest : public RepoTest {
protected:
    // Without a reason the row is stored with none, which the fallback test relies on. The
    // returned row id is what only() and retryRejected() take; it is not the id of the record.
    int64_t rejected(const char* kind, const QString& id, std::optional<QString> reason,
        std::optional<QString> lastError = std::nullopt)
    {
        OutboxCompanion row = OutboxCompanion::insert(QString::fromLatin1(kind), id, at());
        row.rejectedReason = std::move(reason);
        row.lastError = std::move(lastError);
        return insert(db(), app().outbox(), row);
    }
    int64_t rejected(const char* kind, const char* id, const char* reason = "invalid")
    {
        return rejected(kind, QString::fromLatin1(id), QString::fromLatin1(reason));
    }
    void setKv(const QString& key, const QString& value)
    {
        insert(db(), app().kvEntries(), KvEntriesCompanion::insert(key, value), InsertMode::insertOrUpdate);
    }
    // The order is created at at(5) and settled at at(9). The times differ so that a test can tell
    // which one an issue has taken: a sale shows the first, a table settlement the second.
    void addOrder(const char* id, const char* number, int64_t total, std::optional<QString> tableId = std::nullopt)
    {
        OrdersCompanion order = OrdersCompanion::insert(QString::fromLatin1(id), QStringLiteral("s1"),
            QString::fromLatin1(number), QStringLiteral("m1"), QStringLiteral("IQD"), at(5), at(5));
        order.totalMinor = total;
        order.tableId = std::move(tableId);
        order.settledAt = std::optional<QDateTime>(at(9));
        insert(db(), app().orders(), order);
    }
    void addTable(const char* id, const char* name)
    {
        insert(db(), app().restaurantTables(),
            RestaurantTablesCompanion::insert(
                QString::fromLatin1(id), QStringLiteral("a1"), QString::fromLatin1(name), at()));
    }
    // Reads the row back from the database, so the description starts from stored values. at(0)
    // throws if no row has this id, which fails the test instead of reading past the end.
    SyncIssue only(int64_t rowId)
    {
        const std::vector<OutboxRow> rows = selectRows(db(), app().outbox(), QStringLiteral("WHERE id = ?"), { rowId });
        return describeIssue(app(), rows.at(0));
    }
};

TEST_F(SyncIssuesTest, ASaleIsDescribedByItsInvoiceAndAGoneOneOnlyByIdKindAndReason)
{
    addOrder("o1", "17", 25000);
    const SyncIssue sale = only(rejected("orders", "o1", "invalid"));
    EXPECT_TRUE(sale.found);
    EXPECT_EQ(sale.label, QStringLiteral("17"));
    EXPECT_EQ(sale.amount, 25000);
    EXPECT_EQ(sale.currencyCode, QStringLiteral("IQD"));
    EXPECT_EQ(sale.at, at(5));

    // No order with this id exists. Kind and reason still come through because they are held in
    // the outbox row itself, while label and amount would need the order.
    const SyncIssue gone = only(rejected("voids", "o-deleted", "missing_ref"));
    EXPECT_FALSE(gone.found);
    EXPECT_EQ(gone.kind, QStringLiteral("voids"));
    EXPECT_EQ(gone.reason, QStringLiteral("missing_ref"));
    EXPECT_FALSE(gone.label);
    EXPECT_FALSE(gone.amount);
}

TEST_F(SyncIssuesTest, TheReasonFallsBackToTheLastErrorAndThenToError)
{
    // The rejected reason comes first, then the last error, then the fixed word "error". This row
    // has no reason, so "boom" is used; the next one has neither.
    EXPECT_EQ(only(rejected("widgets", QStringLiteral("w1"), std::nullopt, QStringLiteral("boom"))).reason,
        QStringLiteral("boom"));
    const SyncIssue bare = only(rejected("widgets", QStringLiteral("w2"), std::nullopt));
    EXPECT_EQ(bare.reason, QStringLiteral("error"));
    EXPECT_TRUE(bare.found); // an unknown kind needs no lookup
    EXPECT_FALSE(bare.label);
}

TEST_F(SyncIssuesTest, ACurrencyIssueReadsItsStoredUsage)
{
    // No currency record is inserted here: the id in the outbox row is itself the code, so it
    // serves as both label and currency.
    const SyncIssue plain = only(rejected("storeCurrencies", "USD", "in_use"));
    EXPECT_TRUE(plain.found);
    EXPECT_EQ(plain.label, QStringLiteral("USD"));
    EXPECT_EQ(plain.currencyCode, QStringLiteral("USD"));
    EXPECT_FALSE(plain.usage);

    // A count that is not a number reads as 0 and keeps the rest of the object usable. Text that
    // is not JSON, or JSON that is not an object such as "[1]", gives no usage at all.
    setKv(KvKeys::currencyInUse(QStringLiteral("EUR")), QStringLiteral(R"({"products":"many"})"));
    EXPECT_EQ(only(rejected("storeCurrencies", "EUR", "in_use")).usage, (CurrencyUsage { 0, 0, 0 }));
    setKv(KvKeys::currencyInUse(QStringLiteral("TRY")), QStringLiteral("not json"));
    EXPECT_FALSE(only(rejected("storeCurrencies", "TRY", "in_use")).usage);
    // Fields missing from the object count as 0, so products 2 and openBalances 1 become 2, 0, 1.
    EXPECT_EQ(decodeCurrencyUsage(QStringLiteral(R"({"products":2,"openBalances":1})")), (CurrencyUsage { 2, 0, 1 }));
    EXPECT_FALSE(decodeCurrencyUsage(QStringLiteral("[1]")));
}

TEST_F(SyncIssuesTest, ATableSettlementReadsItsFrozenBodyAndFallsBackToTheOrdersTable)
{
    // No body was stored for this settlement. It still counts as found, but there is nothing to
    // take a label, amount or item count from.
    const SyncIssue empty = only(rejected("tableSettlements", "st0", "split"));
    EXPECT_TRUE(empty.found);
    EXPECT_FALSE(empty.label);
    EXPECT_FALSE(empty.amount);
    EXPECT_FALSE(empty.itemCount);

    addTable("t4", "T4");
    addOrder("paid", "30", 9000, QStringLiteral("t4"));
    // This order has no table and a total of 0, so a label of "T4" and an amount of 9000 can come
    // only from the paid order, while the 2 items can come only from this one.
    addOrder("late", "31", 0);
    insert(db(), app().orderItems(),
        OrderItemsCompanion::insert(QStringLiteral("i1"), QStringLiteral("late"), 1000, 1, 1));
    insert(db(), app().orderItems(),
        OrderItemsCompanion::insert(QStringLiteral("i2"), QStringLiteral("late"), 1000, 1, 1));
    // The body names no table, so the label is reached through the order: "paid" points to t4,
    // whose name is "T4".
    setKv(KvKeys::tableSettlement(QStringLiteral("st1")), QStringLiteral(R"({"orderId":"paid","newOrderId":"late"})"));
    const SyncIssue split = only(rejected("tableSettlements", "st1", "split"));
    EXPECT_EQ(split.label, QStringLiteral("T4"));
    EXPECT_EQ(split.amount, 9000);
    EXPECT_EQ(split.at, at(9));
    EXPECT_EQ(split.itemCount, 2);
}

TEST_F(SyncIssuesTest, AFloorPlanIdIsAnAreaFirstAndAFixtureWithoutLabelTakesItsKind)
{
    insert(db(), app().serviceAreas(), ServiceAreasCompanion::insert(QStringLiteral("x1"), QStringLiteral("s1"), at()));
    // The table shares its id with the area above. The area is looked up first, so the issue must
    // report an area and not this table.
    addTable("x1", "Shadow");
    insert(db(), app().areaFixtures(),
        AreaFixturesCompanion::insert(QStringLiteral("f1"), QStringLiteral("a1"), QStringLiteral("bar"), at(), at()));
    EXPECT_EQ(only(rejected("floorPlan", "x1", "in_use")).floorPart, QStringLiteral("area"));
    const SyncIssue fixture = only(rejected("floorPlan", "f1", "conflict"));
    EXPECT_EQ(fixture.floorPart, QStringLiteral("fixture"));
    EXPECT_EQ(fixture.label, QStringLiteral("bar"));
    EXPECT_FALSE(only(rejected("floorPlan", "nothing", "conflict")).found);
}

TEST_F(SyncIssuesTest, ALedgerEntryWithoutItsCustomerIsFoundWithoutALabel)
{
    // The customer "gone" is never inserted. The entry itself exists, so the issue is found and
    // has its amount; just the label, which needs the customer, stays empty.
    insert(db(), app().customerLedgerEntries(),
        CustomerLedgerEntriesCompanion::insert(QStringLiteral("e1"), QStringLiteral("s1"), QStringLiteral("gone"),
            QStringLiteral("charge"), QStringLiteral("IQD"), 5000, at(3)));
    const SyncIssue entry = only(rejected("customerLedgerEntries", "e1", "missing_ref"));
    EXPECT_TRUE(entry.found);
    EXPECT_FALSE(entry.label);
    EXPECT_EQ(entry.amount, 5000);
    insert(db(), app().exchangeRates(),
        ExchangeRatesCompanion::insert(QStringLiteral("r1"), QStringLiteral("s1"), QStringLiteral("USD"),
            QStringLiteral("IQD"), 1310000000, at()));
    // The label joins the two currencies in the direction of the rate. The amount is the stored
    // rate, unscaled, and it is given in the second currency.
    const SyncIssue rate = only(rejected("exchangeRates", "r1", "stale"));
    EXPECT_EQ(rate.label, QStringLiteral("USD \u2192 IQD"));
    EXPECT_EQ(rate.amount, 1310000000);
    EXPECT_EQ(rate.currencyCode, QStringLiteral("IQD"));
}

TEST_F(SyncIssuesTest, TheWatchFollowsTheOutboxInIdOrderAndCapsTheList)
{
    addOrder("o1", "1", 100);
    addOrder("o2", "2", 200);
    addOrder("o3", "3", 300);
    // The rows are added in the order o3, o1, o2, so row order differs from the order of the
    // record ids. With a cap of 2 the list shows invoices 3 and 1, and the total of 3 leaves 1
    // hidden.
    rejected("orders", "o3");
    const int64_t second = rejected("orders", "o1");
    rejected("orders", "o2");
    std::vector<SyncIssueList> seen;
    auto watch = watchSyncIssues(
        app(), [&](const SyncIssueList& l) { seen.push_back(l); }, 2);
    // The first list is delivered during the call to watchSyncIssues, before any events are
    // processed.
    ASSERT_EQ(seen.size(), 1u);
    ASSERT_EQ(seen.back().issues.size(), 2u);
    EXPECT_EQ(seen.back().issues[0].label, QStringLiteral("3"));
    EXPECT_EQ(seen.back().issues[1].label, QStringLiteral("1"));
    EXPECT_EQ(seen.back().total, 3);
    EXPECT_EQ(seen.back().hidden(), 1);

    OutboxDao outbox(app(), session, clock);
    // Takes the row of o1 out of the rejected ones. The watch reports the change through the event
    // loop, so events must be drained first; then o2, hidden until now, moves up into the free
    // place.
    outbox.retryRejected(second);
    drainEvents();
    ASSERT_EQ(seen.back().issues.size(), 2u);
    EXPECT_EQ(seen.back().issues[1].label, QStringLiteral("2"));
    EXPECT_EQ(seen.back().total, 2);
}

TEST_F(SyncIssuesTest, TheCacheDescribesARowOnlyOnceWhileItStaysAsItIs)
{
    addOrder("o1", "1", 100);
    const int64_t id = rejected("orders", "o1");
    SyncIssueCache cache(app());
    cache.read();
    cache.read();
    EXPECT_EQ(cache.described(), 1);
    OutboxCompanion change;
    change.rejectedReason = std::optional<QString>(QStringLiteral("stale"));
    // Changing the row makes its kept description out of date, so the next read has to describe it
    // again. The counter goes from 1 to 2, whereas the repeated read above left it at 1.
    update(db(), app().outbox(), change, QStringLiteral("id = ?"), { id });
    EXPECT_EQ(cache.read().issues.at(0).reason, QStringLiteral("stale"));
    EXPECT_EQ(cache.described(), 2);
}

TEST_F(SyncIssuesTest, SendAllAgainLeavesSettledAndSplitRecordsRejected)
{
    // None of these records exist in their tables. The retry decides by the reason alone and needs
    // no lookup: "invalid" and "stale" go out again, the two settlements stay.
    rejected("orders", "o1", "invalid");
    rejected("tableSettlements", "st1", "already_settled");
    rejected("tableSettlements", "st2", "split");
    rejected("customers", "c1", "stale");
    EXPECT_EQ(retryRetryableRejected(app()), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(id) FROM outbox WHERE rejected_reason IS NOT NULL")), 2);
    // A row that is sent again loses its reason and starts with no attempts, so earlier failures
    // do not count against it.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(id) FROM outbox WHERE rejected_reason IS NULL AND attempts = 0")), 2);
    for (const char* reason : { "already_settled", "split" })
        EXPECT_FALSE(syncIssueCanRetry(QString::fromLatin1(reason))) << reason;
    for (const char* reason : { "invalid", "stale", "error", "missing_ref" })
        EXPECT_TRUE(syncIssueCanRetry(QString::fromLatin1(reason))) << reason;
}

} // namespace

} // namespace sync_issues_test
