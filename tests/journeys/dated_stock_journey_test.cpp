// Dated stock as a shop owner keeps it in the program's own window: a delivery booked on the
// product's page with the day it expires on, found again on the expiry page, and written off
// there once the day has passed.

#include "journey.h"

#include "features/stock/view/expiry_list.h"
#include "support/at_rest.h"
#include "support/event_loop.h"
#include "ui/lists/adaptive_list_view.h"
#include "ui/tarlex_theme.h"
#include "ui/theme_scope.h"

#include <QDate>
#include <QImage>

#include <cstdlib>

namespace dated_stock_journey_test {

using namespace tarlex;

namespace {

const QString kMilk = QStringLiteral("4006381333931");

} // namespace

class DatedStock : public journey::Journey {
protected:
    // The expiry page's write-off button of its first lot clicked, where it stands once the page
    // has settled; ends on the write-off sheet.
    void openTheWriteOff()
    {
        go(QStringLiteral("/expiry"));
        ASSERT_TRUE(reach(QStringLiteral("/expiry"))) << "at " << location().toStdString();
        auto* list = find<ui::AdaptiveListView>(QStringLiteral("expiry-list"));
        ASSERT_NE(list, nullptr) << "the lot is listed";
        QRect button;
        ASSERT_TRUE(test::processEventsUntil(
            [&] {
                button = list->model() && list->model()->rowCount() > 0 ? stock::expiryWriteOffRect(*list, 0) : QRect();
                return !button.isEmpty();
            },
            5000))
            << "the expired lot has its write-off button";
        ASSERT_TRUE(test::sceneAtRest()) << "the window never came to rest; the keys are on " << where();
        button = stock::expiryWriteOffRect(*list, 0);
        ASSERT_FALSE(button.isEmpty());
        clickAt(*list->viewport(), button.center());
        ASSERT_NE(find(QStringLiteral("writeoff-qty")), nullptr) << "the write-off sheet opens";
    }

