// A sale's receipt as the till prints it: by itself after the sale is booked on a receipt
// printer set to print each sale, and through the system's print dialog from the success view
// when no printer is set up. Neither reads the printer settings, the store or the order on the
// interface thread's connection: at a million products those reads held the till for longer
// than a frame right after the booking had held it. The receipt printed is the one the print
// service's own reads make.

#include "journey.h"

#include "core/state/provider_container.h"
#include "data/db/app_database.h"
#include "data/providers/currency_repository_provider.h"
#include "data/providers/customer_repository_provider.h"
#include "data/providers/data_providers.h"
#include "data/providers/kv_repository_provider.h"
#include "data/providers/order_repository_provider.h"
#include "data/providers/store_repository_provider.h"
#include "platform/printing/escpos.h"
#include "platform/printing/print_labels.h"
#include "platform/printing/print_layout.h"
#include "platform/printing/printer_settings_store.h"
#include "platform/printing/receipt_blocks.h"
#include "reads_at_rest.h"
#include "services/print_service/print_data_loader.h"
#include "support/event_loop.h"
#include "support/loopback_printer.h"
#include "support/roll_job.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include <sqlite3.h>

#include <string>
#include <vector>

namespace sale_print_journey_test {

using namespace tarlex;
using journey::described;

namespace {

const QString kCode = QStringLiteral("1234567890128");

// The statements a connection runs while this lives, as they ran with their values bound.
class StatementsSeen {
public:
    explicit StatementsSeen(sqlite3* db)
        : m_db(db)
    {
        sqlite3_trace_v2(m_db, SQLITE_TRACE_STMT, &StatementsSeen::onStatement, this);
    }
    ~StatementsSeen() { sqlite3_trace_v2(m_db, 0, nullptr, nullptr); }
    StatementsSeen(const StatementsSeen&) = delete;
    StatementsSeen& operator=(const StatementsSeen&) = delete;

    const std::vector<std::string>& statements() const { return m_statements; }

private:
    static int onStatement(unsigned, void* context, void* statement, void*)
    {
        char* text = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(statement));
        if (text)
            static_cast<StatementsSeen*>(context)->m_statements.emplace_back(text);
        sqlite3_free(text);
        return 0;
    }

    sqlite3* m_db;
    std::vector<std::string> m_statements;
};

// Whether a statement reads what a receipt is made of: the store, the order with its lines and
// payments, the people and products around it, and with `settings` the printer settings. The
// till's own reads after a sale (its tiles, the quick list, the cart it saves) are other
// statements.
bool readsForAReceipt(const std::string& sql, bool settings)
{
    if (settings && sql.find("'printerSettings'") != std::string::npos)
        return true;
    for (const char* part : { "FROM \"stores\"", "FROM \"orders\"", "order_items", "order_payments", "FROM \"members\"",
             "FROM \"terminals\"", "FROM \"customers\"", "FROM \"currencies\"", "product_prices", "FROM products",
             "store_units", "'appMode'" }) {
        if (sql.find(part) != std::string::npos)
            return true;
    }
    return false;
}

std::vector<std::string> receiptReadsOf(const std::vector<std::string>& statements, bool settings = true)
{
    std::vector<std::string> found;
    for (const std::string& sql : statements) {
        if (readsForAReceipt(sql, settings))
            found.push_back(sql);
    }
    return found;
}

class SalePrint : public journey::Journey {
protected:
    void SetUp() override
    {
        start();
        setUpLocalShop(QStringLiteral("en"), QStringLiteral("Shop"), QStringLiteral("Sam"), QStringLiteral("1357"));
        addProduct(QStringLiteral("Tea"), QStringLiteral("1050"), kCode, journey::kTypingGapMs);
    }

    sqlite3* interfaceConnection() { return container().read(appDatabaseProvider)->db().handle(); }

