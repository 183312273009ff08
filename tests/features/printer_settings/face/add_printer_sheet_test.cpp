/*
 * Walks the add printer flow from the first choice to the stored settings, with a loopback socket
 * as the printer. The tests click widgets by key through AddPrinterWindow, wait for a banner, a
 * dialog or the closing sheet, and then check the settings read back with storedSettings.
 * EscPosPrinter records what comes over the wire, while expectedTestPage sends the same page into
 * CatchingTransport, so that the two can be compared. Printing and saving finish through the event
 * loop, so the tests wait on a condition with a time limit.
 */
#include "features/printer_settings/add_printer/add_printer_window.h"

#include "data/db/app_database.h"
#include "data/providers/data_providers.h"
#include "data/providers/kv_repository_provider.h"
#include "features/printer_settings/add_printer/flow/add_printer_flow.h"
#include "features/printer_settings/face/add_printer_sheet.h"
#include "features/printer_settings/view/printer_settings_screen.h"
#include "l10n/app_locale.h"
#include "l10n/gen/app_localizations.h"
#include "platform/printing/printer_settings_store.h"
#include "services/print_service/print_service_providers.h"
#include "ui/controls/adaptive_sheet.h"
#include "ui/controls/app_button.h"
#include "ui/controls/confirm_dialog.h"
#include "ui/controls/text_field.h"

#include "support/event_loop.h"
#include "support/loopback_server.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

namespace tarlex::printer_settings {
namespace add_printer_sheet_test {

using namespace tarlex::printing;

AppLocalizations en()
{
    return lookupAppLocalizations(AppLocale::fromTag(QStringLiteral("en")));
}

// A raw receipt printer on loopback: it keeps every byte of each job until the sender closes.
class EscPosPrinter {
public:
    EscPosPrinter()
    {
        // No port is given, so the system picks a free one; tests must read it from port().
        EXPECT_TRUE(m_server.listen(QHostAddress::LocalHost));
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            while (QTcpSocket* peer = m_server.nextPendingConnection()) {
                // A job is added on connection, before any byte, so jobs.size() counts
                // connections. The handlers keep the index and not a reference, because a later
                // connection may move the vector's elements.
                jobs.emplace_back();
                const std::size_t job = jobs.size() - 1;
                QObject::connect(
                    peer, &QTcpSocket::readyRead, peer, [this, peer, job] { jobs[job] += peer->readAll(); });
                QObject::connect(peer, &QTcpSocket::disconnected, peer, [this, peer, job] {
                    // Bytes still in the buffer are read before closed goes up, so a job is
                    // complete once it has been counted.
                    jobs[job] += peer->readAll();
                    ++closed;
                    // Deleted later because the socket is still emitting its own signal here.
                    peer->deleteLater();
                });
            }
        });
    }
    // The destructor's body runs while jobs and closed still exist, so a disconnect handler that
    // fires now can still use them.
    ~EscPosPrinter() { test::cutPeerConnections(m_server); }

    quint16 port() const { return m_server.serverPort(); }
    std::vector<QByteArray> jobs;
    int closed = 0;

private:
    QTcpServer m_server;
};

// The bytes the print service makes of the test page for this printer, caught before any wire.
class CatchingTransport final : public PrinterTransport {
public:
    explicit CatchingTransport(QString id)
        : m_id(std::move(id))
    {
    }
    QString id() const override { return m_id; }
    QString label() const override { return {}; }
    PrinterConnection connection() const override { return PrinterConnection::network; }
    // Keeps the last write only, so it suits a page sent in one piece. The interface makes write
    // const, which is why bytes is mutable. Success is reported through reportLater with a null
    // exception.
    void write(const QByteArray& data, PrintDone done, QObject* context) const override
    {
        bytes = data;
        reportLater(context, std::move(done), nullptr);
    }
    mutable QByteArray bytes;

private:
    QString m_id;
};

// Prints through the same service as the flow does, so the comparison shows what the wire lost or
// added, not whether the page itself is right. A print that does not finish in 10 seconds fails
// the test, but the function still returns what was caught.
QByteArray expectedTestPage(state::ProviderContainer& container, const SavedPrinter& printer)
{
    auto catching = std::make_shared<CatchingTransport>(printer.id);
    bool done = false;
    container.read(tarlexPrintServiceProvider)->printTestPageOn(printer, catching, [&](PrintResult) { done = true; });
    EXPECT_TRUE(test::processEventsUntil([&] { return done; }, 10000));
    return catching->bytes;
}

// Parses the stored JSON anew on each call, so it shows what was saved and not what a widget or
// the flow holds.
PrinterSettings storedSettings(state::ProviderContainer& container)
{
    return PrinterSettings::fromJson(container.read(kvRepositoryProvider)->preferences().printerSettings().get());
}

