#include "add_printer_window.h"

#include "features/printer_settings/add_printer/view/a4_printer_list.h"
#include "features/printer_settings/add_printer/view/printer_entry_tile.h"
#include "l10n/app_locale.h"
#include "l10n/gen/app_localizations.h"
#include "l10n/l10n.h"
#include "platform/printing/print_backend.h"
#include "platform/printing/printer_failure.h"
#include "ui/controls/state_views.h"
#include "ui/theme_scope.h"

#include "support/event_loop.h"
#include "support/local_ipp_printer.h"
#include "support/scratch_cups.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QProcess>
#include <QTcpServer>
#include <QTest>

namespace tarlex::printer_settings {
namespace a4_printer_list_test {

using namespace tarlex::printing;

AppLocalizations en()
{
    return lookupAppLocalizations(AppLocale::fromTag(QStringLiteral("en")));
}

// A system source that answers when the test says so.
class HeldSource final : public PrinterRestorer {
public:
    void discover(DiscoverDone done, QObject*) override { calls.push_back(std::move(done)); }
    TransportPtr restore(const QString&, const QString&) const override { return nullptr; }
    std::vector<DiscoverDone> calls;
};

// A scan the test drives: each start is kept, and a cancelled one is seen as its handle going.
struct HeldScan {
    struct Run {
        std::function<void(const QString&)> onHost;
        std::function<void()> onEnd;
        std::shared_ptr<bool> cancelled = std::make_shared<bool>(false);
    };
    std::vector<Run> runs;
    HostScanner scanner()
    {
        return [this](std::function<void(const QString&)> onHost, std::function<void()> onEnd) {
            Run run { std::move(onHost), std::move(onEnd) };
            auto handle = std::make_unique<QObject>();
            QObject::connect(handle.get(), &QObject::destroyed, [flag = run.cancelled] { *flag = true; });
            runs.push_back(std::move(run));
            return handle;
        };
    }
};

struct ListWindow {
    QWidget window;
    std::shared_ptr<HeldSource> system = std::make_shared<HeldSource>();
    HeldScan scan;
    std::vector<TransportPtr> picked;
    int manual = 0;
    A4PrinterList* list = nullptr;

    explicit ListWindow(PrinterPlatform platform)
    {
        const AppLocale locale = AppLocale::fromTag(QStringLiteral("en"));
        new LocalizationScope(lookupAppLocalizations(locale), &window);
        applyTheme(window, ui::TarlexTheme::forLocale(ui::TarlexSurface::light, locale));
        A4ListParts parts;
        parts.platform = platform;
        parts.registry = std::make_shared<PrinterRegistry>(
            platform, std::vector<PrinterSource> { { PrinterSourceKind::system, system } });
        parts.scan = scan.scanner();
        parts.onPick = [this](TransportPtr t) { picked.push_back(std::move(t)); };
        parts.onManual = [this] { ++manual; };
        list = new A4PrinterList(std::move(parts), &window);
        window.resize(600, 800);
        list->resize(600, 800);
        window.show();
        test::drainEvents();
    }

