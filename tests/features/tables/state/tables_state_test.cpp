/*
 * Checks the logic under the table screens without opening a screen: naming, labels, plan
 * geometry, the providers, the header's figures and the database's use of an index. The pure
 * functions are tested with tables of inputs and expected results. The rest run on a store with a
 * fixed clock, where rows are written through the repositories and read back through them or
 * through providers. A provider is listened to before it is read, and the event loop is drained
 * after a change so that the new value can arrive.
 */
#include "../tables_fixture.h"

#include "app_state/session/store_context.h"
#include "core/format/datetime.h"
#include "core/restaurant/reservation_calendar.h"
#include "data/db/table_access.h"
#include "data/providers/data_providers.h"
#include "features/tables/state/plan_math.h"
#include "features/tables/state/table_labels.h"
#include "features/tables/state/table_providers.h"
#include "features/tables/view/floor_plan_header.h"
#include "l10n/app_locale.h"
#include "l10n/l10n.h"

#include "data/repositories/repo_indexes.h"
#include "support/event_loop.h"

#include <QTimeZone>

#include <map>
#include <set>

#include <gtest/gtest.h>

namespace tables_state_test {

using namespace tarlex;
using namespace tarlex::tables_screens;
using tarlex::tables_test::TablesStore;
using tarlex::test::drainEvents;

// The texts are read as UTF-8 because one of the names is a digit from another script, which
// Latin-1 would turn into other characters.
QStringList names(std::initializer_list<const char*> texts)
{
    QStringList out;
    for (const char* t : texts)
        out << QString::fromUtf8(t);
    return out;
}

TEST(TablesNaming, TheSuggestionCountsOnFromTheHighestNumberOrTheTables)
{
    // The suggestion is one more than the larger of two figures: the highest whole number among
    // the names and the count of tables. "1", "2", "7" gives 8, and "A1", "3" gives 4. Blanks
    // around a number and a leading plus are allowed, but "1e3" and "0x10" are not read as 1000
    // and 16. At the top of int64 adding one would overflow, so the count is used: two tables give
    // 3.
    struct Case {
        QStringList names;
        const char* expected;
    };
    const Case cases[] = {
        { names({ "1", "2", "7" }), "8" },
        { names({ "Window", "Bar" }), "3" },
        { {}, "1" },
        { names({ "A1", "3" }), "4" },
        { names({ "-4", "0", "Terrace" }), "4" },
        { names({ " 12 " }), "13" },
        { names({ "+5" }), "6" },
        { names({ "1e3", "0x10", "٣" }), "4" },
        // Beyond int64 a name is no number; at its top there is no next one.
        { names({ "99999999999999999999999" }), "2" },
        { names({ "9223372036854775807", "Bar" }), "3" },
        { names({ "9223372036854775806" }), "9223372036854775807" },
    };
    for (const Case& c : cases) {
        std::vector<QString> list(c.names.begin(), c.names.end());
        EXPECT_EQ(suggestTableName(list), QString::fromLatin1(c.expected)) << c.names.join(u',').toStdString();
    }
}

TEST(TablesLabels, ShapesFixturesStatesAndWeekdaysHaveTheirNames)
{
    const AppLocalizations& l = lookupAppLocalizations(AppLocale::fromTag(QStringLiteral("en")));
    EXPECT_EQ(shapeLabel(l, QStringLiteral("circle")), QStringLiteral("Round"));
    EXPECT_EQ(shapeLabel(l, QStringLiteral("rect")), QStringLiteral("Square"));
    // Keys are compared with their case, and whatever is not exactly "circle" is labelled as
    // square.
    EXPECT_EQ(shapeLabel(l, QStringLiteral("Circle")), QStringLiteral("Square"));
    // The last two rows are the fallback: a kind that is not known, or known only in another case,
    // is called furniture.
    const std::pair<const char*, const char*> fixtures[]
        = { { "bar", "Counter" }, { "wall", "Wall" }, { "door", "Door" }, { "plant", "Plant" }, { "stairs", "Stairs" },
              { "Bar", "Furniture" }, { "sofa", "Furniture" } };
    for (const auto& [kind, label] : fixtures)
        EXPECT_EQ(fixtureLabel(l, QString::fromLatin1(kind)), QString::fromLatin1(label)) << kind;
    // Icons follow the same rule as the labels. "PLANT" does not get the plant's icon, and two
    // unknown kinds share one.
    EXPECT_NE(fixtureIcon(QStringLiteral("plant")), fixtureIcon(QStringLiteral("PLANT")));
    EXPECT_EQ(fixtureIcon(QStringLiteral("sofa")), fixtureIcon(QStringLiteral("lamp")));
    EXPECT_EQ(tableStateLabel(l, tables::TableState::free), QStringLiteral("Free"));
    EXPECT_EQ(tableStateLabel(l, tables::TableState::occupied), QStringLiteral("Occupied"));
    // Weekdays wrap around in sevens in both directions: 13 and -1 both land on 6, Saturday, and 7
    // is Sunday. A caller can add or subtract days without reducing the number first.
    EXPECT_EQ(weekdayLabel(l, 7), QStringLiteral("Sun"));
    EXPECT_EQ(weekdayLabel(l, 13), QStringLiteral("Sat"));
    EXPECT_EQ(weekdayLabel(l, -1), QStringLiteral("Sat"));
    EXPECT_EQ(countLabel(l, 0), QStringLiteral("No reservations"));
    EXPECT_EQ(countLabel(l, 1), QStringLiteral("1 reservation"));
    EXPECT_EQ(countLabel(l, 2), QStringLiteral("2 reservations"));
    // A fixture's own text wins once the blanks around it are cut. If nothing is left, the name of
    // its kind is shown.
    EXPECT_EQ(fixtureCaption(l, QStringLiteral("  Bar 2 "), QStringLiteral("wall")), QStringLiteral("Bar 2"));
    EXPECT_EQ(fixtureCaption(l, QStringLiteral("   "), QStringLiteral("wall")), QStringLiteral("Wall"));
    // The occupancy's values are named, not ordered: free first in the catalogue, occupied first in the text.
    EXPECT_EQ(l.tablesOccupancy(5, 2), QStringLiteral("2 occupied · 5 free"));
}

TEST(TablesPlanMath, PiecesTurnScaleAndLandWhereTheRepositoryPutsThem)
{
    const QRectF r(100, 50, 200, 100);
    // A quarter turn swaps width and height around the centre, here (200, 100): 100 wide and 200
    // high puts the corner at (150, 0). A half turn changes nothing, and neither does an angle
    // that is no quarter turn, such as 45.
    EXPECT_EQ(turnedRect(r, 90), QRectF(150, 0, 100, 200));
    EXPECT_EQ(turnedRect(r, -90), QRectF(150, 0, 100, 200));
    EXPECT_EQ(turnedRect(r, 180), r);
    EXPECT_EQ(turnedRect(r, 45), r);
    // The 40 is added to both sides in full, so the corner moves back by half of it: 100 - 20 =
    // 80, and 500 + 40 = 540. The limit of 500 is applied later by clampToPlan, which keeps the
    // corner at 80.
    EXPECT_EQ(scaleFromCenter({ 100, 100, 500, 120 }, 40), (tables::PlanRect { 80, 80, 540, 160 }));
    EXPECT_EQ(
        tables::clampToPlan(scaleFromCenter({ 100, 100, 500, 120 }, 40)), (tables::PlanRect { 80, 80, 500, 160 }));
    EXPECT_EQ(growFixture({ 100, 100, 40, 40 }, -40), (tables::PlanRect { 120, 120, 40, 40 }));
    // Growing gives 1020 units from -20, which is then fitted to the plan's 1000 from 0. A fixture
    // may span the whole plan, whereas the clamp above stops at 500.
    EXPECT_EQ(tables::fitFixtureRect(growFixture({ 0, 0, 980, 40 }, 40)), (tables::PlanRect { 0, 0, 1000, 80 }));
    EXPECT_EQ(normalRotation(270 + 90), 0);
    // A table dropped past the right edge ends flush with it; halves round up.
    EXPECT_EQ(predictedRect({ 950, 15, 140, 140 }, false), (tables::PlanRect { 860, 20, 140, 140 }));
    // Positions snap to steps of ten, so 12.5 becomes 10 and 44.9 becomes 40. In the next case -30
    // is pulled to 0, and 990 to 940, where the 60 high piece touches the bottom edge.
    EXPECT_EQ(predictedRect({ 12.5, 44.9, 300, 60 }, true), (tables::PlanRect { 10, 40, 300, 60 }));
    EXPECT_EQ(predictedRect({ -30, 990, 300, 60 }, true), (tables::PlanRect { 0, 940, 300, 60 }));
    const QSizeF surface(800, 500);
    // The move is given in pixels and turned into plan units for each axis: 80 of 800 pixels is
    // 100 units, and -50 of 500 pixels is -100. The line after goes the other way, from units to
    // pixels.
    EXPECT_EQ(movedRect({ 100, 100, 140, 140 }, 80, -50, surface), (tables::PlanRect { 200, 0, 140, 140 }));
    EXPECT_EQ(planPixels({ 100, 200, 250, 100 }, surface), QRectF(80, 100, 200, 50));
    // The height decides here: 4 less than the 500 offered, and 496 * 1.6 = 793.6. In the narrow
    // case that follows the surface is 576 wide, more than the 400 offered, so a caller must cope
    // with one that is wider than its space.
    EXPECT_EQ(surfaceSizeFor(1000, 500, 1.6), QSizeF(793.6, 496));
    EXPECT_EQ(surfaceSizeFor(400, 800, 1.6).width(), 576);
    // A height of zero must not lead to a division by zero.
    EXPECT_DOUBLE_EQ(planRatio(16, 0), 16);
}

// The clock stands at 15:00 UTC on 14 December 2026, 18:00 in Baghdad, so a test can place
// bookings earlier and later on the same store day.
struct ReservationsFixture : ::testing::Test {
    TablesStore store { QDateTime(QDate(2026, 12, 14), QTime(15, 0), QTimeZone::utc()) };

