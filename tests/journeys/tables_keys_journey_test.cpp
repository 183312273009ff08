// A restaurant's tables with the keys: a table's sheet, opened with a click on the floor plan,
// goes on to the till with Return, free or with its open bill.
#include "journey.h"
#include "reads_at_rest.h"

#include "core/state/provider_container.h"
#include "data/db/app_database.h"
#include "data/providers/data_providers.h"

#include "support/event_loop.h"

#include <QApplication>

namespace tables_keys_journey_test {

using namespace tarlex;

class TablesKeys : public journey::Journey {
protected:
    sqlite3* interfaceConnection() { return container().read(appDatabaseProvider)->db().handle(); }

    // The sheet of the table with that id opened from the floor plan, then Return at once, as a
    // waiter does with the button the sheet stands on: it must reach the till (which takes the
    // table from its address and then stands at "/pos"; what it sends shows it had that table).
    void openTheTableAndPressReturn(const QString& table, const QString& button)
    {
        go(QStringLiteral("/tables"));
        ASSERT_TRUE(reach(QStringLiteral("/tables")));
        click(QStringLiteral("plan-table-") + table);
        ASSERT_NE(find(button), nullptr);
        // The sheet follows the bill live and builds its controls again when a read of it lands
        // (on a loaded machine, after the button first shows): Return once those reads are over.
        ASSERT_TRUE(journey::readsAtRest(interfaceConnection())) << "the table's sheet never came to rest";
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

// A new table's name typed into its sheet (the name has the keys as it opens) and sent with
// Return, as in every other sheet: the table is saved and the sheet closes. Return only left
// the field, and saving was the button's alone.
TEST_F(TablesKeys, ReturnInANewTablesNameSavesIt)
{
    startTheDemoShop(QStringLiteral("RESTAURANT"));
    ASSERT_FALSE(HasFatalFailure());
    signInWithTheKeys(0, QStringLiteral("6058"));
    ASSERT_FALSE(HasFatalFailure());
    QWidget* name = openANewTablesSheet();
    ASSERT_NE(name, nullptr);
    ASSERT_TRUE(test::processEventsUntil([&] { return focused() && name->isAncestorOf(focused()); }, 3000))
        << "the name has the keys, not " << where();
    key(Qt::Key_A, Qt::ControlModifier);
    type(QStringLiteral("T77"));
    key(Qt::Key_Return);
    EXPECT_TRUE(test::processEventsUntil(
        [&] {
            return scalar(
                       QStringLiteral("SELECT COUNT(*) FROM restaurant_tables WHERE name = ? AND deleted_at IS NULL"),
                       { QStringLiteral("T77") })
                       .toLongLong()
                == 1;
        },
        5000))
        << "Return saved no table; the keys are on " << where();
    EXPECT_TRUE(test::processEventsUntil([&] { return find(QStringLiteral("table-name"), 50) == nullptr; }, 3000))
        << "the sheet closes";
}

} // namespace tables_keys_journey_test
