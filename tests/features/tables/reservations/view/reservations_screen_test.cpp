/*
 * Drives the reservation form, the calendar screen and a few small controls as real widgets in a
 * shown window, over a store whose clock is fixed. A test puts bookings in through the form or
 * straight into the repository, lets the event loop settle, then finds widgets by object name and
 * checks them or reads the stored rows back. Settling comes between an action and its check
 * because the widgets rebuild and delete themselves through queued events. The fixtures build on
 * one another: a plain one for the form, one with a Berlin clock, and one that puts the whole
 * calendar screen in the window.
 */
#include "../../tables_fixture.h"

#include "app_state/router/router.h"
#include "core/format/datetime.h"
#include "features/tables/face/reservations_switch.h"
#include "features/tables/reservations/view/calendar_parts.h"
#include "features/tables/reservations/view/reservation_form.h"
#include "features/tables/reservations/view/reservations_screen.h"
#include "features/tables/reservations/view/time_pick_sheet.h"
#include "features/tables/view/plan_sheets.h"
#include "ui/catalogue.h"
#include "ui/container_scope.h"
#include "ui/controls/adaptive_sheet.h"
#include "ui/controls/text_field.h"
#include "ui/forms/calendar.h"

#include "support/event_loop.h"
#include "support/screen_grab.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QScrollArea>
#include <QSpinBox>
#include <QTest>
#include <QTimeZone>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace reservations_screen_test {

using namespace tarlex;
using namespace tarlex::tables_screens;
namespace rc = tarlex::reservation_calendar;
using tarlex::tables_test::TablesStore;
using tarlex::tables_test::TablesWindow;
using tarlex::test::drainEvents;

// Expected instants are spelled in UTC, so a result does not depend on the zone of the machine
// that runs the tests. Baghdad is three hours ahead: 17:00 here is 20:00 on the store's wall.
QDateTime utc(int year, int month, int day, int hour, int minute = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), QTimeZone::utc());
}

// The default clock stands at 09:00 UTC on 14 December 2026, noon in Baghdad, so "today" for the
// store is 2026-12-14 and the dates in the tests are chosen around it.
struct Booking : ::testing::Test {
    explicit Booking(const QDateTime& at = utc(2026, 12, 14, 9), const QString& zone = QStringLiteral("Asia/Baghdad"))
        : store(at, zone)
    {
        // The area comes first because both tables need its id. The two tables let a test book the
        // same hour twice without an overlap.
        hall = store.plan().createArea(QStringLiteral("Hall"), QStringLiteral("en")).id;
        t1 = store.plan().createTable(hall, QStringLiteral("1"), 4, QStringLiteral("rect")).id;
        t2 = store.plan().createTable(hall, QStringLiteral("2"), 4, QStringLiteral("rect")).id;
        auto* layout = new QVBoxLayout(&w.window);
        layout->setContentsMargins(0, 0, 0, 0);
        host = new QWidget(&w.window);
        // showReservationSheet is handed a widget and no container, so the scope on the host is
        // what ties a sheet to this store. It has to be attached before a sheet is opened.
        ui::attachContainerScope(*host, store.container);
        layout->addWidget(host);
        w.window.show();
        drainEvents();
    }
    // Also deletes what the form put aside when it built its pickers again.
    void settle()
    {
        // The first drain lets queued work run, which may itself call deleteLater. The next line
        // delivers those deletions for every object, and the last drain handles what they posted
        // in turn. Without the middle step a findChild could still return a widget that has
        // already been replaced.
        drainEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        drainEvents();
    }
    // The form of the newest sheet: the one closed just before may still be on its way out.
    ReservationForm* form()
    {
        // The list is walked from its end, so the sheet added last is asked first. Sheets that
        // hold something else, such as a picker, are passed over, and with no form in the window
        // the result is null.
        const QList<ui::AdaptiveSheet*> sheets = w.window.findChildren<ui::AdaptiveSheet*>();
        for (auto it = sheets.crbegin(); it != sheets.crend(); ++it) {
            if (auto* f = (*it)->findChild<ReservationForm*>())
                return f;
        }
        return nullptr;
    }
    ReservationForm* open(ReservationFormInput input)
    {
        // The callback adds one entry for each time a sheet reports back, so a test can check how
        // often that happened as well as the value. The form can be looked up only after settling,
        // once the sheet is built.
        showReservationSheet(host, std::move(input), [this](bool saved) { results.push_back(saved); });
        settle();
        return form();
    }

