/*
 * Steers a KCalendar with keys and clicks and reads back its cursor, month, view, button states
 * and picked days. The Calendar fixture fixes today and the range of years so that no result
 * depends on the clock; the test with a first and a last day builds its own calendar. Buttons are
 * found by object names that contain a date, month or year, and are looked up again after a change
 * of page or view instead of being kept. Picks arrive through onPicked and gather in a list. The
 * hover test sets the animation time by hand rather than waiting.
 */
#include "support/event_loop.h"
#include "ui/forms/calendar.h"
#include "ui/motion.h"
#include "ui/theme_scope.h"

#include <QAbstractButton>
#include <QTest>
#include <QVariantAnimation>

#include <QApplication>

#include <gtest/gtest.h>

namespace calendar_test {

namespace {

using namespace tarlex::ui;

// A calendar with today in 2026 and the sheet's year window, 2025 to 2041.
struct Calendar {
    // Without a selected day the calendar has to find its own starting cursor. The onPicked
    // handler captures this, so a fixture must stay at the address where it was built.
    explicit Calendar(const QString& month, std::optional<QString> selected = std::nullopt, bool rtl = false)
    {
        // The reading direction comes in through the theme alone, and the theme is in place before
        // the calendar is created.
        applyTheme(root, TarlexTheme::build(TarlexSurface::light, rtl));
        calendar = new KCalendar({ .selected = std::move(selected),
                                     .month = month,
                                     .today = QStringLiteral("2026-05-20"),
                                     .minYear = 2025,
                                     .maxYear = 2041,
                                     .onPicked = [this](const QString& key) { picked << key; } },
            &root);
        root.resize(420, 520);
        calendar->resize(420, 520);
        root.show();
    }
    // Sends the key straight to the calendar, so no focus is needed, and drains the events so that
    // the next lookup sees the settled page.
    void key(Qt::Key k)
    {
        QTest::keyClick(calendar, k);
        tarlex::test::drainEvents();
    }
    // Returns null when no button has the name. The count of years relies on this; other callers
    // expect the button to exist.
    QAbstractButton* button(const QString& name) const { return calendar->findChild<QAbstractButton*>(name); }

