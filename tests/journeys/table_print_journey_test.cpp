// A restaurant's prints at the till and at the table: the kitchen ticket of a round sent with
// F10 and the table's bill printed from the table's sheet. Neither reads the printer settings,
// the store or the table's bill on the interface thread's connection: at a million products
// and two hundred thousand orders those reads held the till for longer than a frame. What
// prints is what the print service's own reads make.

#include "journey.h"

#include "core/state/provider_container.h"
#include "data/db/app_database.h"
#include "data/providers/currency_repository_provider.h"
#include "data/providers/customer_repository_provider.h"
#include "data/providers/data_providers.h"
#include "data/providers/kv_repository_provider.h"
#include "data/providers/order_repository_provider.h"
#include "data/providers/store_repository_provider.h"
#include "data/providers/table_bill_repository_provider.h"
#include "features/printer_settings/flow/printer_settings_flow.h"
#include "platform/printing/escpos.h"
#include "platform/printing/print_labels.h"
#include "platform/printing/print_layout.h"
#include "platform/printing/printer_settings_store.h"
#include "platform/printing/receipt_blocks.h"
#include "platform/printing/ticket_blocks.h"
#include "reads_at_rest.h"
#include "services/print_service/print_data_loader.h"
#include "statements_seen.h"
#include "support/event_loop.h"
#include "support/loopback_printer.h"
#include "support/roll_job.h"

#include <string>
#include <vector>

namespace table_print_journey_test {

using namespace tarlex;
using journey::described;
using journey::StatementsSeen;

// What only a kitchen ticket reads: its table and its area, and the printer settings, which tell
// whether a printer holds the kitchen role at all. The bill's orders, lines and rounds it reads
// too, but the till's own watch of the bill reads them again after the round's commit, on the
// interface thread, and cannot be told from the ticket's.
const std::vector<const char*> kTicketReads { "FROM restaurant_tables WHERE id", "FROM service_areas WHERE id",
    "'printerSettings'" };
// What a table's bill reads: the settings, its open orders with their lines, the store and
// everything a receipt shows around them.
const std::vector<const char*> kBillReads { "'printerSettings'", "FROM \"stores\"", "FROM \"orders\"", "order_items",
    "order_payments", "table_rounds", "FROM \"members\"", "FROM \"terminals\"", "FROM \"customers\"",
    "FROM \"currencies\"", "product_prices", "FROM products", "store_units", "'appMode'" };

class TablePrint : public journey::Journey {
protected:
    void SetUp() override
    {
        startTheDemoShop(QStringLiteral("RESTAURANT"), QStringLiteral("en"));
        ASSERT_FALSE(HasFatalFailure());
        signInWithTheKeys(0, QStringLiteral("6058"));
        ASSERT_FALSE(HasFatalFailure());
        m_table = scalar(QStringLiteral("SELECT id FROM restaurant_tables WHERE deleted_at IS NULL AND id NOT IN "
                                        "(SELECT table_id FROM orders WHERE table_id IS NOT NULL AND "
                                        "payment_status_key = 'open') ORDER BY name LIMIT 1"))
                      .toString();
        ASSERT_FALSE(m_table.isEmpty()) << "the demo restaurant has a free table";
    }

    sqlite3* interfaceConnection() { return container().read(appDatabaseProvider)->db().handle(); }

    // An ESC/POS printer on the loopback, in English on an 80 mm roll, for `role`.
    printing::SavedPrinter savePrinter(const tarlex::testing::LoopbackPrinter& loopback, bool kitchen)
    {
        printing::SavedPrinter roll
            = loopback.receiptRoll(kitchen ? QStringLiteral("Kitchen") : QStringLiteral("Counter"));
        roll.autoPrint = false;
        roll.paper = printing::PaperSize::roll80;
        roll.locale = QStringLiteral("en");
        printing::PrinterSettings settings = printing::PrinterSettings {}.upsert(roll, !kitchen);
        if (kitchen)
            settings.roles[printing::PrinterRole::kitchen] = roll.id;
        printing::savePrinterSettings(*container().read(kvRepositoryProvider), settings);
        return roll;
    }

    PrintDataLoader loader()
    {
        state::ProviderContainer& c = container();
        return PrintDataLoader(c.read(appDatabaseProvider), c.read(storeRepositoryProvider),
            c.read(currencyRepositoryProvider), c.read(orderRepositoryProvider), c.read(customerRepositoryProvider),
            c.read(tableBillRepositoryProvider));
    }