    // Declared before the window on purpose: members are destroyed in reverse order, so the window
    // and the widgets in it go while the container they read from still exists.
    TablesStore store;
    TablesWindow w;
    QWidget* host = nullptr;
    QString hall;
    QString t1;
    QString t2;
    std::vector<bool> results;
};

TEST_F(Booking, AFormBooksTheTableAndRefusesAnOverlapUntilTheTimeIsFree)
{
    // The input is a table, a day and an existing reservation, in that order. An empty third value
    // means a new booking.
    ReservationForm* f = open({ t1, QStringLiteral("2026-12-14"), std::nullopt });
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->tables().size(), 2u);
    EXPECT_EQ(f->tables()[0].second, QStringLiteral("Table 1 · Hall"));
    f->findChild<ui::KTextField*>(QStringLiteral("reservation-name"))->setText(QStringLiteral("Karwan"));
    f->save();
    settle();
    ASSERT_EQ(form(), f) << "no time: the form stays";
    EXPECT_NE(f->findChild<QLabel*>(QStringLiteral("reservation-time-error")), nullptr);
    // Times are minutes after midnight on the store's wall clock, so 20 * 60 is 20:00. Setting one
    // must also take the error label away, which the check after settling confirms.
    f->setTime(20 * 60);
    settle();
    EXPECT_EQ(f->findChild<QLabel*>(QStringLiteral("reservation-time-error")), nullptr);
    tarlex::testing::saveScreenGrab(w.window, QStringLiteral("reservation-form-en"));
    f->save();
    settle();
    ASSERT_EQ(results, std::vector<bool> { true });
    const std::vector<ReservationView> stored = store.reservations().inRange(utc(2026, 12, 1, 0), utc(2026, 12, 31, 0));
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].reservation.startsAt, utc(2026, 12, 14, 17)) << "20:00 in Baghdad";
    EXPECT_EQ(stored[0].reservation.statusKey, QStringLiteral("booked"));
    // Nobody touched the duration, so this is the form's default. The booking therefore runs from
    // 20:00 to 21:30, which the second half of the test relies on.
    EXPECT_EQ(stored[0].reservation.durationMin, 90);

    f = open({ t1, QStringLiteral("2026-12-14"), std::nullopt });
    f->findChild<ui::KTextField*>(QStringLiteral("reservation-name"))->setText(QStringLiteral("Shilan"));
    // 21:00 lies inside the first booking, so the save is refused and the form stays open with its
    // message. 21:30 is the very minute the first one ends, and that is accepted.
    f->setTime(21 * 60);
    f->save();
    settle();
    ASSERT_EQ(form(), f);
    EXPECT_EQ(f->errorText(), QStringLiteral("This table is already reserved at that time."));
    f->setTime(21 * 60 + 30);
    f->save();
    settle();
    EXPECT_EQ(results, (std::vector<bool> { true, true })) << "touching times do not overlap";
}

// The day picker offers today up to the same day a year on, and a day picked there is taken.
TEST_F(Booking, TheDayPickerOffersTodayToTheSameDayAYearOn)
{
    ReservationForm* f = open({ t1, std::nullopt, std::nullopt });
    ASSERT_NE(f, nullptr);
    QTest::mouseClick(f->findChild<QAbstractButton*>(QStringLiteral("reservation-day")), Qt::LeftButton);
    settle();
    // The calendar is searched for from the window, not from the form, because the picker opens
    // outside the form's own widgets.
    ui::KCalendar* calendar = w.window.findChild<ui::KCalendar*>();
    ASSERT_NE(calendar, nullptr);
    // The button is looked up by its date key at every call, so the lambda still works after the
    // calendar has turned to another month and shows other cells.
    const auto day = [&](const char* key) {
        return calendar->findChild<QAbstractButton*>(QStringLiteral("date-day-") + QString::fromLatin1(key));
    };
    EXPECT_FALSE(day("2026-12-13")->isEnabled()) << "yesterday";
    EXPECT_TRUE(day("2026-12-14")->isEnabled());
    // Twelve steps of one month lead from December 2026 to December 2027. Settling after each lets
    // the calendar finish one turn before the next key arrives.
    for (int i = 0; i < 12; ++i) {
        QTest::keyClick(calendar, Qt::Key_PageDown);
        settle();
    }
    EXPECT_TRUE(day("2027-12-14")->isEnabled());
    EXPECT_FALSE(day("2027-12-15")->isEnabled()) << "more than a year on";
    QTest::mouseClick(day("2027-12-14"), Qt::LeftButton);
    settle();
    EXPECT_TRUE(
        f->findChild<QAbstractButton*>(QStringLiteral("reservation-day"))->text().contains(QStringLiteral("2027")));
}