    QWidget root;
    KCalendar* calendar = nullptr;
    QStringList picked;
};

TEST(KCalendar, GridStartsOnMondayAndShowsFiveOrSixWeeks)
{
    // March 2026 starts on a Sunday, so six days of February come first: 6 + 31 = 37 cells need
    // six rows, or 42 days. June 2026 starts on a Monday, and its 30 days fit into 35. February
    // 2027 would fit into four rows exactly, yet five are shown.
    struct Case {
        const char* name;
        QString month;
        QString first;
        int days;
    } cases[] = {
        { "1st on a Monday", QStringLiteral("2026-06-01"), QStringLiteral("2026-06-01"), 35 },
        { "1st on a Sunday", QStringLiteral("2026-03-01"), QStringLiteral("2026-02-23"), 42 },
        { "February of a common year from Monday", QStringLiteral("2027-02-01"), QStringLiteral("2027-02-01"), 35 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Calendar cal(c.month);
        const QStringList days = cal.calendar->visibleDays();
        EXPECT_EQ(days.first(), c.first);
        EXPECT_EQ(days.size(), c.days);
    }
    Calendar feb(QStringLiteral("2027-02-01"));
    // The 28 days of February end the fourth row, so the fifth runs from 1 to 7 March.
    EXPECT_EQ(feb.calendar->visibleDays().last(), QStringLiteral("2027-03-07")) << "the fifth row lies in March";
}

TEST(KCalendar, KeyboardCursorAndBounds)
{
    // Each row starts on the selected day, sends its keys and states where the cursor and the
    // shown month, counted from 1, must end. A step that would leave the year window changes
    // neither. Down from 28 March adds seven days and gives 4 April; a page down from 31 January
    // has no 31 February to land on and stops at the 28th.
    struct Case {
        const char* name;
        QString month;
        QString selected;
        bool rtl;
        std::vector<Qt::Key> keys;
        QString cursor;
        int shownMonth;
    } cases[] = {
        { "left on the 1st turns the page", QStringLiteral("2026-03-01"), QStringLiteral("2026-03-01"), false,
            { Qt::Key_Left }, QStringLiteral("2026-02-28"), 2 },
        { "left goes forward right to left", QStringLiteral("2026-03-01"), QStringLiteral("2026-03-01"), true,
            { Qt::Key_Left }, QStringLiteral("2026-03-02"), 3 },
        { "left on the first day of the window", QStringLiteral("2025-01-01"), QStringLiteral("2025-01-01"), false,
            { Qt::Key_Left }, QStringLiteral("2025-01-01"), 1 },
        { "page up in January 2025", QStringLiteral("2025-01-01"), QStringLiteral("2025-01-15"), false,
            { Qt::Key_PageUp }, QStringLiteral("2025-01-15"), 1 },
        { "page down in December 2041", QStringLiteral("2041-12-01"), QStringLiteral("2041-12-15"), false,
            { Qt::Key_PageDown }, QStringLiteral("2041-12-15"), 12 },
        { "down a week", QStringLiteral("2026-03-01"), QStringLiteral("2026-03-28"), false, { Qt::Key_Down },
            QStringLiteral("2026-04-04"), 4 },
        { "page down clamps the cursor", QStringLiteral("2026-01-01"), QStringLiteral("2026-01-31"), false,
            { Qt::Key_PageDown }, QStringLiteral("2026-02-28"), 2 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Calendar cal(c.month, c.selected, c.rtl);
        for (const Qt::Key k : c.keys) {
            cal.key(k);
        }
        EXPECT_EQ(cal.calendar->cursor(), c.cursor);
        EXPECT_EQ(cal.calendar->month(), c.shownMonth);
        // Return picks the day under the cursor. A single entry in the list also shows that moving
        // the cursor picked nothing by itself.
        cal.key(Qt::Key_Return);
        ASSERT_EQ(cal.picked.size(), 1);
        EXPECT_EQ(cal.picked.front(), c.cursor);
    }
    // At either end of the window the arrow that would lead out of it is disabled, while the one
    // leading inwards from January 2025 stays usable.
    Calendar first(QStringLiteral("2025-01-01"));
    EXPECT_FALSE(first.button(QStringLiteral("date-prev"))->isEnabled());
    EXPECT_TRUE(first.button(QStringLiteral("date-next"))->isEnabled());
    Calendar last(QStringLiteral("2041-12-01"));
    EXPECT_FALSE(last.button(QStringLiteral("date-next"))->isEnabled());
}

TEST(KCalendar, MonthAndYearViews)
{
    Calendar cal(QStringLiteral("2026-01-01"), QStringLiteral("2026-01-31"));
    QTest::mouseClick(cal.button(QStringLiteral("date-pick-year")), Qt::LeftButton);
    tarlex::test::drainEvents();
    EXPECT_EQ(cal.calendar->view(), KCalendar::View::years);
    EXPECT_FALSE(cal.button(QStringLiteral("date-prev"))->isEnabled());
    int years = 0;
    // The range tried is wider than the window on both sides, so a surplus year would be counted
    // too. The comparison adds 1 for a button that exists: 2041 - 2025 + 1 = 17.
    for (int y = 2020; y < 2050; ++y) {
        years += cal.button(QStringLiteral("date-year-%1").arg(y)) != nullptr;
    }
    EXPECT_EQ(years, 17) << "2025 to 2041";
    // Blank cells complete the grid: 17 years and 3 fillers make 20.
    EXPECT_EQ(cal.calendar->findChildren<QWidget*>(QStringLiteral("date-grid-filler")).size(), 3);
    cal.key(Qt::Key_Left);
    EXPECT_EQ(cal.calendar->cursor(), QStringLiteral("2026-01-31")) << "keys pass on outside the days view";

    QTest::mouseClick(cal.button(QStringLiteral("date-pick-month")), Qt::LeftButton);
    tarlex::test::drainEvents();
    EXPECT_EQ(cal.calendar->view(), KCalendar::View::months);
    QTest::mouseClick(cal.button(QStringLiteral("date-month-3")), Qt::LeftButton);
    tarlex::test::drainEvents();
    EXPECT_EQ(cal.calendar->view(), KCalendar::View::days);
    // Choosing a month keeps the day of the cursor, and March has a 31st. Going on to February
    // shortens it to the 28th, as a page down does.
    EXPECT_EQ(cal.calendar->cursor(), QStringLiteral("2026-03-31"));
    QTest::mouseClick(cal.button(QStringLiteral("date-pick-month")), Qt::LeftButton);
    tarlex::test::drainEvents();
    QTest::mouseClick(cal.button(QStringLiteral("date-month-2")), Qt::LeftButton);
    tarlex::test::drainEvents();
    EXPECT_EQ(cal.calendar->cursor(), QStringLiteral("2026-02-28"));
}

TEST(KCalendar, OutsideTheWindowNothingCanBeTappedButEnterPicks)
{
    // June 2050 lies beyond the year window and no day is selected, so the cursor takes the 20
    // from today, 2026-05-20.
    Calendar cal(QStringLiteral("2050-06-01"));
    EXPECT_EQ(cal.calendar->cursor(), QStringLiteral("2050-06-20")) << "today's day number in the shown month";
    QAbstractButton* day = cal.button(QStringLiteral("date-day-2050-06-10"));
    ASSERT_NE(day, nullptr);
    EXPECT_FALSE(day->isEnabled());
    // The neighbouring day is outside the window as well, so the arrow is ignored. Space is not
    // bound by this and still picks the day under the cursor.
    cal.key(Qt::Key_Right);
    EXPECT_EQ(cal.calendar->cursor(), QStringLiteral("2050-06-20"));
    cal.key(Qt::Key_Space);
    EXPECT_EQ(cal.picked, QStringList { QStringLiteral("2050-06-20") });

    Calendar feb(QStringLiteral("2026-02-01"));
    EXPECT_EQ(feb.calendar->cursor(), QStringLiteral("2026-02-20"));
    // The click lands on another day than the cursor, which stands on the 20th, so the pick must
    // come from the cell that was hit.
    QTest::mouseClick(feb.button(QStringLiteral("date-day-2026-02-03")), Qt::LeftButton);
    EXPECT_EQ(feb.picked, QStringList { QStringLiteral("2026-02-03") });
}

// With a first and a last day, only the days between them can be tapped, walked to or picked
// with the keyboard, and the months and years wholly outside them are not offered.
TEST(KCalendar, OnlyTheDaysBetweenTheFirstAndTheLastCanBePicked)
{
    QWidget root;
    applyTheme(root, TarlexTheme::build(TarlexSurface::light, false));
    QStringList picked;
    // The allowed days span one year inside a wider year window. This makes it possible to tell a
    // year that is offered but disabled from one that has no button at all.
    auto* cal = new KCalendar({ .selected = QStringLiteral("2026-05-20"),
                                  .month = QStringLiteral("2026-05-01"),
                                  .today = QStringLiteral("2026-05-20"),
                                  .minYear = 2025,
                                  .maxYear = 2041,
                                  .firstDay = QStringLiteral("2026-05-20"),
                                  .lastDay = QStringLiteral("2027-05-20"),
                                  .onPicked = [&picked](const QString& key) { picked << key; } },
        &root);
    root.resize(420, 520);
    cal->resize(420, 520);
    root.show();
    // Looks the button up at every call, because the set of buttons depends on the page and view
    // shown at that moment.
    const auto button = [&](const QString& name) { return cal->findChild<QAbstractButton*>(name); };
    const auto key = [&](Qt::Key k) {
        QTest::keyClick(cal, k);
        tarlex::test::drainEvents();
    };
    EXPECT_FALSE(button(QStringLiteral("date-day-2026-05-19"))->isEnabled());
    EXPECT_TRUE(button(QStringLiteral("date-day-2026-05-20"))->isEnabled());
    EXPECT_FALSE(button(QStringLiteral("date-prev"))->isEnabled()) << "April lies wholly before the first day";
    // The 19th is before the first day, so the cursor stays on the 20th.
    key(Qt::Key_Left);
    EXPECT_EQ(cal->cursor(), QStringLiteral("2026-05-20"));
    QTest::mouseClick(button(QStringLiteral("date-day-2026-05-19")), Qt::LeftButton);
    EXPECT_TRUE(picked.isEmpty());

    // Twelve pages from May 2026 lead to May 2027, where the 20th is just the last allowed day.
    // One more page is refused below.
    for (int i = 0; i < 12; ++i)
        key(Qt::Key_PageDown);
    EXPECT_EQ(cal->month(), 5);
    EXPECT_EQ(cal->year(), 2027);
    EXPECT_FALSE(button(QStringLiteral("date-next"))->isEnabled());
    EXPECT_TRUE(button(QStringLiteral("date-day-2027-05-20"))->isEnabled());
    EXPECT_FALSE(button(QStringLiteral("date-day-2027-05-21"))->isEnabled());
    key(Qt::Key_PageDown);
    EXPECT_EQ(cal->month(), 5) << "June 2027 is not offered";
    QTest::mouseClick(button(QStringLiteral("date-pick-year")), Qt::LeftButton);
    tarlex::test::drainEvents();
    // 2025 and 2028 lie within the year window, so their buttons exist, but they share no day with
    // the allowed span and are disabled.
    EXPECT_FALSE(button(QStringLiteral("date-year-2025"))->isEnabled());
    EXPECT_TRUE(button(QStringLiteral("date-year-2026"))->isEnabled());
    EXPECT_TRUE(button(QStringLiteral("date-year-2027"))->isEnabled());
    EXPECT_FALSE(button(QStringLiteral("date-year-2028"))->isEnabled());
    QTest::mouseClick(button(QStringLiteral("date-year-2027")), Qt::LeftButton);
    tarlex::test::drainEvents();
    QTest::mouseClick(button(QStringLiteral("date-pick-month")), Qt::LeftButton);
    tarlex::test::drainEvents();
    EXPECT_TRUE(button(QStringLiteral("date-month-5"))->isEnabled());
    EXPECT_FALSE(button(QStringLiteral("date-month-6"))->isEnabled());
    QTest::mouseClick(button(QStringLiteral("date-month-5")), Qt::LeftButton);
    tarlex::test::drainEvents();
    QTest::mouseClick(button(QStringLiteral("date-day-2027-05-20")), Qt::LeftButton);
    // One entry after all the keys and the clicks on years and months: nothing but the click on an
    // allowed day reports a pick.
    EXPECT_EQ(picked, QStringList { QStringLiteral("2027-05-20") });
}

} // namespace

namespace {

// The hover fill of a day fades over 200 ms; a day that cannot be tapped gets none.
TEST(KCalendar, HoverFillEasesIn200Ms)
{
    Calendar cal(QStringLiteral("2026-05-01"));
    // Hands the cell an enter event directly, so the real pointer plays no part, and returns the
    // motion that drives its fill. The lambda returns a value, so it can use EXPECT_NE but not an
    // ASSERT, which needs a void function.
    const auto hover = [&](const QString& key) {
        QAbstractButton* cell = cal.button(QStringLiteral("date-day-") + key);
        EXPECT_NE(cell, nullptr) << key.toStdString();
        QEnterEvent enter(QPointF(4, 4), QPointF(4, 4), QPointF(4, 4));
        QApplication::sendEvent(cell, &enter);
        return cell->findChild<MotionValue*>();
    };
    MotionValue* fill = hover(QStringLiteral("2026-05-12"));
    ASSERT_NE(fill, nullptr);
    ASSERT_NE(fill->animation(), nullptr);
    EXPECT_EQ(fill->animation()->duration(), 200);
    // Setting the time jumps to that point at once: 100 of 200 ms gives 0.5, independent of the
    // machine's speed.
    fill->animation()->setCurrentTime(100);
    EXPECT_NEAR(fill->value(), 0.5, 0.01);
    fill->animation()->setCurrentTime(200);
    EXPECT_EQ(fill->value(), 1);

    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(cal.button(QStringLiteral("date-day-2026-05-12")), &leave);
    // Leaving starts a run from 1 back to 0, so the animation is asked for again. After 50 of 200
    // ms a quarter is gone, which leaves 0.75.
    ASSERT_NE(fill->animation(), nullptr);
    fill->animation()->setCurrentTime(50);
    EXPECT_NEAR(fill->value(), 0.75, 0.01);

    // With reduced motion the fill takes its final value immediately and no animation exists, so
    // callers of animation() must allow for null.
    setReduceMotion(cal.root, true);
    MotionValue* other = hover(QStringLiteral("2026-05-13"));
    EXPECT_EQ(other->value(), 1);
    EXPECT_EQ(other->animation(), nullptr);
}

} // namespace

} // namespace calendar_test