    QString table(const QString& name)
    {
        // The area is made with the first table and shared by the later ones, so a test that adds
        // no table leaves the plan empty.
        if (area.isEmpty())
            area = store.plan().createArea(QStringLiteral("Hall"), QStringLiteral("en")).id;
        return store.plan().createTable(area, name, 4, QStringLiteral("rect")).id;
    }
    // The running number gives each guest a name of their own. The start is in UTC, and the 90
    // minutes decide which bookings count as over.
    ReservationRow book(const QString& tableId, const QDateTime& start, int64_t minutes = 90)
    {
        ReservationDraft d;
        d.tableId = tableId;
        d.guestName = QStringLiteral("Guest ") + QString::number(++booked);
        d.startsAt = start;
        d.durationMin = minutes;
        return store.reservations().save(d, QStringLiteral("owner"));
    }
    // The arguments are a day of December 2026, an hour and a minute: utc(13, 0) is midnight on
    // the 13th, not one o'clock.
    static QDateTime utc(int day, int hour, int minute = 0)
    {
        return QDateTime(QDate(2026, 12, day), QTime(hour, minute), QTimeZone::utc());
    }
    QString area;
    int booked = 0;
};

TEST_F(ReservationsFixture, ThePlanShowsTheNextOpenReservationOfTodayOnly)
{
    const QString t1 = table(QStringLiteral("1"));
    const QString t2 = table(QStringLiteral("2"));
    const QString t3 = table(QStringLiteral("3"));
    const QString t4 = table(QStringLiteral("4"));
    book(t1, utc(14, 10)); // over at 11:30 UTC
    const ReservationRow evening = book(t1, utc(14, 17)); // 20:00 in Baghdad
    book(t2, utc(14, 11)); // ended
    book(t3, utc(15, 17)); // tomorrow
    const ReservationRow gone = book(t4, utc(14, 18));
    store.reservations().setStatus(gone.id, QStringLiteral("noshow"));
    const QDateTime now = store.clock->now();
    // The range covers a whole week, so the ended, later and closed bookings can be among the
    // views. Leaving them out is then the work of reservationsByTable and not of the query.
    const std::vector<ReservationView> views = store.reservations().inRange(utc(13, 0), utc(20, 0));
    const std::map<QString, ReservationRow> next = reservationsByTable(views, now, QStringLiteral("Asia/Baghdad"));
    ASSERT_EQ(next.size(), 1u);
    EXPECT_EQ(next.at(t1).id, evening.id);
    // A reservation that has begun but not ended still counts.
    const std::map<QString, ReservationRow> during = reservationsByTable(views, utc(14, 17, 30), std::nullopt);
    EXPECT_EQ(during.at(t1).id, evening.id);
}

// Closing the floor plan keeps the plan and the open bills: opening it again shows both at once.
TEST_F(ReservationsFixture, ThePlanAndItsOpenBillsOutliveTheirLastWatcher)
{
    table(QStringLiteral("1"));
    {
        // Both subscriptions live only in this inner block. When it closes, the providers lose
        // their last watcher, which is the situation under test.
        auto plan = store.container.listen(floorPlanProvider, [](const auto*, const auto&) {});
        auto bills = store.container.listen(openTablesProvider, [](const auto*, const auto&) {});
        // The values arrive through the event loop, so the test waits for both. Otherwise there
        // would be nothing yet to keep.
        ASSERT_TRUE(tarlex::test::processEventsUntil([&] {
            return store.container.read(floorPlanProvider).hasValue()
                && store.container.read(openTablesProvider).hasValue();
        }));
    }
    // Pending disposals are carried out now instead of at some later time. Providers that went
    // with their last watcher would have no finished value ready for the reads below.
    store.container.flushDisposals();
    tarlex::test::drainEvents();
    ASSERT_TRUE(store.container.read(floorPlanProvider).hasValue());
    EXPECT_EQ(store.container.read(floorPlanProvider).value().front().tables.size(), 1u);
    EXPECT_TRUE(store.container.read(openTablesProvider).hasValue());
}

TEST_F(ReservationsFixture, ReservationsOffGiveEmptyListsNotErrors)
{
    const QString t1 = table(QStringLiteral("1"));
    book(t1, utc(14, 17));
    // Both subscriptions are held to the end of the test, so the same live providers go through
    // the switch being turned off and on.
    auto sub = store.container.listen(upcomingReservationsProvider, [](const auto*, const auto&) {});
    auto range = store.container.listen(
        reservationsInRangeProvider(DayRange { QStringLiteral("2026-12-14"), QStringLiteral("2026-12-15") }),
        [](const auto*, const auto&) {});
    drainEvents();
    EXPECT_TRUE(store.container.read(reservationsOnProvider));
    ASSERT_TRUE(store.container.read(upcomingReservationsProvider).hasValue());
    EXPECT_EQ(store.container.read(upcomingReservationsProvider).value().size(), 1u);
    // The booking stays in the database. The providers must answer with a finished, empty list, so
    // that a screen shows neither an error nor an endless wait.
    store.setReservations(false);
    drainEvents();
    EXPECT_FALSE(store.container.read(reservationsOnProvider));
    const auto upcoming = store.container.read(upcomingReservationsProvider);
    ASSERT_TRUE(upcoming.hasValue());
    EXPECT_TRUE(upcoming.value().empty());
    // A range equal in value leads to the same provider as the one listened to above, so this
    // reads its updated state.
    const auto inRange = store.container.read(
        reservationsInRangeProvider(DayRange { QStringLiteral("2026-12-14"), QStringLiteral("2026-12-15") }));
    ASSERT_TRUE(inRange.hasValue());
    EXPECT_TRUE(inRange.value().empty());
    // A trade without tables has no reservations either.
    store.setReservations(true);
    store.app().db().execute(QStringLiteral("UPDATE stores SET business_type_key = 'SUPERMARKET'"));
    StoresCompanion touch;
    touch.name = QStringLiteral("Dar Kebab");
    update(store.app().db(), store.app().stores(), touch, QStringLiteral("\"id\" = ?"), { QStringLiteral("s1") });
    drainEvents();
    EXPECT_FALSE(store.container.read(reservationsOnProvider));
}

// The week of the change to summer time in Berlin runs from Monday's local midnight to the next
// Monday's: a booking late on the Sunday is in it, one just after the next midnight (still the
// Sunday in UTC) is not, and each booking falls on the store day of its local start.
TEST(ReservationRange, AWeekAcrossAClockChangeRunsFromLocalMidnightToLocalMidnight)
{
    const auto utc = [](int day, int hour, int minute) {
        return QDateTime(QDate(2026, 3, day), QTime(hour, minute), QTimeZone::utc());
    };
    const QString berlin = QStringLiteral("Europe/Berlin");
    // All the bookings go on one table. The clock is on the week's Monday, so the first two start
    // in the past, which the repository accepts.
    TablesStore store(utc(23, 9, 0), berlin);
    const QString hall = store.plan().createArea(QStringLiteral("Hall"), QStringLiteral("en")).id;
    const QString table = store.plan().createTable(hall, QStringLiteral("1"), 4, QStringLiteral("rect")).id;
    struct Case {
        QDateTime start;
        const char* day; // none: outside the week
    };
    // The week starts at 23:00 UTC on the 22nd and ends at 22:00 UTC on the 29th, 167 hours
    // instead of 168. Counting seven times 24 hours from the start would end it at 23:00 and
    // wrongly take in the last case, at 22:30.
    const Case cases[] = {
        { utc(22, 22, 30), nullptr }, // Sunday 23:30 CET, the week before
        { utc(22, 23, 30), "2026-03-23" }, // Monday 00:30 CET
        { utc(29, 0, 30), "2026-03-29" }, // Sunday 01:30 CET, before the clocks go forward
        { utc(29, 21, 30), "2026-03-29" }, // Sunday 23:30 CEST
        { utc(29, 22, 30), nullptr }, // Monday 00:30 CEST, the week after
    };
    std::map<QString, const Case*> byId;
    for (const Case& c : cases) {
        ReservationDraft d;
        d.tableId = table;
        d.guestName = QStringLiteral("Guest");
        d.startsAt = c.start;
        // The first two cases start an hour apart on the same table. With 90 minutes they would
        // overlap; with 30 the first ends exactly as the week begins and must still stay outside.
        d.durationMin = 30;
        byId[store.reservations().save(d, QStringLiteral("owner")).id] = &c;
    }
    // The second day is the first one after the week, not its last. The check below starts from
    // the Sunday, the day that would slip into the next week if weeks were counted from Sunday.
    const DayRange week { QStringLiteral("2026-03-23"), QStringLiteral("2026-03-30") };
    EXPECT_EQ(
        reservation_calendar::visibleRange(reservation_calendar::CalendarView::week, QStringLiteral("2026-03-29")),
        week);
    auto sub = store.container.listen(reservationsInRangeProvider(week), [](const auto*, const auto&) {});
    drainEvents();
    const auto range = store.container.read(reservationsInRangeProvider(week));
    ASSERT_TRUE(range.hasValue());
    std::set<QString> inside;
    for (const ReservationView& view : range.value()) {
        inside.insert(view.reservation.id);
        const Case* c = byId.at(view.reservation.id);
        ASSERT_NE(c->day, nullptr) << c->start.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(storeDayKey(view.reservation.startsAt, berlin), QString::fromLatin1(c->day));
    }
    // The loop above looks only at what came back. This one goes over every booking saved, so one
    // that is missing from the range fails as well.
    for (const auto& [id, c] : byId)
        EXPECT_EQ(inside.count(id) == 1, c->day != nullptr) << c->start.toString(Qt::ISODate).toStdString();
}

TEST_F(ReservationsFixture, TheHeaderCountsEveryAreaAndOnlyTheStoreCurrency)
{
    const QString t1 = table(QStringLiteral("1"));
    table(QStringLiteral("2"));
    const QString other = store.plan().createArea(QStringLiteral("Terrace"), QStringLiteral("en")).id;
    const QString t3 = store.plan().createTable(other, QStringLiteral("9"), 2, QStringLiteral("circle")).id;
    store.sendRound(t1, 3000);
    store.sendRound(t3, 1000);
    // sendRound takes just a table and an amount, so the currency is changed in the row itself. It
    // has to happen before openTables() reads the bills.
    store.app().db().execute(QStringLiteral("UPDATE orders SET currency_code = 'USD' WHERE table_id = ?"), { t3 });
    const OpenTables open = store.bills().openTables();
    const PlanFigures figures = planFigures(store.plan().plan(), open, QStringLiteral("IQD"));
    // The table with the dollar bill counts as occupied, but its 1000 stay out of the total, since
    // amounts in two currencies cannot be added. The free one is table 2, which has no bill.
    EXPECT_EQ(figures, (PlanFigures { .free = 1, .occupied = 2, .openTotal = 3000 }));
}

TEST_F(ReservationsFixture, TheScreensReadOpenBillsThroughTheOpenTableIndex)
{
    // As the worker makes them after the first screen.
    ensureRepositoryIndexes(store.app());
    Database& db = store.app().db();
    QStringList plan;
    // SQLite answers with its plan and does not run the query. The last column of each row is the
    // readable step, which names the index it would use.
    for (const ResultRow& row : db.select(QStringLiteral(
             "EXPLAIN QUERY PLAN SELECT * FROM \"orders\" WHERE \"payment_status_key\" = 'open' AND \"table_id\" IS "
             "NOT NULL ORDER BY \"created_at\" ASC, \"id\" ASC")))
        plan << std::get<QString>(row.values().back());
    EXPECT_TRUE(plan.join(u'\n').contains(QStringLiteral("perf_orders_open_table"))) << plan.join(u'\n').toStdString();
    // Without this, the index name from the first query would let the second check pass by itself.
    plan.clear();
    for (const ResultRow& row :
        db.select(QStringLiteral("EXPLAIN QUERY PLAN SELECT 1 FROM \"orders\" WHERE "
                                 "\"table_id\" = ? AND \"payment_status_key\" = 'open' LIMIT 1"),
            { QStringLiteral("t1") }))
        plan << std::get<QString>(row.values().back());
    EXPECT_TRUE(plan.join(u'\n').contains(QStringLiteral("perf_orders_open_table"))) << plan.join(u'\n').toStdString();
}

} // namespace tables_state_test
