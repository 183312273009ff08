/*
 * Checks what becomes of queued local edits when the answer to a pushed batch arrives. A test
 * queues entities with mark(), turns the waiting rows into a batch with claim(), and hands a
 * parsed answer to OutboxDao::ack() under that batch id. Calling mark() again after claim() plays
 * an edit made while the batch is in flight, so the order of these calls decides the outcome.
 * Results are read back from the queue, the kv entries and the business tables. RefusedRound
 * builds on the same fixture with a table round in flight and a line change waiting behind it.
 */
#include "../db_fixtures.h"
#include "../table_fixture.h"
#include "data/sync/kv_keys.h"
#include "data/sync/outbox_dao.h"
#include "data/sync/push_results.h"
#include "support/fake_clock.h"

namespace push_ack_test {

using namespace tarlex;
using namespace tarlex::testing;
using Json = nlohmann::ordered_json;

namespace {

class PushAck : public TableTest {
protected:
    void SetUp() override
    {
        TableTest::SetUp();
        outbox = std::make_unique<OutboxDao>(app(), actor, clock);
        actor.set(QStringLiteral("m1"));
    }
    void mark(const char* kind, const char* id)
    {
        outbox->markDirty(QString::fromLatin1(kind), QString::fromLatin1(id));
    }
    // Claims every waiting row as one batch with a frozen body.
    QString claim(const Json& body = Json::object())
    {
        // Needs at least one waiting row, so a test calls mark() first. Rows marked afterwards are
        // not part of this batch.
        const std::optional<OutboxBatch> batch = outbox->pendingForBatch(200);
        EXPECT_TRUE(batch);
        // Stored under the batch id so that the tests can check that the body disappears once the
        // batch is settled.
        setKv(KvKeys::pushBody(batch->batchId), QString::fromStdString(body.dump()));
        return batch->batchId;
    }
    void setKv(const QString& key, const QString& value)
    {
        insert(db(), app().kvEntries(), KvEntriesCompanion::insert(key, value), InsertMode::insertOrUpdate);
    }
    // Kind and entity id together name a queue row. No value means that the entity has left the
    // queue.
    std::optional<OutboxRow> row(const char* kind, const char* id)
    {
        const std::vector<OutboxRow> rows = selectRows(db(), app().outbox(),
            QStringLiteral("WHERE kind = ? AND entity_id = ?"), { QString::fromLatin1(kind), QString::fromLatin1(id) });
        if (rows.empty())
            return std::nullopt;
        return rows.front();
    }
    QString kv(const QString& key) { return kvValue(db(), key); }
    void order(const char* id, const char* status = "open")
    {
        insertMinimal(db(), QStringLiteral("orders"),
            { { QStringLiteral("id"), QString::fromLatin1(id) },
                { QStringLiteral("invoice_number"), QStringLiteral("A-1") },
                { QStringLiteral("payment_status_key"), QString::fromLatin1(status) } });
    }
    // The text itself must be valid JSON, since Json::parse throws otherwise. Leniency about
    // shapes begins in parseAll().
    static PushResults results(const char* json) { return PushKindResult::parseAll(Json::parse(json)); }

