/*
 * Follows an outbox row through its life: markDirty queues a change, pendingForBatch claims
 * waiting rows under a batch id, and from there a batch is acknowledged, fails, is released or has
 * rows rejected, retried or dismissed. The tests drive OutboxDao on a test database and play the
 * server's part by writing rejections or deleting acknowledged rows themselves. The signed-in
 * actor is shared state that mark changes on each call and that decides which rows may travel
 * together. A listener counts writes to the outbox, so a test can also prove that a call wrote
 * nothing.
 */
#include "../db_fixtures.h"
#include "../table_fixture.h"
#include "data/sync/kv_keys.h"
#include "data/sync/outbox_dao.h"
#include "support/event_loop.h"
#include "support/fake_clock.h"

namespace outbox_dao_test {

using namespace tarlex;
using namespace tarlex::testing;
using tarlex::test::drainEvents;

namespace {

class OutboxTest : public TableTest {
protected:
    void SetUp() override
    {
        TableTest::SetUp();
        // The outbox is given the actor and clock objects of this fixture; a later change to the
        // actor is seen by the next mark.
        m_outbox = std::make_unique<OutboxDao>(app(), actor, clock);
        // Adds up change notices that name the outbox table, not rows. Tests compare the figure
        // before and after a call.
        m_changes
            = db().addChangeListener([this](const TableSet& t) { outboxWrites += t.count(QStringLiteral("outbox")); });
    }

    OutboxDao& outbox() { return *m_outbox; }
    // Expects the row to exist: at(0) throws when there is none, and that fails the test.
    OutboxRow row(const char* kind, const char* id)
    {
        return selectRows(db(), app().outbox(), QStringLiteral("WHERE kind = ? AND entity_id = ?"),
            { QString::fromLatin1(kind), QString::fromLatin1(id) })
            .at(0);
    }
    // The ids rise in the order of queueing, so this is the order of the queue.
    std::vector<OutboxRow> rows() { return selectRows(db(), app().outbox(), QStringLiteral("ORDER BY id")); }
    // Leaving out the last argument signs the actor out. The actor set here stays in force after
    // the call, so a test that needs another one has to set it afterwards.
    void mark(const char* kind, const char* id, const char* as = nullptr)
    {
        if (as)
            actor.set(QString::fromLatin1(as));
        else
            actor.clear();
        // The number of rows already queued serves as the time in milliseconds: the first mark
        // gets at(0), the second at(1). A repeated mark therefore carries a later time than the
        // row it meets.
        outbox().markDirty(QString::fromLatin1(kind), QString::fromLatin1(id), at(rows().size()));
    }
    // Writes a rejection straight into the row, as if the server had answered. The batch id isn't
    // touched, so a row in flight keeps it. Unless another error is passed, the last error equals
    // the reason.
    void reject(const char* kind, const char* id, const char* reason, int64_t attempts = 1,
        std::optional<QString> lastError = std::nullopt)
    {
        OutboxCompanion c;
        c.rejectedReason = std::optional<QString>(QString::fromLatin1(reason));
        c.attempts = attempts;
        c.lastError = lastError ? lastError : std::optional<QString>(QString::fromLatin1(reason));
        outbox().updateRow(row(kind, id).id, c);
    }
    static std::vector<QString> idsOf(const OutboxBatch& batch)
    {
        std::vector<QString> ids;
        for (const OutboxRow& r : batch.rows)
            ids.push_back(r.entityId);
        return ids;
    }
    static std::vector<QString> ids(std::initializer_list<const char*> list)
    {
        std::vector<QString> out;
        for (const char* id : list)
            out.push_back(QString::fromLatin1(id));
        return out;
    }
    void setKv(const QString& key, const QString& value)
    {
        insert(db(), app().kvEntries(), KvEntriesCompanion::insert(key, value), InsertMode::insertOrUpdate);
    }

