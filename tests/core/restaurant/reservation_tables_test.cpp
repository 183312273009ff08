#include "core/errors.h"
#include "core/restaurant/floor_plan.h"
#include "core/restaurant/reservation_calendar.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tarlex {
namespace reservation_tables_test {
namespace {

namespace rc = reservation_calendar;

TEST(ReservationCalendar, DayKeys)
{
    struct Case {
        std::optional<QString> key;
        bool valid;
    };
    const Case cases[] = {
        { QStringLiteral("1999-12-31"), false },
        { QStringLiteral("2000-01-01"), true },
        { QStringLiteral("2100-12-31"), true },
        { QStringLiteral("2101-01-01"), false },
        { QStringLiteral("2025-13-01"), false },
        { QStringLiteral("2025-02-29"), false },
        { QStringLiteral("2024-02-29"), true },
        { QStringLiteral("2024-2-29"), false },
        { QStringLiteral("2024-02-00"), false },
        { std::nullopt, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key.value_or("null").toStdString());
        EXPECT_EQ(rc::isDayKey(c.key), c.valid);
    }

    EXPECT_EQ(rc::addDays(QStringLiteral("2025-02-28"), 1), QStringLiteral("2025-03-01"));
    EXPECT_EQ(rc::addDays(QStringLiteral("2025-02-30"), 0), QStringLiteral("2025-03-02")); // rolls over
    EXPECT_EQ(rc::weekdayOf(QStringLiteral("2025-03-07")), 5);
    EXPECT_EQ(rc::weekdayOf(QStringLiteral("2025-03-09")), 0);
    EXPECT_EQ(rc::startOfWeek(QStringLiteral("2025-03-09")), QStringLiteral("2025-03-03"));
    EXPECT_EQ(rc::startOfWeek(QStringLiteral("2025-03-03")), QStringLiteral("2025-03-03"));
    EXPECT_EQ(rc::weekdayColumns(), (std::vector<int> { 1, 2, 3, 4, 5, 6, 0 }));
    EXPECT_EQ(rc::monthKeyOf(QStringLiteral("2025-03-07")), QStringLiteral("2025-03"));
    EXPECT_THROW(rc::addDays(QStringLiteral("2025-3-07"), 1), StateError);
    EXPECT_THROW(rc::monthGrid(QStringLiteral("junk")), StateError);
}

TEST(ReservationCalendar, AddMonthsCutsToTheMonth)
{
    struct Case {
        const char* key;
        int64_t n;
        const char* result;
    };
    const Case cases[] = {
        { "2025-01-31", 1, "2025-02-28" },
        { "2024-01-31", 1, "2024-02-29" },
        { "2025-03-15", -3, "2024-12-15" },
        { "2025-12-10", 1, "2026-01-10" },
        { "2025-03-31", -13, "2024-02-29" },
        { "2025-05-20", 0, "2025-05-20" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(rc::addMonths(QString::fromUtf8(c.key), c.n), QString::fromUtf8(c.result));
    }
    EXPECT_EQ(rc::stepPeriod(rc::CalendarView::month, QStringLiteral("2025-01-31"), 1), QStringLiteral("2025-02-28"));
    EXPECT_EQ(rc::stepPeriod(rc::CalendarView::week, QStringLiteral("2025-01-31"), -1), QStringLiteral("2025-01-24"));
    EXPECT_EQ(rc::stepPeriod(rc::CalendarView::day, QStringLiteral("2025-01-31"), 2), QStringLiteral("2025-02-02"));
}

TEST(ReservationCalendar, MonthGridAndVisibleRange)
{
    struct Case {
        const char* key;
        size_t rows;
        const char* first;
        const char* last;
    };
    const Case cases[] = {
        { "2025-03-15", 6, "2025-02-24", "2025-04-06" },
        { "2026-02-10", 5, "2026-01-26", "2026-03-01" },
        { "2021-02-01", 4, "2021-02-01", "2021-02-28" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const auto grid = rc::monthGrid(QString::fromUtf8(c.key));
        ASSERT_EQ(grid.size(), c.rows);
        for (const auto& row : grid)
            ASSERT_EQ(row.size(), 7u);
        EXPECT_EQ(grid.front().front(), QString::fromUtf8(c.first));
        EXPECT_EQ(grid.back().back(), QString::fromUtf8(c.last));
    }
    const QString friday = QStringLiteral("2025-03-07");
    EXPECT_EQ(rc::visibleRange(rc::CalendarView::day, friday), std::make_pair(friday, QStringLiteral("2025-03-08")));
    EXPECT_EQ(rc::visibleRange(rc::CalendarView::week, friday),
        std::make_pair(QStringLiteral("2025-03-03"), QStringLiteral("2025-03-10")));
    EXPECT_EQ(rc::visibleRange(rc::CalendarView::month, friday),
        std::make_pair(QStringLiteral("2025-02-24"), QStringLiteral("2025-04-07")));
}

rc::CalendarEntry entry(const char* id, const char* status, const char* start, const char* name = "Guest",
    std::optional<QString> phone = std::nullopt, std::optional<QString> note = std::nullopt)
{
    rc::CalendarEntry e;
    e.id = QString::fromUtf8(id);
    e.tableId = QStringLiteral("t1");
    e.areaId = QStringLiteral("a1");
    e.guestName = QString::fromUtf8(name);
    e.phone = std::move(phone);
    e.note = std::move(note);
    e.status = QString::fromUtf8(status);
    e.startsAt = QDateTime::fromString(QString::fromUtf8(start), Qt::ISODate);
    return e;
}

TEST(ReservationCalendar, FilterDefaultsAndCopy)
{
    rc::CalendarFilter filter;
    EXPECT_FALSE(filter.active());
    EXPECT_FALSE(filter.copyWith({ .q = QStringLiteral("  ") }).active());
    EXPECT_TRUE(filter.copyWith({ .status = rc::StatusFilter::all }).active());
    const rc::CalendarFilter withArea = filter.copyWith({ .areaId = QStringLiteral("a1"), .q = QStringLiteral("x") });
    EXPECT_TRUE(withArea.active());
    const rc::CalendarFilter cleared = withArea.copyWith({ .areaId = std::optional<QString>() });
    EXPECT_FALSE(cleared.areaId);
    EXPECT_EQ(cleared.q, QStringLiteral("x"));

    const char* statuses[] = { "booked", "seated", "noshow", "cancelled" };
    const struct {
        const char* name;
        rc::StatusFilter filter;
        QStringList matched;
    } expected[] = {
        { "active", rc::StatusFilter::active, { "booked", "seated" } },
        { "all", rc::StatusFilter::all, { "booked", "seated", "noshow", "cancelled" } },
        { "noshow", rc::StatusFilter::noshow, { "noshow" } },
        { "cancelled", rc::StatusFilter::cancelled, { "cancelled" } },
    };
    for (const auto& [name, f, list] : expected) {
        SCOPED_TRACE(name);
        QStringList matched;
        for (const char* s : statuses)
            if (rc::statusMatches(f, QString::fromUtf8(s)))
                matched << QString::fromUtf8(s);
        EXPECT_EQ(matched, list);
    }
}

TEST(ReservationCalendar, SearchMatchesNameNoteAndPhoneDigits)
{
    const auto e = entry("r1", "booked", "2025-03-07T18:00:00Z", "Sara Ahmed", QStringLiteral("+964 770-123 4567"),
        QStringLiteral("Window SEAT"));
    struct Case {
        QString q;
        bool match;
    };
    const Case cases[] = {
        { QString(), true },
        { QStringLiteral("  sara "), true },
        { QStringLiteral("seat"), true },
        { QStringLiteral("\u0660\u0667\u0667\u0660"), true }, // 0770 -> 770
        { QStringLiteral("07"), false }, // one digit left
        { QStringLiteral("\u06F1\u06F2\u06F3"), true }, // Persian 123
        { QStringLiteral("999"), false },
        { QStringLiteral("omar"), false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("\"" + c.q.toStdString() + "\"");
        rc::CalendarFilter f;
        f.q = c.q;
        EXPECT_EQ(rc::entryMatches(e, f), c.match);
    }
    rc::CalendarFilter other;
    other.tableId = QStringLiteral("t2");
    EXPECT_FALSE(rc::entryMatches(e, other));
    other = {};
    other.areaId = QStringLiteral("a1");
    EXPECT_TRUE(rc::entryMatches(e, other));
    EXPECT_FALSE(rc::entryMatches(entry("r2", "cancelled", "2025-03-07T18:00:00Z"), {}));
}

TEST(ReservationCalendar, FilterOrdersAndCounts)
{
    const std::vector<rc::CalendarEntry> entries {
        entry("b", "booked", "2025-03-08T10:00:00Z"),
        entry("c", "cancelled", "2025-03-07T09:00:00Z"),
        entry("a", "seated", "2025-03-08T10:00:00Z"),
        entry("d", "booked", "2025-03-07T20:00:00Z"),
    };
    const auto kept = rc::filterEntries(entries, {}, [](const rc::CalendarEntry& e) { return e; });
    QStringList ids;
    for (const auto& e : kept)
        ids << e.id;
    EXPECT_EQ(ids, (QStringList { "d", "a", "b" }));

    const auto counts
        = rc::countByDay(entries, [](const QDateTime& t) { return t.toUTC().date().toString(Qt::ISODate); });
    EXPECT_EQ(counts, (std::vector<std::pair<QString, int64_t>> { { "2025-03-08", 2 }, { "2025-03-07", 2 } }));
}

TEST(Tables, SnapAndClamp)
{
    struct Case {
        double value;
        int64_t snapped;
    };
    const Case cases[] = {
        { 24.9, 20 },
        { 25, 30 },
        { -25, -20 },
        { -26, -30 },
        { -5, 0 },
        { 5, 10 },
        { 0, 0 },
        { std::nan(""), 0 },
        { std::numeric_limits<double>::infinity(), 0 },
        { 1e300, 9'000'000'000'000'000 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(tables::snapToGrid(c.value), c.snapped);
    }

    EXPECT_EQ(tables::clampToPlan({ 995, -20, 87, 612 }), (tables::PlanRect { 880, 0, 120, 500 }));
    EXPECT_EQ(tables::clampToPlan({ -1e300, 1e300, 135, 135 }), (tables::PlanRect { 0, 860, 140, 140 }));
    EXPECT_EQ(tables::clampToPlan({ 995, -20, 87, 612 }).toString(),
        QStringLiteral("PlanRect(x: 880, y: 0, w: 120, h: 500)"));

    EXPECT_EQ(tables::initialPlacement(0), (tables::PlanRect { 60, 80, 140, 140 }));
    EXPECT_EQ(tables::initialPlacement(3), (tables::PlanRect { 720, 80, 140, 140 }));
    EXPECT_EQ(tables::initialPlacement(5), (tables::PlanRect { 280, 280, 140, 140 }));
    EXPECT_EQ(tables::initialPlacement(-1), (tables::PlanRect { 720, -120, 140, 140 }));
    // Any index gives a place in one of the four columns, without overflow.
    EXPECT_EQ(tables::initialPlacement(INT64_MAX).x, 720);
    EXPECT_DOUBLE_EQ(tables::initialPlacement(INT64_MAX).y, 200.0 * static_cast<double>(INT64_MAX / 4) + 80);
    EXPECT_EQ(tables::initialPlacement(INT64_MIN).x, 60);
}

TEST(Tables, ViewTable)
{
    tables::TableInfo info { QStringLiteral("t1"), QStringLiteral("T1"), 4, QStringLiteral("a1"), std::nullopt };
    const auto free = tables::viewTable(info, QStringLiteral("2025-03-07T10:45:30Z"));
    EXPECT_EQ(free.state, tables::TableState::free);
    EXPECT_FALSE(free.minutesOpen);

    struct Case {
        const char* openedAt;
        const char* now;
        std::optional<int64_t> minutes;
    };
    const Case cases[] = {
        { "2025-03-07T10:00:00Z", "2025-03-07T10:45:30Z", 45 },
        { "2025-03-07T10:00:00.000Z", "2025-03-07T10:45:30.500Z", 45 },
        { "2025-03-07T11:00:00Z", "2025-03-07T10:45:30Z", 0 },
        { "not a time", "2025-03-07T10:45:30Z", std::nullopt },
        { "2025-03-07T10:00:00Z", "", std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("opened ") + c.openedAt + ", now \"" + c.now + "\"");
        info.openBill = tables::OpenBill { QString::fromUtf8(c.openedAt), 5000 };
        const auto view = tables::viewTable(info, QString::fromUtf8(c.now));
        EXPECT_EQ(view.state, tables::TableState::occupied);
        EXPECT_EQ(view.minutesOpen, c.minutes);
        EXPECT_EQ(view.name, QStringLiteral("T1"));
        EXPECT_EQ(view.openBill, info.openBill);
    }
}

TEST(Tables, NextReservation)
{
    const QString now = QStringLiteral("2025-03-07T10:00:00Z");
    const std::vector<tables::Reservation> list {
        { "ended", "2025-03-07T08:00:00Z", 90, "booked" },
        { "exact", "2025-03-07T09:00:00Z", 60, "booked" },
        { "cancelled", "2025-03-07T10:15:00Z", 60, "cancelled" },
        { "later", "2025-03-07T12:00:00Z", 60, "seated" },
        { "running", "2025-03-07T09:30:00Z", 60, "booked" },
        { "unreadable", "soon", 60, "booked" },
        { "twin", "2025-03-07T09:30:00Z", 60, "seated" },
    };
    const auto next = tables::nextReservation(list, now);
    ASSERT_TRUE(next);
    EXPECT_EQ(next->id, QStringLiteral("running"));
    EXPECT_FALSE(tables::nextReservation(list, QStringLiteral("garbage")));
    EXPECT_FALSE(tables::nextReservation({ list[0], list[2] }, now));

    // A duration too long for minutes-to-seconds arithmetic still ends in the future.
    const tables::Reservation endless { "endless", "2020-01-01T00:00:00Z", INT64_MAX, "seated" };
    EXPECT_EQ(tables::nextReservation({ list[0], endless }, now), endless);
}

} // namespace
} // namespace reservation_tables_test
} // namespace tarlex
