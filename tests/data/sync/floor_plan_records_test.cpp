/*
 * Checks how floor plan elements and reservations travel between the local tables and the JSON of
 * the sync. Outgoing, ids marked in the outbox are collected by nextPush into one package.
 * Incoming, JSON is first read into companions and then applied to the database, two separate
 * steps that are tested apart. The outbox links both directions, because a local change still
 * waiting there can hold back a pulled value. Times are given as milliseconds after at(), which is
 * 2024-03-01T09:30:00Z, so at(2000) appears in JSON as 09:30:02.
 */
#include "../table_fixture.h"
#include "core/errors.h"
#include "data/sync/codec.h"
#include "data/sync/floor_plan_records.h"
#include "data/sync/outbox_dao.h"
#include "data/sync/sync_store.h"
#include "json_keys.h"
#include "support/fake_clock.h"

namespace floor_plan_records_test {

using namespace tarlex;
using namespace tarlex::testing;
using Json = nlohmann::ordered_json;

namespace {

// Fixture with short helpers that insert one plan element or outbox row each, and state(), which
// sums up a row in one string. Tests can then list expectations as plain text.
class FloorPlanRecords : public TableTest {
protected:
    void SetUp() override
    {
        TableTest::SetUp();
        outbox = std::make_unique<OutboxDao>(app(), actor, clock);
        syncStore = std::make_unique<SyncStore>(app(), *outbox, clock);
        actor.set(QStringLiteral("m1"));
    }
    // The sort order is left at its default, which state() shows as x=100, and the row was last
    // updated at(1000).
    void area(const char* id, const char* store = "s1")
    {
        insert(db(), app().serviceAreas(),
            ServiceAreasCompanion::insert(QString::fromLatin1(id), QString::fromLatin1(store), at(1000)));
    }
    // The x of 7 marks a local row: it differs from the 300 in the pulled plan and from the
    // default 0. A deleted table gets deleted_at at(2000) while updated_at stays at(1000), so the
    // two times can be told apart.
    void table(const char* id, const char* areaId, bool deleted = false)
    {
        RestaurantTablesCompanion t = RestaurantTablesCompanion::insert(
            QString::fromLatin1(id), QString::fromLatin1(areaId), QStringLiteral("Local"), at(1000));
        t.x = int64_t(7);
        if (deleted)
            t.deletedAt = std::optional<QDateTime>(at(2000));
        insert(db(), app().restaurantTables(), t);
    }
    // x keeps its default, so an untouched fixture reads x=0 in state(). The two times are
    // creation at at() and update at(1000).
    void fixture(const char* id, const char* areaId)
    {
        insert(db(), app().areaFixtures(),
            AreaFixturesCompanion::insert(
                QString::fromLatin1(id), QString::fromLatin1(areaId), QStringLiteral("wall"), at(), at(1000)));
    }
    // Writes the outbox row directly, which allows a rejected one to be set up. A row without a
    // reason counts as waiting to be pushed.
    void pending(const char* kind, const char* id, bool rejected = false)
    {
        OutboxCompanion row = OutboxCompanion::insert(QString::fromLatin1(kind), QString::fromLatin1(id), at());
        if (rejected)
            row.rejectedReason = std::optional<QString>(QStringLiteral("bad"));
        insert(db(), app().outbox(), row);
    }
    // "deleted@<ms>" or "live", then "/x=<x>/updated=<ms>" of a plan row.
    QString state(const char* tableName, const char* id)
    {
        // Areas have no x column, so their sort order takes its place in the summary.
        const QString xColumn = QLatin1String(tableName) == QLatin1String("service_areas")
            ? QStringLiteral("sort_order")
            : QStringLiteral("x");
        // Table and column names cannot be bound as parameters, so they are joined into the SQL
        // text. Only the id is bound.
        const std::vector<ResultRow> rows = db().select(QStringLiteral("SELECT deleted_at, ") + xColumn
                + QStringLiteral(", updated_at FROM ") + QLatin1String(tableName) + QStringLiteral(" WHERE id = ?"),
            { QString::fromLatin1(id) });
        if (rows.empty())
            return QStringLiteral("<none>");
        // Both times are shown relative to at(): a row deleted at(90000) reads deleted@90000. A
        // null deleted_at does not hold an int64_t and so reads as live.
        const auto& v = rows.front().values();
        const QString deleted = std::holds_alternative<int64_t>(v.at(0))
            ? QStringLiteral("deleted@") + QString::number(std::get<int64_t>(v.at(0)) - at().toMSecsSinceEpoch())
            : QStringLiteral("live");
        return deleted + QStringLiteral("/x=") + QString::number(std::get<int64_t>(v.at(1)))
            + QStringLiteral("/updated=") + QString::number(std::get<int64_t>(v.at(2)) - at().toMSecsSinceEpoch());
    }
    // The smallest record a pull accepts. Phone, party size, duration, status and note are left
    // out so that their defaults can be checked, and a null argument leaves out updatedAt as well.
    static Json reservation(const char* updatedAt)
    {
        Json r = { { "id", "r1" }, { "tableId", "t1" }, { "guestName", "Remote" },
            { "startsAt", "2024-03-02T18:00:00.000Z" }, { "createdAt", "2024-03-01T09:00:00.000Z" } };
        if (updatedAt)
            r["updatedAt"] = updatedAt;
        return r;
    }