    // The job the ESC/POS encoder makes for the receipt of `orderId` as the print service's
    // loader reads it on this thread, in English on an 80 mm roll.
    QByteArray expectedJob(const QString& orderId, const printing::SavedPrinter& printer)
    {
        state::ProviderContainer& c = container();
        const PrintDataLoader loader(c.read(appDatabaseProvider), c.read(storeRepositoryProvider),
            c.read(currencyRepositoryProvider), c.read(orderRepositoryProvider), c.read(customerRepositoryProvider),
            nullptr);
        const std::optional<ReceiptSource> source = loader.receipt(orderId, QStringLiteral("en"), 80);
        EXPECT_TRUE(source) << "the loader reads the sale";
        if (!source)
            return {};
        const printing::PrintLabels labels(QStringLiteral("en"));
        return tarlex::testing::rollJobOf(receiptBlocks(source->build(false), labels, std::nullopt, 0), printer);
    }
};

} // namespace

// A receipt printer that prints each sale by itself: the sale's receipt reaches it, with the
// bytes the service's own reads make, and none of its reads runs on the interface thread.
TEST_F(SalePrint, TheReceiptAfterASaleReadsNothingOnTheInterfaceThread)
{
    tarlex::testing::LoopbackPrinter printer;
    printing::SavedPrinter roll = printer.receiptRoll(QStringLiteral("Counter"));
    roll.autoPrint = true;
    roll.locale = QStringLiteral("en");
    printing::savePrinterSettings(
        *container().read(kvRepositoryProvider), printing::PrinterSettings {}.upsert(roll, true));

    payAtTill(kCode, QStringLiteral("2000"));
    ASSERT_FALSE(HasFatalFailure());
    std::vector<std::string> onTheInterfaceThread;
    {
        const StatementsSeen seen(interfaceConnection());
        click(QStringLiteral("pos-confirm"));
        ASSERT_NE(find(QStringLiteral("pos-success"), 15000), nullptr) << "the sale is booked";
        ASSERT_TRUE(test::processEventsUntil([&] { return printer.closed == 1; }, 15000))
            << "the receipt reaches the printer by itself";
        // The till watches the printer settings, and its watch reads them again after the sale's
        // commit: here the settings' read cannot be told from the print's. The dialog's journey
        // below sees that the print reads no settings on this thread.
        onTheInterfaceThread = receiptReadsOf(seen.statements(), false);
    }
    EXPECT_TRUE(onTheInterfaceThread.empty())
        << "read for the receipt on the interface thread:" << described(onTheInterfaceThread);
    ASSERT_EQ(printer.jobs.size(), 1u);
    const QString orderId = scalar(QStringLiteral("SELECT id FROM orders")).toString();
    ASSERT_FALSE(orderId.isEmpty());
    const QByteArray expected = expectedJob(orderId, roll);
    EXPECT_EQ(printer.jobs[0].size(), expected.size());
    EXPECT_TRUE(printer.jobs[0] == expected) << "the printed receipt is the one the service's reads make";
}

// No printer set up: the success view's print opens the system's print dialog, and nothing is
// read on the interface thread on the way there.
TEST_F(SalePrint, ThePrintDialogFromTheSuccessViewReadsNothingOnTheInterfaceThread)
{
    sellAtTill(kCode, QStringLiteral("2000"));
    ASSERT_FALSE(HasFatalFailure());
    // The sale's own echoes settle first: the till reads its page and its quick list again.
    ASSERT_TRUE(journey::readsAtRest(interfaceConnection())) << "the till never came to rest";
    std::vector<std::string> onTheInterfaceThread;
    QPointer<QWidget> dialog;
    {
        const StatementsSeen seen(interfaceConnection());
        click(QStringLiteral("pos-success-print"));
        dialog = dialogOf("QPrintDialog");
        onTheInterfaceThread = receiptReadsOf(seen.statements());
    }
    ASSERT_NE(dialog, nullptr) << "the system's print dialog opens";
    EXPECT_TRUE(onTheInterfaceThread.empty())
        << "read for the receipt on the interface thread:" << described(onTheInterfaceThread);
    key(Qt::Key_Escape);
    ASSERT_TRUE(test::processEventsUntil([&] { return !dialog || !dialog->isVisible(); }, 5000));
    ASSERT_NE(find(QStringLiteral("pos-success")), nullptr) << "the success view stays";
}