    SessionActor actor;
    FakeClock clock { at(5000) };
    std::unique_ptr<OutboxDao> outbox;
};

// Needs no database, hence a plain TEST without the fixture. An answer that is an array or null
// gives an empty result instead of an exception.
TEST(PushKindResultParse, WrongShapesDegradeInsteadOfFailing)
{
    EXPECT_TRUE(PushKindResult::parseAll(Json::array()).empty());
    EXPECT_TRUE(PushKindResult::parseAll(Json()).empty());

    // Four kinds go in and three come out, because "skipped" holds a list instead of an object.
    // Within customers the ids become text, the duplicates "c3" is no list and gives none, and of
    // the two rejections the 5 is passed over while c4 gets the reason "unknown".
    const PushResults parsed = PushKindResult::parseAll(Json::parse(R"({
        "customers": {"accepted": [12, "c2", null], "duplicates": "c3", "rejected": [5, {"id": "c4"}]},
        "storeCurrencies": {"rejected": [{"id": "USD", "reason": "in_use", "inUse": {"orders": 3, "ratio": 1.5, "x": "2"}}]},
        "orders": {"renamed": [{"id": "o1"}]},
        "skipped": [1, 2]
    })"));
    ASSERT_EQ(parsed.size(), 3u);
    const PushKindResult& customers = parsed.at(QStringLiteral("customers"));
    EXPECT_EQ(customers.accepted,
        (std::vector<QString> { QStringLiteral("12"), QStringLiteral("c2"), QStringLiteral("null") }));
    EXPECT_TRUE(customers.duplicates.empty());
    ASSERT_EQ(customers.rejected.size(), 1u);
    EXPECT_EQ(customers.rejected[0].reason, QStringLiteral("unknown"));
    EXPECT_FALSE(customers.rejected[0].inUse);
    const RejectedEntity& usd = parsed.at(QStringLiteral("storeCurrencies")).rejected.at(0);
    ASSERT_TRUE(usd.inUse);
    // Of the three usage entries just orders is an integer. 1.5 and the text "2" are dropped
    // rather than rounded or converted.
    EXPECT_EQ(*usd.inUse, (std::vector<std::pair<QString, int64_t>> { { QStringLiteral("orders"), 3 } }));
    // A missing invoiceNumber turns into the text "null", as a null id does above, so the value
    // alone does not show that the field was absent.
    EXPECT_EQ(parsed.at(QStringLiteral("orders")).renamed.at(0).invoiceNumber, QStringLiteral("null"));
}

// Nine rows are claimed and the summary accounts for nine: six accepted (a1, a2, a3, 12, o1, ts1),
// one rejected (r1) and two to be retried (r2, n1). A duplicate or a rename counts as accepted,
// and a kind that was not in the batch adds nothing.
TEST_F(PushAck, EveryRowEndsInExactlyOneOutcome)
{
    order("o1");
    // The split result below is written into this stored body, so it has to exist before the ack.
    setKv(KvKeys::tableSettlement(QStringLiteral("ts1")), QStringLiteral(R"({"orderId":"o1","roundIds":[]})"));
    for (const char* id : { "a1", "a2", "a3", "r1", "r2", "n1", "12" })
        mark("customers", id);
    mark("orders", "o1");
    mark("tableSettlements", "ts1");
    const QString batch = claim();
    // Both edits come after claim(), so the answer speaks about older content. a3 stays queued
    // although it was accepted, and r2 is retried instead of being marked as rejected.
    mark("customers", "a3"); // changed again in flight
    mark("customers", "r2");

    const AckSummary summary = outbox->ack(batch, results(R"({
        "customers": {"accepted": ["a1", "a3", 12], "duplicates": ["a2"],
                      "rejected": [{"id": "r1", "reason": "bad"}, {"id": "r2", "reason": "bad2"}]},
        "orders": {"renamed": [{"id": "o1", "invoiceNumber": "S-9"}]},
        "tableSettlements": {"accepted": ["ts1"], "split": [{"id": "ts1", "newOrderId": "o-new"}]},
        "unknownKind": {"accepted": ["zz"]}
    })"));
    EXPECT_EQ(summary, (AckSummary { 6, 1, 2 }));

    struct Expect {
        const char* kind;
        const char* id;
        bool present;
        std::optional<QString> rejectedReason;
        std::optional<QString> lastError;
        int64_t attempts;
    };
    // The columns separate three kinds of remaining row: a3 waits with no error, r1 and ts1 carry
    // a rejectedReason with attempts at 0, and r2 and n1 carry just a lastError with attempts
    // raised to 1. The split keeps ts1 in the queue even though the answer also lists it as
    // accepted.
    const Expect cases[] = {
        { "customers", "a1", false, {}, {}, 0 },
        { "customers", "a2", false, {}, {}, 0 },
        { "customers", "12", false, {}, {}, 0 },
        { "orders", "o1", false, {}, {}, 0 },
        { "customers", "a3", true, {}, {}, 0 },
        { "customers", "r1", true, QStringLiteral("bad"), QStringLiteral("bad"), 0 },
        { "customers", "r2", true, {}, QStringLiteral("bad2"), 1 },
        { "customers", "n1", true, {}, QStringLiteral("no_result"), 1 },
        { "tableSettlements", "ts1", true, QStringLiteral("split"), QStringLiteral("split"), 0 },
    };
    for (const Expect& e : cases) {
        SCOPED_TRACE(std::string(e.kind) + "/" + e.id);
        const std::optional<OutboxRow> r = row(e.kind, e.id);
        // Stops the test on a mismatch, because the checks below read through the optional.
        ASSERT_EQ(bool(r), e.present);
        if (!r)
            continue;
        // Whatever its outcome, a row that stays is no longer tied to the batch, and the mark for
        // a change in flight has been used up.
        EXPECT_FALSE(r->batchId);
        EXPECT_FALSE(r->dirtyAgain);
        EXPECT_EQ(r->rejectedReason, e.rejectedReason);
        EXPECT_EQ(r->lastError, e.lastError);
        EXPECT_EQ(r->attempts, e.attempts);
    }
    EXPECT_EQ(std::get<QString>(stored(QStringLiteral("SELECT invoice_number FROM orders WHERE id = 'o1'"))),
        QStringLiteral("S-9"));
    // The id of the new order is added to the settlement's stored body, where the local side can
    // find it later.
    EXPECT_EQ(Json::parse(kv(KvKeys::tableSettlement(QStringLiteral("ts1"))).toStdString())["newOrderId"], "o-new");
    EXPECT_EQ(kv(KvKeys::pushBody(batch)), QStringLiteral("<absent>"));
}

// "results" is a number here, which parses to no results at all. Both rows are then treated like
// n1 above: no outcome was given, so they go back to waiting, and the batch body is still removed.
TEST_F(PushAck, AnAnswerWithoutResultsRetriesEveryRow)
{
    mark("customers", "c1");
    mark("employees", "e1");
    const QString batch = claim();
    EXPECT_EQ(outbox->ack(batch, PushKindResult::parseAll(Json::parse(R"({"results": 1})").at("results"))),
        (AckSummary { 0, 0, 2 }));
    EXPECT_EQ(row("employees", "e1")->lastError, QStringLiteral("no_result"));
    EXPECT_EQ(kv(KvKeys::pushBody(batch)), QStringLiteral("<absent>"));
}

TEST_F(PushAck, AcceptedRowsClearTheirMarkers)
{
    setKv(KvKeys::memberNew(QStringLiteral("u1")), QStringLiteral("1"));
    setKv(KvKeys::memberPolicy(QStringLiteral("u1")), QStringLiteral("1"));
    setKv(KvKeys::storeFields(QStringLiteral("s1")), QStringLiteral(R"(["name"])"));
    setKv(KvKeys::currencyInUse(QStringLiteral("USD")), QStringLiteral(R"({"orders":1})"));
    StockMovementsCompanion movement = StockMovementsCompanion::insert(
        QStringLiteral("sm1"), QStringLiteral("s1"), QStringLiteral("p1"), QStringLiteral("ADJUST"), 1000, at());
    insert(db(), app().stockMovements(), movement);
    mark("storeCurrencies", "USD");
    mark("members", "u1");
    mark("store", "s1");
    mark("stockMovements", "sm1");
    const QString batch = claim();
    // Has to come after claim(): marked earlier, u1 would be an ordinary member of the batch and
    // its policy marker would go as well.
    mark("members", "u1"); // the policy changed again in flight: its marker stays
    outbox->ack(batch, results(R"({"members": {"accepted": ["u1"]}, "store": {"accepted": ["s1"]},
        "storeCurrencies": {"accepted": ["USD"]}, "stockMovements": {"accepted": ["sm1"]}})"));
    // memberNew goes even though u1 was changed again, since the acceptance already settles that
    // the server has the member.
    EXPECT_EQ(kv(KvKeys::memberNew(QStringLiteral("u1"))), QStringLiteral("<absent>"));
    EXPECT_EQ(kv(KvKeys::memberPolicy(QStringLiteral("u1"))), QStringLiteral("1"));
    EXPECT_EQ(kv(KvKeys::storeFields(QStringLiteral("s1"))), QStringLiteral("<absent>"));
    EXPECT_EQ(kv(KvKeys::currencyInUse(QStringLiteral("USD"))), QStringLiteral("<absent>"));
    // Reads the push_state value itself. Acceptance sets it to 1, the state that a later pull
    // promotes to 2.
    EXPECT_EQ(count(QStringLiteral("SELECT push_state FROM stock_movements WHERE id = 'sm1'")), 1);
}

// The usage is kept so that it can be read after the refusal, with just its integer entries:
// orders 3 stays, ratio 1.5 goes. The stored refHash is removed in the same ack, so it no longer
// vouches for the reference data held locally.
TEST_F(PushAck, ARefusedCurrencyKeepsOnlyIntegerUsageAndDropsTheReferenceHash)
{
    setKv(QStringLiteral("refHash"), QStringLiteral("h1"));
    mark("storeCurrencies", "USD");
    const QString batch = claim();
    outbox->ack(batch, results(R"({"storeCurrencies": {"rejected": [
        {"id": "USD", "reason": "in_use", "inUse": {"orders": 3, "ratio": 1.5}}]}})"));
    EXPECT_EQ(
        Json::parse(kv(KvKeys::currencyInUse(QStringLiteral("USD"))).toStdString()), Json::parse(R"({"orders":3})"));
    EXPECT_EQ(kv(QStringLiteral("refHash")), QStringLiteral("<absent>"));
}