TEST_F(Booking, TheFormStartsFromTodayAndKeepsAReservationsOwnValues)
{
    // A day that is past, does not exist (30 February) or is no date at all leaves the choice
    // empty instead of being moved to another day. Only the last case, six days ahead, is kept.
    struct Case {
        const char* day;
        std::optional<QString> expected;
    };
    const Case cases[] = { { "2026-12-13", std::nullopt }, { "2026-02-30", std::nullopt }, { "nonsense", std::nullopt },
        { "2026-12-20", QStringLiteral("2026-12-20") } };
    for (const Case& c : cases) {
        // The form is a local variable although it has a parent. It is destroyed at the end of
        // each round and takes itself off the host's children, so the host does not delete it a
        // second time.
        ReservationForm f(store.container, { std::nullopt, QString::fromLatin1(c.day), std::nullopt }, {}, host);
        EXPECT_EQ(f.chosenDay(), c.expected) << c.day;
        EXPECT_EQ(f.party(), 2);
        EXPECT_EQ(f.duration(), 90);
    }
    // This row is never saved. It stands for a reservation whose table has since been removed, so
    // its table id matches nothing in the plan.
    ReservationRow row;
    row.id = QStringLiteral("r1");
    row.tableId = QStringLiteral("gone");
    row.guestName = QStringLiteral("Aram");
    row.partySize = 6;
    row.startsAt = utc(2026, 12, 16, 16, 30);
    row.durationMin = 45;
    row.statusKey = QStringLiteral("booked");
    ReservationForm f(store.container, { std::nullopt, std::nullopt, row }, {}, host);
    EXPECT_EQ(f.chosenDay(), QStringLiteral("2026-12-16"));
    // 16:30 UTC is 19:30 in Baghdad, or 1170 minutes after midnight. The form must convert the
    // stored instant back to the store's zone before it shows a time.
    EXPECT_EQ(f.chosenTime(), 19 * 60 + 30);
    EXPECT_EQ(f.party(), 6);
    QStringList pills;
    for (const int m : { 45, 60, 90, 120, 180 })
        EXPECT_NE(f.findChild<QWidget*>(QStringLiteral("reservation-duration-%1").arg(m)), nullptr) << m;
    EXPECT_EQ(f.findChild<QComboBox*>(QStringLiteral("reservation-table"))->currentIndex(), -1)
        << "a removed table is not offered";
}

TEST_F(Booking, TheTablesFollowThePlanWhileTheFormIsOpen)
{
    ReservationForm* f = open({ t2, std::nullopt, std::nullopt });
    ASSERT_NE(f, nullptr);
    // The pointers to the name field and, further down, the combo box are kept across changes to
    // the plan. The form must therefore update its table list in place: if it built its fields
    // anew, these pointers would dangle and the typed name would be lost.
    auto* name = f->findChild<ui::KTextField*>(QStringLiteral("reservation-name"));
    name->setText(QStringLiteral("Karwan"));
    const QString t3 = store.plan().createTable(hall, QStringLiteral("3"), 2, QStringLiteral("circle")).id;
    settle();
    ASSERT_EQ(f->tables().size(), 3u);
    EXPECT_EQ(f->tables()[2].first, t3);
    auto* combo = f->findChild<QComboBox*>(QStringLiteral("reservation-table"));
    EXPECT_EQ(combo->count(), 3);
    EXPECT_EQ(combo->currentData().toString(), t2) << "the choice stays";
    EXPECT_EQ(name->text(), QStringLiteral("Karwan")) << "what was typed stays";
    store.plan().deleteTable(t2);
    settle();
    EXPECT_EQ(combo->currentIndex(), -1) << "a removed table is no choice any more";

    // A form opened before the plan had a table turns into the form once one is there.
    TablesStore empty;
    auto* emptyHost = new QWidget(&w.window);
    ui::attachContainerScope(*emptyHost, empty.container);
    auto* later = new ReservationForm(empty.container, { std::nullopt, std::nullopt, std::nullopt }, {}, emptyHost);
    EXPECT_EQ(later->findChild<QWidget*>(QStringLiteral("reservation-name")), nullptr);
    const QString area = empty.plan().createArea(QStringLiteral("Hall"), QStringLiteral("en")).id;
    empty.plan().createTable(area, QStringLiteral("1"), 4, QStringLiteral("rect"));
    settle();
    EXPECT_NE(later->findChild<QWidget*>(QStringLiteral("reservation-name")), nullptr);
    EXPECT_EQ(later->tables().size(), 1u);
    // The host belongs to the fixture's window, which outlives the local store above. Deleting it
    // here takes the form away while its container still exists.
    delete emptyHost;
}

