// Leaving a page leaves nothing of it behind: what the till opened over the window goes when
// the router shows another page, and the keys and clicks reach that page.

#include "journey.h"

#include "features/pos/view/payment/auto_new_sale_countdown.h"
#include "support/event_loop.h"
#include "ui/controls/adaptive_sheet.h"

#include <QApplication>
#include <QLineEdit>

namespace page_leave_journey_test {

using namespace tarlex;

class PageLeave : public journey::Journey {
protected:
    int shownSheets() const
    {
        int shown = 0;
        for (const ui::AdaptiveSheet* sheet : window().findChildren<ui::AdaptiveSheet*>())
            shown += sheet->isVisible() ? 1 : 0;
        return shown;
    }
    // The countdowns to the next sale that still count, on any of the program's windows.
    static int countdownsRunning()
    {
        int running = 0;
        for (const QWidget* top : QApplication::topLevelWidgets()) {
            for (const pos::AutoNewSaleCountdown* countdown : top->findChildren<pos::AutoNewSaleCountdown*>())
                running += countdown->running() ? 1 : 0;
        }
        return running;
    }
};

// The sale's success sheet is the till's: a link to another page (a notice's action, the
// address) while it shows takes it along, with its countdown to the next sale, and the products
// page takes the focus, the clicks and the typed keys. The sale stays booked once.
TEST_F(PageLeave, TheTillsSuccessSheetGoesWhenAnotherPageIsShown)
{
    start();
    setUpLocalShop(QStringLiteral("en"), QStringLiteral("Shop"), QStringLiteral("Sam"), QStringLiteral("1357"));
    addProduct(QStringLiteral("Tea"), QStringLiteral("1050"), QStringLiteral("1234567890128"), journey::kTypingGapMs);
    sellAtTill(QStringLiteral("1234567890128"), QStringLiteral("2000"));
    ASSERT_EQ(shownSheets(), 1);

    go(QStringLiteral("/products"));
    ASSERT_TRUE(reach(QStringLiteral("/products")));
    EXPECT_TRUE(test::processEventsUntil([&] { return shownSheets() == 0; }, 3000))
        << "no sheet of the till is left over the products";
    EXPECT_EQ(find(QStringLiteral("pos-success"), 300), nullptr);
    test::drainEvents();
    QWidget* page = find(QStringLiteral("products-screen"));
    ASSERT_NE(page, nullptr);
    ASSERT_NE(focused(), nullptr);
    EXPECT_TRUE(focused()->isVisible() && page->isAncestorOf(focused()))
        << "the keys go to the products page, not to " << focused()->metaObject()->className() << " "
        << focused()->objectName().toStdString();
    grab(QStringLiteral("left_the_till"));

    click(QStringLiteral("products-search"));
    type(QStringLiteral("Te"));
    auto* search = qobject_cast<QLineEdit*>(focused());
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(search->text(), QStringLiteral("Te"));
    // Past the success sheet's countdown (gone with the sheet, or else run out): nothing of the
    // till comes back.
    EXPECT_TRUE(test::processEventsUntil(
        [&] { return countdownsRunning() == 0; }, (pos::AutoNewSaleCountdown::kTotalSeconds + 1) * 1000))
        << "the countdown to the next sale goes on";
    test::drainEvents();
    EXPECT_EQ(location(), QStringLiteral("/products"));
    EXPECT_EQ(shownSheets(), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM orders")).toLongLong(), 1);
}

} // namespace page_leave_journey_test
