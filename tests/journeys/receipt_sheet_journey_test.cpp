// A receipt opened from the receipts list, as the demo pharmacy's owner reads it: the wheel over
// the receipt's sheet moves it no further than its last card, in both directions of writing
// and at the widths where the sheet shows one column or two; two quick clicks open one sheet,
// whose data is not read on the interface thread, and neither is its reprint's.

#include "journey.h"
#include "statements_seen.h"

#include "core/state/provider_container.h"
#include "data/db/app_database.h"
#include "data/providers/data_providers.h"
#include "data/providers/kv_repository_provider.h"
#include "platform/printing/printer_settings_store.h"
#include "support/at_rest.h"
#include "support/event_loop.h"
#include "support/loopback_printer.h"
#include "ui/catalogue.h"
#include "ui/controls/adaptive_sheet.h"
#include "ui/lists/adaptive_list_view.h"
#include "ui/lists/column_list.h"
#include "ui/lists/column_rows.h"

#include <QAbstractButton>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <sqlite3.h>

#include <algorithm>
#include <string>
#include <vector>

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

    // The receipts list in a 1280 by 800 window, its rows shown.
    void openTheReceipts(QAbstractItemView*& view)
    {
        window().resize(1280, 800);
        go(QStringLiteral("/orders"));
        ASSERT_TRUE(reach(QStringLiteral("/orders")));
        auto* list = find<ui::ColumnList>(QStringLiteral("orders-list"), 20000);
        ASSERT_NE(list, nullptr);
        view = list->view();
        ASSERT_GT(view->model()->rowCount(), 0);
        ASSERT_TRUE(test::sceneAtRest()) << "the window never came to rest; the keys are on " << where();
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
        ASSERT_TRUE(test::sceneAtRest()) << "the window never came to rest; the keys are on " << where();
        QWidget* viewport = scroll->viewport();
        const bool fits = lowestDrawn(*receipt, *viewport) <= viewport->height();

        wheel(*viewport, 10);
        ASSERT_TRUE(test::sceneAtRest()) << "the window never came to rest; the keys are on " << where();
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

// Whether a statement reads a receipt's lines, payments or their products; the receipts list's
// own reads (a count of lines, the methods paid with) are left out.
bool readsAReceipt(std::string_view sql)
{
    const bool lines
        = sql.find("order_items") != std::string_view::npos && sql.find("COUNT(") == std::string_view::npos;
    const bool payments = sql.find("order_payments") != std::string_view::npos
        && sql.find("\"currency_code\", \"method_key\" FROM") == std::string_view::npos;
    const bool products
        = sql.find("product_prices") != std::string_view::npos || sql.find("FROM products") != std::string_view::npos;
    return lines || payments || products;
}

// Two clicks on a receipt, the second while the receipt is still being read, open one sheet
// with the receipt's lines; the interface thread's connection reads none of them.
// The sheet used to read the receipt on the interface thread, up to 686 ms on a file just
// copied.
TEST_F(ReceiptSheet, TwoQuickClicksOpenOneSheetReadOffTheInterfaceThread)
{
    startTheDemoPharmacy(QStringLiteral("en"));
    ASSERT_FALSE(HasFatalFailure());
    signInWithTheKeys(0, QStringLiteral("6058"));
    ASSERT_FALSE(HasFatalFailure());
    QAbstractItemView* view = nullptr;
    openTheReceipts(view);
    ASSERT_FALSE(HasFatalFailure());
    const QModelIndex first = view->model()->index(0, 0);
    const QString orderId = first.data(ui::ColumnRowKeyRole).toString();
    ASSERT_FALSE(orderId.isEmpty());
    const int lines
        = scalar(QStringLiteral("SELECT COUNT(*) FROM order_items WHERE order_id = ?"), { orderId }).toInt();
    ASSERT_GT(lines, 0);
    const QString number
        = scalar(QStringLiteral("SELECT invoice_number FROM orders WHERE id = ?"), { orderId }).toString();

    const QPoint point = view->visualRect(first).center();
    std::vector<std::string> onTheInterfaceThread;
    {
        const journey::StatementsSeen seen(container().read(appDatabaseProvider)->db().handle(), readsAReceipt);
        // Two clicks, the second before the program's next turn: while the receipt is read.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, point);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, point);
        ASSERT_NE(find(QStringLiteral("order-items-card")), nullptr) << "the receipt's sheet opened";
        ASSERT_TRUE(test::atRest([&] { return std::pair(seen.statements().size(), test::scene()); }))
            << "the receipt never came to rest";
        onTheInterfaceThread = seen.statements();
    }
    EXPECT_TRUE(onTheInterfaceThread.empty()) << "read on the interface thread: " << onTheInterfaceThread.front()
                                              << " and " << onTheInterfaceThread.size() - 1 << " more";

    int sheets = 0;
    for (const ui::AdaptiveSheet* sheet : window().findChildren<ui::AdaptiveSheet*>())
        sheets += sheet->isVisible() ? 1 : 0;
    EXPECT_EQ(sheets, 1);
    int details = 0;
    int items = 0;
    for (const QWidget* part : window().findChildren<QWidget*>()) {
        if (!part->isVisible())
            continue;
        details += part->objectName() == QLatin1String("order-detail") ? 1 : 0;
        items += part->objectName() == QLatin1String("order-item") ? 1 : 0;
    }
    EXPECT_EQ(details, 1);
    EXPECT_EQ(items, lines) << "the receipt's lines";
    auto* shownNumber = find<QLabel>(QStringLiteral("order-number"));
    ASSERT_NE(shownNumber, nullptr);
    EXPECT_EQ(shownNumber->text(), number);

    key(Qt::Key_Escape);
    EXPECT_TRUE(test::processEventsUntil([&] { return !find(QStringLiteral("order-detail"), 0); }, 5000));
}

// A receipt opened from the list and printed again from its sheet: the copy reaches the
// receipt printer built from what the sheet read on a worker, and the interface thread's
// connection runs no statement for it. The reprint used to read the printer settings, the
// store, the order, its lines and payments and the products there, 0.5-2.5 ms at a million
// products.
TEST_F(ReceiptSheet, AReprintReadsNothingOnTheInterfaceThread)
{
    startTheDemoPharmacy(QStringLiteral("en"));
    ASSERT_FALSE(HasFatalFailure());
    signInWithTheKeys(0, QStringLiteral("6058"));
    ASSERT_FALSE(HasFatalFailure());
    tarlex::testing::LoopbackPrinter printer;
    printing::SavedPrinter roll = printer.receiptRoll(QStringLiteral("Counter"));
    printing::savePrinterSettings(
        *container().read(kvRepositoryProvider), printing::PrinterSettings {}.upsert(roll, true));
    QAbstractItemView* view = nullptr;
    openTheReceipts(view);
    ASSERT_FALSE(HasFatalFailure());
    clickAt(*view->viewport(), view->visualRect(view->model()->index(0, 0)).center());
    ASSERT_NE(find(QStringLiteral("order-items-card")), nullptr) << "the receipt's sheet opened";
    ASSERT_TRUE(test::sceneAtRest()) << "the window never came to rest; the keys are on " << where();

    std::vector<std::string> onTheInterfaceThread;
    {
        const journey::StatementsSeen seen(container().read(appDatabaseProvider)->db().handle());
        click(QStringLiteral("order-reprint"));
        ASSERT_TRUE(test::processEventsUntil([&] { return printer.closed == 1; }, 15000))
            << "the copy reaches the printer";
        onTheInterfaceThread = seen.statements();
    }
    EXPECT_TRUE(onTheInterfaceThread.empty()) << "read on the interface thread: " << onTheInterfaceThread.front()
                                              << " and " << onTheInterfaceThread.size() - 1 << " more";
    ASSERT_EQ(printer.jobs.size(), 1u);
    EXPECT_TRUE(printer.jobs.front().startsWith(QByteArrayLiteral("\x1b@"))) << "an ESC/POS job";
    EXPECT_GT(printer.jobs.front().size(), 1000);
    auto* reprint = find<QAbstractButton>(QStringLiteral("order-reprint"));
    ASSERT_NE(reprint, nullptr);
    EXPECT_TRUE(test::processEventsUntil([&] { return reprint->isEnabled(); }, 5000)) << "the button is free again";

    key(Qt::Key_Escape);
    EXPECT_TRUE(test::processEventsUntil([&] { return !find(QStringLiteral("order-detail"), 0); }, 5000));
}

} // namespace receipt_sheet_journey_test