// The day and wall-clock time of a booking in the store's zone, whatever the zone's offset
// does on that day.
TEST(ReservationStart, AnEveningBookingKeepsItsWallClockTimeAcrossAChangeOfTheClocks)
{
    // Berlin is one hour ahead of UTC in winter and two in summer. So 20:00 is 19:00 UTC on 28
    // March, 18:00 UTC on the 29th when the clocks have gone forward, and 19:00 UTC again on 25
    // October.
    struct Case {
        const char* zone;
        const char* day;
        const char* time;
        QDateTime expected;
    };
    const Case cases[] = {
        { "Asia/Baghdad", "2026-12-14", "20:00", utc(2026, 12, 14, 17) },
        { "Europe/Berlin", "2026-03-29", "20:00", utc(2026, 3, 29, 18) }, // summer time began at 02:00
        { "Europe/Berlin", "2026-10-25", "20:00", utc(2026, 10, 25, 19) }, // back to winter time
        { "Europe/Berlin", "2026-03-28", "20:00", utc(2026, 3, 28, 19) },
    };
    for (const Case& c : cases) {
        const QString zone = QString::fromLatin1(c.zone);
        const QDateTime start = storeLocalToInstant(QString::fromLatin1(c.day), QString::fromLatin1(c.time), zone);
        EXPECT_EQ(start, c.expected) << c.zone << " " << c.day;
        // The way back must give the same two strings, zero-padded as they went in, so a booking
        // opened and saved unchanged does not move.
        EXPECT_EQ(
            storeLocalParts(start, zone), (std::pair { QString::fromLatin1(c.day), QString::fromLatin1(c.time) }));
    }
}

// The clock stands two days before the change to summer time, so 29 March is a coming day that the
// form accepts.
struct BerlinBooking : Booking {
    BerlinBooking()
        : Booking(utc(2026, 3, 27, 9), QStringLiteral("Europe/Berlin"))
    {
    }
};

TEST_F(BerlinBooking, TheFormStoresTheBookingOfAClockChangeDayAtItsWallTime)
{
    ReservationForm* f = open({ t2, QStringLiteral("2026-03-29"), std::nullopt });
    ASSERT_NE(f, nullptr);
    f->findChild<ui::KTextField*>(QStringLiteral("reservation-name"))->setText(QStringLiteral("Lena"));
    // Wall time is not time elapsed since midnight on this day. Twenty hours added to local
    // midnight (23:00 UTC on the 28th) would give 19:00 UTC, which is 21:00 in Berlin. The
    // expected start is 18:00 UTC.
    f->setTime(20 * 60);
    f->save();
    settle();
    const std::vector<ReservationView> stored = store.reservations().inRange(utc(2026, 3, 1, 0), utc(2026, 4, 30, 0));
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].reservation.startsAt, utc(2026, 3, 29, 18));
    // Opened again, it reads 20:00 on that day.
    ReservationForm again(store.container, { std::nullopt, std::nullopt, stored[0].reservation }, {}, host);
    EXPECT_EQ(again.chosenDay(), QStringLiteral("2026-03-29"));
    EXPECT_EQ(again.chosenTime(), 20 * 60);
}

// Puts the calendar screen in the window in place of the form host. The screen pointer stays null
// until show() has run, so tests that look inside it call show() first.
struct ScreenBooking : Booking {
    ReservationsScreen* screen = nullptr;
    app_state::Router router;
    void show(const char* tag = "en")
    {
        // The host would otherwise take a share of the layout and spoil the width checks. It is
        // gone after this, so open(), which needs it, cannot be used once the screen is shown.
        delete host;
        host = nullptr;
        if (QString::fromLatin1(tag) == u"ar")
            w.window.setLayoutDirection(Qt::RightToLeft);
        screen = new ReservationsScreen(store.container, &router, &w.window);
        w.window.layout()->addWidget(screen);
        settle();
    }
    // Saves straight through the repository, without the form. Party and duration keep the draft's
    // defaults, and the returned row carries the id that the card buttons have in their names.
    ReservationRow book(const QString& table, const QDateTime& at, const char* name, const char* phone = nullptr)
    {
        ReservationDraft d;
        d.tableId = table;
        d.guestName = QString::fromUtf8(name);
        d.startsAt = at;
        if (phone)
            d.phone = QString::fromLatin1(phone);
        const ReservationRow row = store.reservations().save(d, QStringLiteral("owner"));
        settle();
        return row;
    }
};

