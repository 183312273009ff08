/*
 * Drives SyncStore::nextPush against a test database and checks which queued records end up in a
 * push body, in what order and with what count. The tests write rows or kv markers, queue them
 * through OutboxDao::markDirty and then read the returned package, the outbox rows and the stored
 * body. A batch that was not acknowledged comes back from the next nextPush call, so a test that
 * wants a fresh one first acknowledges it or clears the outbox. The outbox and the store work on
 * one database and one fake clock, and the outbox also sees the session actor that the tests
 * switch.
 */
#include "../db_fixtures.h"
#include "../table_fixture.h"
#include "core/errors.h"
#include "data/sync/kv_keys.h"
#include "data/sync/outbox_dao.h"
#include "data/sync/sync_store.h"
#include "json_keys.h"
#include "support/fake_clock.h"

namespace sync_push_test {

using namespace tarlex;
using namespace tarlex::testing;
using Json = nlohmann::ordered_json;

namespace {

class SyncPush : public TableTest {
protected:
    void SetUp() override
    {
        TableTest::SetUp();
        outbox = std::make_unique<OutboxDao>(app(), actor, clock);
        store = std::make_unique<SyncStore>(app(), *outbox, clock);
    }
    // markDirty takes no member, so the session actor is set just before it. A null member clears
    // the actor, which queues the record without one. The actor stays as set here for the calls
    // that follow.
    void mark(const char* kind, const char* id, const char* as = "m1")
    {
        if (as)
            actor.set(QString::fromLatin1(as));
        else
            actor.clear();
        outbox->markDirty(QString::fromLatin1(kind), QString::fromLatin1(id));
    }
    // Replaces a row with the same id, so a test can call it again with another name to edit the
    // customer. It does not mark the change; that takes a separate call to mark.
    void customer(const char* id, const char* name = "Ahmed")
    {
        insert(db(), app().customers(),
            CustomersCompanion::insert(
                QString::fromLatin1(id), QStringLiteral("s1"), QString::fromLatin1(name), at(), at(1000)),
            InsertMode::insertOrReplace);
    }
    void shift(const char* id)
    {
        insert(db(), app().cashierShifts(),
            CashierShiftsCompanion::insert(QString::fromLatin1(id), QStringLiteral("s1"), QStringLiteral("m1"), at()));
    }
    void setKv(const QString& key, const QString& value)
    {
        insert(db(), app().kvEntries(), KvEntriesCompanion::insert(key, value), InsertMode::insertOrUpdate);
    }
    // In id order, so at(0) is the row with the lowest id.
    std::vector<OutboxRow> rows() { return selectRows(db(), app().outbox(), QStringLiteral("ORDER BY id")); }
    QString kv(const QString& key) { return kvValue(db(), key); }