// No receipt printer set up: after the sale, once the notice about it has gone, the success
// view still leads to the printer set-up, by Tab and Return as by a click. With a receipt
// printer it offers no such way.
TEST_F(SalePrint, WithoutAPrinterTheSuccessViewLeadsToThePrinterSetUpByTheKeys)
{
    sellAtTill(kCode, QStringLiteral("2000"));
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_NE(find(QStringLiteral("pos-success-printer-setup")), nullptr) << "the way to the printer set-up";
    const QString wanted = QStringLiteral("pos-success-printer-setup");
    for (int tab = 0; tab < 10 && (!focused() || focused()->objectName() != wanted); ++tab)
        key(Qt::Key_Tab);
    ASSERT_NE(focused(), nullptr);
    ASSERT_EQ(focused()->objectName(), wanted) << "reached by Tab";
    key(Qt::Key_Return);
    ASSERT_TRUE(reach(QStringLiteral("/settings/printer"))) << "at " << location().toStdString();
    EXPECT_EQ(find(QStringLiteral("pos-success"), 0), nullptr) << "the sale's sheet closed on the way";

    tarlex::testing::LoopbackPrinter printer;
    printing::SavedPrinter roll = printer.receiptRoll(QStringLiteral("Counter"));
    roll.locale = QStringLiteral("en");
    printing::savePrinterSettings(
        *container().read(kvRepositoryProvider), printing::PrinterSettings {}.upsert(roll, true));
    sellAtTill(kCode, QStringLiteral("2000"));
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_NE(find(QStringLiteral("pos-success-new-sale")), nullptr);
    EXPECT_EQ(find(QStringLiteral("pos-success-printer-setup"), 0), nullptr) << "a receipt printer is set";
}

// No printer set up: the print dialog from the success view, confirmed with its file as the
// target, writes the receipt into that file, and the success view says where it went rather
// than only that it printed.
TEST_F(SalePrint, AReceiptPrintedIntoAFileSaysWhereTheFileWent)
{
    sellAtTill(kCode, QStringLiteral("2000"));
    ASSERT_FALSE(HasFatalFailure());
    click(QStringLiteral("pos-success-print"));
    QPointer<QWidget> dialog = dialogOf("QPrintDialog");
    ASSERT_NE(dialog, nullptr) << "the system's print dialog opens";
    // The dialog's own choice of target: a file, when this machine has no print queue.
    auto* printers = dialog->findChild<QComboBox*>(QStringLiteral("printers"));
    ASSERT_NE(printers, nullptr);
    if (printers->currentIndex() != printers->count() - 1)
        GTEST_SKIP() << "this machine has a print queue; the dialog prints to it";
    auto* target = dialog->findChild<QLineEdit*>(QStringLiteral("filename"));
    ASSERT_NE(target, nullptr);
    // A new file in the home folder, typed into the dialog's field for it.
    const QString file = QDir::cleanPath(home() + QStringLiteral("/receipt.pdf"));
    clickAt(*target);
    ASSERT_EQ(focused(), target) << where();
    key(Qt::Key_A, Qt::ControlModifier);
    type(file);
    ASSERT_EQ(target->text(), file);
    auto* buttons = dialog->findChild<QDialogButtonBox*>();
    ASSERT_NE(buttons, nullptr);
    ASSERT_NE(buttons->button(QDialogButtonBox::Ok), nullptr);
    clickAt(*buttons->button(QDialogButtonBox::Ok));
    ASSERT_TRUE(test::processEventsUntil([&] { return !dialog || !dialog->isVisible(); }, 5000));
    const auto status = [this] {
        auto* label = find<QLabel>(QStringLiteral("pos-success-receipt-status"), 0);
        return label ? label->text() : QString();
    };
    EXPECT_TRUE(test::processEventsUntil([&] { return status().contains(file); }, 10000))
        << "the success view reads: " << status().toStdString();
    EXPECT_TRUE(status().startsWith(QStringLiteral("Saved as a PDF: "))) << status().toStdString();
    EXPECT_GT(QFileInfo(file).size(), 0) << "the receipt is in the file";
}

} // namespace sale_print_journey_test