    SessionActor actor;
    // Far beyond the few milliseconds that mark uses, so a time taken from the clock is easy to
    // tell from one that was passed in.
    FakeClock clock { at(10'000'000) };
    int outboxWrites = 0;
    std::unique_ptr<OutboxDao> m_outbox;
    // As the last member it is destroyed first, before the counter its listener writes to.
    Subscription m_changes;
};

// Marking an entity again must not add a row or move the existing one back. The id and the
// creation time stay as they were, although the repeated marks bring later times; just the actor
// follows the latest change.
TEST_F(OutboxTest, AnEntityKeepsOneRowAndItsFirstPlace)
{
    mark("customers", "c1", "m1");
    mark("customers", "c2", "m1");
    const OutboxRow first = row("customers", "c1");
    EXPECT_EQ(first.createdAt, at(0));
    EXPECT_EQ(first.actorUserId, QStringLiteral("m1"));
    EXPECT_FALSE(first.batchId || first.rejectedReason || first.lastError || first.dirtyAgain);

    const int writes = outboxWrites;
    mark("customers", "c1", "m1");
    EXPECT_EQ(outboxWrites, writes); // same actor, waiting: nothing is written
    mark("customers", "c1", "m2");
    EXPECT_EQ(row("customers", "c1").actorUserId, QStringLiteral("m2"));
    EXPECT_EQ(row("customers", "c1").createdAt, at(0));
    EXPECT_EQ(row("customers", "c1").id, first.id);

    actor.clear();
    // Called directly, because mark passes a time on every call.
    outbox().markDirty(QStringLiteral("customers"), QStringLiteral("c3"));
    EXPECT_EQ(row("customers", "c3").createdAt, clock.now()); // no time given: now
}

// A mark without an actor never wipes out a stored one, and a new row is simply left without. For
// a member's PIN, the member named by the id isn't taken as the actor either. The one exception is
// the onboarding owner, and just for the owner's own PIN: m8, marked at the same stage, gets no
// actor.
TEST_F(OutboxTest, AChangeWithNobodySignedInKeepsNoActor)
{
    mark("customers", "c1", "m1");
    mark("customers", "c1"); // nobody signed in: the stored actor stays
    EXPECT_EQ(row("customers", "c1").actorUserId, QStringLiteral("m1"));

    mark("products", "p1");
    mark("memberPins", "m7");
    EXPECT_EQ(row("products", "p1").actorUserId, std::nullopt);
    EXPECT_EQ(row("memberPins", "m7").actorUserId, std::nullopt); // not the member itself

    actor.setOnboardingOwner(QStringLiteral("owner"));
    // mark signs the actor out before queueing, so the owner found below comes from the onboarding
    // setting alone.
    mark("memberPins", "owner");
    mark("memberPins", "m8");
    EXPECT_EQ(row("memberPins", "owner").actorUserId, QStringLiteral("owner"));
    EXPECT_EQ(row("memberPins", "m8").actorUserId, std::nullopt);
    actor.setOnboardingOwner(std::nullopt);

    mark("memberPins", "m9", "m1");
    EXPECT_EQ(row("memberPins", "m9").actorUserId, QStringLiteral("m1"));

    // Without an actor the change goes out without one, apart from the signed-in one's.
    db().execute(QStringLiteral("DELETE FROM outbox WHERE actor_user_id IS NOT NULL"));
    const std::optional<OutboxBatch> batch = outbox().pendingForBatch(10);
    ASSERT_TRUE(batch);
    EXPECT_EQ(batch->actorUserId, std::nullopt);
    EXPECT_EQ(idsOf(*batch), ids({ "p1", "m7", "m8" }));
}

// A rejected row becomes sendable again when its entity changes: reason and error are cleared and
// the attempts drop from 3 to 0, even though the actor is the same. A row in flight is instead
// flagged as changed again, since its content may already be on the way.
TEST_F(OutboxTest, MarkingARejectedOrInFlightRow)
{
    mark("customers", "c1", "m1");
    reject("customers", "c1", "invalid", 3);
    mark("customers", "c1", "m1");
    OutboxRow r = row("customers", "c1");
    EXPECT_FALSE(r.rejectedReason || r.lastError);
    EXPECT_EQ(r.attempts, 0);

    // Claims the row for a batch, which is what puts it in flight for the marks that follow.
    ASSERT_TRUE(outbox().pendingForBatch(10));
    mark("customers", "c1", "m1");
    EXPECT_TRUE(row("customers", "c1").dirtyAgain);
    const int writes = outboxWrites;
    // The flag is already set and the actor is the same, so there is nothing left to write.
    mark("customers", "c1", "m1");
    EXPECT_EQ(outboxWrites, writes);
    mark("customers", "c1", "m2");
    r = row("customers", "c1");
    EXPECT_EQ(r.actorUserId, QStringLiteral("m2"));
    EXPECT_TRUE(r.batchId); // the batch in flight is left alone
}

// The mark has to share the caller's transaction. If it were stored separately, the outbox would
// announce a change that was never saved.
TEST_F(OutboxTest, AMarkRollsBackWithTheChangeItBelongsTo)
{
    EXPECT_THROW(db().transaction([&] {
        mark("customers", "c1", "m1");
        throw std::runtime_error("write failed");
    }),
        std::runtime_error);
    EXPECT_TRUE(rows().empty());
}

// A batch takes rows strictly in queue order and ends at the first one that doesn't fit. With
// actors x, y, x the third row isn't joined to the first, because it would overtake the second. A
// currency fits just at the start or after other currencies, so product, currency, customer is
// split after the product, and the customer then travels with the currency.
TEST_F(OutboxTest, BatchesHoldOneActorAndStoreCurrenciesOnlyFirst)
{
    struct Case {
        const char* name;
        // The entities are named e0, e1 and so on by their position in this list.
        std::vector<std::pair<const char*, const char*>> marks; // kind, actor
        std::vector<std::vector<QString>> batches;
        int limit = 2;
    };
    const Case cases[] = {
        { "actors x, y, x", { { "customers", "x" }, { "customers", "y" }, { "customers", "x" } },
            { ids({ "e0" }), ids({ "e1" }), ids({ "e2" }) } },
        { "product, currency, customer", { { "products", "x" }, { "storeCurrencies", "x" }, { "customers", "x" } },
            { ids({ "e0" }), ids({ "e1", "e2" }) } },
        { "currencies first, then a product, then a currency",
            { { "storeCurrencies", "x" }, { "storeCurrencies", "x" }, { "products", "x" }, { "storeCurrencies", "x" } },
            { ids({ "e0", "e1", "e2" }), ids({ "e3" }) }, 4 },
        { "limit of two", { { "customers", "x" }, { "customers", "x" }, { "customers", "x" } },
            { ids({ "e0", "e1" }), ids({ "e2" }) } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db().execute(QStringLiteral("DELETE FROM outbox"));
        // The temporary byte array lives until the whole call has finished, so the pointer stays
        // valid inside mark.
        for (size_t i = 0; i < c.marks.size(); ++i)
            mark(c.marks[i].first, QStringLiteral("e%1").arg(i).toLatin1().constData(), c.marks[i].second);
        for (const std::vector<QString>& expected : c.batches) {
            const std::optional<OutboxBatch> batch = outbox().pendingForBatch(c.limit);
            ASSERT_TRUE(batch);
            EXPECT_EQ(idsOf(*batch), expected);
            // The rows handed back already carry the id of the batch, so they needn't be read
            // again.
            for (const OutboxRow& r : batch->rows)
                EXPECT_EQ(r.batchId, batch->batchId);
            // Acknowledged: the batch leaves the queue.
            remove(db(), app().outbox(), QStringLiteral("batch_id = ?"), { batch->batchId });
        }
        // An empty queue gives no batch at all, not one without rows.
        EXPECT_FALSE(outbox().pendingForBatch(10));
    }
}

// The second call asks for one row but gets all three of the first batch, under the same id. A
// resend must match what was sent before, so the limit counts for new batches alone, and c2 has to
// wait although it is already queued.
TEST_F(OutboxTest, ABatchInFlightComesBackWholeBeforeAnyNewOne)
{
    mark("storeCurrencies", "IQD", "x");
    mark("products", "p1", "x");
    mark("customers", "c1", "x");
    const std::optional<OutboxBatch> first = outbox().pendingForBatch(10);
    ASSERT_TRUE(first);
    // The length of a UUID written with hyphens and without braces.
    EXPECT_EQ(first->batchId.size(), 36);
    mark("customers", "c2", "x");
    const std::optional<OutboxBatch> again = outbox().pendingForBatch(1);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->batchId, first->batchId);
    EXPECT_EQ(idsOf(*again), ids({ "IQD", "p1", "c1" }));
    EXPECT_EQ(again->actorUserId, QStringLiteral("x"));
    // The kinds are listed in the order they occur in the batch, so currencies stay in front of
    // the records after them.
    const auto groups = again->idsByKind();
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0].first, QStringLiteral("storeCurrencies"));
    EXPECT_EQ(groups[2].second, ids({ "c1" }));
}