// Sets up order o1 with round r1, a line change lc1 in that round, and a stock movement sm1 that
// refers to lc1. The round is in flight while lc1 still waits, so a refusal of the round has to
// decide what happens to a change that was not in the batch.
class RefusedRound : public PushAck {
protected:
    void SetUp() override
    {
        PushAck::SetUp();
        order("o1");
        insert(
            db(), app().tableRounds(), TableRoundsCompanion::insert(QStringLiteral("r1"), QStringLiteral("o1"), at()));
        TableLineChangesCompanion change = TableLineChangesCompanion::insert(QStringLiteral("lc1"),
            QStringLiteral("t1"), QStringLiteral("o1"), QStringLiteral("i1"), 2000, 1000, QStringLiteral("m1"), at());
        // The roundId in the snapshot ties lc1 to r1. The columns set above name the order but not
        // the round.
        change.itemSnapshot = Json::parse(R"({"roundId": "r1"})");
        insert(db(), app().tableLineChanges(), change);
        StockMovementsCompanion movement = StockMovementsCompanion::insert(
            QStringLiteral("sm1"), QStringLiteral("s1"), QStringLiteral("p1"), QStringLiteral("ADJUST"), 1000, at());
        movement.refType = std::optional<QString>(QStringLiteral("tableLineChange"));
        movement.refId = std::optional<QString>(QStringLiteral("lc1"));
        insert(db(), app().stockMovements(), movement);
        setKv(KvKeys::tableRoundBody(QStringLiteral("r1")), QStringLiteral(R"({"id":"r1"})"));
        mark("tableRounds", "r1");
        // Claimed between the two marks so that the batch holds r1 alone. sm1 is not queued at all
        // at this point.
        batch = claim();
        mark("tableLineChanges", "lc1"); // waits behind the round
    }
    // Describes the state after folding: lc1 has left the queue, sm1 points at the round instead
    // of at lc1, and the stored round body is gone.
    void expectFoldedIntoRound()
    {
        EXPECT_FALSE(row("tableLineChanges", "lc1"));
        EXPECT_EQ(std::get<QString>(stored(QStringLiteral("SELECT ref_type || '/' || ref_id FROM stock_movements"))),
            QStringLiteral("tableRound/r1"));
        // The setup did not queue sm1, so this row was created by the folding after its reference
        // changed.
        EXPECT_TRUE(row("stockMovements", "sm1"));
        EXPECT_EQ(kv(KvKeys::tableRoundBody(QStringLiteral("r1"))), QStringLiteral("<absent>"));
        // The round has no item left: it goes with its queue row.
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM table_rounds")), 0);
        EXPECT_FALSE(row("tableRounds", "r1"));
    }
    QString batch;
};

