/*
 * Checks the tables of the floor plan, reservations, kitchen rounds and line changes, and the
 * rules that go with them: the kitchen payload, the line snapshot and the overlap of two
 * reservations. Rows are inserted with their required fields and read back to see the defaults;
 * damaged text is written with plain SQL to see how reading copes. Payloads and snapshots make the
 * full trip through a database column and must return as the values they were built from. The
 * quantity and window tests need no database.
 */
#include "../table_fixture.h"

#include "core/restaurant/floor_plan.h"
#include "data/db/converters.h"
#include "data/db/db_errors.h"
#include "data/db/table_rules/kitchen_payload.h"
#include "data/db/table_rules/order_item_snapshot.h"
#include "data/db/table_rules/reservation_window.h"

namespace restaurant_tables_test {

using namespace tarlex;
using namespace tarlex::testing;

namespace {

using RestaurantTables = TableTest;

TEST_F(RestaurantTables, FloorPlanRowsTakeTheirDefaultsAndKeepUnknownKeys)
{
    insert(db(), app().serviceAreas(), ServiceAreasCompanion::insert(QStringLiteral("a1"), QStringLiteral("s1"), at()));
    const ServiceAreaRow a = selectRows(db(), app().serviceAreas()).at(0);
    EXPECT_TRUE(a.nameI18n.empty());
    // An unset name map lands in the column as an empty object, not as NULL.
    EXPECT_EQ(std::get<QString>(stored(QStringLiteral("SELECT name_i18n FROM service_areas"))), QStringLiteral("{}"));
    EXPECT_EQ(a.sortOrder, 100);
    EXPECT_EQ(a.aspectW, 16);
    EXPECT_EQ(a.aspectH, 10);
    EXPECT_FALSE(a.deletedAt);

    auto table
        = RestaurantTablesCompanion::insert(QStringLiteral("t1"), QStringLiteral("a1"), QStringLiteral("T1"), at());
    insert(db(), app().restaurantTables(), table);
    const RestaurantTableRow t = selectRows(db(), app().restaurantTables()).at(0);
    // The defaults are four seats and a 90 by 90 table at the origin, not rotated. Comparing them
    // as one list prints all values on a failure.
    EXPECT_EQ((std::vector<int64_t> { t.seats, t.x, t.y, t.w, t.h, t.rotation }),
        (std::vector<int64_t> { 4, 0, 0, 90, 90, 0 }));
    EXPECT_EQ(t.shapeKey, QStringLiteral("rect"));

    insert(db(), app().areaFixtures(),
        AreaFixturesCompanion::insert(
            QStringLiteral("f1"), QStringLiteral("a1"), QStringLiteral("aquarium"), at(), at()));
    const AreaFixtureRow f = selectRows(db(), app().areaFixtures()).at(0);
    EXPECT_EQ((std::vector<int64_t> { f.x, f.y, f.w, f.h, f.rotation }), (std::vector<int64_t> { 0, 0, 120, 60, 0 }));
    EXPECT_FALSE(f.label);
    EXPECT_EQ(f.kindKey, QStringLiteral("aquarium")); // readers draw it as a generic fixture

    // A soft-deleted row stays and is found by its id; another shape is stored as given.
    RestaurantTablesCompanion change;
    change.deletedAt = std::optional<QDateTime>(at(1));
    change.shapeKey = QStringLiteral("hexagon");
    // Deleting softly is an ordinary update that sets deletedAt. selectRows does not filter on it,
    // so a reader that wants live rows has to do so itself.
    update(db(), app().restaurantTables(), change, QStringLiteral("id = 't1'"));
    const auto deleted = selectRows(db(), app().restaurantTables(), QStringLiteral("WHERE id = 't1'"));
    ASSERT_EQ(deleted.size(), 1u);
    EXPECT_EQ(deleted[0].shapeKey, QStringLiteral("hexagon"));
    EXPECT_EQ(deleted[0].deletedAt, at(1));

    // Filled field by field, since AreaFixturesCompanion::insert asks for a kind and this one has
    // to lack it.
    AreaFixturesCompanion noKind;
    noKind.id = QStringLiteral("f2");
    noKind.areaId = QStringLiteral("a1");
    noKind.createdAt = at();
    noKind.updatedAt = at();
    try {
        insert(db(), app().areaFixtures(), noKind);
        FAIL();
    } catch (const InvalidDataError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("kindKey")));
    }
}