// A failure keeps the batch together for a resend; a release breaks it up and puts its rows back
// among the waiting ones. Before the frozen body is dropped, the record of each round in it is
// saved under the round's own key, because that is what was sent to the server.
TEST_F(OutboxTest, FailuresReleaseAndKeptRoundRecords)
{
    mark("tableRounds", "r1", "x");
    mark("tableRounds", "r2", "x");
    const OutboxBatch batch = *outbox().pendingForBatch(10);
    // The 7 and the entry with a numeric id are no usable rounds and must be passed over without
    // harm to the others.
    const QString body
        = QStringLiteral(R"({"batchId":"b","tableRounds":[{"id":"r1","lines":[1]},{"id":"r2"},7,{"id":3}]})");
    setKv(KvKeys::pushBody(batch.batchId), body);
    // A record kept from before has priority: the release must not overwrite it with the one from
    // this body.
    setKv(KvKeys::tableRoundBody(QStringLiteral("r2")), QStringLiteral("earlier"));

    // The result is the number of rows touched, not of attempts. It is 2 both times, while the
    // attempts rise to 2 with the second failure.
    EXPECT_EQ(outbox().recordFailure(batch.batchId, QStringLiteral("timeout")), 2);
    EXPECT_EQ(outbox().recordFailure(batch.batchId, QStringLiteral("timeout")), 2);
    EXPECT_EQ(outbox().batchAttempts(batch.batchId), 2);
    EXPECT_EQ(outbox().batchAttempts(QStringLiteral("none")), 0);
    EXPECT_EQ(outbox().recordFailure(QStringLiteral("none"), QStringLiteral("x")), 0);
    EXPECT_EQ(kvValue(db(), KvKeys::pushBody(batch.batchId)), body); // resent as frozen

    mark("tableRounds", "r1", "x"); // changed again while in flight
    EXPECT_EQ(outbox().releaseBatch(batch.batchId), 2);
    for (const OutboxRow& r : rows()) {
        // The flag for a further change goes together with the batch id, as the row is now simply
        // waiting. Attempts and last error are kept.
        EXPECT_FALSE(r.batchId || r.dirtyAgain);
        EXPECT_EQ(r.attempts, 2);
        EXPECT_EQ(r.lastError, QStringLiteral("timeout"));
    }
    EXPECT_EQ(kvValue(db(), KvKeys::pushBody(batch.batchId)), QStringLiteral("<absent>"));
    EXPECT_EQ(
        kvValue(db(), KvKeys::tableRoundBody(QStringLiteral("r1"))), QStringLiteral(R"({"id":"r1","lines":[1]})"));
    EXPECT_EQ(kvValue(db(), KvKeys::tableRoundBody(QStringLiteral("r2"))), QStringLiteral("earlier"));
    // The rows no longer carry this batch id, so a second release finds nothing.
    EXPECT_EQ(outbox().releaseBatch(batch.batchId), 0);

    // Only the rounds asked for; a body that is no JSON object keeps nothing.
    setKv(KvKeys::pushBody(QStringLiteral("b2")), QStringLiteral(R"({"tableRounds":[{"id":"r5"},{"id":"r6"}]})"));
    outbox().rememberRounds(QStringLiteral("b2"), std::set<QString> { QStringLiteral("r6") });
    EXPECT_EQ(kvValue(db(), KvKeys::tableRoundBody(QStringLiteral("r5"))), QStringLiteral("<absent>"));
    EXPECT_EQ(kvValue(db(), KvKeys::tableRoundBody(QStringLiteral("r6"))), QStringLiteral(R"({"id":"r6"})"));
    // The array isn't closed, so the text can't be parsed. The call must get past that without
    // throwing.
    setKv(KvKeys::pushBody(QStringLiteral("b3")), QStringLiteral("[{\"id\":\"r7\"}"));
    outbox().rememberRounds(QStringLiteral("b3"));
    EXPECT_EQ(kvValue(db(), KvKeys::tableRoundBody(QStringLiteral("r7"))), QStringLiteral("<absent>"));
}

