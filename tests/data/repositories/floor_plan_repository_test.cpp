/*
 * Checks the editing of a floor plan made of areas, tables and fixtures: naming and ordering,
 * placement, limits on moves, deletion, and the right to arrange. The fixture creates an owner and
 * a cashier and signs in the owner, because edits by the cashier are refused. Tests edit through
 * the repository and read the result back with plan or table. They also count the floorPlan marks
 * in the outbox to see which calls really changed something.
 */
#include "../repo_fixture.h"

#include "data/repositories/floor_plan_repository.h"
#include "support/event_loop.h"

namespace floor_plan_repository_test {

using namespace tarlex;
using namespace tarlex::testing;

namespace {

class FloorPlan : public RepoTest {
protected:
    void SetUp() override
    {
        RepoTest::SetUp();
        addStore();
        addMember(QStringLiteral("m1"), QStringLiteral("OWNER"));
        addMember(QStringLiteral("c1"), QStringLiteral("CASHIER"));
        signIn(QStringLiteral("m1"));
        repo = std::make_unique<FloorPlanRepository>(app(), &clock, &session);
    }
    // Returns the names in the order in which plan delivers them, without sorting, so that
    // comparisons test the repository's own order. An unknown area gives an empty list.
    std::vector<QString> tableNames(const QString& areaId)
    {
        std::vector<QString> names;
        for (const PlanArea& area : repo->plan()) {
            if (area.area.id != areaId)
                continue;
            for (const RestaurantTableRow& t : area.tables)
                names.push_back(t.name);
        }
        return names;
    }
    int64_t marks() { return count(QStringLiteral("SELECT COUNT(*) FROM outbox WHERE kind = 'floorPlan'")); }