    // Declared before the outbox and the store that are built on them. Members are destroyed in
    // reverse order, so the store goes first, then the outbox, and the clock and the actor outlive
    // both.
    SessionActor actor;
    FakeClock clock { at(5000) };
    std::unique_ptr<OutboxDao> outbox;
    std::unique_ptr<SyncStore> store;
};

TEST_F(SyncPush, ABodyFollowsTheOrderOfKindsAndRecordsTheOrderOfTheQueue)
{
    shift("sh1");
    customer("c2");
    customer("c1");
    // The shift is marked first and c2 before c1. The body must still put customers ahead of
    // cashierShifts, while c2 stays ahead of c1 within its kind.
    mark("cashierShifts", "sh1");
    mark("customers", "c2");
    mark("customers", "c1");

    const std::optional<PushPackage> package = store->nextPush(std::nullopt, 200);
    ASSERT_TRUE(package);
    // The order can be compared because ordered_json keeps keys as they were added.
    EXPECT_EQ(
        keysOf(package->body), (std::vector<std::string> { "batchId", "actorUserId", "customers", "cashierShifts" }));
    EXPECT_EQ(package->body["batchId"], package->batchId.toStdString());
    // nextPush was given no member, so m1 can only come from the session in which the records were
    // marked.
    EXPECT_EQ(package->body["actorUserId"], "m1");
    EXPECT_EQ(package->body["customers"][0]["id"], "c2");
    EXPECT_EQ(package->body["customers"][1]["id"], "c1");
    EXPECT_EQ(package->entityCount, 3);
    // Frozen as sent.
    EXPECT_EQ(Json::parse(kv(KvKeys::pushBody(package->batchId)).toStdString()), package->body);
}

TEST_F(SyncPush, EntitiesWithoutARecordLeaveTheQueueAndTheCount)
{
    insert(db(), app().stores(),
        StoresCompanion::insert(
            QStringLiteral("s1"), QStringLiteral("o1"), QStringLiteral("Shop"), QStringLiteral("IQD"), at()));
    // OR IGNORE lets the insert pass when a currency is already there.
    db().execute(QStringLiteral("INSERT OR IGNORE INTO currencies (code, symbol) VALUES ('IQD', 'IQD'), ('USD', '$')"));
    insert(
        db(), app().storeCurrencies(), StoreCurrenciesCompanion::insert(QStringLiteral("s1"), QStringLiteral("IQD")));
    insert(
        db(), app().storeCurrencies(), StoreCurrenciesCompanion::insert(QStringLiteral("s1"), QStringLiteral("USD")));
    insert(db(), app().members(),
        MembersCompanion::insert(
            QStringLiteral("u1"), QStringLiteral("s1"), QStringLiteral("No PIN"), QStringLiteral("cashier"), at()));
    insert(db(), app().expenses(),
        ExpensesCompanion::insert(QStringLiteral("e1"), QStringLiteral("s1"), QStringLiteral("IQD"), 500,
            QStringLiteral("2024-03-01"), at(), at()));
    customer("c1");

    // Seven marks go in and two records come out: USD and c1. Each of the others has a different
    // reason to yield no record, and its mark must leave the queue instead of being tried again on
    // every push.
    mark("storeCurrencies", "IQD"); // the primary currency
    mark("storeCurrencies", "USD");
    mark("memberPins", "u1"); // neither a hash nor working without one
    mark("expenseVoids", "e1"); // not voided
    mark("kitchenDone", "r-gone");
    mark("customers", "c1");
    mark("customers", "c-deleted");

    const std::optional<PushPackage> package = store->nextPush(std::nullopt, 200);
    ASSERT_TRUE(package);
    EXPECT_EQ(package->entityCount, 2);
    EXPECT_EQ(package->body["storeCurrencies"].size(), 1u);
    EXPECT_EQ(package->body["storeCurrencies"][0]["currencyCode"], "USD");
    // The row was written without an update time, so the record carries the fake clock's time,
    // at(5000).
    EXPECT_EQ(package->body["storeCurrencies"][0]["updatedAt"], "2024-03-01T09:30:05.000Z"); // never stamped
    for (const char* kind : { "memberPins", "expenseVoids", "kitchenDone" }) {
        SCOPED_TRACE(kind);
        // A kind whose entities all dropped out keeps its key with an empty array.
        ASSERT_TRUE(package->body.contains(kind));
        EXPECT_TRUE(package->body[kind].empty());
    }
    EXPECT_EQ(package->body["customers"].size(), 1u);
    // Sent again, the batch counts what is left of it.
    EXPECT_EQ(store->nextPush(std::nullopt, 200)->entityCount, 2);
    std::vector<QString> left;
    for (const OutboxRow& row : rows())
        left.push_back(row.kind + QLatin1Char('/') + row.entityId);
    // Nothing has been acknowledged yet, so the five marks without a record were removed while the
    // batch was packaged.
    EXPECT_EQ(left, (std::vector<QString> { QStringLiteral("storeCurrencies/USD"), QStringLiteral("customers/c1") }));
}

// Whether a batch may go without a member depends on its kinds: shifts may, customers may not. The
// two halves of the test use the same queue, so the first batch has to be finished before the
// second begins.
TEST_F(SyncPush, ABatchNeedingAnActorWaitsForOne)
{
    shift("sh1");
    mark("cashierShifts", "sh1", nullptr);
    const std::optional<PushPackage> shifts = store->nextPush(std::nullopt, 200);
    ASSERT_TRUE(shifts);
    EXPECT_FALSE(shifts->body.contains("actorUserId")); // shifts may go without one

    // Sent again once a member is known: the actor is added last, the rest stays as stored.
    const std::optional<PushPackage> again = store->nextPush(QStringLiteral("m9"), 200);
    ASSERT_TRUE(again);
    // The same batch id shows that the member was added to the waiting batch and no new one was
    // made. The stored body must be rewritten with it, or a later resend would differ from what
    // went out.
    EXPECT_EQ(again->batchId, shifts->batchId);
    EXPECT_EQ(keysOf(again->body), (std::vector<std::string> { "batchId", "cashierShifts", "actorUserId" }));
    EXPECT_EQ(Json::parse(kv(KvKeys::pushBody(again->batchId)).toStdString()), again->body);
    outbox->ack(again->batchId, {});

    customer("c1");
    // An acknowledgement without results does not remove the shift's row, because an unanswered
    // record stays queued. The outbox is emptied by hand so that only the customer is left to
    // package.
    db().execute(QStringLiteral("DELETE FROM outbox"));
    mark("customers", "c1", nullptr);
    EXPECT_FALSE(store->nextPush(std::nullopt, 200));
    // The refused attempt must not leave the row tied to a batch, or the later call with a member
    // could not package it afresh.
    EXPECT_FALSE(rows().at(0).batchId); // released, nothing frozen
    // The count also covers the shift batch from above, so its stored body must have gone with the
    // acknowledgement.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM kv WHERE key LIKE 'sync.pushBody.%'")), 0);
    const std::optional<PushPackage> withActor = store->nextPush(QStringLiteral("m2"), 200);
    ASSERT_TRUE(withActor);
    EXPECT_EQ(withActor->body["actorUserId"], "m2");
}

TEST_F(SyncPush, AResentBatchCarriesTheFrozenBodyWhateverChangedSince)
{
    customer("c1", "First");
    mark("customers", "c1");
    const std::optional<PushPackage> first = store->nextPush(std::nullopt, 200);
    ASSERT_TRUE(first);
    outbox->recordFailure(first->batchId, QStringLiteral("timeout"));

    customer("c1", "Second");
    mark("customers", "c1");
    // With the row gone, a body built anew would hold no customer at all and the count would be 0.
    // Getting "First" and a count of 1 proves that the stored body is used.
    db().execute(QStringLiteral("DELETE FROM customers"));
    const std::optional<PushPackage> again = store->nextPush(std::nullopt, 200);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->batchId, first->batchId);
    // Compared as text, so even a changed key order would fail.
    EXPECT_EQ(again->body.dump(), first->body.dump());
    EXPECT_EQ(again->entityCount, 1);
    EXPECT_EQ(again->body["customers"][0]["name"], "First");
}

TEST_F(SyncPush, AKeptRoundRecordIsResentAsItWentOut)
{
    insertMinimal(db(), QStringLiteral("orders"), { { QStringLiteral("id"), QStringLiteral("o1") } });
    insert(db(), app().tableRounds(), TableRoundsCompanion::insert(QStringLiteral("r1"), QStringLiteral("o1"), at()));
    insert(db(), app().tableRounds(), TableRoundsCompanion::insert(QStringLiteral("r2"), QStringLiteral("o1"), at()));
    // This text has "lines" where a record built from the tables has "items", so finding it
    // unchanged in the body shows that the kept record is passed on and not rebuilt. Round r1 has
    // no items either and would otherwise drop out like r2.
    setKv(KvKeys::tableRoundBody(QStringLiteral("r1")), QStringLiteral(R"({"id":"r1","lines":[1]})"));
    mark("tableRounds", "r1");
    mark("tableRounds", "r2"); // no items and nothing kept: no record
    const std::optional<PushPackage> package = store->nextPush(std::nullopt, 200);
    ASSERT_TRUE(package);
    EXPECT_EQ(package->body["tableRounds"], Json::parse(R"([{"id":"r1","lines":[1]}])"));
    EXPECT_EQ(package->entityCount, 1);
}

TEST_F(SyncPush, TableEventsArePackagedFromTheirRowsAndMarkers)
{
    // The round names only its order, so the table t1 in its record has to be looked up through
    // this order's table_id.
    insertMinimal(db(), QStringLiteral("orders"),
        { { QStringLiteral("id"), QStringLiteral("o1") }, { QStringLiteral("table_id"), QStringLiteral("t1") } });
    insert(db(), app().tableRounds(), TableRoundsCompanion::insert(QStringLiteral("r1"), QStringLiteral("o1"), at()));
    insert(db(), app().orderItems(), [] {
        OrderItemsCompanion c = OrderItemsCompanion::insert(QStringLiteral("i1"), QStringLiteral("o1"), 1000, 500, 500);
        // Ties the item to the round. Without it the round would have no items and would yield no
        // record.
        c.roundId = std::optional<QString>(QStringLiteral("r1"));
        return c;
    }());
    insert(db(), app().tableLineChanges(),
        TableLineChangesCompanion::insert(QStringLiteral("lc1"), QStringLiteral("t1"), QStringLiteral("o1"),
            QStringLiteral("i1"), 1000, 0, QStringLiteral("m1"), at()));
    // Of the four settlements marked below, only st1 yields a record. The second marker lacks
    // roundIds, the third names an order that does not exist, and st-unmarked has no marker at
    // all.
    setKv(KvKeys::tableSettlement(QStringLiteral("st1")), QStringLiteral(R"({"orderId":"o1","roundIds":["r1",2]})"));
    setKv(KvKeys::tableSettlement(QStringLiteral("st-no-rounds")), QStringLiteral(R"({"orderId":"o1"})"));
    setKv(KvKeys::tableSettlement(QStringLiteral("st-gone")), QStringLiteral(R"({"orderId":"o9","roundIds":[]})"));
    for (const char* id : { "st1", "st-no-rounds", "st-gone", "st-unmarked" })
        mark("tableSettlements", id);
    mark("tableRounds", "r1");
    mark("tableLineChanges", "lc1");

    const std::optional<PushPackage> package = store->nextPush(std::nullopt, 200);
    ASSERT_TRUE(package);
    EXPECT_EQ(keysOf(package->body),
        (std::vector<std::string> { "batchId", "actorUserId", "tableRounds", "tableLineChanges", "tableSettlements" }));
    EXPECT_EQ(package->body["tableRounds"][0]["tableId"], "t1");
    EXPECT_EQ(package->body["tableRounds"][0]["items"][0]["id"], "i1");
    // The change was stored with 1000 and 0. The record carries the 0, written as decimal text
    // with three places.
    EXPECT_EQ(package->body["tableLineChanges"][0]["quantity"], "0.000");
    ASSERT_EQ(package->body["tableSettlements"].size(), 1u);
    // Round ids go out as text, so the number 2 in the marker becomes "2".
    EXPECT_EQ(package->body["tableSettlements"][0]["roundIds"].dump(), R"(["r1","2"])");
    // One round, one line change and one settlement.
    EXPECT_EQ(package->entityCount, 3);
}

TEST_F(SyncPush, AKindThisBuildDoesNotKnowIsNeitherSentNorDropped)
{
    // Left in the outbox by a newer version, say: it waits for a build that can send it.
    mark("giftCards", "g1");
    const std::optional<PushPackage> package = store->nextPush(std::nullopt, 200);
    // Both answers are accepted here, no package or one without the kind. What counts is that the
    // row is still in the outbox afterwards.
    if (package) {
        EXPECT_FALSE(package->body.contains("giftCards"));
    }
    ASSERT_EQ(rows().size(), 1u);
    EXPECT_EQ(rows().at(0).kind, QStringLiteral("giftCards"));
}

TEST_F(SyncPush, AProductLeavesOutWhatTheUpgradeMarkersSayItsColumnsCannotKnow)
{
    // One product and the keys its record must have. The marker is the kv key to set, or null for
    // none; the last three flags say whether packQty, unit and midQty must be present.
    struct Case {
        const char* name;
        const char* marker;
        std::optional<int64_t> packQty;
        std::optional<int64_t> midQty;
        const char* unit;
        bool pack, withUnit, mid;
    };
    // A marker holds back a key only when the row itself does not settle the value. Under
    // sync.packUnknown a packQty of 6 brings back packQty and midQty. Under sync.unitsUnknown the
    // unit "kg" is left out but "unit-1" is sent, and a midQty of 2 brings back both unit and
    // midQty.
    const Case cases[] = {
        { "no marker", nullptr, std::nullopt, std::nullopt, "kg", true, true, true },
        { "pack unknown, no pack", "sync.packUnknown", std::nullopt, std::nullopt, "kg", false, true, false },
        { "pack unknown, own pack", "sync.packUnknown", 6, std::nullopt, "kg", true, true, true },
        { "units unknown, legacy unit", "sync.unitsUnknown", 6, std::nullopt, "kg", true, false, false },
        { "units unknown, store unit", "sync.unitsUnknown", 6, std::nullopt, "unit-1", true, true, false },
        { "units unknown, own mid level", "sync.unitsUnknown", 6, 2, "kg", true, true, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case reuses p1 and acknowledges nothing. Without clearing the outbox and kv,
        // nextPush would return the previous case's batch, and its marker would still apply.
        for (const char* table : { "products", "outbox", "kv" })
            db().execute(QStringLiteral("DELETE FROM ") + QLatin1String(table));
        ProductsCompanion product = ProductsCompanion::insert(QStringLiteral("p1"), QStringLiteral("s1"), at(), at());
        product.packQty = c.packQty;
        product.midQty = c.midQty;
        product.unitKey = QString::fromLatin1(c.unit);
        insert(db(), app().products(), product);
        if (c.marker)
            setKv(QString::fromLatin1(c.marker), QStringLiteral("1"));
        mark("products", "p1");
        const std::optional<PushPackage> package = store->nextPush(std::nullopt, 200);
        ASSERT_TRUE(package);
        const Json& record = package->body["products"].at(0);
        // Only the presence of the key is checked. In the first case packQty is null in the row
        // and the key must still be there, which is different from leaving it out.
        EXPECT_EQ(record.contains("packQty"), c.pack);
        EXPECT_EQ(record.contains("unit"), c.withUnit);
        EXPECT_EQ(record.contains("midQty"), c.mid);
    }
}

TEST_F(SyncPush, APullRunPromotesConfirmedMovements)
{
    // One movement for each push state from 0 to 2.
    for (const auto& [id, state] : { std::pair { "m0", 0 }, { "m1", 1 }, { "m2", 2 } }) {
        StockMovementsCompanion c = StockMovementsCompanion::insert(
            QString::fromLatin1(id), QStringLiteral("s1"), QStringLiteral("p1"), QStringLiteral("ADJUST"), 1000, at());
        c.pushState = int64_t(state);
        insert(db(), app().stockMovements(), c);
    }
    store->beginPull();
    EXPECT_TRUE(store->pulling());
    // beginPull moves m1 from 1 to 2, where m2 already was, which makes two. m0 must stay at 0.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM stock_movements WHERE push_state = 2")), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT push_state FROM stock_movements WHERE id = 'm0'")), 0);
    store->endPull();
    EXPECT_FALSE(store->pulling());
}

} // namespace

} // namespace sync_push_test