// A retry is granted when the reason is "missing_ref", the attempts are below 100, the last error
// isn't already "retry" and the row isn't in a batch. It adds one attempt and sets the last error
// to "retry": the row at 99 goes to 100 and has thereby used its last chance.
TEST_F(OutboxTest, MissingReferencesAreRetriedUpTo100Attempts)
{
    struct Case {
        const char* id;
        const char* reason;
        int64_t attempts;
        std::optional<QString> lastError;
        bool inFlight;
        bool retried;
    };
    const Case cases[] = {
        { "at 99", "missing_ref", 99, QStringLiteral("missing_ref"), false, true },
        { "at 100", "missing_ref", 100, QStringLiteral("missing_ref"), false, false },
        { "no last error", "missing_ref", 1, std::nullopt, false, true },
        { "already retry", "missing_ref", 5, QStringLiteral("retry"), false, false },
        { "in flight", "missing_ref", 5, QStringLiteral("missing_ref"), true, false },
        { "other reason", "invalid", 1, QStringLiteral("invalid"), false, false },
    };
    for (const Case& c : cases) {
        mark("customers", c.id, "x");
        OutboxCompanion r;
        r.rejectedReason = std::optional<QString>(QString::fromLatin1(c.reason));
        r.attempts = c.attempts;
        r.lastError = c.lastError;
        if (c.inFlight)
            r.batchId = std::optional<QString>(QStringLiteral("b"));
        outbox().updateRow(row("customers", c.id).id, r);
    }
    EXPECT_EQ(outbox().retryMissingRefs(), 2);
    // Both rows now carry "retry", so calling again can't use up further attempts.
    EXPECT_EQ(outbox().retryMissingRefs(), 0); // harmless until pushed again
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const OutboxRow r = row("customers", c.id);
        EXPECT_EQ(r.attempts, c.attempts + (c.retried ? 1 : 0));
        if (c.retried) {
            EXPECT_EQ(r.lastError, QStringLiteral("retry"));
        }
    }
    // A batch in flight is returned before any new one and would hide the rows checked below.
    db().execute(QStringLiteral("DELETE FROM outbox WHERE batch_id IS NOT NULL"));
    const OutboxBatch batch = *outbox().pendingForBatch(10);
    // The row that was already set to "retry" is sent as well, although this call left it alone.
    // It is the last error that lets a row with this reason through. The row at 100 and the one
    // with another reason stay behind.
    EXPECT_EQ(idsOf(batch), ids({ "at 99", "no last error", "already retry" }));
}