    QStringList tiles()
    {
        test::drainEvents();
        QStringList keys;
        for (PrinterEntryTile* tile : list->findChildren<PrinterEntryTile*>()) {
            if (tile->isVisibleTo(list)) {
                keys << tile->objectName();
            }
        }
        return keys;
    }
    bool emptyNote()
    {
        test::drainEvents();
        for (QLabel* label : list->findChildren<QLabel*>(QStringLiteral("note-text"))) {
            if (label->isVisibleTo(list) && label->text() == en().printingA4EmptyNetwork()) {
                return true;
            }
        }
        return false;
    }
};

TEST(A4PrinterList, ThePlatformDecidesTheChoices)
{
    struct Case {
        PrinterPlatform platform;
        bool asksSystem;
        bool airPrint;
        bool network;
    };
    for (const Case& c :
        { Case { PrinterPlatform::web, false, false, false }, Case { PrinterPlatform::ios, false, true, true },
            Case { PrinterPlatform::android, false, false, true }, Case { PrinterPlatform::linux, true, false, true },
            Case { PrinterPlatform::windows, true, false, true } }) {
        SCOPED_TRACE(static_cast<int>(c.platform));
        ListWindow w(c.platform);
        EXPECT_EQ(w.system->calls.size(), c.asksSystem ? 1u : 0u);
        EXPECT_EQ(w.scan.runs.size(), c.network ? 1u : 0u);
        const QStringList tiles = w.tiles();
        EXPECT_EQ(tiles.first(), QStringLiteral("a4-dialog"));
        EXPECT_EQ(tiles.contains(QStringLiteral("a4-airprint")), c.airPrint);
        EXPECT_EQ(tiles.contains(QStringLiteral("printer-manual-ip")), c.network);
        if (c.asksSystem) {
            w.system->calls[0](
                { PdfPrinterChoice::dialog(),
                    PdfPrinterChoice::systemPrinter(QStringLiteral("Office"), QStringLiteral("Office")) },
                nullptr);
            EXPECT_TRUE(w.tiles().contains(QStringLiteral("a4-system-pdf:printer:Office")));
        }
    }
}

TEST(A4PrinterList, TheScanListsEachHostOnceAndSearchesAgainFromNothing)
{
    ListWindow w(PrinterPlatform::linux);
    ASSERT_EQ(w.scan.runs.size(), 1u);
    EXPECT_TRUE(w.list->scanning());
    EXPECT_FALSE(w.emptyNote()) << "no empty note while the scan runs";
    w.scan.runs[0].onHost(QStringLiteral("192.168.1.40"));
    w.scan.runs[0].onHost(QStringLiteral("192.168.1.41"));
    w.scan.runs[0].onHost(QStringLiteral("192.168.1.40"));
    EXPECT_EQ(w.list->hosts(), (QStringList { "192.168.1.40", "192.168.1.41" }));
    w.scan.runs[0].onEnd();
    EXPECT_FALSE(w.list->scanning());

    auto* tile = w.list->findChild<PrinterEntryTile*>(QStringLiteral("a4-host-192.168.1.41"));
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(tile->subtitle(), en().printingIppHint());
    QTest::mouseClick(tile, Qt::LeftButton, {}, tile->rect().center());
    ASSERT_EQ(w.picked.size(), 1u);
    EXPECT_EQ(w.picked[0]->id(), PdfPrinterChoice::ippId(QStringLiteral("192.168.1.41"), 631));

    w.list->scan();
    EXPECT_TRUE(w.list->hosts().isEmpty()) << "search again starts from an empty list";
    w.scan.runs[0].onHost(QStringLiteral("192.168.1.99"));
    EXPECT_TRUE(w.list->hosts().isEmpty()) << "hosts of the old scan do not mix in";
    w.scan.runs[1].onEnd();
    EXPECT_TRUE(w.emptyNote());

    // A failing system source leaves the list as it was.
    w.system->calls[0]({}, std::make_exception_ptr(PrinterException(PrinterFailureKind::unknown)));
    EXPECT_TRUE(w.list->systemPrinters().empty());
}

TEST(A4PrinterList, LeavingTheStepCancelsTheScan)
{
    auto w = std::make_unique<ListWindow>(PrinterPlatform::linux);
    const std::shared_ptr<bool> cancelled = w->scan.runs[0].cancelled;
    auto onHost = w->scan.runs[0].onHost;
    delete w->list;
    EXPECT_TRUE(*cancelled);
    onHost(QStringLiteral("192.168.1.40")); // a late answer reaches nothing
}

TEST(A4PrinterList, AScratchSpoolerQueueShowsAsASystemPrinter)
{
    test::ScratchCups cups;
    ASSERT_TRUE(cups.start()) << "the scratch cupsd did not start";
    QTcpServer sink;
    ASSERT_TRUE(sink.listen(QHostAddress::LocalHost));
    ASSERT_TRUE(cups.addRawQueue(QStringLiteral("Back_Office"), sink.serverPort()));
    test::AddPrinterWindow w({ .cupsServer = cups.server() });
    w.open();
    ASSERT_TRUE(w.click(QStringLiteral("printer-type-a4")));
    const QString key = QStringLiteral("a4-system-pdf:printer:Back_Office");
    ASSERT_TRUE(test::processEventsUntil([&] { return w.find(key) != nullptr; }, 30000));
    auto* tile = qobject_cast<PrinterEntryTile*>(w.find(key));
    EXPECT_EQ(tile->title(), QStringLiteral("Back Office"));
    EXPECT_EQ(tile->subtitle(), en().printingSystemPrinterHint());
    ASSERT_TRUE(w.click(key));
    ASSERT_NE(w.find(QStringLiteral("printer-candidate")), nullptr);
}

TEST(A4PrinterList, AnIppTestThatFellBackToTheMissingDialogIsAFailure)
{
    // Nothing listens on the typed port: IPP fails, and this build's print dialog sends nothing.
    quint16 closedPort = 0;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
        closedPort = probe.serverPort();
    }
    test::AddPrinterWindow w;
    w.open();
    ASSERT_TRUE(w.click(QStringLiteral("printer-type-a4")));
    ASSERT_TRUE(w.click(QStringLiteral("printer-manual-ip")));
    auto* port = w.find(QStringLiteral("printer-port"));
    ASSERT_NE(port, nullptr);
    w.type(QStringLiteral("printer-host"), QStringLiteral("127.0.0.1"));
    w.type(QStringLiteral("printer-port"), QString::number(closedPort));
    ASSERT_TRUE(w.click(QStringLiteral("printer-manual-next")));
    ASSERT_TRUE(w.click(QStringLiteral("candidate-test-print")));
    ASSERT_TRUE(
        test::processEventsUntil([&] { return !w.bannerText(QStringLiteral("test-failed")).isEmpty(); }, 40000));
    EXPECT_EQ(w.bannerText(QStringLiteral("test-failed")),
        en().printingFailUnsupported() + QLatin1Char(' ') + en().printingA4NetworkFail());
    EXPECT_EQ(w.find(QStringLiteral("test-sent")), nullptr) << "never shown as printed";
}

// The scan needs a private network to find anything: the test runs again inside a network
// namespace of its own, whose loopback carries a private /24 (10.77.0.5 is the device, 10.77.0.9
// the printer), so that every probe and the job stay on that loopback.
constexpr const char* kOwnNetwork = "TARLEX_TEST_OWN_NETWORK";

bool runInOwnNetwork(const char* testName, QString& output)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kOwnNetwork), QStringLiteral("1"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    const QString script = QStringLiteral(
        "ip link set lo up && ip addr add 10.77.0.5/24 dev lo && ip addr add 10.77.0.9/32 dev lo && exec \"$0\" \"$@\"");
    child.start(QStringLiteral("/usr/bin/unshare"),
        { QStringLiteral("-n"), QStringLiteral("/bin/sh"), QStringLiteral("-c"), script,
            QCoreApplication::applicationFilePath(),
            QStringLiteral("--gtest_filter=A4PrinterList.") + QString::fromLatin1(testName) });
    const bool finished = child.waitForFinished(120000);
    output = QString::fromUtf8(child.readAll());
    return finished && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0
        && output.contains(QStringLiteral("[  PASSED  ] 1 test"));
}