TEST_F(RefusedRound, ARefusalFoldsWaitingLineChangesIntoTheRound)
{
    // "closed" stands for an ordinary reason. The next test shows that the reason "disabled" is
    // treated differently.
    outbox->ack(batch, results(R"({"tableRounds": {"rejected": [{"id": "r1", "reason": "closed"}]}})"));
    expectFoldedIntoRound();
}

TEST_F(RefusedRound, ARefusalAsDisabledKeepsEverything)
{
    // The round is still recorded as rejected, but nothing is folded: the line change stays queued
    // and the round body stays stored.
    outbox->ack(batch, results(R"({"tableRounds": {"rejected": [{"id": "r1", "reason": "disabled"}]}})"));
    EXPECT_EQ(row("tableRounds", "r1")->rejectedReason, QStringLiteral("disabled"));
    EXPECT_TRUE(row("tableLineChanges", "lc1"));
    EXPECT_EQ(kv(KvKeys::tableRoundBody(QStringLiteral("r1"))), QStringLiteral(R"({"id":"r1"})"));
}

TEST_F(RefusedRound, ABatchRefusedAsAWholeFoldsAsARefusalDoes)
{
    // Returns the number of rows in the batch, which is 1 for r1. lc1 waits outside the batch and
    // is not counted, yet it is folded all the same.
    EXPECT_EQ(outbox->rejectBatch(batch), 1);
    expectFoldedIntoRound();
    EXPECT_EQ(kv(KvKeys::pushBody(batch)), QStringLiteral("<absent>"));
}

