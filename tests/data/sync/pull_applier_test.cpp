/*
 * Applies pull pages to a test database and checks what they leave behind: the store a record goes
 * under, who wins against a queued local edit, how the cursor and markers move, and what a failing
 * record does. Pages are JSON built by page() and customer(). apply() builds a new PullApplier per
 * call, so the database is what links one page to the next. The last test goes through SyncStore
 * instead, because it depends on whether a pull run is open.
 */
#include "../db_fixtures.h"
#include "../table_fixture.h"
#include "data/sync/kv_keys.h"
#include "data/sync/outbox_dao.h"
#include "data/sync/pull_applier.h"
#include "data/sync/sync_store.h"
#include "support/fake_clock.h"

namespace pull_applier_test {

using namespace tarlex;
using namespace tarlex::testing;
using Json = nlohmann::ordered_json;

namespace {

// Members are destroyed in reverse order of declaration, so syncStore goes before the outbox,
// clock and actor it was built from. Keep that order when adding one.
class PullFrame : public TableTest {
protected:
    void SetUp() override
    {
        TableTest::SetUp();
        outbox = std::make_unique<OutboxDao>(app(), actor, clock);
        syncStore = std::make_unique<SyncStore>(app(), *outbox, clock);
    }
    void addStore()
    {
        insert(db(), app().stores(),
            StoresCompanion::insert(
                QStringLiteral("s1"), QStringLiteral("o1"), QStringLiteral("Shop"), QStringLiteral("IQD"), at()));
    }
    PullApplied apply(const Json& page) { return PullApplier(app(), clock).apply(page); }
    static Json customer(const char* id, const char* updatedAt, const char* name = "Remote")
    {
        return Json { { "id", id }, { "name", name }, { "createdAt", "2024-03-01T09:30:00.000Z" },
            { "updatedAt", updatedAt } };
    }
    // Keys in extra are set last and replace those of the base page, so a test can override
    // "nextSince" or add "reference" next to "changes".
    static Json page(Json changes, Json extra = Json::object())
    {
        Json p = { { "changes", std::move(changes) }, { "nextSince", "5" } };
        for (auto& [k, v] : extra.items())
            p[k] = v;
        return p;
    }
    void setKv(const QString& key, const QString& value)
    {
        // insertOrUpdate lets a test set a key that an earlier page or call has already written.
        insert(db(), app().kvEntries(), KvEntriesCompanion::insert(key, value), InsertMode::insertOrUpdate);
    }
    QString kv(const QString& key) { return kvValue(db(), key); }
    QString customerName(const char* id)
    {
        const std::vector<CustomerRow> rows
            = selectRows(db(), app().customers(), QStringLiteral("WHERE id = ?"), { QString::fromLatin1(id) });
        return rows.empty() ? QStringLiteral("<none>") : rows.front().name;
    }