// Queues what isn't in the outbox yet and leaves existing rows exactly as they are. Product p1
// keeps its place, its actor and its rejection, whereas markDirty would have cleared the latter.
// New rows follow by kind, categories before brands before products, and a deleted product is
// included so that its deletion is sent too.
TEST_F(OutboxTest, TheWholeCatalogIsQueuedOnce)
{
    insertMinimal(db(), QStringLiteral("categories"), { { QStringLiteral("id"), QStringLiteral("cat1") } });
    insertMinimal(db(), QStringLiteral("brands"), { { QStringLiteral("id"), QStringLiteral("b1") } });
    insertMinimal(db(), QStringLiteral("products"), { { QStringLiteral("id"), QStringLiteral("p1") } });
    insertMinimal(db(), QStringLiteral("products"),
        { { QStringLiteral("id"), QStringLiteral("p2") }, { QStringLiteral("deleted_at"), int64_t(5) } });
    mark("products", "p1", "x");
    reject("products", "p1", "invalid");
    // Set after the mark, which had signed in x; the new rows should show m1.
    actor.set(QStringLiteral("m1"));
    const int writes = outboxWrites;
    outbox().markCatalogDirty();
    // The write has to be announced too, so that watchers of the outbox notice the new rows.
    EXPECT_GT(outboxWrites, writes);
    std::vector<QString> queued;
    for (const OutboxRow& r : rows())
        queued.push_back(r.kind + QLatin1Char(':') + r.entityId + QLatin1Char(':') + r.actorUserId.value_or("-"));
    EXPECT_EQ(queued, ids({ "products:p1:x", "categories:cat1:m1", "brands:b1:m1", "products:p2:m1" }));
    EXPECT_EQ(row("products", "p1").rejectedReason, QStringLiteral("invalid"));
    EXPECT_EQ(row("brands", "b1").createdAt, clock.now());
    outbox().markCatalogDirty();
    EXPECT_EQ(rows().size(), 4u);
}