    // Members are destroyed in reverse order, so syncStore goes before the outbox it was built
    // with, and both go before the actor and the clock.
    SessionActor actor;
    FakeClock clock { at(5000) };
    std::unique_ptr<OutboxDao> outbox;
    std::unique_ptr<SyncStore> syncStore;
};

// The ids are marked with the fixture first and the area last, so the expected order cannot come
// from the queue. Areas go first because tables name an area, and the receiver then knows the
// parent before its children. An id without a row is taken off the queue and not counted.
TEST_F(FloorPlanRecords, ABatchPushesItsAreasThenTablesThenFixtures)
{
    area("a1");
    table("t1", "a1", true);
    fixture("f1", "a1");
    for (const char* id : { "f1", "t1", "gone", "a1" })
        outbox->markDirty(QStringLiteral("floorPlan"), QString::fromLatin1(id));

    const std::optional<PushPackage> package = syncStore->nextPush(std::nullopt, 10);
    ASSERT_TRUE(package);
    EXPECT_EQ(package->entityCount, 3); // the element that no longer exists left the queue
    const Json& plan = package->body.at("floorPlan");
    ASSERT_EQ(plan.size(), 3u);
    // Comparing the key lists checks the order of the keys as well as their presence.
    EXPECT_EQ(keysOf(plan[0]),
        (std::vector<std::string> {
            "kind", "id", "nameI18n", "sortOrder", "aspectW", "aspectH", "deletedAt", "updatedAt" }));
    EXPECT_EQ(plan[0]["kind"], "area");
    EXPECT_EQ(plan[0]["nameI18n"], Json::object());
    EXPECT_EQ(keysOf(plan[1]),
        (std::vector<std::string> { "kind", "id", "areaId", "name", "seats", "x", "y", "w", "h", "shapeKey", "rotation",
            "deletedAt", "updatedAt" }));
    // A deleted element is still pushed, with its deletion time, so that the other side learns of
    // the deletion.
    EXPECT_EQ(plan[1]["deletedAt"], "2024-03-01T09:30:02.000Z");
    // No width was set, so 90 is the local default. It is not the default of a pull, where a table
    // without a width gets 140.
    EXPECT_EQ(plan[1]["w"], 90);
    EXPECT_EQ(keysOf(plan[2]),
        (std::vector<std::string> {
            "kind", "id", "areaId", "kindKey", "label", "x", "y", "w", "h", "rotation", "deletedAt", "updatedAt" }));
    // A label that is not set is sent as an explicit null and is not left out of the record.
    EXPECT_EQ(plan[2]["label"], Json());
    EXPECT_EQ(plan[2]["updatedAt"], "2024-03-01T09:30:01.000Z");
}

TEST_F(FloorPlanRecords, PulledElementsTakeTheirDefaults)
{
    const QDateTime now = at(60000);
    const Json areas = Json::parse(R"([
        {"id": "a1", "deletedAt": "2024-01-01T00:00:00Z", "tables": [
            {"id": "t1"}, 5, {"id": "t2", "areaId": "a9", "w": "200", "seats": 2.6, "updatedAt": "2024-03-01T10:00:00Z"}],
         "fixtures": [{"id": "f1"}, {"id": "f2", "updatedAt": "2024-03-01T08:00:00Z"}]},
        {"id": "a2", "sortOrder": 3, "tables": "none", "updatedAt": ""}])");
    const PulledFloorPlan plan = floorPlanFromPull(codec::listOfMaps(areas), now, QStringLiteral("s1"));

