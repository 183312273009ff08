// The shift history keeps the user's place while its data comes again: the program's screen
// behind its router, the keys on the history's rows, and then a sale booked, the shift closed
// or the providers read again (as a pull from another device makes them); the current row,
// the focus and the page's scroll stay where the keys left them.

#include "../routed_screens.h"

#include "data/db/app_database.h"
#include "data/db/table_access.h"
#include "features/shifts/flow/close_shift.h"
#include "features/shifts/state/sales_env.h"
#include "features/shifts/state/shift_history.h"
#include "features/shifts/state/shift_ports.h"
#include "features/shifts/view/shifts_screen.h"
#include "shifts_fixture.h"
#include "ui/controls/sliver_page.h"
#include "ui/lists/adaptive_list_view.h"
#include "ui/lists/column_list.h"

#include "support/event_loop.h"
#include "support/screen_grab.h"
#include "support/spontaneous_wheel.h"

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

namespace shift_place_test {

namespace {

using namespace tarlex;
using namespace tarlex::shifts;
using tarlex::shifts_test::ShiftStore;
using tarlex::shifts_test::ShiftWindow;
using tarlex::test::drainEvents;

// Earlier shifts of a cashier, an hour apart, the newest last, closed with a count.
void seedHistory(ShiftStore& store, int count)
{
    for (int i = 0; i < count; ++i) {
        const QString id = QStringLiteral("old%1").arg(i, 2, 10, QLatin1Char('0'));
        // With count 12 the first opens 14 hours ago and the last 3 hours ago, so every one is
        // older than a shift opened now, which then sorts above them all.
        const QDateTime opened = QDateTime::currentDateTimeUtc().addSecs(-3600 * (count - i + 2));
        CashierShiftsCompanion row
            = CashierShiftsCompanion::insert(id, QStringLiteral("s1"), QStringLiteral("cashier"), opened);
        row.statusKey = QStringLiteral("closed");
        // Half an hour long while the openings are an hour apart, so the shifts do not overlap.
        row.closedAt = opened.addSecs(1800);
        insert(store.app().db(), store.app().cashierShifts(), row);
        // The variance cycles through 0, -250 and -500. For i = 5 the expected amount is 10005,
        // the counted one 9505 and the variance -500, so the three columns agree with each other.
        store.app().db().execute(QStringLiteral("INSERT INTO shift_cash_counts (shift_id, currency_code, "
                                                "opening_minor, expected_minor, counted_minor, variance_minor)"
                                                " VALUES (?, 'IQD', 0, ?, ?, ?)"),
            { id, int64_t(10000 + i), int64_t(10000 + i - (i % 3) * 250), int64_t(-(i % 3) * 250) });
    }
}

// The running shift closed as its sheet does: counted as expected, through the closing.
void closeShift(ShiftStore& store, const QString& shift)
{
    const std::vector<QString> currencies { QStringLiteral("IQD"), QStringLiteral("USD"), QStringLiteral("EUR") };
    // These lines are both the source of the counts and the drawer handed to the closing as shown.
    // Nothing may be booked in between.
    const std::vector<CashExpectation> shown
        = closingLines(store.shifts(), store.stores(), store.currencies(), shift, QStringLiteral("t1"), currencies);
    std::map<QString, int64_t> counted;
    // Every line gets a count, also one that expects 0, and each variance comes out as 0.
    for (const CashExpectation& line : shown)
        counted[line.currencyCode] = line.expectedMinor;
    ShiftClosing(shiftPortsOf(store.container), shift, QStringLiteral("t1"), currencies)
        .close(counted, QString(), shown);
}

// One way for the data to come again. The text names the case in a failure, and the result of act
// decides what the test expects: true means one more row in the history, above the others.
struct Refresh {
    const char* what;
    // Changes the data; yields whether the running shift went into the history.
    std::function<bool(ShiftStore& store, const QString& shift)> act;
};

// Runs each refresh in an English and an Arabic window, with a new store and window every time so
// that no place is carried over. It moves by keys and wheel, notes the current key, row and
// offset, refreshes, and compares. The widget pointers are compared too, since a rebuilt list
// could show the same row and still have lost its state.
TEST(ShiftsPlace, TheCurrentRowFocusAndScrollStayOverARefresh)
{
    const Refresh refreshes[] {
        { "a sale booked to the running shift",
            [](ShiftStore& store, const QString& shift) {
                // Changes the running shift's figures but not the history, which keeps its 12
                // rows.
                store.sell(shift, 7000, { ShiftStore::cash(7000) });
                return false;
            } },
        { "the providers read again, as after a pull",
            [](ShiftStore& store, const QString&) {
                // No data changes here; the providers are read again and yield equal contents,
                // which must not reset the list.
                store.container.invalidate(shiftHistoryProvider);
                store.container.invalidate(currentShiftProvider);
                store.container.invalidate(salesEnvProvider);
                return false;
            } },
        { "the running shift closed",
            [](ShiftStore& store, const QString& shift) {
                closeShift(store, shift);
                return true;
            } },
    };
    for (const char* tag : { "en", "ar" }) {
        for (const Refresh& refresh : refreshes) {
            SCOPED_TRACE(std::string(tag) + ": " + refresh.what);
            ShiftStore store;
            seedHistory(store, 12);
            store.signIn(QStringLiteral("owner"));
            const QString shift = store.openShift({ { QStringLiteral("IQD"), 25000 } });
            store.sell(shift, 5000, { ShiftStore::cash(5000) });

            ShiftWindow w(tag, QSize(1100, 640));
            test::RoutedScreens routed(QStringLiteral("/shifts"));
            auto* layout = new QVBoxLayout(&w.window);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->addWidget(routed.makeView(store.container, w.window));
            w.window.show();
            // Qt reports a focus widget for the active window only, so the Tab loop below depends
            // on this.
            QApplication::setActiveWindow(&w.window);
            ShiftsScreen* screen = nullptr;
            ui::ColumnList* list = nullptr;
            // The screen and the list come up asynchronously, so both are looked up again on each
            // poll. The row count is part of the condition because a list may be visible before
            // its rows are there.
            ASSERT_TRUE(test::processEventsUntil(
                [&] {
                    screen = routed.top<ShiftsScreen>();
                    list = screen ? screen->findChild<ui::ColumnList*>(QStringLiteral("shift-history-list")) : nullptr;
                    return list && list->isVisible() && list->model().rowCount() == 12;
                },
                5000));
            drainEvents();

            // Tab goes from control to control until the history has the keys.
            for (int tab = 0; tab < 40 && QApplication::focusWidget() != list->view(); ++tab)
                QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &w.window, Qt::Key_Tab);
            // The loop above gives up after 40 Tabs, so this tells arriving at the list from
            // running out of tries.
            ASSERT_EQ(QApplication::focusWidget(), list->view()) << "Tab reaches the history";
            auto* page = screen->findChild<ui::KSliverPage*>();
            ASSERT_NE(page, nullptr);
            for (int down = 0; down < 6; ++down)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
            drainEvents();
            // The key names the shift itself while the row is its position. Both are kept because
            // a shift joining on top changes the position and not the key.
            const QString current = list->currentKey();
            const int row = list->view()->currentIndex().row();
            // Far enough down that a list falling back to its first row would be noticed.
            ASSERT_GE(row, 4);
            // The wheel turns over the list, but it is the page around it that scrolls. It comes
            // after the keys, so the offset noted next is the final one.
            test::turnWheel(*list->view()->viewport(), 2);
            const double offset = page->scrollOffset();
            EXPECT_GT(offset, 0) << "the page scrolled";

            const bool joined = refresh.act(store, shift);
            const int rows = joined ? 13 : 12;
            // When the total stays 12 this is true at once, so it is the draining below that gives
            // the refresh time to reach the widgets.
            ASSERT_TRUE(test::processEventsUntil(
                [&] { return screen->lastPage() && screen->lastPage()->total == rows; }, 5000));
            drainEvents();
            drainEvents();
            // Must hold before the list is used again: had it been replaced, the old pointer could
            // point to a deleted widget.
            ASSERT_EQ(screen->findChild<ui::ColumnList*>(QStringLiteral("shift-history-list")), list)
                << "the same list";
            ASSERT_EQ(list->model().rowCount(), rows);
            EXPECT_EQ(list->currentKey(), current) << "the current row stays";
            // The closed shift is the newest and enters at the top, so row 5, for example, becomes
            // row 6 for the same key.
            EXPECT_EQ(list->view()->currentIndex().row(), joined ? row + 1 : row);
            EXPECT_EQ(QApplication::focusWidget(), list->view()) << "the history keeps the keys";
            EXPECT_EQ(screen->findChild<ui::KSliverPage*>(), page) << "the same page";
            // The offset is the same even when a row was added above the current one.
            EXPECT_DOUBLE_EQ(page->scrollOffset(), offset) << "the page stays";

            // The keys go on from where they were.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
            // Shows that the view's own current index moved along with the shift: from row 5, Down
            // leads to 6, or to 7 after a join.
            EXPECT_EQ(list->view()->currentIndex().row(), (joined ? row + 1 : row) + 1);
            tarlex::testing::saveScreenGrab(
                w.window, QStringLiteral("shifts-place-") + QString::fromLatin1(tag) + (joined ? "-closed" : "-kept"));
        }
    }
}

} // namespace

} // namespace shift_place_test