// The variables start with values that an empty outbox can't produce. That they are correct right
// after subscribing, before any events are processed, shows that each watch reports its current
// value at once.
TEST_F(OutboxTest, PendingAndRejectedCountsAndTheirWatches)
{
    int64_t pending = -1;
    int64_t rejectedCount = -1;
    KindCounts byKind { { QStringLiteral("x"), 1 } };
    std::vector<OutboxRow> rejectedRows { OutboxRow() };
    auto w1 = outbox().watchPending([&](const int64_t& n) { pending = n; });
    auto w2 = outbox().watchRejectedCount([&](const int64_t& n) { rejectedCount = n; });
    auto w3 = outbox().watchPendingByKind([&](const KindCounts& k) { byKind = k; });
    auto w4 = outbox().watchRejected([&](const std::vector<OutboxRow>& r) { rejectedRows = r; });
    EXPECT_EQ(pending, 0);
    EXPECT_EQ(rejectedCount, 0);
    EXPECT_TRUE(byKind.empty());
    EXPECT_TRUE(rejectedRows.empty());

    mark("customers", "c1", "x");
    mark("customers", "c2", "x");
    mark("orders", "o1", "x");
    mark("orders", "o2", "x");
    ASSERT_TRUE(outbox().pendingForBatch(1)); // in flight still counts as pending
    reject("orders", "o2", "invalid");
    // This row had been claimed by the batch above. Once rejected it leaves the pending count, so
    // c2 and o1 remain as the two pending ones.
    reject("customers", "c1", "split");
    // Later changes reach the watches through the event loop, so it has to run before the
    // variables are compared.
    drainEvents();
    EXPECT_EQ(pending, 2);
    EXPECT_EQ(outbox().countPending(), 2);
    EXPECT_EQ(rejectedCount, 2);
    EXPECT_EQ(outbox().countRejected(), 2);
    EXPECT_EQ(byKind, (KindCounts { { QStringLiteral("customers"), 1 }, { QStringLiteral("orders"), 1 } }));
    ASSERT_EQ(rejectedRows.size(), 2u);
    // It was rejected after o2 but queued before it, and the place in the queue decides.
    EXPECT_EQ(rejectedRows[0].entityId, QStringLiteral("c1")); // queue order
    EXPECT_EQ(outbox().rejected(), rejectedRows);

    // The result is the number of rows put back, so an unknown id gives 0. The row starts afresh
    // with no attempts but keeps its actor.
    EXPECT_EQ(outbox().retryRejected(row("orders", "o2").id), 1);
    EXPECT_EQ(outbox().retryRejected(999), 0);
    const OutboxRow retried = row("orders", "o2");
    EXPECT_FALSE(retried.rejectedReason || retried.lastError);
    EXPECT_EQ(retried.attempts, 0);
    EXPECT_EQ(retried.actorUserId, QStringLiteral("x"));
    drainEvents();
    EXPECT_EQ(pending, 3);
    EXPECT_EQ(outbox().retryAllRejected(), 1);
    EXPECT_EQ(outbox().retryAllRejected(), 0);
    drainEvents();
    EXPECT_EQ(rejectedCount, 0);
}

