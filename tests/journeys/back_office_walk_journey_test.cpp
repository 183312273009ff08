// The back office walked through as a shop owner does, with the keys as much as the mouse: the
// reports' ranges chosen and the keys still on the range after the page shows its figures.

#include "journey.h"

#include "core/state/provider_container.h"
#include "features/reports/state/report_providers.h"
#include "support/event_loop.h"

#include <QPointer>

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
    // Waits until the figures of the named range are on the page, the pill that was there before
    // the choice gone with the page that showed it.
    void waitForRange(const QString& range, const QPointer<QWidget>& before)
    {
        const ReportRequest request { range, std::nullopt, std::nullopt };
        ASSERT_TRUE(test::processEventsUntil(
            [&] { return before.isNull() && container().read(reports::reportProvider(request)).hasValue(); }, 20000))
            << "the report of " << range.toStdString() << " shows";
        test::drainEvents();
    }
    std::string focusName() const { return focused() ? focused()->objectName().toStdString() : "(nothing)"; }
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

} // namespace back_office_walk_journey_test