TEST_F(RestaurantTables, ReservationsRoundsAndLineChangesTakeTheirDefaults)
{
    insert(db(), app().reservations(),
        ReservationsCompanion::insert(
            QStringLiteral("r1"), QStringLiteral("t1"), QStringLiteral("Ali"), at(), at(), at()));
    const ReservationRow r = selectRows(db(), app().reservations()).at(0);
    EXPECT_EQ(r.partySize, 2);
    EXPECT_EQ(r.durationMin, 90);
    EXPECT_EQ(r.statusKey, QStringLiteral("booked"));
    EXPECT_EQ(r.syncSeq, 0);
    EXPECT_FALSE(r.phone || r.note || r.createdByUserId);

    // The round below belongs to this order, so the order has to be stored first.
    insert(db(), app().orders(),
        OrdersCompanion::insert(QStringLiteral("o1"), QStringLiteral("s1"), QStringLiteral("I1"), QStringLiteral("m1"),
            QStringLiteral("IQD"), at(), at()));
    insert(db(), app().tableRounds(), TableRoundsCompanion::insert(QStringLiteral("rd1"), QStringLiteral("o1"), at()));
    const TableRoundRow round = selectRows(db(), app().tableRounds()).at(0);
    EXPECT_FALSE(round.tableId);
    EXPECT_EQ(round.printerKey, QStringLiteral("kueche"));
    // The payload defaults to an empty object, which readKitchenPayload takes as no lines.
    EXPECT_EQ(round.payload, JsonMap::object());
    EXPECT_FALSE(round.printedAt);
    EXPECT_TRUE(round.toString().contains(QStringLiteral("tableId: null")));
    EXPECT_TRUE(round.toString().contains(QStringLiteral("printedAt: null")));

    insert(db(), app().tableLineChanges(),
        TableLineChangesCompanion::insert(QStringLiteral("c1"), QStringLiteral("t1"), QStringLiteral("o1"),
            QStringLiteral("i1"), 2000, 1000, QStringLiteral("m1"), at()));
    const TableLineChangeRow change = selectRows(db(), app().tableLineChanges()).at(0);
    EXPECT_FALSE(change.productId);
    EXPECT_EQ(std::get<QString>(stored(QStringLiteral("SELECT item_snapshot FROM table_line_changes"))),
        QStringLiteral("{}"));
    EXPECT_FALSE(readOrderItemSnapshot(change.itemSnapshot)); // nothing to restore
}

// The name map of an area drops null entries; that of a line change keeps the JSON as stored.
TEST_F(RestaurantTables, NameMapsAndPayloadsReadLeniently)
{
    insert(db(), app().serviceAreas(), ServiceAreasCompanion::insert(QStringLiteral("a1"), QStringLiteral("s1"), at()));
    insert(db(), app().tableLineChanges(),
        TableLineChangesCompanion::insert(QStringLiteral("c1"), QStringLiteral("t1"), QStringLiteral("o1"),
            QStringLiteral("i1"), 2000, 1000, QStringLiteral("m1"), at()));
    // The same text goes into both columns because their types differ: the area reads pairs of
    // texts, which have no place for a null, while the line change keeps a JSON object.
    const QString names = QStringLiteral("{\"de\":\"Saal\",\"en\":null}");
    db().execute(QStringLiteral("UPDATE service_areas SET name_i18n = ?"), { names });
    db().execute(QStringLiteral("UPDATE table_line_changes SET name_i18n = ?"), { names });
    EXPECT_EQ(selectRows(db(), app().serviceAreas()).at(0).nameI18n,
        (I18nMap { { QStringLiteral("de"), QStringLiteral("Saal") } }));
    const JsonMap kept = selectRows(db(), app().tableLineChanges()).at(0).nameI18n;
    EXPECT_EQ(kept.size(), 2u);
    EXPECT_TRUE(kept.at("en").is_null());

    // Text that is no JSON and JSON that is not an object end the same way, as an empty object, so
    // damage in these columns does not keep the row from loading.
    for (const char* damaged : { "", "not json", "[1,2]" }) {
        db().execute(QStringLiteral("UPDATE table_line_changes SET item_snapshot = ?, name_i18n = ?"),
            { QString::fromLatin1(damaged), QString::fromLatin1(damaged) });
        const TableLineChangeRow row = selectRows(db(), app().tableLineChanges()).at(0);
        EXPECT_EQ(row.itemSnapshot, JsonMap::object()) << damaged;
        EXPECT_EQ(row.nameI18n, JsonMap::object()) << damaged;
    }
}