// Dismissing gives up on sending a change; it doesn't undo the change. The outbox row and the kv
// entry that belongs to it go, while the product, the debt and the stock movement remain.
TEST_F(OutboxTest, DismissingDropsTheRowAndItsMarkersButNeverDebtOrStock)
{
    // The push state starts at 1, so the 0 found at the end is the work of the dismissal.
    insertMinimal(db(), QStringLiteral("stock_movements"),
        { { QStringLiteral("id"), QStringLiteral("sm1") }, { QStringLiteral("qty_delta_milli"), int64_t(-2000) },
            { QStringLiteral("push_state"), int64_t(1) } });
    insertMinimal(db(), QStringLiteral("customer_ledger_entries"),
        { { QStringLiteral("id"), QStringLiteral("le1") }, { QStringLiteral("amount_minor"), int64_t(5000) } });
    insertMinimal(db(), QStringLiteral("products"), { { QStringLiteral("id"), QStringLiteral("p1") } });
    setKv(KvKeys::tableSettlement(QStringLiteral("ts1")), QStringLiteral(R"({"orderId":"o1","newOrderId":"o2"})"));
    setKv(KvKeys::storeFields(QStringLiteral("s1")), QStringLiteral(R"(["name"])"));
    setKv(KvKeys::currencyInUse(QStringLiteral("USD")), QStringLiteral(R"({"products":2})"));
    // Shares the key prefix with the dismissed settlement but belongs to another one, so a removal
    // by prefix would wrongly take it along.
    setKv(QStringLiteral("sync.tableSettlement.other"), QStringLiteral("{}"));
    struct Case {
        const char* kind;
        const char* id;
        QString keyGone;
    };
    const Case cases[] = {
        { "stockMovements", "sm1", {} },
        { "customerLedgerEntries", "le1", {} },
        { "tableSettlements", "ts1", KvKeys::tableSettlement(QStringLiteral("ts1")) },
        { "store", "s1", KvKeys::storeFields(QStringLiteral("s1")) },
        { "storeCurrencies", "USD", KvKeys::currencyInUse(QStringLiteral("USD")) },
        { "products", "p1", {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        mark(c.kind, c.id, "x");
        reject(c.kind, c.id, "invalid");
        // The row is looked up before the call, since it can't be found by kind and id afterwards.
        outbox().dismissRejected(row(c.kind, c.id).id);
        EXPECT_EQ(
            count(QStringLiteral("SELECT COUNT(*) FROM outbox WHERE kind = ?"), { QString::fromLatin1(c.kind) }), 0);
        if (!c.keyGone.isEmpty()) {
            EXPECT_EQ(kvValue(db(), c.keyGone), QStringLiteral("<absent>"));
        }
    }
    // Debt and stock stay as the sales left them; the movement is marked as never accepted,
    // so that a pull does not drop it as part of the server's stock.
    EXPECT_EQ(count(QStringLiteral("SELECT amount_minor FROM customer_ledger_entries WHERE id = 'le1'")), 5000);
    EXPECT_EQ(count(QStringLiteral("SELECT push_state FROM stock_movements WHERE id = 'sm1'")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM products")), 1);
    EXPECT_EQ(kvValue(db(), QStringLiteral("sync.tableSettlement.other")), QStringLiteral("{}"));
    outbox().dismissRejected(999); // no such row: nothing happens
    // Of the four entries written above, three went with their rows, and the unknown id removed
    // nothing more.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM kv")), 1);
}

} // namespace

} // namespace outbox_dao_test