    SessionActor actor;
    FakeClock clock { at(5000) };
    std::unique_ptr<OutboxDao> outbox;
    std::unique_ptr<SyncStore> syncStore;
};

// Without a stores row or a storeId entry the page is refused, and neither a cursor nor a customer
// remains. The storeId entry alone is enough, but once a stores row exists that row decides: c2
// lands under s1 although storeId still says kv-store.
TEST_F(PullFrame, RecordsGoUnderTheCurrentStoreAndFailWithoutOne)
{
    const Json p = page({ { "customers", Json::array({ customer("c1", "2024-03-01T10:00:00.000Z") }) } });
    try {
        apply(p);
        // FAIL() returns from the test instead of throwing, so the catch below sees just what
        // apply() threw.
        FAIL() << "applied without a store";
    } catch (const StateError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Abruf ohne Laden: erst Stammdaten (since = 0) holen."));
    }
    EXPECT_EQ(kv(QStringLiteral("lastPullSeq")), QStringLiteral("<absent>"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM customers")), 0);

    setKv(QStringLiteral("storeId"), QStringLiteral("kv-store"));
    apply(p);
    EXPECT_EQ(std::get<QString>(stored(QStringLiteral("SELECT store_id FROM customers"))), QStringLiteral("kv-store"));
    addStore();
    apply(page({ { "customers", Json::array({ customer("c2", "2024-03-01T10:00:00.000Z") }) } }));
    EXPECT_EQ(std::get<QString>(stored(QStringLiteral("SELECT store_id FROM customers WHERE id = 'c2'"))),
        QStringLiteral("s1"));
}

TEST_F(PullFrame, LastWriterWinsOnlyAgainstAQueuedLocalEdit)
{
    addStore();
    struct Case {
        const char* name;
        int64_t localOffsetMs; // local updated_at relative to the remote time
        const char* outboxState; // "none", "waiting", "inFlight", "rejected"
        bool remoteWritten;
        bool outboxRowStays;
    };
    // Traced for a remote time of 10:30: a waiting local edit of 10:31 is kept along with its
    // queue row, while one of 10:30 loses, so a tie goes to the remote record. With no queued edit
    // the remote record wins even over a newer local time. An in-flight row survives although the
    // remote record is written, whereas waiting and rejected rows are removed when they lose.
    const Case cases[] = {
        { "no queued edit, local newer", 60000, "none", true, false },
        { "waiting, local newer", 60000, "waiting", false, true },
        { "waiting, equal times", 0, "waiting", true, false },
        { "in flight, remote newer", -60000, "inFlight", true, true },
        { "rejected, local older", -60000, "rejected", true, false },
    };
    // Must be the same instant as the updatedAt in the page below, otherwise the offsets in the
    // table, above all the 0 of the equal case, no longer mean what they say.
    const QDateTime remote = at(3'600'000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one database and insert c1 afresh, so both tables are emptied first.
        db().execute(QStringLiteral("DELETE FROM customers"));
        db().execute(QStringLiteral("DELETE FROM outbox"));
        insert(db(), app().customers(),
            CustomersCompanion::insert(QStringLiteral("c1"), QStringLiteral("s1"), QStringLiteral("Local"), at(),
                remote.addMSecs(c.localOffsetMs)));
        const QString state = QString::fromLatin1(c.outboxState);
        if (state != QLatin1String("none")) {
            // A row with neither batchId nor rejectedReason is the waiting state. The two branches
            // below turn it into the in-flight or the rejected one.
            OutboxCompanion row = OutboxCompanion::insert(QStringLiteral("customers"), QStringLiteral("c1"), at());
            if (state == QLatin1String("inFlight"))
                row.batchId = std::optional<QString>(QStringLiteral("b1"));
            if (state == QLatin1String("rejected"))
                row.rejectedReason = std::optional<QString>(QStringLiteral("bad"));
            insert(db(), app().outbox(), row);
        }
        const PullApplied result
            = apply(page({ { "customers", Json::array({ customer("c1", "2024-03-01T10:30:00.000Z") }) } }));
        // The count is 1 even where the local row is kept: it tells how many records were handled,
        // not how many were written.
        EXPECT_EQ(result.applied, 1);
        EXPECT_EQ(customerName("c1"), c.remoteWritten ? QStringLiteral("Remote") : QStringLiteral("Local"));
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM outbox")), c.outboxRowStays ? 1 : 0);
    }
}

TEST_F(PullFrame, TheCursorAndMarkersFollowThePage)
{
    addStore();
    setKv(KvKeys::staleBill(QStringLiteral("o1")), QStringLiteral("1"));
    setKv(QStringLiteral("sync.packUnknown"), QStringLiteral("1"));
    setKv(QStringLiteral("sync.unitsUnknown"), QStringLiteral("1"));
    // Begins like the bill marker's key but is not a full-pull marker, so a cleanup with too short
    // a prefix would show here.
    setKv(QStringLiteral("sync.stale"), QStringLiteral("kept"));

    // The cursor arrives as a number and hasMore as text, and both are understood: 87 becomes "87"
    // and "1" becomes true. In the customers list, 5 and "x" are no objects and are passed over,
    // which leaves an applied count of 1.
    PullApplied more = apply(Json { { "nextSince", 87 }, { "hasMore", "1" }, { "refHash", "h1" },
        { "changes", { { "customers", Json::array({ 5, "x", customer("c1", "2024-03-01T10:00:00.000Z") }) } } } });
    EXPECT_EQ(more, (PullApplied { QStringLiteral("87"), true, 1, QStringLiteral("h1") }));
    EXPECT_EQ(kv(QStringLiteral("lastPullSeq")), QStringLiteral("87"));
    EXPECT_EQ(kv(QStringLiteral("refHash")), QStringLiteral("h1"));
    // More pages follow, so the markers have to outlive this one.
    EXPECT_EQ(kv(QStringLiteral("sync.packUnknown")), QStringLiteral("1"));

    struct Case {
        Json hasMore;
        bool expected;
    };
    // Text other than a known true value, like a missing hasMore, counts as the last page. The
    // first case therefore already removes the markers, and the later pages find none.
    for (const Case& c : { Case { "yes", false }, Case { Json(), false }, Case { true, true } }) {
        SCOPED_TRACE(c.hasMore.dump());
        // A "changes" that is no object is treated as having nothing to apply, not as an error.
        Json p = { { "changes", 3 } };
        if (!c.hasMore.is_null())
            p["hasMore"] = c.hasMore;
        EXPECT_EQ(apply(p).hasMore, c.expected);
    }
    // The last page (hasMore false) removed the full-pull markers and nothing else.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM kv WHERE key LIKE 'sync.staleBill.%'")), 0);
    EXPECT_EQ(kv(QStringLiteral("sync.packUnknown")), QStringLiteral("<absent>"));
    EXPECT_EQ(kv(QStringLiteral("sync.unitsUnknown")), QStringLiteral("<absent>"));
    EXPECT_EQ(kv(QStringLiteral("sync.stale")), QStringLiteral("kept"));
    EXPECT_EQ(kv(QStringLiteral("lastPullSeq")), QStringLiteral("0")); // no "nextSince": from the start
    // The later pages carried no refHash, and that does not erase the stored one.
    EXPECT_EQ(kv(QStringLiteral("refHash")), QStringLiteral("h1"));
}

TEST_F(PullFrame, AFailingRecordLeavesNothingOfThePageAndSaysWhichItWas)
{
    addStore();
    setKv(QStringLiteral("lastPullSeq"), QStringLiteral("4"));
    // One good customer and one expense that has a spentOn date but no times. The page would move
    // the cursor from 4 to 5, so the checks below show whether it was applied as a whole or not at
    // all.
    const Json bad = page({ { "customers", Json::array({ customer("c1", "2024-03-01T10:00:00.000Z") }) },
        { "expenses",
            Json::array({ Json { { "id", "e1" }, { "currencyCode", "IQD" }, { "spentOn", "2024-03-01" } } }) } });
    try {
        apply(bad);
        FAIL() << "applied a record without times";
    } catch (const PullRecordError& e) {
        EXPECT_EQ(e.kind(), QStringLiteral("expenses"));
        EXPECT_EQ(e.entityId(), QStringLiteral("e1"));
        // Just the start is compared, as the rest of the text describes the value that was found.
        EXPECT_TRUE(e.reason().startsWith(QStringLiteral("Zeitpunkt fehlt: "))) << e.reason().toStdString();
        EXPECT_TRUE(e.message().contains(QStringLiteral("expenses e1"))) << e.message().toStdString();
    }
    EXPECT_EQ(kv(QStringLiteral("lastPullSeq")), QStringLiteral("4"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM customers")), 0);

    try {
        // Without an id the error has no entity to name, so the kind and the reason must be enough
        // to find the record.
        apply(page({ { "customers", Json::array({ Json { { "name", "no id" } } }) } }));
        FAIL();
    } catch (const PullRecordError& e) {
        EXPECT_EQ(e.entityId(), QString());
        EXPECT_EQ(e.reason(), QStringLiteral("Feld id fehlt"));
    }
}

TEST_F(PullFrame, RecordsThatCannotBeReadHoldTheCursor)
{
    addStore();
    // Both pages throw, the first for a reservation that has just an id, the second for a
    // reference without its contents. The cursor must stay unset, or the next pull would start
    // behind records that were not stored.
    EXPECT_THROW(apply(page({ { "reservations", Json::array({ Json { { "id", "r1" } } }) } })), PullRecordError);
    EXPECT_THROW(apply(page({}, { { "reference", Json::object() } })), PullRecordError);
    EXPECT_EQ(kv(QStringLiteral("lastPullSeq")), QStringLiteral("<absent>"));
    // An empty list, or a reference that is no object, is nothing to apply.
    EXPECT_EQ(apply(page({ { "reservations", Json::array() } }, { { "reference", "x" } })).applied, 0);
}

TEST_F(PullFrame, OutsideAPullRunConfirmedMovementsArePromotedFirst)
{
    addStore();
    StockMovementsCompanion m = StockMovementsCompanion::insert(
        QStringLiteral("sm1"), QStringLiteral("s1"), QStringLiteral("p1"), QStringLiteral("ADJUST"), 1000, at());
    m.pushState = int64_t(1);
    insert(db(), app().stockMovements(), m);
    syncStore->beginPull();
    // Sets the state back to 1 so that the next check does not depend on what beginPull() did to
    // the row.
    db().execute(QStringLiteral("UPDATE stock_movements SET push_state = 1"));
    syncStore->applyPull(page({}));
    // count() returns the first value of the query, here the push_state itself and not a number of
    // rows. While the run is open applyPull() leaves it at 1; after endPull() the same page ends
    // with 2.
    EXPECT_EQ(count(QStringLiteral("SELECT push_state FROM stock_movements")), 1);
    syncStore->endPull();
    syncStore->applyPull(page({}));
    EXPECT_EQ(count(QStringLiteral("SELECT push_state FROM stock_movements")), 2);
}

} // namespace

} // namespace pull_applier_test