TEST_F(ScreenBooking, TheCalendarCountsTheFilteredBookingsAndTheCardsMoveThemOn)
{
    const ReservationRow a = book(t1, utc(2026, 12, 14, 17), "Karwan", "0770 123 4567");
    const ReservationRow b = book(t2, utc(2026, 12, 14, 18), "Shilan");
    // 23:30 in Baghdad is still the 16th there.
    book(t1, utc(2026, 12, 16, 20, 30), "Late");
    show();
    ASSERT_NE(screen->findChild<QWidget*>(QStringLiteral("calendar-month")), nullptr);
    auto* count14 = screen->findChild<DayCell*>(QStringLiteral("day-2026-12-14"));
    ASSERT_NE(count14, nullptr);
    EXPECT_EQ(count14->info().count, 2);
    EXPECT_TRUE(count14->info().isToday);
    EXPECT_EQ(screen->findChild<DayCell*>(QStringLiteral("day-2026-12-16"))->info().count, 1);
    // 1 December 2026 is a Tuesday and the weeks start on Monday, so the grid opens with one day
    // of November, marked as outside the month.
    EXPECT_TRUE(screen->findChild<DayCell*>(QStringLiteral("day-2026-11-30"))->info().outside);
    // No day has been chosen yet, so the list shows today's two bookings.
    EXPECT_EQ(screen->dayList().size(), 2u);
    // The month by its name: "12.2026" reads as a day.
    auto* title = screen->findChild<QLabel*>(QStringLiteral("calendar-title"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), QStringLiteral("December 2026"));
    tarlex::testing::saveScreenGrab(w.window, QStringLiteral("reservations-month-en"));

    // Arrived, then cancelled; a no-show and a cancelled booking are final and drop out.
    QTest::mouseClick(screen->findChild<QWidget*>(QStringLiteral("reservation-seated-") + a.id), Qt::LeftButton);
    settle();
    // A seated booking stays in the list and can still be cancelled. Only the button that seats it
    // goes.
    EXPECT_EQ(screen->findChild<QWidget*>(QStringLiteral("reservation-seated-") + a.id), nullptr);
    ASSERT_NE(screen->findChild<QWidget*>(QStringLiteral("reservation-cancel-") + a.id), nullptr);
    QTest::mouseClick(screen->findChild<QWidget*>(QStringLiteral("reservation-noshow-") + b.id), Qt::LeftButton);
    settle();
    EXPECT_EQ(screen->dayList().size(), 1u);
    // The repository itself refuses to bring a no-show back, so the rule does not depend on which
    // buttons a card happens to offer.
    EXPECT_THROW(store.reservations().setStatus(b.id, QStringLiteral("seated")), ReservationException);
    QTest::mouseClick(screen->findChild<QWidget*>(QStringLiteral("reservation-cancel-") + a.id), Qt::LeftButton);
    settle();
    EXPECT_TRUE(screen->dayList().empty());
    EXPECT_NE(screen->findChild<QWidget*>(QStringLiteral("reservations-day-empty")), nullptr);
    // The two closed bookings were hidden, not deleted, so they come back here. copyWith changes
    // just the field that is named: the status stays at "all" during the searches below, which
    // would find nothing under the default filter.
    screen->setFilter(screen->filter().copyWith({ .status = rc::StatusFilter::all }));
    EXPECT_EQ(screen->dayList().size(), 2u);
    EXPECT_NE(screen->findChild<QWidget*>(QStringLiteral("filter-reset")), nullptr);
    // Search: "07" is one digit once the zero goes; "0770" finds the phone.
    screen->setFilter(screen->filter().copyWith({ .q = QStringLiteral("07") }));
    EXPECT_TRUE(screen->dayList().empty());
    screen->setFilter(screen->filter().copyWith({ .q = QStringLiteral("0770") }));
    EXPECT_EQ(screen->dayList().size(), 1u);
    screen->resetFilter();
    EXPECT_EQ(screen->filter(), rc::CalendarFilter {});

    // The week view and stepping.
    screen->setView(rc::CalendarView::week);
    ASSERT_NE(screen->findChild<QWidget*>(QStringLiteral("calendar-week")), nullptr);
    tarlex::testing::saveScreenGrab(w.window, QStringLiteral("reservations-week-en"));
    // The month view clamps to the length of the month: 31 March steps to 30 April. The next step
    // counts from the 30th and gives 30 May, so the 31st is not remembered.
    screen->chooseDay(QStringLiteral("2027-03-31"));
    screen->setView(rc::CalendarView::month);
    screen->step(1);
    EXPECT_EQ(screen->day(), QStringLiteral("2027-04-30"));
    screen->step(1);
    EXPECT_EQ(screen->day(), QStringLiteral("2027-05-30"));
    // Thirteen days before the fixed clock, so the panel shows its note for a past day.
    screen->chooseDay(QStringLiteral("2026-12-01"));
    EXPECT_NE(screen->findChild<QWidget*>(QStringLiteral("reservations-day-past")), nullptr);
}