    ASSERT_EQ(plan.areas.size(), 2u);
    EXPECT_EQ(plan.areas[0].storeId.value(), QStringLiteral("s1"));
    // The record carries a deletedAt, yet it is not taken over: an element that the server lists
    // counts as live.
    EXPECT_EQ(plan.areas[0].deletedAt.value(), std::nullopt);
    EXPECT_TRUE(plan.areas[0].deletedAt.present()); // writing it undeletes a local row
    EXPECT_EQ(plan.areas[0].aspectW.value(), 16);
    EXPECT_EQ(plan.areas[1].sortOrder.value(), 3);
    // An empty time counts as absent and is replaced by `now`. A text that is not a time is an
    // error instead, as the next test shows.
    EXPECT_EQ(plan.areas[1].updatedAt.value(), now);

    ASSERT_EQ(plan.tables.size(), 2u);
    const RestaurantTablesCompanion& bare = plan.tables[0];
    // t1 names no area and takes that of the record it is nested in. t2 names a9, and its own
    // value wins over the nesting.
    EXPECT_EQ(bare.areaId.value(), QStringLiteral("a1"));
    EXPECT_EQ(bare.name.value(), QString());
    EXPECT_EQ(bare.shapeKey.value(), QStringLiteral("rect"));
    EXPECT_EQ(std::make_tuple(bare.w.value(), bare.h.value(), bare.seats.value(), bare.x.value()),
        std::make_tuple(int64_t(140), int64_t(140), int64_t(4), int64_t(0)));
    EXPECT_EQ(bare.updatedAt.value(), now);
    EXPECT_EQ(plan.tables[1].areaId.value(), QStringLiteral("a9"));
    EXPECT_EQ(plan.tables[1].w.value(), 200);
    EXPECT_EQ(plan.tables[1].seats.value(), 3);

    ASSERT_EQ(plan.fixtures.size(), 2u);
    EXPECT_EQ(plan.fixtures[0].kindKey.value(), QStringLiteral("bar"));
    // With neither time given, both become `now`. f2 has only updatedAt, and its creation time is
    // taken from there.
    EXPECT_EQ(std::make_pair(plan.fixtures[0].createdAt.value(), plan.fixtures[0].updatedAt.value()),
        std::make_pair(now, now));
    EXPECT_EQ(plan.fixtures[1].createdAt.value(), plan.fixtures[1].updatedAt.value());
    EXPECT_EQ(plan.fixtures[1].w.value(), 120);
    EXPECT_EQ(plan.ids(),
        (QSet<QString> { QStringLiteral("a1"), QStringLiteral("a2"), QStringLiteral("t1"), QStringLiteral("t2"),
            QStringLiteral("f1"), QStringLiteral("f2") }));
}

// Reading stops at the first bad element with a FormatException, so no partial plan is returned
// that could be applied by mistake. A missing list entry would otherwise look like a deletion.
TEST_F(FloorPlanRecords, ABadElementFailsTheWholePlan)
{
    struct Case {
        const char* name;
        const char* areas;
        const char* message; // prefix
    };
    // The last case has an empty prefix, which any message starts with, so there only the
    // exception type counts.
    const Case cases[] = {
        { "area without id", R"([{"name": "x"}])", "Feld id fehlt" },
        { "table without id", R"([{"id": "a1", "tables": [{"name": "T"}]}])", "Feld id fehlt" },
        { "fixture without id", R"([{"id": "a1", "fixtures": [{"x": 1}]}])", "Feld id fehlt" },
        { "time that does not parse", R"([{"id": "a1", "updatedAt": "yesterday"}])", "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            floorPlanFromPull(codec::listOfMaps(Json::parse(c.areas)), at(), QStringLiteral("s1"));
            FAIL() << "read";
        } catch (const FormatException& e) {
            EXPECT_TRUE(e.message().startsWith(QString::fromLatin1(c.message))) << e.message().toStdString();
        }
    }
}

// Each row is named after its situation. Listed elements are written, unlisted ones of the same
// store are marked deleted, and an element with a waiting outbox row is skipped either way.
TEST_F(FloorPlanRecords, APulledPlanReplacesTheStoresPlanButKeepsPendingLocalWork)
{
    // Tables and fixtures reach their store only through their area: otherStore belongs to z1 and
    // so to s2, which is why the pull for s1 must not touch it.
    area("a1");
    area("a2"); // no longer listed
    area("z1", "s2"); // another store's
    table("listed", "a1");
    table("dropped", "a1");
    table("editedHere", "a1"); // moved here, not pushed yet, not listed
    table("deletedHere", "a1", true); // deleted here, not pushed yet, still listed
    table("deletedAcked", "a1", true); // deleted here long ago, listed again
    table("rejectedHere", "a1"); // a rejected local change protects nothing
    table("inA2", "a2");
    table("otherStore", "z1");
    fixture("fx", "a2");
    pending("floorPlan", "editedHere");
    pending("floorPlan", "deletedHere");
    pending("floorPlan", "rejectedHere", true);

    const Json areas = Json::parse(R"([{"id": "a1", "sortOrder": 5, "updatedAt": "2024-03-01T10:00:00Z", "tables": [
        {"id": "listed", "x": 300}, {"id": "deletedHere", "x": 300}, {"id": "deletedAcked", "x": 300}]}])");
    // Serves both as the time of deletion and as the update time of listed elements that bring
    // none. 90000 differs from the 1000 of the local rows and from the 1800000 that a1 brings.
    const QDateTime now = at(90000);
    db().transaction([&] {
        applyPulledFloorPlan(
            app(), QStringLiteral("s1"), floorPlanFromPull(codec::listOfMaps(areas), now, QStringLiteral("s1")), now);
    });

    struct Expect {
        const char* table;
        const char* id;
        const char* state;
    };
    // A deletion sets only deleted_at: `dropped` keeps x=7 and updated=1000. `deletedHere` is
    // listed with x=300 but keeps its own deletion at 2000, because that change still waits to be
    // pushed. `deletedAcked` has nothing waiting, so the pulled values win and it is live again.
    // `inA2` goes together with its unlisted area.
    const Expect expected[] = {
        { "service_areas", "a1", "live/x=5/updated=1800000" },
        { "service_areas", "a2", "deleted@90000/x=100/updated=1000" },
        { "service_areas", "z1", "live/x=100/updated=1000" },
        { "restaurant_tables", "listed", "live/x=300/updated=90000" },
        { "restaurant_tables", "dropped", "deleted@90000/x=7/updated=1000" },
        { "restaurant_tables", "editedHere", "live/x=7/updated=1000" },
        { "restaurant_tables", "deletedHere", "deleted@2000/x=7/updated=1000" },
        { "restaurant_tables", "deletedAcked", "live/x=300/updated=90000" },
        { "restaurant_tables", "rejectedHere", "deleted@90000/x=7/updated=1000" },
        { "restaurant_tables", "inA2", "deleted@90000/x=7/updated=1000" },
        { "restaurant_tables", "otherStore", "live/x=7/updated=1000" },
        { "area_fixtures", "fx", "deleted@90000/x=0/updated=1000" },
    };
    for (const Expect& e : expected) {
        SCOPED_TRACE(e.id);
        EXPECT_EQ(state(e.table, e.id), QString::fromLatin1(e.state));
    }
}