    std::unique_ptr<FloorPlanRepository> repo;
};

TEST_F(FloorPlan, NamesCompareInNaturalOrder)
{
    struct Case {
        const char* a;
        const char* b;
        int order;
    };
    // Runs of digits compare by value and letters without regard to case: "A2" comes before "a10"
    // because 2 is less than 10, where plain text order would compare "2" with "1". The 20 and 21
    // digit names exceed a 64-bit integer, so the digits cannot simply be converted to one.
    const Case cases[] = {
        { "2", "10", -1 },
        { "A2", "a10", -1 },
        { "Bar", "Terrace 1", -1 },
        { "T1", "t2", -1 },
        { "t2", "T10", -1 },
        { "T1", "t1", -1 }, // case decides only between names otherwise equal
        { "Tisch", "Tisch 1", -1 },
        { "99999999999999999999", "100000000000000000000", -1 },
        { "7", "7", 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        EXPECT_EQ(compareNatural(QString::fromLatin1(c.a), QString::fromLatin1(c.b)), c.order);
        // Swapping the names must give the exact opposite, without which sorting by this function
        // would be unreliable.
        EXPECT_EQ(compareNatural(QString::fromLatin1(c.b), QString::fromLatin1(c.a)), -c.order);
    }
}

TEST_F(FloorPlan, AreasTablesAndFixturesAreCreatedWhereTheRulesPlaceThem)
{
    const ServiceAreaRow hall = repo->createArea(QStringLiteral(" Hall "), QStringLiteral("en"));
    const ServiceAreaRow garden = repo->createArea(QStringLiteral("Garden"), QStringLiteral("en"));
    // New areas go to the end, with sort orders 10 apart.
    EXPECT_EQ(hall.sortOrder, 10);
    EXPECT_EQ(garden.sortOrder, 20);
    EXPECT_EQ(hall.nameI18n, (LocalizedText { { QStringLiteral("en"), QStringLiteral("Hall") } }));

    std::vector<RestaurantTableRow> made;
    // The creation order is mixed on purpose, since the list must come back in natural order while
    // the positions follow the order of creation. The shape "oval" is unknown and becomes "rect".
    for (const char* name : { "10", "2", "1", "T10", "t2" })
        made.push_back(repo->createTable(hall.id, QString::fromLatin1(name), 4, QStringLiteral("oval")));
    EXPECT_EQ(tableNames(hall.id),
        (std::vector<QString> { QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("10"), QStringLiteral("t2"),
            QStringLiteral("T10") }));
    // The places form rows of four: the fourth table stands at x 720 in the first row, and the
    // fifth wraps to x 60 with y raised from 80 to 280.
    EXPECT_EQ(std::make_pair(made[3].x, made[3].y), std::make_pair(int64_t(720), int64_t(80)));
    EXPECT_EQ(std::make_pair(made[4].x, made[4].y), std::make_pair(int64_t(60), int64_t(280)));
    EXPECT_EQ(made[0].shapeKey, QStringLiteral("rect"));
    // A seat count of 0 is raised to 1 instead of being refused.
    EXPECT_EQ(repo->createTable(hall.id, QStringLiteral("Few"), 0, QStringLiteral("circle")).seats, 1);
    EXPECT_EQ(repo->createTable(hall.id, QStringLiteral("Many"), 150, QStringLiteral("circle")).shapeKey,
        QStringLiteral("circle"));
    EXPECT_EQ(repo->table(made.back().id)->seats, 4);

    // Three plants take the first places of the garden, so the bar gets the fourth. Places are
    // counted per area, and the hall's tables do not shift them.
    for (int i = 0; i < 3; ++i)
        repo->createFixture(garden.id, QStringLiteral("plant"));
    const AreaFixtureRow bar = repo->createFixture(garden.id, QStringLiteral("bar"));
    EXPECT_EQ(std::vector<int64_t>({ bar.x, bar.y, bar.w, bar.h }), std::vector<int64_t>({ 700, 80, 600, 120 }));
    // An unknown kind of fixture falls back to a bar.
    EXPECT_EQ(repo->createFixture(garden.id, QStringLiteral("sofa")).kindKey, QStringLiteral("bar"));
    // Each creation leaves one mark: 2 areas, 7 tables (five in the loop, then Few and Many) and 5
    // fixtures (three plants, the bar and the sofa).
    EXPECT_EQ(marks(), 2 + 7 + 5);
}

TEST_F(FloorPlan, EditsSnapClampAndKeepWhatTheyDoNotName)
{
    const ServiceAreaRow hall = repo->createArea(QStringLiteral("Saal"), QStringLiteral("de"));
    // Renaming in another language adds that text and keeps the existing one.
    repo->renameArea(hall.id, QStringLiteral(" Hall "), QStringLiteral("en"));
    EXPECT_EQ(repo->plan().at(0).area.nameI18n,
        (LocalizedText {
            { QStringLiteral("de"), QStringLiteral("Saal") }, { QStringLiteral("en"), QStringLiteral("Hall") } }));
    const RestaurantTableRow t = repo->createTable(hall.id, QStringLiteral("1"), 4, QStringLiteral("rect"));
    // An empty seat count means unchanged, so the 4 seats stay while the name is trimmed and
    // replaced.
    repo->updateTable(t.id, QStringLiteral("hexagon"), QStringLiteral(" 5 "), std::nullopt);
    EXPECT_EQ(repo->table(t.id)->name, QStringLiteral("5"));
    EXPECT_EQ(repo->table(t.id)->seats, 4);
    EXPECT_EQ(repo->table(t.id)->shapeKey, QStringLiteral("rect"));

    struct Move {
        const char* name;
        tables::PlanRect rect;
        std::optional<int64_t> rotation;
        std::vector<int64_t> stored; // x, y, w, h, rotation
    };
    // Each move works on the same table, so a case starts from what the previous one stored. A
    // width of 90 grows to the minimum of 120. At the edge the position gives way, not the size: x
    // becomes 1000 - 140 = 860. An angle of -90 is stored as 270, and 45, not being a quarter
    // turn, replaces that 270 with 0.
    const Move moves[] = {
        { "too narrow", { 100, 100, 90, 140 }, 90, { 100, 100, 120, 140, 90 } },
        { "past the edge", { 995, 0, 140, 140 }, -90, { 860, 0, 140, 140, 270 } },
        { "an odd angle", { 10, 10, 120, 120 }, 45, { 10, 10, 120, 120, 0 } },
        { "no rotation", { 10, 10, 120, 120 }, std::nullopt, { 10, 10, 120, 120, 0 } },
    };
    for (const Move& m : moves) {
        SCOPED_TRACE(m.name);
        repo->moveTable(t.id, m.rect, m.rotation);
        const RestaurantTableRow row = *repo->table(t.id);
        EXPECT_EQ(std::vector<int64_t>({ row.x, row.y, row.w, row.h, row.rotation }), m.stored);
    }
    const AreaFixtureRow wall = repo->createFixture(hall.id, QStringLiteral("wall"));
    // Fixtures have a smaller minimum than tables: a width of 4 becomes 10, not 120.
    repo->moveFixture(wall.id, { 0, 0, 4, 300 }, 180);
    EXPECT_EQ(repo->plan().at(0).fixtures.at(0).w, 10);
    EXPECT_EQ(repo->plan().at(0).fixtures.at(0).rotation, 180);

    // Edits of unknown ids are ignored without an exception and must not leave a mark, as nothing
    // changed.
    const int64_t before = marks();
    repo->moveTable(QStringLiteral("unknown"), { 0, 0, 120, 120 });
    repo->renameArea(QStringLiteral("unknown"), QStringLiteral("x"), QStringLiteral("en"));
    EXPECT_EQ(marks(), before);
}

TEST_F(FloorPlan, NamesAreUniquePerAreaAndADeletedNameRevivesItsTable)
{
    const ServiceAreaRow hall = repo->createArea(QStringLiteral("Hall"), QStringLiteral("en"));
    const RestaurantTableRow one = repo->createTable(hall.id, QStringLiteral("1"), 4, QStringLiteral("rect"));
    const RestaurantTableRow two = repo->createTable(hall.id, QStringLiteral("2"), 4, QStringLiteral("rect"));
    // The name is trimmed before the comparison, so " 1 " collides with "1".
    EXPECT_THROW(repo->createTable(hall.id, QStringLiteral(" 1 "), 2, QStringLiteral("rect")), TableNameTakenException);
    try {
        repo->createTable(hall.id, QStringLiteral("   "), 2, QStringLiteral("rect"));
        ADD_FAILURE() << "a blank name";
    } catch (const ArgumentError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Tisch ohne Namen"));
    }
    repo->deleteTable(two.id);
    // A deleted table keeps its row and its name, so renaming another table to "2" is still
    // refused. Creating a table called "2" takes up that row again: same id, deletion cleared, new
    // seat count.
    EXPECT_THROW(repo->updateTable(one.id, QStringLiteral("rect"), QStringLiteral("2")), TableNameTakenException);
    const RestaurantTableRow again = repo->createTable(hall.id, QStringLiteral("2"), 6, QStringLiteral("rect"));
    EXPECT_EQ(again.id, two.id);
    EXPECT_FALSE(again.deletedAt);
    EXPECT_EQ(again.seats, 6);
}

TEST_F(FloorPlan, BusyAreasAndTablesStay)
{
    const ServiceAreaRow hall = repo->createArea(QStringLiteral("Hall"), QStringLiteral("en"));
    const RestaurantTableRow t = repo->createTable(hall.id, QStringLiteral("1"), 4, QStringLiteral("rect"));
    const AreaFixtureRow door = repo->createFixture(hall.id, QStringLiteral("door"));
    OrdersCompanion o = OrdersCompanion::insert(QStringLiteral("o1"), QStringLiteral("s1"), QStringLiteral("INV-1"),
        QStringLiteral("m1"), QStringLiteral("IQD"), at(), at());
    // An open order on a table makes the table busy, and with it the whole area. Once the order is
    // paid, both can be deleted.
    o.paymentStatusKey = QStringLiteral("open");
    o.tableId = std::optional<QString>(t.id);
    insert(db(), app().orders(), o);

    EXPECT_TRUE(repo->tableBusy(t.id));
    EXPECT_THROW(repo->deleteTable(t.id), TableBusyException);
    EXPECT_THROW(repo->deleteArea(hall.id), AreaBusyException);
    db().execute(QStringLiteral("UPDATE orders SET payment_status_key = 'paid'"));
    wall.advance(std::chrono::milliseconds(5000));
    repo->deleteTable(t.id);
    repo->deleteArea(hall.id);
    EXPECT_TRUE(repo->plan().empty());
    // Deleting stamps deleted_at and keeps the row, which is why the query still finds the area
    // after the plan has become empty.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(DISTINCT deleted_at) FROM (SELECT deleted_at FROM service_areas "
                                   "UNION ALL SELECT deleted_at FROM area_fixtures WHERE id = ?)"),
                  { door.id }),
        1);
}

