// A restaurant's tables with the keys: a table's sheet, opened with a click on the floor plan,
// goes on to the till with Return, free or with its open bill.
#include "journey.h"

#include "support/event_loop.h"

#include <QApplication>

namespace tables_keys_journey_test {

using namespace tarlex;

class TablesKeys : public journey::Journey {
protected:
    // The sheet of the table with that id opened from the floor plan, then Return at once, as a
    // waiter does with the button the sheet stands on: it must reach the till (which takes the
    // table from its address and then stands at "/pos"; what it sends shows it had that table).
    void openTheTableAndPressReturn(const QString& table, const QString& button)
    {
        go(QStringLiteral("/tables"));
        ASSERT_TRUE(reach(QStringLiteral("/tables")));
        click(QStringLiteral("plan-table-") + table);
        ASSERT_NE(find(button), nullptr);
        test::drainEvents();
        key(Qt::Key_Return);
        EXPECT_TRUE(test::processEventsUntil([&] { return location().startsWith(QStringLiteral("/pos")); }, 5000))
            << "Return on the sheet of " << button.toStdString() << " stayed at " << location().toStdString()
            << ", the keys on " << (focused() ? focused()->objectName().toStdString() : std::string("<none>"));
    }
};

TEST_F(TablesKeys, ReturnOnATablesSheetGoesOnToTheTillForAFreeTableAndForItsOpenBill)
{
    startTheDemoShop(QStringLiteral("RESTAURANT"));
    ASSERT_FALSE(HasFatalFailure());
    signInWithTheKeys(0, QStringLiteral("6058"));
    ASSERT_FALSE(HasFatalFailure());
    const QString table
        = scalar(QStringLiteral("SELECT id FROM restaurant_tables WHERE deleted_at IS NULL ORDER BY name LIMIT 1"))
              .toString();
    ASSERT_FALSE(table.isEmpty());

    openTheTableAndPressReturn(table, QStringLiteral("table-order-at-till"));
    ASSERT_FALSE(HasFailure());

    // A dish scanned into the cart (the till's search has the keys), sent to the table's bill
    // with F10.
    const QString code = aProductsBarcode();
    ASSERT_FALSE(code.isEmpty());
    scanAtTill(code);
    ASSERT_FALSE(HasFatalFailure());
    key(Qt::Key_F10);
    ASSERT_TRUE(test::processEventsUntil(
        [&] {
            return scalar(QStringLiteral("SELECT COUNT(*) FROM orders WHERE table_id = ?"), { table }).toLongLong() > 0;
        },
        10000))
        << "the table's bill is opened";

    openTheTableAndPressReturn(table, QStringLiteral("open-in-till"));
    EXPECT_NE(find(QStringLiteral("pos-table-bill"), 5000), nullptr) << "the till shows the table's open bill";
}

} // namespace tables_keys_journey_test