TEST(KitchenPayload, QuantitiesHaveExactlyThreeDecimals)
{
    // Thousandths with their text. -1 needs its sign although the whole part is 0, and INT64_MIN
    // cannot simply be negated, as its positive counterpart does not fit in int64.
    const std::vector<std::pair<int64_t, QString>> cases = {
        { 1500, QStringLiteral("1.500") },
        { 250, QStringLiteral("0.250") },
        { -250, QStringLiteral("-0.250") },
        { 0, QStringLiteral("0.000") },
        { -1, QStringLiteral("-0.001") },
        { 12000, QStringLiteral("12.000") },
        { INT64_MAX, QStringLiteral("9223372036854775.807") },
        { INT64_MIN, QStringLiteral("-9223372036854775.808") },
    };
    for (const auto& [milli, text] : cases) {
        SCOPED_TRACE(text.toStdString());
        // Writing and parsing must be exact inverses, up to both ends of the range.
        EXPECT_EQ(kitchenQuantityText(milli), text);
        EXPECT_EQ(parseKitchenQuantity(text), milli);
    }
    // The parser takes just the written form: a digit before the point, three after it, no plus
    // sign, no comma. The last two texts lie one thousandth beyond the int64 range and must be
    // refused, not wrapped.
    for (const char* bad : { "", "1", "1.5", "1.5000", ".500", "-.500", "1,500", "+1.500", "1.5a0", "--1.000",
             "9223372036854775.808", "-9223372036854775.809" })
        EXPECT_FALSE(parseKitchenQuantity(QString::fromLatin1(bad))) << bad;
}

TEST_F(RestaurantTables, RoundPayloadHoldsTheLinesUnderZeilen)
{
    // The second line has no names; it is still written, with an empty map.
    const std::vector<KitchenPayloadLine> lines = {
        { { { QStringLiteral("de"), QStringLiteral("Tee") }, { QStringLiteral("ar"), QStringLiteral("شاي") } }, 1500 },
        { {}, 250 },
    };
    const JsonMap payload = kitchenPayload(lines);
    // Languages keep the given order, de before ar, and the quantity is text, which is not subject
    // to the rounding of a JSON real.
    EXPECT_EQ(JsonMapConverter::toSql(payload),
        QStringLiteral("{\"zeilen\":[{\"nameI18n\":{\"de\":\"Tee\",\"ar\":\"شاي\"},\"quantity\":\"1.500\"},"
                       "{\"nameI18n\":{},\"quantity\":\"0.250\"}]}"));
    EXPECT_EQ(kitchenPayload({}), JsonMap::parse(R"({"zeilen":[]})"));

    insert(db(), app().orders(),
        OrdersCompanion::insert(QStringLiteral("o1"), QStringLiteral("s1"), QStringLiteral("I1"), QStringLiteral("m1"),
            QStringLiteral("IQD"), at(), at()));
    auto round = TableRoundsCompanion::insert(QStringLiteral("rd1"), QStringLiteral("o1"), at());
    round.payload = payload;
    insert(db(), app().tableRounds(), round);
    // Reading from the table takes the payload through its stored text, so nothing may get lost
    // there either.
    EXPECT_EQ(readKitchenPayload(selectRows(db(), app().tableRounds()).at(0).payload), lines);

    // Entries that are not in the written form are left out; a payload without lines has none.
    const JsonMap odd = JsonMap::parse(
        R"({"zeilen":[5,{"quantity":1.5},{"quantity":"2.000"},{"nameI18n":{"en":"Tea"},"quantity":"x"}]})");
    // Of the four entries, 5 is no object, 1.5 is a number instead of text, and x is no quantity.
    // The third lacks names but has a valid quantity, so it comes back with an empty map and 2000.
    EXPECT_EQ(readKitchenPayload(odd), (std::vector<KitchenPayloadLine> { { {}, 2000 } }));
    EXPECT_TRUE(readKitchenPayload(JsonMap::object()).empty());
}