// What counts is whether the merged order id equals the local one. r1 belongs to "local" but was
// merged into "server", so the local order and its round are removed. r2 was merged into "same",
// its own order, which stays and takes the number S-2.
TEST_F(PushAck, AMergedRoundRemovesTheLocalBillOrOnlyRenumbersIt)
{
    order("local");
    order("same");
    insert(
        db(), app().tableRounds(), TableRoundsCompanion::insert(QStringLiteral("r1"), QStringLiteral("local"), at()));
    insert(db(), app().tableRounds(), TableRoundsCompanion::insert(QStringLiteral("r2"), QStringLiteral("same"), at()));
    mark("tableRounds", "r1");
    mark("tableRounds", "r2");
    const QString batch = claim();
    outbox->ack(batch, results(R"({"tableRounds": {"accepted": ["r1", "r2"], "merged": [
        {"id": "r1", "orderId": "server", "invoiceNumber": "S-1"},
        {"id": "r2", "orderId": "same", "invoiceNumber": "S-2"}]}})"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM orders WHERE id = 'local'")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM table_rounds WHERE id = 'r1'")), 0);
    EXPECT_EQ(std::get<QString>(stored(QStringLiteral("SELECT invoice_number FROM orders WHERE id = 'same'"))),
        QStringLiteral("S-2"));
}

} // namespace

} // namespace push_ack_test