    // The table's sheet from the floor plan, then its open bill in the till.
    void openTheTableAtTheTill()
    {
        go(QStringLiteral("/tables"));
        ASSERT_TRUE(reach(QStringLiteral("/tables")));
        click(QStringLiteral("plan-table-") + m_table);
        ASSERT_NE(find(QStringLiteral("table-order-at-till")), nullptr);
        test::drainEvents();
        key(Qt::Key_Return);
        ASSERT_TRUE(test::processEventsUntil([&] { return location().startsWith(QStringLiteral("/pos")); }, 5000));
    }

    // At the table's bill in the till: a dish scanned into the cart and sent to the bill with F10.
    void scanADishAndSendItWithF10()
    {
        const QString code = aProductsBarcode();
        ASSERT_FALSE(code.isEmpty());
        scanAtTill(code);
        ASSERT_FALSE(HasFatalFailure());
        key(Qt::Key_F10);
    }

    void sendADishWithF10()
    {
        openTheTableAtTheTill();
        ASSERT_FALSE(HasFatalFailure());
        scanADishAndSendItWithF10();
    }

    QString roundOfTheTable() const
    {
        return scalar(QStringLiteral("SELECT r.id FROM table_rounds r JOIN orders o ON o.id = r.order_id "
                                     "WHERE o.table_id = ? ORDER BY r.created_at DESC LIMIT 1"),
            { m_table })
            .toString();
    }