TEST_F(FloorPlan, ThePlanIsWatchedAndOnlyArrangersMayEditIt)
{
    std::vector<std::vector<PlanArea>> seen;
    auto watch = repo->watchPlan([&](const std::vector<PlanArea>& plan) { seen.push_back(plan); });
    repo->createArea(QStringLiteral("Hall"), QStringLiteral("en"));
    tarlex::test::drainEvents();
    ASSERT_FALSE(seen.empty());
    // Only the latest plan is checked, so the test does not depend on how many intermediate plans
    // were delivered.
    EXPECT_EQ(seen.back().size(), 1u);

    // A missing session and a member without the right must fail with the same code, and the area
    // count at the end shows that neither attempt wrote anything.
    for (const std::optional<QString>& actor :
        { std::optional<QString>(), std::optional<QString>(QStringLiteral("c1")) }) {
        SCOPED_TRACE(actor.value_or(QStringLiteral("nobody")).toStdString());
        if (actor)
            session.set(*actor);
        else
            session.clear();
        try {
            repo->createArea(QStringLiteral("Terrace"), QStringLiteral("en"));
            ADD_FAILURE() << "arranged";
        } catch (const FloorPlanException& e) {
            EXPECT_EQ(e.code(), QStringLiteral("forbidden"));
        }
    }
    EXPECT_EQ(repo->plan().size(), 1u);
}

} // namespace

} // namespace floor_plan_repository_test
