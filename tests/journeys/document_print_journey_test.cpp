// The documents printed beside the sales: the shift's report from the close sheet at the till, a
// customer's statement from the customer's menu, a payslip from its page and the printer's test
// page from the printer settings. None reads the printer settings, the store or the document's
// data on the interface thread's connection: a report over a long shift or a customer's whole
// ledger held the screens for longer than a frame at two hundred thousand orders. What prints
// is what the print service's own reads make.

#include "journey.h"

#include "core/state/provider_container.h"
#include "data/db/app_database.h"
#include "data/providers/currency_repository_provider.h"
#include "data/providers/customer_repository_provider.h"
#include "data/providers/data_providers.h"
#include "data/providers/employee_repository_provider.h"
#include "data/providers/kv_repository_provider.h"
#include "data/providers/order_repository_provider.h"
#include "data/providers/payroll_repository_provider.h"
#include "data/providers/shift_repository_provider.h"
#include "data/providers/store_repository_provider.h"
#include "data/repositories/payroll_repository.h"
#include "platform/printing/escpos.h"
#include "platform/printing/print_labels.h"
#include "platform/printing/print_layout.h"
#include "platform/printing/printer_settings_store.h"
#include "platform/printing/test_page.h"
#include "reads_at_rest.h"
#include "services/print_service/print_data_loader.h"
#include "statements_seen.h"
#include "support/event_loop.h"
#include "support/loopback_printer.h"
#include "support/roll_job.h"

#include <QAction>
#include <QMenu>

#include <string>
#include <vector>

namespace document_print_journey_test {

using namespace tarlex;
using journey::described;
using journey::StatementsSeen;

const QString kCode = QStringLiteral("1234567890128");

// What every one of these documents reads around its data: the settings, the store and the
// currencies.
const std::vector<const char*> kAround { "'printerSettings'", "FROM \"stores\"", "FROM \"currencies\"" };

std::vector<const char*> withAround(std::vector<const char*> parts)
{
    parts.insert(parts.end(), kAround.begin(), kAround.end());
    return parts;
}

class DocumentPrint : public journey::Journey {
protected:
    sqlite3* interfaceConnection() { return container().read(appDatabaseProvider)->db().handle(); }

    // The receipt printer on the loopback, in English on an 80 mm roll, printing no sale by itself.
    printing::SavedPrinter savePrinter(const tarlex::testing::LoopbackPrinter& loopback)
    {
        printing::SavedPrinter roll = loopback.receiptRoll(QStringLiteral("Counter"));
        roll.autoPrint = false;
        roll.paper = printing::PaperSize::roll80;
        roll.locale = QStringLiteral("en");
        printing::savePrinterSettings(
            *container().read(kvRepositoryProvider), printing::PrinterSettings {}.upsert(roll, true));
        return roll;
    }

    PrintDataLoader loader()
    {
        state::ProviderContainer& c = container();
        return PrintDataLoader(c.read(appDatabaseProvider), c.read(storeRepositoryProvider),
            c.read(currencyRepositoryProvider), c.read(orderRepositoryProvider), c.read(customerRepositoryProvider),
            nullptr, c.read(shiftRepositoryProvider), c.read(payrollRepositoryProvider),
            c.read(employeeRepositoryProvider));
    }

    // Runs `print` as the user's click, watching the interface connection until `printer` has
    // its first job whole; the statements of `parts` that ran there.
    std::vector<std::string> printWatched(const tarlex::testing::LoopbackPrinter& printer,
        const std::vector<const char*>& parts, const std::function<void()>& print)
    {
        // The page's own reads settle first.
        EXPECT_TRUE(journey::readsAtRest(interfaceConnection())) << "the page never came to rest";
        const StatementsSeen seen(interfaceConnection(), {}, StatementsSeen::Text::withValues);
        print();
        EXPECT_TRUE(test::processEventsUntil([&] { return printer.closed == 1; }, 15000))
            << "the document reaches the printer";
        return seen.containing(parts);
    }

    void expectPrinted(const tarlex::testing::LoopbackPrinter& printer, const QByteArray& expected)
    {
        ASSERT_EQ(printer.jobs.size(), 1u);
        EXPECT_EQ(printer.jobs[0].size(), expected.size());
        EXPECT_TRUE(printer.jobs[0] == expected) << "the printed document is the one the service's reads make";
    }