TEST_F(ScreenBooking, ArabicGrabsOfTheMonthAndTheWeek)
{
    book(t1, utc(2026, 12, 14, 17), "كاروان", "0770 123 4567");
    // A second window with Arabic texts, over the same store. It is local to the test and so is
    // destroyed, with its screen and sheet, before the fixture's store.
    TablesWindow ar("ar");
    auto* layout = new QVBoxLayout(&ar.window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* arabic = new ReservationsScreen(store.container, &router, &ar.window);
    layout->addWidget(arabic);
    ar.window.show();
    settle();
    auto* title = arabic->findChild<QLabel*>(QStringLiteral("calendar-title"));
    ASSERT_NE(title, nullptr);
    // The month's name is read from the catalogue this widget uses, so a new translation does not
    // break the test. The year is expected in Western digits.
    EXPECT_EQ(title->text(), ui::catalogueOf(arabic).expensesMonth12() + QStringLiteral(" 2026"));
    tarlex::testing::saveScreenGrab(ar.window, QStringLiteral("reservations-month-ar"));
    arabic->setView(rc::CalendarView::week);
    settle();
    tarlex::testing::saveScreenGrab(ar.window, QStringLiteral("reservations-week-ar"));
    // The screen was given its container directly, but the sheet finds it through a scope, so it
    // needs a host of its own. No result callback is passed, as the form is only drawn here.
    auto* formHost = new QWidget(&ar.window);
    ui::attachContainerScope(*formHost, store.container);
    showReservationSheet(formHost, { t1, std::nullopt, std::nullopt });
    settle();
    tarlex::testing::saveScreenGrab(ar.window, QStringLiteral("reservation-form-ar"));
}

TEST_F(ScreenBooking, ThePageKeepsToItsWidthAndItsFiltersToOneLineWhenNarrow)
{
    book(t1, utc(2026, 12, 14, 17), "Karwan");
    show();
    w.window.resize(1600, 860);
    settle();
    QWidget* month = screen->findChild<QWidget*>(QStringLiteral("calendar-month"));
    QWidget* panel = screen->findChild<QWidget*>(QStringLiteral("day-panel"));
    ASSERT_TRUE(month && panel);
    // Both edges are mapped into the screen's coordinates, because each widget's own position
    // counts from its parent. Together they give the page from the month's left edge to the
    // panel's right edge.
    const int left = month->mapTo(screen, QPoint(0, 0)).x();
    const int right = panel->mapTo(screen, QPoint(panel->width(), 0)).x();
    // The page may be 1068 pixels wide at most. In a window of 1600 that leaves at least 266 on
    // either side, and the next check wants the two margins equal to within 2 pixels.
    EXPECT_LE(right - left, 1100 - 32);
    EXPECT_NEAR(left, screen->width() - right, 2) << "the page stands in the middle";
    EXPECT_EQ(qobject_cast<QScrollArea*>(screen->findChild<QWidget*>(QStringLiteral("reservations-filters"))), nullptr);
    // Each day cell has room for its count.
    for (DayCell* cell : screen->findChildren<DayCell*>())
        EXPECT_GE(cell->height(), cell->sizeHint().height()) << cell->objectName().toStdString();

    // The side-by-side page holds the window at its width until it stands one below the other.
    for (int i = 0; i < 2; ++i) {
        // The first round lets the page rearrange itself, which lowers its minimum width, and the
        // second then reaches 520. The check after the loop stops the test if it did not, since
        // what follows holds for the narrow page.
        w.window.resize(520, 860);
        settle();
    }
    ASSERT_EQ(screen->width(), 520);
    EXPECT_NE(qobject_cast<QScrollArea*>(screen->findChild<QWidget*>(QStringLiteral("reservations-filters"))), nullptr)
        << "narrow, the filters scroll sideways on one line";
    screen->setView(rc::CalendarView::week);
    settle();
    // Changing the view brings other cells, so they are collected again instead of reusing the
    // earlier list.
    for (DayCell* cell : screen->findChildren<DayCell*>())
        EXPECT_GE(cell->height(), cell->sizeHint().height()) << cell->objectName().toStdString();
}

TEST_F(ScreenBooking, WithReservationsOffOnlyTheOffStateShows)
{
    // There is a booking for today, so an empty page can come only from the switch and not from a
    // lack of data.
    book(t1, utc(2026, 12, 14, 17), "Karwan");
    store.setReservations(false);
    show();
    EXPECT_NE(screen->findChild<QWidget*>(QStringLiteral("reservations-off")), nullptr);
    // The two parts are checked differently: the search field is still there but hidden, while the
    // filter row is not built at all.
    EXPECT_FALSE(screen->findChild<QWidget*>(QStringLiteral("calendar-search"))->isVisible());
    EXPECT_EQ(screen->findChild<QWidget*>(QStringLiteral("reservations-filters")), nullptr);
}

TEST(ReservationsSwitchRow, TheRowAndTheSwitchReportTheOppositeOnce)
{
    TablesWindow w;
    std::vector<bool> changes;
    auto* row = new ReservationsSwitch(
        false, [&](bool v) { changes.push_back(v); }, &w.window);
    row->resize(400, 64);
    w.window.show();
    drainEvents();
    // This click lands on the row beside the switch, the next one on the switch itself. Each must
    // report once. The row keeps the value it was given, false, so both report true; a click
    // handled by both would leave a third entry.
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(20, 20));
    QTest::mouseClick(row->toggle(), Qt::LeftButton);
    EXPECT_EQ(changes, (std::vector<bool> { true, true }));
    EXPECT_FALSE(row->toggle()->isChecked()) << "the owner decides";
}