// An empty plan is a valid answer meaning that the store has no elements, not a sign to do
// nothing. The waiting table t2 stays live even though its area a1 is deleted.
TEST_F(FloorPlanRecords, AnEmptyPlanDeletesAllButPendingElements)
{
    area("a1");
    table("t1", "a1");
    table("t2", "a1");
    pending("floorPlan", "t2");
    applyPulledFloorPlan(app(), QStringLiteral("s1"), PulledFloorPlan {}, at(90000));
    EXPECT_EQ(state("service_areas", "a1"), QStringLiteral("deleted@90000/x=100/updated=1000"));
    EXPECT_EQ(state("restaurant_tables", "t1"), QStringLiteral("deleted@90000/x=7/updated=1000"));
    EXPECT_EQ(state("restaurant_tables", "t2"), QStringLiteral("live/x=7/updated=1000"));
}

// Pushes a row, reads the pushed record back, and then covers the defaults and the fields that
// have none.
TEST_F(FloorPlanRecords, AReservationTravelsBothWays)
{
    ReservationsCompanion local = ReservationsCompanion::insert(
        QStringLiteral("r1"), QStringLiteral("t1"), QStringLiteral("Sara"), at(86'400'000), at(), at(1000));
    local.note = std::optional<QString>(QStringLiteral("window"));
    insert(db(), app().reservations(), local);
    const ReservationRow row = selectRows(db(), app().reservations()).front();
    const Json pushed = reservationToPush(row);
    EXPECT_EQ(keysOf(pushed),
        (std::vector<std::string> { "id", "tableId", "guestName", "phone", "partySize", "startsAt", "durationMin",
            "statusKey", "note", "createdByUserId", "createdAt", "updatedAt" }));
    EXPECT_EQ(pushed["startsAt"], "2024-03-02T09:30:00.000Z");
    EXPECT_EQ(pushed["phone"], Json());

    const ReservationsCompanion back = reservationFromPull(pushed);
    // Laying the values read back over the original row must change nothing, so none of them was
    // altered on the way.
    EXPECT_EQ(row.copyWith(back), row);

    const ReservationsCompanion bare = reservationFromPull(reservation(nullptr));
    EXPECT_EQ(bare.statusKey.value(), QStringLiteral("booked"));
    EXPECT_EQ(bare.partySize.value(), 2);
    EXPECT_EQ(bare.durationMin.value(), 90);
    // Without updatedAt a reservation takes its creation time, unlike plan elements, which take
    // the time of the pull.
    EXPECT_EQ(bare.updatedAt.value(), bare.createdAt.value());
    EXPECT_EQ(bare.syncSeq.value(), 0);
    // A phone missing from the record is still marked as present, so applying the record
    // overwrites a stored number instead of keeping it.
    EXPECT_TRUE(bare.phone.present());

    struct Case {
        const char* name;
        Json record;
        const char* message;
    };
    Json noCreated = reservation(nullptr);
    noCreated.erase("createdAt");
    noCreated.erase("id"); // the creation time is read first
    Json noTable = reservation(nullptr);
    noTable.erase("tableId");
    Json noStart = reservation(nullptr);
    noStart.erase("startsAt");
    // The message for a missing time does not name the field, so each record lacks only what its
    // case is about, apart from the id that was removed on purpose.
    for (const Case& c : { Case { "no createdAt", noCreated, "Zeitpunkt fehlt: null" },
             Case { "no tableId", noTable, "Feld tableId fehlt" },
             Case { "no startsAt", noStart, "Zeitpunkt fehlt: null" } }) {
        SCOPED_TRACE(c.name);
        try {
            reservationFromPull(c.record);
            FAIL() << "read";
        } catch (const FormatException& e) {
            EXPECT_EQ(e.message(), QString::fromLatin1(c.message));
        }
    }
}