TEST(AddPrinterSheet, ANewUserAddsAReceiptPrinterByItsAddress)
{
    test::AddPrinterWindow w;
    EscPosPrinter printer;
    w.open();
    ASSERT_NE(w.sheet(), nullptr);
    ASSERT_TRUE(w.click(QStringLiteral("printer-type-receipt")));
    ASSERT_TRUE(w.click(QStringLiteral("printer-manual-ip")));
    auto* port = qobject_cast<ui::KTextField*>(w.find(QStringLiteral("printer-port")));
    ASSERT_NE(port, nullptr);
    EXPECT_EQ(port->text(), QStringLiteral("9100"));

    // A wrong address goes nowhere: the fields say why.
    w.type(QStringLiteral("printer-host"), QStringLiteral("192.168.1.300"));
    // The click itself succeeds, as the button is enabled; the refusal shows in the host field,
    // which is still there, and in the printer having seen no connection.
    ASSERT_TRUE(w.click(QStringLiteral("printer-manual-next")));
    auto* host = qobject_cast<ui::KTextField*>(w.find(QStringLiteral("printer-host")));
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(host->errorShown(), en().printingHostInvalid());
    EXPECT_EQ(printer.jobs.size(), 0u);

    // The spaces must be gone by the time the id is built: the saved id below holds the bare
    // address.
    w.type(QStringLiteral("printer-host"), QStringLiteral(" 127.0.0.1 "));
    w.type(QStringLiteral("printer-port"), QString::number(printer.port()));
    ASSERT_TRUE(w.click(QStringLiteral("printer-manual-next")));
    ASSERT_NE(w.find(QStringLiteral("printer-candidate")), nullptr);
    const QString id = QStringLiteral("network:127.0.0.1:%1").arg(printer.port());

    ASSERT_TRUE(w.click(QStringLiteral("candidate-test-print")));
    // On a timeout the text of the failure banner goes into the test's message, so the reason can
    // be read there.
    ASSERT_TRUE(test::processEventsUntil([&] { return !w.bannerText(QStringLiteral("test-sent")).isEmpty(); }, 15000))
        << w.bannerText(QStringLiteral("test-failed")).toStdString();
    EXPECT_EQ(w.bannerText(QStringLiteral("test-sent")), en().printingTestAskQuestion());
    // The sent banner can show before the printer's side has seen the connection close, so the
    // bytes are compared only after this second wait.
    ASSERT_TRUE(test::processEventsUntil([&] { return printer.closed == 1; }, 10000));
    ASSERT_EQ(printer.jobs.size(), 1u);
    // Nothing has been saved yet, so the expected printer is built from the transport that the
    // registry resolves for the id.
    SavedPrinter expected
        = SavedPrinter::fromTransport(*w.registry()->resolve(id, {}, std::nullopt), PrinterType::receipt);
    EXPECT_EQ(printer.jobs[0], expectedTestPage(w.container(), expected)) << "the test page arrives byte for byte";
    // ESC @ is the ESC/POS command that initialises the printer, so settings left by an earlier
    // job do not affect the page.
    EXPECT_TRUE(printer.jobs[0].startsWith(QByteArrayLiteral("\x1b@")));

    ASSERT_TRUE(w.click(QStringLiteral("test-came-out-yes")));
    // The switch to A4 is not offered once the page is said to have come out right.
    EXPECT_EQ(w.find(QStringLiteral("switch-to-a4")), nullptr);
    ASSERT_TRUE(w.click(QStringLiteral("candidate-save")));
    ASSERT_TRUE(test::processEventsUntil([&] { return w.closed(); }, 5000));
    ASSERT_TRUE(w.result().has_value());
    EXPECT_EQ(w.result()->id, id);
    const PrinterSettings settings = storedSettings(w.container());
    ASSERT_TRUE(settings.receiptPrinter().has_value());
    EXPECT_EQ(settings.receiptPrinter()->id, id);
    EXPECT_EQ(settings.printers.size(), 1u);
    EXPECT_EQ(settings.receiptPrinter()->kind, PrinterKind::escPos);
}