TEST(PlanSheetsStepper, TheSeatsStayBetweenOneAndNinetyNine)
{
    TablesWindow w;
    std::vector<int64_t> seen;
    NumberStepper stepper(
        1, 1, 99, [&](int64_t v) { seen.push_back(v); }, &w.window);
    EXPECT_FALSE(stepper.minusButton()->isEnabled());
    // 0 is pulled up to 1 and 100 down to 99. Neither changes the value at that moment, so neither
    // is reported, and the list holds the single real change.
    stepper.setValue(0);
    stepper.setValue(99);
    EXPECT_FALSE(stepper.plusButton()->isEnabled());
    stepper.setValue(100);
    EXPECT_EQ(seen, std::vector<int64_t> { 99 });
}

// The picker reads as a clock, two digits each: 20:00, 09:05, and a step past 59 wraps to 00.
TEST(TimePick, HoursAndMinutesShowTwoDigits)
{
    TablesWindow w;
    std::optional<int64_t> picked;
    // 9 * 60 + 5 is 545 minutes, shown as 09 and 05. Nothing is written to picked until pick() is
    // called.
    TimePickBody body(
        9 * 60 + 5, [&](int64_t m) { picked = m; }, &w.window);
    EXPECT_EQ(body.hours()->text(), QStringLiteral("09"));
    EXPECT_EQ(body.minutes()->text(), QStringLiteral("05"));
    TimePickBody evening(
        20 * 60, [](int64_t) {}, &w.window);
    EXPECT_EQ(evening.minutes()->text(), QStringLiteral("00"));
    body.minutes()->setValue(59);
    // The step from 59 to 00 does not carry into the hours, so the result is 540 minutes, 09:00,
    // and not 10:00.
    body.minutes()->stepUp();
    EXPECT_EQ(body.minutes()->text(), QStringLiteral("00"));
    body.pick();
    EXPECT_EQ(picked, 9 * 60);
}

} // namespace reservations_screen_test
