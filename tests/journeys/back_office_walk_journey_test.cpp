// The back office walked through as a shop owner does, with the keys as much as the mouse: the
// reports' ranges and the expenses' periods chosen, a switch of the backup page turned, and the
// keys still on the control the user was on after the page builds itself again.

#include "journey.h"

#include "core/state/provider_container.h"
#include "features/reports/state/report_providers.h"
#include "support/at_rest.h"
#include "support/event_loop.h"
#include "ui/controls/setting_switch_row.h"

#include <QLabel>
#include <QPointer>
#include <QRegularExpression>

namespace back_office_walk_journey_test {

using namespace tarlex;

class BackOfficeWalk : public journey::Journey {
protected:
    // The demo pharmacy, its owner signed in with the keys.
    void openTheDemoAsItsOwner()
    {
        startTheDemoPharmacy();
        signInWithTheKeys(0, QStringLiteral("6058"));
    }
    // A control of a page that was built again: hidden at once, deleted a little later.
    static bool gone(const QPointer<QWidget>& control) { return control.isNull() || !control->isVisible(); }
    // Waits until the figures of the named range are on the page, the pill that was there before
    // the choice gone with the page that showed it.
    void waitForRange(const QString& range, const QPointer<QWidget>& before)
    {
        const ReportRequest request { range, std::nullopt, std::nullopt };
        ASSERT_TRUE(test::processEventsUntil(
            [&] { return gone(before) && container().read(reports::reportProvider(request)).hasValue(); }, 20000))
            << "the report of " << range.toStdString() << " shows";
        test::drainEvents();
    }
    QString periodTitle() const
    {
        QWidget* title = find(QStringLiteral("period-title"), 0);
        auto* label = qobject_cast<QLabel*>(title);
        return label ? label->text() : QString();
    }
    // Waits until the expenses page shows another period than `title`, the control that was
    // pressed gone with the page that showed it.
    void waitForPeriodAfter(const QString& title, const QPointer<QWidget>& before)
    {
        ASSERT_TRUE(test::processEventsUntil(
            [&] {
                const QString now = periodTitle();
                return gone(before) && !now.isEmpty() && now != title;
            },
            20000))
            << "the period after " << title.toStdString() << " shows";
        test::drainEvents();
    }
    std::string focusName() const
    {
        if (!focused())
            return "(nothing)";
        const QString name = focused()->objectName();
        return (name.isEmpty() ? QString::fromLatin1(focused()->metaObject()->className()) : name).toStdString();
    }
};

// A range picked with a click and the next one with Tab and Space: each time the page builds
// itself again for the new figures, and the keys stay on the range the user is on.
TEST_F(BackOfficeWalk, TheKeysStayOnTheReportRangeAfterTheFiguresChange)
{
    openTheDemoAsItsOwner();
    go(QStringLiteral("/reports"));
    ASSERT_TRUE(reach(QStringLiteral("/reports")));
    QPointer<QWidget> week = find(QStringLiteral("range-7d"));
    ASSERT_NE(week, nullptr);
    // The page lays itself out for its figures first; the pill is clicked where it then shows.
    test::drainEvents();
    click(QStringLiteral("range-7d"));
    waitForRange(QStringLiteral("7d"), week);
    EXPECT_EQ(focusName(), "range-7d") << "the clicked range keeps the keys";

    QPointer<QWidget> month = find(QStringLiteral("range-30d"));
    key(Qt::Key_Tab);
    ASSERT_EQ(focusName(), "range-30d") << "Tab goes on to the next range";
    key(Qt::Key_Space);
    waitForRange(QStringLiteral("30d"), month);
    EXPECT_EQ(focusName(), "range-30d") << "the range chosen with Space keeps the keys";
    key(Qt::Key_Tab);
    EXPECT_EQ(focusName(), "range-90d");
}

// The expenses' periods picked with a click, with Tab and Space, and a month back with the
// arrow: the keys stay on the pill or the arrow that was pressed.
TEST_F(BackOfficeWalk, TheKeysStayOnTheExpensesPeriodAfterThePageChanges)
{
    openTheDemoAsItsOwner();
    go(QStringLiteral("/expenses"));
    ASSERT_TRUE(reach(QStringLiteral("/expenses")));
    ASSERT_NE(find(QStringLiteral("period-title")), nullptr);
    QString title = periodTitle();
    QPointer<QWidget> pressed = find(QStringLiteral("period-week"));
    click(QStringLiteral("period-week"));
    waitForPeriodAfter(title, pressed);
    EXPECT_EQ(focusName(), "period-week") << "the clicked period keeps the keys";

    key(Qt::Key_Tab);
    ASSERT_EQ(focusName(), "period-month") << "Tab goes on to the next period";
    title = periodTitle();
    pressed = focused();
    key(Qt::Key_Space);
    waitForPeriodAfter(title, pressed);
    EXPECT_EQ(focusName(), "period-month") << "the period chosen with Space keeps the keys";

    // On past the custom range to the arrow of the month before.
    for (int tab = 0; tab < 3 && focusName() != "month-prev"; ++tab)
        key(Qt::Key_Tab);
    ASSERT_EQ(focusName(), "month-prev");
    title = periodTitle();
    pressed = focused();
    key(Qt::Key_Space);
    waitForPeriodAfter(title, pressed);
    EXPECT_EQ(focusName(), "month-prev") << "the arrow keeps the keys for the month before that";
}

// The backup's "include pictures" switch turned with a click and back with Space: the page says
// itself again each time, and the keys stay on the switch and go on to the save button.
TEST_F(BackOfficeWalk, TheKeysStayOnTheBackupSwitchAfterItIsTurned)
{
    openTheDemoAsItsOwner();
    go(QStringLiteral("/settings/backup"));
    ASSERT_TRUE(reach(QStringLiteral("/settings/backup")));
    const auto turned = [&](const QPointer<QWidget>& before, bool on) {
        return test::processEventsUntil(
            [&] {
                auto* now = qobject_cast<ui::SettingSwitchRow*>(find(QStringLiteral("backup-include-images"), 0));
                return gone(before) && now && now->value() == on;
            },
            10000);
    };
    QPointer<QWidget> images = find(QStringLiteral("backup-include-images"));
    ASSERT_NE(images, nullptr);
    const bool wasOn = qobject_cast<ui::SettingSwitchRow*>(images.data())->value();
    test::drainEvents();
    click(QStringLiteral("backup-include-images"));
    ASSERT_TRUE(turned(images, !wasOn)) << "the click turned the switch";
    test::drainEvents();
    EXPECT_EQ(focusName(), "backup-include-images") << "the switch keeps the keys";

    images = focused();
    key(Qt::Key_Space);
    ASSERT_TRUE(turned(images, wasOn)) << "Space turned it back";
    test::drainEvents();
    EXPECT_EQ(focusName(), "backup-include-images");
    key(Qt::Key_Tab);
    EXPECT_EQ(focusName(), "backup-save") << "Tab goes on to the save button";
}

// The shop's own backup made with "Back up now", reached with Tab and pressed with Space: the
// button waits while the backup is made, and the keys are on it again once the new backup is
// listed. They fell to the sidebar's first entry while the page showed the button waiting, and
// stayed there, so the next Space left the page.
TEST_F(BackOfficeWalk, TheKeysComeBackToBackUpNowOnceTheBackupIsMade)
{
    start();
    setUpLocalShop(QStringLiteral("en"), QStringLiteral("Shop"), QStringLiteral("Sam"), QStringLiteral("1357"));
    // The shop's first automatic backup, made as a shift is closed (the first day's shift
    // opened and closed with an empty drawer), rather than half a minute after the start.
    switchShiftsOn();
    go(QStringLiteral("/shifts"));
    ASSERT_TRUE(reach(QStringLiteral("/shifts")));
    click(QStringLiteral("shift-open"));
    click(QStringLiteral("shift-open-submit"));
    click(QStringLiteral("shift-card-close"));
    ASSERT_NE(find(QStringLiteral("close-step-count")), nullptr);
    type(QStringLiteral("0"));
    click(QStringLiteral("shift-close-next"));
    ASSERT_NE(find(QStringLiteral("close-step-review")), nullptr);
    click(QStringLiteral("shift-close-submit"));
    ASSERT_NE(find(QStringLiteral("shift-closed-exact")), nullptr);
    go(QStringLiteral("/settings/backup"));
    ASSERT_TRUE(reach(QStringLiteral("/settings/backup")));
    // The button shows beside the list once that backup is in it.
    ASSERT_NE(find(QStringLiteral("backup-now"), 60000), nullptr);
    const auto listed = [&] {
        return window()
            .findChildren<QWidget*>(QRegularExpression(QStringLiteral("^backup-row-(?!actions$|menu$)")))
            .size();
    };
    // The list counted once the page has taken in what the shift close's backup brought.
    ASSERT_TRUE(test::sceneAtRest()) << "the backup page did not come to rest";
    const qsizetype before = listed();
    for (int tab = 0; tab < 40 && focusName() != "backup-now"; ++tab)
        key(Qt::Key_Tab);
    ASSERT_EQ(focusName(), "backup-now");
    QPointer<QWidget> pressed = focused();
    key(Qt::Key_Space);
    ASSERT_TRUE(test::processEventsUntil(
        [&] {
            auto* now = find(QStringLiteral("backup-now"), 0);
            return gone(pressed) && now && now->isEnabled() && listed() > before;
        },
        // A backup of the demo file on two busy cores took longer than 20 s.
        60000))
        << "no new backup was listed";
    // The page rebuilt for the new backup has settled: the keys stayed on the button.
    ASSERT_TRUE(test::sceneAtRest()) << "the backup page did not come to rest";
    EXPECT_EQ(focusName(), "backup-now") << "the keys went to " << where();
}

} // namespace back_office_walk_journey_test
