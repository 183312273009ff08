/*
 * Shows the status sheet and the shifts screen side by side over one store and books a sale while
 * both are visible. The test never asks for a refresh: the sale has to reach both through the
 * container they share. It waits for the receipt count to go from 0 to 1 in each, then checks that
 * the widgets are the same objects and that closing hands on the new figures.
 */
#include "features/shifts/face/shift_status_sheet.h"
#include "features/shifts/state/shift_figures.h"
#include "features/shifts/view/shifts_screen.h"
#include "shifts_fixture.h"

#include "support/event_loop.h"

#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace shift_refresh_test {

namespace {

using namespace tarlex;
using namespace tarlex::shifts;
using tarlex::shifts_test::ShiftStore;
using tarlex::shifts_test::ShiftWindow;

// Several labels may carry this name, so hidden ones are passed over. Visibility is judged
// relative to the root. With none visible the text is empty, which keeps the waiting conditions
// below false.
QString receiptsShown(QWidget& root)
{
    for (QLabel* label : root.findChildren<QLabel*>(QStringLiteral("shift-receipts")))
        if (label->isVisibleTo(&root))
            return label->text();
    return {};
}

TEST(ShiftRefresh, ASaleUpdatesTheShownSheetAndCardInPlaceAndCloseTakesTheNewFigures)
{
    ShiftStore store;
    const QString shift = store.openShift({ { QStringLiteral("IQD"), 25000 } });
    ShiftWindow w("en", QSize(1600, 900));
    auto* row = new QHBoxLayout(&w.window);
    auto* screen = new ShiftsScreen(store.container, nullptr, &w.window);
    std::optional<ShiftFigures> closedWith;
    // The callback keeps the figures the sheet hands over when its close button is pressed; until
    // then the optional is empty.
    auto* sheet = new ShiftStatusSheet(
        store.container, shift, [&](const SalesEnv&, const ShiftFigures& figures) { closedWith = figures; }, {},
        &w.window);
    row->addWidget(screen);
    row->addWidget(sheet);
    w.window.show();
    // Both must show 0 receipts before the sale, otherwise the 1 seen later might be a first load
    // and not an update.
    ASSERT_TRUE(test::processEventsUntil([&] { return receiptsShown(*sheet).contains(QLatin1Char('0')); }));
    ASSERT_TRUE(test::processEventsUntil([&] { return receiptsShown(*screen).contains(QLatin1Char('0')); }));
    // Remembered by address, to be compared after the sale.
    QWidget* body = sheet->findChild<QWidget*>(QStringLiteral("shift-status-body"));
    QWidget* card = screen->findChild<QWidget*>(QStringLiteral("running-shift-card"));
    ASSERT_NE(body, nullptr);
    ASSERT_NE(card, nullptr);

    store.sell(shift, 60000, { ShiftStore::cash(60000, 10000) });
    ASSERT_TRUE(test::processEventsUntil([&] { return receiptsShown(*sheet).contains(QLatin1Char('1')); }));
    ASSERT_TRUE(test::processEventsUntil([&] { return receiptsShown(*screen).contains(QLatin1Char('1')); }));
    // Lets queued work finish, so a rebuild that comes after the new text would still be caught by
    // the comparisons.
    test::drainEvents();
    EXPECT_EQ(sheet->findChild<QWidget*>(QStringLiteral("shift-status-body")), body) << "the body stays";
    EXPECT_EQ(screen->findChild<QWidget*>(QStringLiteral("running-shift-card")), card) << "the card stays";
    // One drawer means the new figures replaced the old ones and were not added below them.
    EXPECT_EQ(sheet->findChildren<QWidget*>(QStringLiteral("shift-drawer")).size(), 1);

    QWidget* close = sheet->findChild<QWidget*>(QStringLiteral("shift-sheet-close"));
    ASSERT_NE(close, nullptr);
    QTest::mouseClick(close, Qt::LeftButton);
    ASSERT_TRUE(closedWith);
    ASSERT_FALSE(closedWith->drawer.empty());
    EXPECT_EQ(closedWith->drawer[0].currencyCode, QStringLiteral("IQD"));
    // 25000 float + 60000 cash = 85000. A sheet still holding the figures from before the sale
    // would pass on 25000.
    EXPECT_EQ(closedWith->drawer[0].expectedMinor, 25000 + 60000) << "the close starts from the figures shown";
    EXPECT_EQ(closedWith->summary.orderCount, 1);
}

} // namespace

} // namespace shift_refresh_test