    QVariant lotOf(const QString& productId) const
    {
        return scalar(
            QStringLiteral("SELECT id FROM stock_lots WHERE product_id = ? AND deleted_at IS NULL AND expiry_date "
                           "IS NOT NULL"),
            { productId });
    }
};

// A lot whose day has passed stands on the expiry page with its write-off button; the button
// opens the write-off sheet over the program's window, and its confirmation books the whole
// lot out as expired.
TEST_F(DatedStock, AnExpiredLotIsWrittenOffFromTheExpiryPage)
{
    start();
    setUpLocalShop(QStringLiteral("en"), QStringLiteral("Corner"), QStringLiteral("Sam"), QStringLiteral("1357"));
    addProduct(QStringLiteral("Milk"), QStringLiteral("1500"), kMilk, journey::kScannerGapMs);
    const QString product = productByBarcode(kMilk, "id").toString();
    ASSERT_FALSE(product.isEmpty());
    const QDate expired = QDate::currentDate().addDays(-10);
    receiveDated(product, QStringLiteral("3"), expired);
    ASSERT_FALSE(HasFatalFailure());
    const QString lot = lotOf(product).toString();
    EXPECT_EQ(scalar(QStringLiteral("SELECT expiry_date FROM stock_lots WHERE id = ?"), { lot }).toString(),
        expired.toString(Qt::ISODate));

    openTheWriteOff();
    ASSERT_FALSE(HasFatalFailure());
    click(QStringLiteral("writeoff-submit"));
    const QString writtenOff = QStringLiteral(
        "SELECT COALESCE(SUM(qty_delta_milli), 0) FROM stock_movements WHERE lot_id = ? AND type_key = 'EXPIRED'");
    EXPECT_TRUE(test::processEventsUntil([&] { return scalar(writtenOff, { lot }).toLongLong() == -3000; }, 5000))
        << "the whole lot is written off: " << scalar(writtenOff, { lot }).toLongLong();
    EXPECT_EQ(scalar(QStringLiteral("SELECT COALESCE(SUM(qty_delta_milli), 0) FROM stock_movements WHERE lot_id = ?"),
                  { lot })
                  .toLongLong(),
        0)
        << "nothing of it is left in stock";
}

// The write-off sheet opened with a click answers the keys: they start on its write-off button,
// and Return there writes the lot off. A Return on another of its buttons writes nothing off.
// The keys stood on the sheet itself, and Return did nothing.
TEST_F(DatedStock, ReturnOnTheWriteOffSheetsButtonWritesTheLotOff)
{
    start();
    setUpLocalShop(QStringLiteral("en"), QStringLiteral("Corner"), QStringLiteral("Sam"), QStringLiteral("1357"));
    addProduct(QStringLiteral("Milk"), QStringLiteral("1500"), kMilk, journey::kScannerGapMs);
    const QString product = productByBarcode(kMilk, "id").toString();
    ASSERT_FALSE(product.isEmpty());
    receiveDated(product, QStringLiteral("3"), QDate::currentDate().addDays(-10));
    ASSERT_FALSE(HasFatalFailure());
    const QString lot = lotOf(product).toString();
    const QString writtenOff = QStringLiteral(
        "SELECT COALESCE(SUM(qty_delta_milli), 0) FROM stock_movements WHERE lot_id = ? AND type_key = 'EXPIRED'");

    openTheWriteOff();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(test::processEventsUntil(
        [&] { return focused() && focused()->objectName() == QStringLiteral("writeoff-submit"); }, 3000))
        << "the sheet opens with the keys on " << where();
    // Back to the cancel button beside it: Return there closes the sheet and writes nothing off.
    key(Qt::Key_Tab, Qt::ShiftModifier);
    ASSERT_TRUE(focused() && focused()->objectName() == QStringLiteral("writeoff-cancel"))
        << "Shift+Tab went to " << where();
    key(Qt::Key_Return);
    ASSERT_TRUE(test::processEventsUntil([&] { return find(QStringLiteral("writeoff-qty"), 0) == nullptr; }, 3000))
        << "cancel closes the sheet";
    ASSERT_TRUE(test::sceneAtRest()) << "the window never came to rest; the keys are on " << where();
    EXPECT_EQ(scalar(writtenOff, { lot }).toLongLong(), 0) << "nothing is written off";

    openTheWriteOff();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(test::processEventsUntil(
        [&] { return focused() && focused()->objectName() == QStringLiteral("writeoff-submit"); }, 3000))
        << "the sheet opens with the keys on " << where();
    key(Qt::Key_Return);
    EXPECT_TRUE(test::processEventsUntil([&] { return scalar(writtenOff, { lot }).toLongLong() == -3000; }, 5000))
        << "Return wrote off " << scalar(writtenOff, { lot }).toLongLong() << "; the keys are on " << where();
}

// How many points along the top edge of the row with the keys are drawn in the ring's colour.
int ringPointsOnTheCurrentRow(ui::AdaptiveListView& list)
{
    const QRect row = list.visualRect(list.currentIndex());
    if (row.isEmpty())
        return 0;
    const QImage shown = list.viewport()->grab().toImage();
    const QColor ring = ui::themeOf(&list).palette().ring;
    int points = 0;
    for (int x = row.left() + 8; x < row.right() - 8; ++x) {
        for (int y = row.top(); y <= row.top() + 2; ++y) {
            const QColor at = shown.pixelColor(x, y);
            if (std::abs(at.red() - ring.red()) < 40 && std::abs(at.green() - ring.green()) < 40
                && std::abs(at.blue() - ring.blue()) < 40) {
                ++points;
                break;
            }
        }
    }
    return points;
}

// A product's stock history reached by its page's history row, in Northern Kurdish: Tab from
// the back button puts the keys on the list, and the row they are on shows the ring, there and
// after each arrow. The list took the keys and showed nothing, and the arrows seemed to go
// nowhere.
TEST_F(DatedStock, TheRowOfTheHistoryWithTheKeysShowsTheRing)
{
    startTheDemoPharmacy(QStringLiteral("kmr"));
    ASSERT_FALSE(HasFatalFailure());
    signInWithTheKeys(0, QStringLiteral("6058"));
    const QString product = scalar(QStringLiteral("SELECT product_id FROM stock_movements GROUP BY product_id "
                                                  "ORDER BY COUNT(*) DESC, product_id LIMIT 1"))
                                .toString();
    ASSERT_FALSE(product.isEmpty());
    go(QStringLiteral("/products/") + product);
    ASSERT_TRUE(reach(QStringLiteral("/products/") + product));
    click(QStringLiteral("row-history"));
    ASSERT_TRUE(reach(QStringLiteral("/products/") + product + QStringLiteral("/history")));
    auto* list = find<ui::AdaptiveListView>(QStringLiteral("history-list"));
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(test::processEventsUntil([&] { return list->model() && list->model()->rowCount() > 2; }, 5000));
    ASSERT_TRUE(test::processEventsUntil([&] { return keysWithin(QStringLiteral("history-back")); }, 3000))
        << "the keys are on " << where();
    key(Qt::Key_Tab);
    ASSERT_EQ(focused(), list) << "the keys are on " << where();
    for (int row = 0; row < 3; ++row) {
        ASSERT_EQ(list->currentIndex().row(), row);
        EXPECT_GT(ringPointsOnTheCurrentRow(*list), list->visualRect(list->currentIndex()).width() / 2)
            << "row " << row << " has the keys and shows no ring";
        key(Qt::Key_Down);
    }
}

} // namespace dated_stock_journey_test