// Answers the confirm dialog that is open or opens within 15 seconds. The dialog follows printing
// or an earlier answer, so it may not exist yet when this is called.
void answer(test::AddPrinterWindow& w, bool confirm)
{
    ASSERT_TRUE(test::processEventsUntil([&] { return w.window().findChild<ui::ConfirmDialog*>() != nullptr; }, 15000));
    ui::ConfirmDialog* dialog = w.window().findChild<ui::ConfirmDialog*>();
    ui::AppButton* button = confirm ? dialog->confirmButton() : dialog->cancelButton();
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    test::drainEvents();
    // Delivers pending deletions outright, as plain event processing can leave them waiting.
    // Otherwise the next call of answer() could find the old dialog still in the window and click
    // that one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// From the printer settings page: the flow adds the receipt printer, and the page's own test
// turns it into the A4 printer of that host in its place, roles and stations included.
TEST(AddPrinterSheet, ThePageAddsTheReceiptPrinterAndSwitchesItToA4InPlace)
{
    test::AddPrinterWindow w({ .size = QSize(1200, 900), .pageFor = "OWNER" });
    auto* page = dynamic_cast<PrinterSettingsScreen*>(w.page());
    ASSERT_NE(page, nullptr);
    EscPosPrinter printer;
    // The page opens the flow itself, so w.open() is not called; the clicks below land in the
    // sheet that the page opened.
    page->add();
    test::drainEvents();
    ASSERT_TRUE(w.click(QStringLiteral("printer-type-receipt")));
    ASSERT_TRUE(w.click(QStringLiteral("printer-manual-ip")));
    w.type(QStringLiteral("printer-host"), QStringLiteral("127.0.0.1"));
    w.type(QStringLiteral("printer-port"), QString::number(printer.port()));
    ASSERT_TRUE(w.click(QStringLiteral("printer-manual-next")));
    ASSERT_TRUE(w.click(QStringLiteral("candidate-save")));
    const QString id = QStringLiteral("network:127.0.0.1:%1").arg(printer.port());
    // The page selects the new printer once the save has come through, so this wait also covers
    // the store.
    ASSERT_TRUE(test::processEventsUntil([&] { return page->selectedId() == id; }, 5000));
    EXPECT_EQ(storedSettings(w.container()).receiptPrinter()->id, id) << "the page shows it as the receipt printer";
    // Gives the printer a station before the switch, so that there is a second reference besides
    // the receipt role to carry over.
    updatePrinterSettings(*w.container().read(kvRepositoryProvider),
        [&](PrinterSettings s) { return s.assignStation(QStringLiteral("grill"), id); });
    test::drainEvents();

    page->printTest();
    // The flow printed no test page here, so the first closed connection is the page's own test.
    ASSERT_TRUE(test::processEventsUntil([&] { return printer.closed == 1; }, 15000));
    answer(w, false); // it did not come out right
    answer(w, true); // switch it to the A4 printer
    // The A4 printer is on port 631 of the same host, so its id differs from the raw one and each
    // stored reference has to be rewritten.
    const QString ippId = PdfPrinterChoice::ippId(QStringLiteral("127.0.0.1"), 631);
    const PrinterSettings settings = storedSettings(w.container());
    // One printer, not two: the A4 entry takes the raw one's place. The receipt role and the grill
    // station below follow it, so neither points to an id that is gone.
    ASSERT_EQ(settings.printers.size(), 1u);
    EXPECT_EQ(settings.printers[0].id, ippId);
    EXPECT_EQ(settings.printers[0].type, PrinterType::a4);
    EXPECT_EQ(settings.receiptPrinter()->id, ippId);
    EXPECT_EQ(settings.stations.at(QStringLiteral("grill")), ippId);
}

TEST(AddPrinterSheet, AnOfficePrinterOnTheRawPortIsSavedAsTheA4PrinterOfThatHost)
{
    test::AddPrinterWindow w;
    EscPosPrinter printer;
    // A raw printer of that host was saved before, and the kitchen prints on it.
    const QString rawId = QStringLiteral("network:127.0.0.1:%1").arg(printer.port());
    SavedPrinter raw = SavedPrinter::fromTransport(
        NetworkPrinterTransport(QStringLiteral("127.0.0.1"), printer.port(), {}), PrinterType::receipt);
    // Puts the raw printer in the kitchen role beforehand, which lets the end of the test tell a
    // changed role from an untouched one.
    updatePrinterSettings(*w.container().read(kvRepositoryProvider),
        [&](PrinterSettings s) { return s.upsert(raw, true).assign(PrinterRole::kitchen, rawId); });

    w.open();
    ASSERT_TRUE(w.click(QStringLiteral("printer-type-receipt")));
    ASSERT_TRUE(w.click(QStringLiteral("printer-manual-ip")));
    w.type(QStringLiteral("printer-host"), QStringLiteral("127.0.0.1"));
    w.type(QStringLiteral("printer-port"), QString::number(printer.port()));
    ASSERT_TRUE(w.click(QStringLiteral("printer-manual-next")));
    ASSERT_TRUE(w.click(QStringLiteral("candidate-test-print")));
    ASSERT_TRUE(test::processEventsUntil([&] { return w.find(QStringLiteral("test-came-out-no")) != nullptr; }, 15000));
    ASSERT_TRUE(w.click(QStringLiteral("test-came-out-no")));
    EXPECT_EQ(w.bannerText(QStringLiteral("test-came-out-hint")), en().printingTestAskNoHint());
    ASSERT_TRUE(w.click(QStringLiteral("switch-to-a4")));
    // The switch makes a new candidate, so the sent banner and the answer given for the raw one no
    // longer apply.
    EXPECT_EQ(w.find(QStringLiteral("test-sent")), nullptr) << "a fresh, untested candidate";
    ASSERT_NE(w.find(QStringLiteral("printer-paper-a4")), nullptr);
    // The choice of paper follows the printer's type: the receipt width is gone and sheet sizes
    // are offered.
    EXPECT_EQ(w.find(QStringLiteral("printer-paper-80")), nullptr);
    ASSERT_TRUE(w.click(QStringLiteral("printer-paper-a5")));

    ASSERT_TRUE(w.click(QStringLiteral("candidate-save")));
    ASSERT_TRUE(test::processEventsUntil([&] { return w.closed(); }, 5000));
    const QString ippId = PdfPrinterChoice::ippId(QStringLiteral("127.0.0.1"), 631);
    ASSERT_TRUE(w.result().has_value());
    EXPECT_EQ(w.result()->id, ippId);
    EXPECT_EQ(w.result()->type, PrinterType::a4);
    EXPECT_EQ(w.result()->paper, PaperSize::a5) << "the paper chosen on the candidate is saved";
    const PrinterSettings settings = storedSettings(w.container());
    ASSERT_TRUE(settings.receiptPrinter().has_value());
    EXPECT_EQ(settings.receiptPrinter()->id, ippId) << "an A4 printer saved here prints the receipts";
    // Unlike the switch on the settings page, which replaces the printer wherever it is used, the
    // flow adds the A4 printer and leaves the raw one to the kitchen.
    EXPECT_EQ(settings.kitchenPrinter()->id, rawId) << "the flow changes no other role";
}

TEST(AddPrinterSheet, AFailingStoreKeepsTheSheetOpenWithTheFailure)
{
    test::AddPrinterWindow w;
    w.open();
    ASSERT_TRUE(w.click(QStringLiteral("printer-type-a4")));
    // This choice needs no address and no scan, so the save is the one step left that can fail.
    ASSERT_TRUE(w.click(QStringLiteral("a4-dialog")));
    // The settings store goes read-only under the flow.
    w.container().read(appDatabaseProvider)->db().execute(QStringLiteral("PRAGMA query_only = ON"));
    // With query_only on, SQLite refuses writes on this connection but still answers reads, so the
    // flow keeps working up to the save.
    ASSERT_TRUE(w.click(QStringLiteral("candidate-save")));
    ASSERT_TRUE(test::processEventsUntil([&] { return !w.bannerText(QStringLiteral("save-failed")).isEmpty(); }, 5000));
    EXPECT_EQ(w.bannerText(QStringLiteral("save-failed")), en().printingSaveFailed());
    EXPECT_FALSE(w.closed());
    auto* save = w.find(QStringLiteral("candidate-save"));
    ASSERT_NE(save, nullptr);
    EXPECT_TRUE(save->isEnabled()) << "the busy state ended";
    w.container().read(appDatabaseProvider)->db().execute(QStringLiteral("PRAGMA query_only = OFF"));
    // The same sheet is used again without choosing anew, so the candidate must have outlived the
    // failed save.
    ASSERT_TRUE(w.click(QStringLiteral("candidate-save")));
    ASSERT_TRUE(test::processEventsUntil([&] { return w.closed(); }, 5000));
    EXPECT_EQ(storedSettings(w.container()).receiptPrinter()->kind, PrinterKind::dialog);
}

TEST(AddPrinterSheet, DismissingStoresNothing)
{
    test::AddPrinterWindow w;
    w.open();
    ASSERT_TRUE(w.click(QStringLiteral("printer-type-a4")));
    ASSERT_TRUE(w.click(QStringLiteral("a4-dialog")));
    // Closed with a candidate chosen but not saved. A closed sheet without a result is how a
    // dismissal differs from a save.
    w.sheet()->close();
    test::drainEvents();
    EXPECT_TRUE(w.closed());
    EXPECT_FALSE(w.result().has_value());
    EXPECT_TRUE(storedSettings(w.container()).printers.empty());
}

} // namespace add_printer_sheet_test
} // namespace tarlex::printer_settings
