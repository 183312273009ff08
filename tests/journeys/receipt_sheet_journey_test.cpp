// A receipt opened from the receipts list, as the demo pharmacy's owner reads it: the wheel over
// the receipt's sheet moves it no further than its last card, in both directions of writing
// and at the widths where the sheet shows one column or two.

#include "journey.h"

#include "support/event_loop.h"
#include "ui/catalogue.h"
#include "ui/lists/adaptive_list_view.h"
#include "ui/lists/column_list.h"

#include <QAbstractButton>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>

namespace receipt_sheet_journey_test {

using namespace tarlex;

class ReceiptSheet : public journey::Journey {
protected:
    // The lowest text or button of the receipt drawn in the sheet, in the sheet's viewport.
    static int lowestDrawn(QWidget& receipt, QWidget& viewport)
    {
        int lowest = 0;
        for (QWidget* part : receipt.findChildren<QWidget*>()) {
            if (!part->isVisible() || !(qobject_cast<QLabel*>(part) || qobject_cast<QAbstractButton*>(part)))
                continue;
            lowest = std::max(lowest, part->mapTo(&viewport, QPoint(0, part->height())).y());
        }
        return lowest;
    }

    // In a window of `size`: today's receipt of the most lines opened from the receipts list,
    // then the wheel turned ten notches down over it.
    void readTheLongestReceipt(QSize size)
    {
        window().resize(size);
        test::drainEvents();
        go(QStringLiteral("/orders"));
        ASSERT_TRUE(reach(QStringLiteral("/orders")));
        auto* list = find<ui::ColumnList>(QStringLiteral("orders-list"), 20000);
        ASSERT_NE(list, nullptr);
        QAbstractItemView* view = list->view();
        QModelIndex longest;
        int longestLines = -1;
        for (int row = 0; row < view->model()->rowCount(); ++row) {
            const QModelIndex index = view->model()->index(row, 0);
            const QString read = index.data(Qt::AccessibleTextRole).toString();
            const QVariant lines = scalar(QStringLiteral("SELECT COUNT(*) FROM order_items i JOIN orders o ON o.id = "
                                                         "i.order_id WHERE instr(?, o.invoice_number) > 0"),
                { read });
            if (lines.toInt() > longestLines) {
                longest = index;
                longestLines = lines.toInt();
            }
        }
        ASSERT_TRUE(longest.isValid());
        ASSERT_GT(longestLines, 0) << "the rows read out their receipt numbers";
        view->scrollTo(longest);
        clickAt(*view->viewport(), view->visualRect(longest).center());
        QWidget* receipt = find(QStringLiteral("order-detail"));
        ASSERT_NE(receipt, nullptr) << "the receipt's sheet opened";
        ASSERT_NE(find(QStringLiteral("order-info-card")), nullptr);
        auto* scroll = find<QScrollArea>(QStringLiteral("sheet-scroll"));
        ASSERT_NE(scroll, nullptr);
        test::processEventsUntil([] { return false; }, 300);
        QWidget* viewport = scroll->viewport();
        const bool fits = lowestDrawn(*receipt, *viewport) <= viewport->height();

        wheel(*viewport, 10);
        test::processEventsUntil([] { return false; }, 200);
        // Under the last card lie only the sheet's and the receipt's margins (24 each).
        const int blank = viewport->height() - lowestDrawn(*receipt, *viewport);
        EXPECT_LE(blank, 56) << "a blank band under the receipt; scrolled " << scroll->verticalScrollBar()->value()
                             << " of " << scroll->verticalScrollBar()->maximum() << ", the whole receipt "
                             << (fits ? "fits" : "does not fit");
        if (fits) {
            QWidget* number = find(QStringLiteral("order-number"));
            ASSERT_NE(number, nullptr);
            EXPECT_GE(number->mapTo(viewport, QPoint(0, 0)).y(), 0) << "the header stays in sight";
        }
    }
};

// Opened wide (two columns) the whole receipt fits and the wheel leaves it where it is; opened
// narrower (one column, or the bottom sheet of a compact window) it scrolls to its last card
// and no further. The wheel used to move the wide receipt's header out of sight and show a
// blank band under its cards.
TEST_F(ReceiptSheet, TheWheelStopsAtTheLastCard)
{
    startTheDemoPharmacy(QStringLiteral("ar"));
    ASSERT_FALSE(HasFatalFailure());
    signInWithTheKeys(0, QStringLiteral("6058"));
    ASSERT_FALSE(HasFatalFailure());
    for (const char* language : { "ar", "en" }) {
        if (QLatin1String(language) != QLatin1String("ar")) {
            window().resize(1280, 800);
            go(QStringLiteral("/settings/language"));
            ASSERT_TRUE(reach(QStringLiteral("/settings/language")));
            click(QStringLiteral("language-row-") + QString::fromLatin1(language));
            ASSERT_TRUE(test::processEventsUntil(
                [&] { return ui::catalogueOf(&window()).localeName() == QLatin1String(language); }, 5000));
        }
        for (const QSize size : { QSize(1280, 800), QSize(820, 640), QSize(480, 800) }) {
            SCOPED_TRACE(::testing::Message() << language << " " << size.width() << "x" << size.height());
            readTheLongestReceipt(size);
            if (HasFatalFailure())
                return;
            grab(QStringLiteral("receipt_sheet_%1_%2").arg(QString::fromLatin1(language)).arg(size.width()));
            key(Qt::Key_Escape);
            ASSERT_TRUE(test::processEventsUntil([&] { return !find(QStringLiteral("order-detail"), 0); }, 5000));
        }
    }
}

} // namespace receipt_sheet_journey_test