// Relays every connection to 10.77.0.9:631 to the IPP printer's own port on 127.0.0.1.
class Relay {
public:
    bool listen(quint16 target)
    {
        m_target = target;
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            while (QTcpSocket* in = m_server.nextPendingConnection()) {
                auto* out = new QTcpSocket(in);
                // What comes in before the way out is open waits in its socket.
                QObject::connect(in, &QTcpSocket::readyRead, out, [in, out] {
                    if (out->state() == QAbstractSocket::ConnectedState) {
                        out->write(in->readAll());
                    }
                });
                QObject::connect(out, &QTcpSocket::readyRead, in, [in, out] { in->write(out->readAll()); });
                QObject::connect(out, &QTcpSocket::connected, out, [in, out] { out->write(in->readAll()); });
                QObject::connect(in, &QTcpSocket::disconnected, in, [in] { in->deleteLater(); });
                QObject::connect(out, &QTcpSocket::disconnected, in, [in] { in->disconnectFromHost(); });
                out->connectToHost(QHostAddress::LocalHost, m_target);
            }
        });
        return m_server.listen(QHostAddress(QStringLiteral("10.77.0.9")), 631);
    }

private:
    QTcpServer m_server;
    quint16 m_target = 0;
};

TEST(A4PrinterList, TheScanFindsAnIppPrinterAndItsTestPagePrints)
{
    if (qEnvironmentVariableIsEmpty(kOwnNetwork)) {
        // A machine that grants no network namespace (a locked-down container) cannot host the
        // private network; the scan's own rules are covered with an injected connector above.
        if (QProcess::execute(QStringLiteral("/usr/bin/unshare"), { QStringLiteral("-n"), QStringLiteral("true") })
            != 0)
            GTEST_SKIP() << "no network namespace on this machine";
        QString output;
        EXPECT_TRUE(runInOwnNetwork("TheScanFindsAnIppPrinterAndItsTestPagePrints", output)) << output.toStdString();
        return;
    }
    test::LocalIppPrinter printer;
    ASSERT_TRUE(printer.start()) << "ippeveprinter did not start";
    Relay relay;
    ASSERT_TRUE(relay.listen(printer.port));
    test::AddPrinterWindow w(
        { .a4Scan = { [] { return QStringList { QStringLiteral("10.77.0.5") }; }, tcpProbeConnector() } });
    w.open();
    ASSERT_TRUE(w.click(QStringLiteral("printer-type-a4")));
    const QString key = QStringLiteral("a4-host-10.77.0.9");
    ASSERT_TRUE(test::processEventsUntil([&] { return w.find(key) != nullptr; }, 30000)) << "the scan found nothing";
    ASSERT_TRUE(w.click(key));
    ASSERT_TRUE(w.click(QStringLiteral("candidate-test-print")));
    ASSERT_TRUE(test::processEventsUntil(
        [&] {
            return !w.bannerText(QStringLiteral("test-sent")).isEmpty()
                || !w.bannerText(QStringLiteral("test-failed")).isEmpty();
        },
        60000));
    EXPECT_EQ(w.bannerText(QStringLiteral("test-sent")), en().printingTestSent())
        << w.bannerText(QStringLiteral("test-failed")).toStdString();
    EXPECT_EQ(w.find(QStringLiteral("test-dialog-fallback")), nullptr);
    EXPECT_TRUE(test::processEventsUntil(
        [&] { return !QDir(printer.spool()).entryList({ QStringLiteral("*.pdf") }, QDir::Files).isEmpty(); }, 10000))
        << "the printer keeps the page it printed";
}

} // namespace a4_printer_list_test
} // namespace tarlex::printer_settings