// Undoing a line change writes the line back from its snapshot over whatever stands there.
TEST_F(RestaurantTables, ALineComesBackFromItsSnapshot)
{
    insert(db(), app().orders(),
        OrdersCompanion::insert(QStringLiteral("o1"), QStringLiteral("s1"), QStringLiteral("I1"), QStringLiteral("m1"),
            QStringLiteral("IQD"), at(), at()));
    auto line = OrderItemsCompanion::insert(QStringLiteral("i1"), QStringLiteral("o1"), 3000, 500, 1500);
    line.productNameI18n = I18nMap { { QStringLiteral("en"), QStringLiteral("Tea") } };
    line.packQty = 6;
    insert(db(), app().orderItems(), line);
    // Read back rather than built by hand, so that the comparison at the end includes the defaults
    // the database filled in.
    const OrderItemRow before = selectRows(db(), app().orderItems()).at(0);

    auto change = TableLineChangesCompanion::insert(QStringLiteral("c1"), QStringLiteral("t1"), QStringLiteral("o1"),
        QStringLiteral("i1"), 3000, 0, QStringLiteral("m1"), at());
    // The snapshot has to be taken and stored before the line is removed, because the restore
    // below has no other source for it.
    change.itemSnapshot = orderItemSnapshot(before);
    insert(db(), app().tableLineChanges(), change);
    remove(db(), app().orderItems(), QStringLiteral("id = 'i1'"));

    const auto restored = readOrderItemSnapshot(selectRows(db(), app().tableLineChanges()).at(0).itemSnapshot);
    ASSERT_TRUE(restored);
    // The first call inserts the missing line, the second meets the line already there.
    // insertOrUpdate makes both end in the same single row, where a plain insert would fail on the
    // repeated id.
    insertRow(db(), app().orderItems(), *restored, InsertMode::insertOrUpdate);
    insertRow(db(), app().orderItems(), *restored, InsertMode::insertOrUpdate);
    EXPECT_EQ(selectRows(db(), app().orderItems()), std::vector<OrderItemRow> { before });
}

TEST(ReservationWindow, OnlyWindowsThatShareAnInstantOverlap)
{
    const QDateTime seven = QDateTime::fromMSecsSinceEpoch(1709319600000, QTimeZone::utc()); // 19:00 UTC
    const auto later = [&](int64_t minutes) { return seven.addMSecs(minutes * 60000); };
    // A window runs from its start up to, but excluding, its end. The reference ends at 20:30, so
    // a start at +90 just touches it and one at +89 overlaps. A length of 0 or below covers no
    // instant, and INT64_MAX minutes has to work although it does not fit in int64 as
    // milliseconds.
    struct Case {
        // Start in minutes relative to 19:00; a negative one lies before it.
        int64_t startB;
        int64_t minutesB;
        bool overlaps;
    };
    // Against 19:00 for 90 minutes.
    const std::vector<Case> cases = {
        { 90, 60, false },
        { -60, 60, false }, // touching at either end
        { 89, 60, true },
        { -59, 60, true },
        { 30, 15, true },
        { -600, 1000, true },
        { 0, 0, false },
        { 10, -5, false },
        { 0, INT64_MAX, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1+%2").arg(c.startB).arg(c.minutesB).toStdString());
        EXPECT_EQ(reservationWindowsOverlap(seven, 90, later(c.startB), c.minutesB), c.overlaps);
        // Overlap is symmetric, so swapped arguments must give the same answer. This also puts the
        // odd lengths into the first window.
        EXPECT_EQ(reservationWindowsOverlap(later(c.startB), c.minutesB, seven, 90), c.overlaps);
    }
    EXPECT_TRUE(tables::isActiveReservationStatus(QStringLiteral("seated")));
    EXPECT_FALSE(tables::isActiveReservationStatus(QStringLiteral("noshow")));
}

} // namespace

} // namespace restaurant_tables_test