// The local version wins in just one situation: its edit is waiting in the outbox and is strictly
// newer than the pulled one. In the other cases the pulled version is written, and a waiting or
// rejected outbox row is removed with it.
TEST_F(FloorPlanRecords, APulledReservationLosesOnlyToANewerQueuedEdit)
{
    struct Case {
        const char* name;
        int64_t localUpdatedMs; // after at()
        const char* outboxState; // "none", "waiting", "inFlight", "rejected"
        bool written;
        bool outboxRowStays;
    };
    // The pulled version is stamped at(1'800'000).
    const Case cases[] = {
        { "nothing queued, local newer", 3'600'000, "none", true, false },
        { "waiting, local newer", 3'600'000, "waiting", false, true },
        { "waiting, equal", 1'800'000, "waiting", true, false },
        { "rejected, local older", 1000, "rejected", true, false },
        { "in flight, local older", 1000, "inFlight", true, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case uses the id r1 again, so both tables are emptied first.
        db().execute(QStringLiteral("DELETE FROM reservations"));
        db().execute(QStringLiteral("DELETE FROM outbox"));
        insert(db(), app().reservations(),
            ReservationsCompanion::insert(
                QStringLiteral("r1"), QStringLiteral("t1"), QStringLiteral("Local"), at(), at(), at(c.localUpdatedMs)));
        const QString outboxState = QString::fromLatin1(c.outboxState);
        if (outboxState != QLatin1String("none")) {
            // The three queued states differ in two columns: a batch id means in flight, a reason
            // means rejected, and neither means waiting.
            OutboxCompanion row = OutboxCompanion::insert(QStringLiteral("reservations"), QStringLiteral("r1"), at());
            if (outboxState == QLatin1String("inFlight"))
                row.batchId = std::optional<QString>(QStringLiteral("b1"));
            if (outboxState == QLatin1String("rejected"))
                row.rejectedReason = std::optional<QString>(QStringLiteral("bad"));
            insert(db(), app().outbox(), row);
        }
        EXPECT_EQ(
            applyPulledReservation(app(), reservationFromPull(reservation("2024-03-01T10:00:00.000Z"))), c.written);
        // The guest name tells which version is stored: reservation() brings "Remote", the row
        // inserted above has "Local".
        EXPECT_EQ(std::get<QString>(stored(QStringLiteral("SELECT guest_name FROM reservations"))),
            c.written ? QStringLiteral("Remote") : QStringLiteral("Local"));
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM outbox")), c.outboxRowStays ? 1 : 0);
    }
}

} // namespace

} // namespace floor_plan_records_test