    // The demo pharmacy in English, its owner signed in.
    void openTheDemoPharmacy()
    {
        startTheDemoPharmacy(QStringLiteral("en"));
        ASSERT_FALSE(HasFatalFailure());
        signInWithTheKeys(0, QStringLiteral("6058"));
    }
};

// A shift closed at the till from its chip: the report printed from the close sheet's last step
// reaches the receipt printer with the bytes the service's own reads make, none of them on the
// interface thread.
TEST_F(DocumentPrint, TheShiftReportPrintedFromTheCloseSheetReadsNothingOnTheInterfaceThread)
{
    start();
    setUpLocalShop(QStringLiteral("en"), QStringLiteral("Shop"), QStringLiteral("Sam"), QStringLiteral("1357"));
    switchShiftsOn();
    addProduct(QStringLiteral("Tea"), QStringLiteral("1050"), kCode, journey::kTypingGapMs);
    tarlex::testing::LoopbackPrinter counter;
    const printing::SavedPrinter printer = savePrinter(counter);
    sellAtTill(kCode, QStringLiteral("2000"));
    ASSERT_FALSE(HasFatalFailure());
    click(QStringLiteral("pos-success-new-sale"));
    ASSERT_TRUE(test::processEventsUntil([&] { return find(QStringLiteral("pos-success"), 50) == nullptr; }, 5000));
    click(QStringLiteral("pos-shift-chip"));
    ASSERT_NE(find(QStringLiteral("shift-sheet-close")), nullptr) << "the chip opens the running shift";
    click(QStringLiteral("shift-sheet-close"));
    ASSERT_NE(find(QStringLiteral("close-step-count")), nullptr);
    test::drainEvents();
    type(QStringLiteral("1250"));
    click(QStringLiteral("shift-close-next"));
    ASSERT_NE(find(QStringLiteral("close-step-review")), nullptr);
    click(QStringLiteral("shift-close-submit"));
    ASSERT_NE(find(QStringLiteral("shift-print-report")), nullptr) << "the shift is closed";
    const QString shift
        = scalar(QStringLiteral("SELECT id FROM cashier_shifts WHERE status_key = 'closed'")).toString();
    ASSERT_FALSE(shift.isEmpty());

    const std::vector<std::string> onTheInterfaceThread = printWatched(counter,
        withAround({ "cashier_shifts", "shift_cash_counts", "FROM \"orders\"", "FROM \"expenses\"",
            "customer_ledger_entries", "FROM \"members\"" }),
        [&] { click(QStringLiteral("shift-print-report")); });
    EXPECT_TRUE(onTheInterfaceThread.empty())
        << "read for the report on the interface thread:" << described(onTheInterfaceThread);
    const std::optional<printing::ShiftReportData> report = loader().shiftReport(shift);
    ASSERT_TRUE(report) << "the loader reads the shift";
    expectPrinted(counter,
        tarlex::testing::rollJobOf(shiftReportBlocks(*report, printing::PrintLabels(QStringLiteral("en"))), printer));
}

// A customer's statement chosen in the customer's menu reaches the receipt printer with the
// bytes the service's own reads make, none of them on the interface thread.
TEST_F(DocumentPrint, ACustomersStatementFromTheirMenuReadsNothingOnTheInterfaceThread)
{
    openTheDemoPharmacy();
    ASSERT_FALSE(HasFatalFailure());
    const QString customer = scalar(QStringLiteral("SELECT customer_id FROM customer_ledger_entries GROUP BY "
                                                   "customer_id ORDER BY COUNT(*) DESC, customer_id LIMIT 1"))
                                 .toString();
    ASSERT_FALSE(customer.isEmpty()) << "a demo customer has a ledger";
    tarlex::testing::LoopbackPrinter counter;
    const printing::SavedPrinter printer = savePrinter(counter);
    go(QStringLiteral("/customers/") + customer);
    ASSERT_TRUE(reach(QStringLiteral("/customers/") + customer));
    ASSERT_NE(find(QStringLiteral("customer-menu")), nullptr);

    const std::vector<std::string> onTheInterfaceThread
        = printWatched(counter, withAround({ "customer_ledger_entries", "FROM \"customers\"" }), [&] {
              click(QStringLiteral("customer-menu"));
              auto* menu = find<QMenu>(QStringLiteral("more-menu"));
              ASSERT_NE(menu, nullptr);
              QAction* print = nullptr;
              for (QAction* action : menu->actions())
                  if (action->objectName() == QStringLiteral("menu-print"))
                      print = action;
              ASSERT_NE(print, nullptr);
              clickAt(*menu, menu->actionGeometry(print).center());
          });
    EXPECT_TRUE(onTheInterfaceThread.empty())
        << "read for the statement on the interface thread:" << described(onTheInterfaceThread);
    const std::optional<printing::StatementData> statement = loader().statement(customer, journey::journeyNow());
    ASSERT_TRUE(statement) << "the loader reads the customer";
    expectPrinted(counter,
        tarlex::testing::rollJobOf(
            statementBlocks(*statement, printing::PrintLabels(QStringLiteral("en")), true), printer));
}

// The payslip of a salary paid out, printed from its page, reaches the receipt printer with the
// bytes the service's own reads make, none of them on the interface thread.
TEST_F(DocumentPrint, APayslipPrintedFromItsPageReadsNothingOnTheInterfaceThread)
{
    openTheDemoPharmacy();
    ASSERT_FALSE(HasFatalFailure());
    const QString employee
        = scalar(QStringLiteral("SELECT id FROM employees WHERE deleted_at IS NULL ORDER BY name LIMIT 1")).toString();
    ASSERT_FALSE(employee.isEmpty()) << "the demo has employees";
    PayrollRepository& payroll = *container().read(payrollRepositoryProvider);
    static_cast<void>(payroll.payout(employee, payroll.currentMonth()));
    const QString payout = scalar(QStringLiteral("SELECT id FROM salary_payouts LIMIT 1")).toString();
    ASSERT_FALSE(payout.isEmpty());
    tarlex::testing::LoopbackPrinter counter;
    const printing::SavedPrinter printer = savePrinter(counter);
    go(QStringLiteral("/payroll/payout/") + payout);
    ASSERT_TRUE(reach(QStringLiteral("/payroll/payout/") + payout));
    ASSERT_NE(find(QStringLiteral("payslip-sheet")), nullptr);

    const std::vector<std::string> onTheInterfaceThread = printWatched(counter,
        withAround({ "salary_payouts", "employee_advances", "FROM \"employees\"", "FROM \"members\"" }),
        [&] { click(QStringLiteral("kpage-primary")); });
    EXPECT_TRUE(onTheInterfaceThread.empty())
        << "read for the payslip on the interface thread:" << described(onTheInterfaceThread);
    const std::optional<printing::PayslipData> slip = loader().payslip(payout);
    ASSERT_TRUE(slip) << "the loader reads the payout";
    expectPrinted(counter,
        tarlex::testing::rollJobOf(payslipBlocks(*slip, printing::PrintLabels(QStringLiteral("en")), true), printer));
}

// The test page from the printer settings reaches the receipt printer with the store's name and
// currency as the service's own read finds them, nothing of it read on the interface thread.
TEST_F(DocumentPrint, TheTestPageFromThePrinterSettingsReadsNothingOnTheInterfaceThread)
{
    openTheDemoPharmacy();
    ASSERT_FALSE(HasFatalFailure());
    tarlex::testing::LoopbackPrinter counter;
    const printing::SavedPrinter printer = savePrinter(counter);
    go(QStringLiteral("/settings/printer"));
    ASSERT_TRUE(reach(QStringLiteral("/settings/printer")));
    ASSERT_NE(find(QStringLiteral("kpage-primary")), nullptr);

    const QDateTime before = journey::journeyNow();
    const std::vector<std::string> onTheInterfaceThread
        = printWatched(counter, kAround, [&] { click(QStringLiteral("kpage-primary")); });
    const QDateTime after = journey::journeyNow();
    EXPECT_TRUE(onTheInterfaceThread.empty())
        << "read for the test page on the interface thread:" << described(onTheInterfaceThread);
    const std::optional<StoreRow> store = loader().currentStore();
    ASSERT_TRUE(store);
    loader().registerCurrencies();
    const printing::PrintLabels labels(QStringLiteral("en"));
    // The page shows the minute it was printed at: the one before the click or the one after.
    std::vector<QByteArray> expected;
    for (const QDateTime& at : { before, after }) {
        const printing::TestPageData data = printing::testPageData(printer, labels, store->primaryCurrencyCode, at,
            printing::PaperSize::roll80, store->name, printTimeZone(store));
        expected.push_back(tarlex::testing::rollJobOf(printing::testPageBlocks(data, labels, std::nullopt), printer));
    }
    ASSERT_EQ(counter.jobs.size(), 1u);
    EXPECT_TRUE(counter.jobs[0] == expected[0] || counter.jobs[0] == expected[1])
        << "the printed test page is the one the service's reads make";
}

} // namespace document_print_journey_test