    QString m_table;
};

// A kitchen printer set up: the round sent with F10 prints on it by itself, with the bytes the
// service's own reads make, none of its reads on the interface thread, and the round is marked
// as printed in the kitchen.
TEST_F(TablePrint, TheKitchenTicketOfARoundSentWithF10ReadsNothingOnTheInterfaceThread)
{
    tarlex::testing::LoopbackPrinter kitchen;
    const printing::SavedPrinter printer = savePrinter(kitchen, true);
    openTheTableAtTheTill();
    ASSERT_FALSE(HasFatalFailure());
    // The till's own reads as it opens (its watch of the printer settings among them) settle first.
    ASSERT_TRUE(journey::readsAtRest(interfaceConnection())) << "the till never came to rest";
    std::vector<std::string> onTheInterfaceThread;
    {
        const StatementsSeen seen(interfaceConnection(), {}, StatementsSeen::Text::withValues);
        scanADishAndSendItWithF10();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(test::processEventsUntil([&] { return kitchen.closed == 1; }, 15000))
            << "the round's ticket reaches the kitchen printer";
        onTheInterfaceThread = seen.containing(kTicketReads);
    }
    EXPECT_TRUE(onTheInterfaceThread.empty())
        << "read for the ticket on the interface thread:" << described(onTheInterfaceThread);
    const QString round = roundOfTheTable();
    ASSERT_FALSE(round.isEmpty());
    const std::optional<printing::KitchenTicketData> ticket = loader().kitchenTicket(m_table, round);
    ASSERT_TRUE(ticket) << "the loader reads the round";
    ASSERT_EQ(kitchen.jobs.size(), 1u);
    const QByteArray expected = tarlex::testing::rollJobOf(
        printing::kitchenTicketBlocks(*ticket, printing::PrintLabels(QStringLiteral("en"))), printer);
    EXPECT_EQ(kitchen.jobs[0].size(), expected.size());
    EXPECT_TRUE(kitchen.jobs[0] == expected) << "the printed ticket is the one the service's reads make";
    EXPECT_TRUE(test::processEventsUntil(
        [&] {
            return scalar(QStringLiteral("SELECT printed_at IS NOT NULL FROM table_rounds WHERE id = ?"), { round })
                .toBool();
        },
        5000))
        << "the round is marked as printed in the kitchen";
}

// A receipt printer set up: the bill printed from the table's sheet reaches it with the bytes
// the service's own reads make, and none of its reads runs on the interface thread.
TEST_F(TablePrint, TheTablesBillPrintedFromItsSheetReadsNothingOnTheInterfaceThread)
{
    tarlex::testing::LoopbackPrinter counter;
    const printing::SavedPrinter printer = savePrinter(counter, false);
    sendADishWithF10();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(test::processEventsUntil(
        [&] {
            return scalar(QStringLiteral("SELECT COUNT(*) FROM orders WHERE table_id = ?"), { m_table }).toLongLong()
                > 0;
        },
        10000))
        << "the table's bill is opened";
    go(QStringLiteral("/tables"));
    ASSERT_TRUE(reach(QStringLiteral("/tables")));
    click(QStringLiteral("plan-table-") + m_table);
    ASSERT_NE(find(QStringLiteral("table-print-bill")), nullptr);
    // The floor plan's and the sheet's own reads settle first.
    ASSERT_TRUE(journey::readsAtRest(interfaceConnection())) << "the floor plan never came to rest";
    std::vector<std::string> onTheInterfaceThread;
    {
        const StatementsSeen seen(interfaceConnection(), {}, StatementsSeen::Text::withValues);
        click(QStringLiteral("table-print-bill"));
        ASSERT_TRUE(test::processEventsUntil([&] { return counter.closed == 1; }, 15000))
            << "the bill reaches the receipt printer";
        onTheInterfaceThread = seen.containing(kBillReads);
    }
    EXPECT_TRUE(onTheInterfaceThread.empty())
        << "read for the bill on the interface thread:" << described(onTheInterfaceThread);
    const std::optional<ReceiptSource> bill = loader().tableBillReceipt(m_table, QStringLiteral("en"), 80);
    ASSERT_TRUE(bill) << "the loader reads the bill";
    ASSERT_EQ(counter.jobs.size(), 1u);
    const QByteArray expected = tarlex::testing::rollJobOf(
        receiptBlocks(bill->build(false), printing::PrintLabels(QStringLiteral("en")), std::nullopt, 0), printer);
    EXPECT_EQ(counter.jobs[0].size(), expected.size());
    EXPECT_TRUE(counter.jobs[0] == expected) << "the printed bill is the one the service's reads make";
}

// A kitchen station's test ticket from the printer settings reaches the station's printer (the
// receipt printer, as none is assigned) with the bytes the service's own read of the store makes,
// neither the settings nor the store read on the interface thread.
TEST_F(TablePrint, AStationsTestTicketReadsNothingOnTheInterfaceThread)
{
    tarlex::testing::LoopbackPrinter counter;
    const printing::SavedPrinter printer = savePrinter(counter, false);
    const PrintStation grill { QStringLiteral("grill"), QStringLiteral("Grill"), true };
    {
        Database& db = container().read(appDatabaseProvider)->db();
        db.execute(QStringLiteral("UPDATE stores SET kitchen_print_enabled = 1, print_stations = ?"),
            { SqlValue(QString::fromStdString(printStationsToJson({ grill }).dump())) });
        db.markWritten(QStringLiteral("stores"));
    }
    go(QStringLiteral("/settings/printer"));
    ASSERT_TRUE(reach(QStringLiteral("/settings/printer")));
    ASSERT_NE(find(QStringLiteral("printer-station-test-grill")), nullptr) << "the station is listed";
    // The page's own reads settle first.
    ASSERT_TRUE(journey::readsAtRest(interfaceConnection())) << "the page never came to rest";
    const QDateTime before = journey::journeyNow();
    std::vector<std::string> onTheInterfaceThread;
    {
        const StatementsSeen seen(interfaceConnection(), {}, StatementsSeen::Text::withValues);
        click(QStringLiteral("printer-station-test-grill"));
        ASSERT_TRUE(test::processEventsUntil([&] { return counter.closed == 1; }, 15000))
            << "the test ticket reaches the printer";
        onTheInterfaceThread = seen.containing({ "'printerSettings'", "FROM \"stores\"" });
    }
    const QDateTime after = journey::journeyNow();
    EXPECT_TRUE(onTheInterfaceThread.empty())
        << "read for the ticket on the interface thread:" << described(onTheInterfaceThread);
    const std::optional<StoreRow> store = loader().currentStore();
    ASSERT_TRUE(store);
    const printing::PrintLabels labels(QStringLiteral("en"));
    const AppLocalizations l = labels.l10n();
    // The ticket shows the minute it was sent at: the one before the click or the one after.
    std::vector<QByteArray> expected;
    for (const QDateTime& at : { before, after }) {
        const StationPrintJob job = printer_settings::stationTestJob(
            grill, l.kitchenTicketTest(grill.name), l.kitchenTicketTestLine(), l.localeName(), at, store->timezone);
        expected.push_back(tarlex::testing::rollJobOf(printing::stationTicketBlocks(job.data, labels), printer));
    }
    ASSERT_EQ(counter.jobs.size(), 1u);
    EXPECT_TRUE(counter.jobs[0] == expected[0] || counter.jobs[0] == expected[1])
        << "the printed ticket is the one the service's reads make";
}

} // namespace table_print_journey_test
