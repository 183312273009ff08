/*
 * Tests Windows printing through the spooler and through COM ports against a fake API that logs
 * its calls and returns scripted results. The listings turn printers and ports into transports
 * whose ids restore() can read back later. The job functions are checked call by call, so the
 * tests also fix which handles are closed after which failure. Listings use a runner that works
 * inside the call; the last test uses real worker threads and has to process events until the
 * results arrive.
 */
#include "platform/printing/windows_printers.h"
#include "support/event_loop.h"
#include "support/fake_win32_print_api.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QObject>
#include <QThread>
#include <QThreadPool>

namespace tarlex::printing {
namespace windows_printers_test {
namespace {

using test::FakeWin32PrintApi;
using test::InlinePrintRunner;

QString s(const char* text)
{
    return QString::fromUtf8(text);
}

// One line per transport, as in "win-spool:Receipt|Receipt|USB001|usb": id, label, detail and
// connection. A missing detail shows as "-", so it differs from an empty one.
QStringList describe(const TransportList& transports)
{
    QStringList lines;
    for (const TransportPtr& t : transports) {
        lines.push_back(t->id() + QLatin1Char('|') + t->label() + QLatin1Char('|') + t->detail().value_or(s("-"))
            + QLatin1Char('|') + printerConnectionName(t->connection()));
    }
    return lines;
}

// One job of `bytes` bytes against a scripted spooler or port: the calls it makes, in order,
// and the failure it ends with.
struct JobCase {
    const char* name;
    std::function<void(FakeWin32PrintApi&)> script;
    qsizetype bytes;
    QStringList calls;
    // Empty means the job succeeded, and message has to be empty then as well.
    std::optional<PrinterFailureKind> kind;
    QString message;
};

// Runs each case on a fake of its own, so neither scripted results nor logged calls carry over to
// the next. Only the size of the data matters, hence the filler bytes.
void expectJobs(const std::vector<JobCase>& cases,
    const std::function<std::optional<PrinterException>(FakeWin32PrintApi&, const QByteArray&)>& job)
{
    for (const JobCase& c : cases) {
        SCOPED_TRACE(c.name);
        FakeWin32PrintApi api;
        c.script(api);
        const std::optional<PrinterException> failure = job(api, QByteArray(c.bytes, 'x'));
        EXPECT_EQ(api.log(), c.calls);
        EXPECT_EQ(failure ? std::optional(failure->kind()) : std::nullopt, c.kind);
        // No failure and a failure without a detail both read as an empty text here; the check of
        // the kind above tells them apart.
        EXPECT_EQ(failure ? failure->detail().value_or(QString()) : QString(), c.message);
    }
}

// Both tables agree on every code here except 5, access denied. For the spooler that is a lack of
// rights, but a COM port gives it when another program holds the port, so it counts as busy there.
// The last rows, 87 and 0, come out as rejected in both.
TEST(WindowsErrorTables, SpoolerAndSerialColumns)
{
    struct Case {
        std::uint32_t code;
        PrinterFailureKind spooler;
        PrinterFailureKind serial;
    };
    const std::vector<Case> cases {
        { 2, PrinterFailureKind::notFound, PrinterFailureKind::notFound },
        { 3, PrinterFailureKind::notFound, PrinterFailureKind::notFound },
        { 21, PrinterFailureKind::notFound, PrinterFailureKind::notFound },
        { 31, PrinterFailureKind::notFound, PrinterFailureKind::notFound },
        { 1167, PrinterFailureKind::notFound, PrinterFailureKind::notFound },
        { 1168, PrinterFailureKind::notFound, PrinterFailureKind::notFound },
        { 1801, PrinterFailureKind::notFound, PrinterFailureKind::notFound },
        { 5, PrinterFailureKind::permissionDenied, PrinterFailureKind::busy },
        { 32, PrinterFailureKind::busy, PrinterFailureKind::busy },
        { 170, PrinterFailureKind::busy, PrinterFailureKind::busy },
        { 50, PrinterFailureKind::unsupported, PrinterFailureKind::unsupported },
        { 121, PrinterFailureKind::timeout, PrinterFailureKind::timeout },
        { 1460, PrinterFailureKind::timeout, PrinterFailureKind::timeout },
        { 87, PrinterFailureKind::rejected, PrinterFailureKind::rejected },
        { 0, PrinterFailureKind::rejected, PrinterFailureKind::rejected },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(spoolerFailureKind(c.code), c.spooler) << c.code;
        EXPECT_EQ(serialFailureKind(c.code), c.serial) << c.code;
    }
}

TEST(WindowsSpoolerListing, LocalLinksOnlyWithTheirFirstPort)
{
    FakeWin32PrintApi api;
    // Each entry is name, port and driver. The port decides: network, fax, file and prompt ports
    // drop out, and 7 of the 13 printers stay, in the order they were listed. Of " USB001 ,
    // USB002" only the first port is kept, without its spaces. Case does not matter, as "com3:"
    // shows.
    api.printers = {
        { s("Microsoft Print to PDF"), s("PORTPROMPT:"), s("Microsoft Print To PDF") },
        { s("Receipt"), s(" USB001 , USB002"), s("EPSON TM-T20") },
        { s("Office"), s("192.168.1.9"), s("HP LaserJet") },
        { s("Web"), s("WSD-1234"), s("Generic") },
        { s("Fax"), s("SHRFAX:"), s("Microsoft Shared Fax Driver") },
        { s("Phone"), s("BTHENUM_1"), s("POS-58") },
        { s("Serial"), s("com3:"), s("Generic / Text Only") },
        { s("Tm"), s("TMUSB002"), s("EPSON") },
        { s("Lpt"), s("LPT1:"), s("Generic") },
        { s("Notes"), s("nul:"), s("Send To OneNote 2016") },
        { s("XPS Writer"), s("XPSPort:"), s("Microsoft XPS") },
        { s("Dot"), s("DOT4_001"), s("HP") },
        { s("Esd"), s("ESDPRT001"), s("HP") },
    };
    auto runner = std::make_shared<InlinePrintRunner>();
    // The fake lives on the stack, so the shared pointer gets a deleter that does nothing. The
    // fake is declared first and so outlives the discovery that uses it.
    WindowsSpoolerDiscovery discovery(std::shared_ptr<Win32PrintApi>(&api, [](Win32PrintApi*) {}), runner);
    QObject context;
    std::optional<TransportList> found;
    discovery.discover([&](TransportList list, std::exception_ptr) { found = std::move(list); }, &context);
    // No events are processed before this check: the inline runner has delivered the list by the
    // time discover() returns.
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(describe(*found),
        (QStringList { s("win-spool:Receipt|Receipt|USB001|usb"), s("win-spool:Phone|Phone|BTHENUM_1|bluetooth"),
            s("win-spool:Serial|Serial|com3:|serial"), s("win-spool:Tm|Tm|TMUSB002|usb"),
            s("win-spool:Lpt|Lpt|LPT1:|usb"), s("win-spool:Dot|Dot|DOT4_001|usb"),
            s("win-spool:Esd|Esd|ESDPRT001|usb") }));
    // The whole listing is one piece of work for the runner, not one per printer.
    EXPECT_EQ(runner->runs, 1);
    EXPECT_EQ(api.misplacedCalls(), 0);

    // The name comes from the id, and the saved label is ignored. No printer called "Kitchen 2" is
    // in the fake's list, so restoring does not look it up; with no port known, the detail is
    // empty and the connection falls back to usb.
    const TransportPtr restored = discovery.restore(s("win-spool:Kitchen 2"), s("Saved label"));
    ASSERT_TRUE(restored);
    EXPECT_EQ(describe({ restored }), (QStringList { s("win-spool:Kitchen 2|Kitchen 2|-|usb") }));
    // An id with an empty name and an id of the other kind both give a null transport.
    EXPECT_FALSE(discovery.restore(s("win-spool:"), s("x")));
    EXPECT_FALSE(discovery.restore(s("win-com:COM1"), s("x")));
}

TEST(WindowsSerialListing, NumericOrderAndBluetoothPorts)
{
    FakeWin32PrintApi api;
    // Each entry is device path and port name. The path marks Bluetooth ports, in any case:
    // BthModem1 and BLUETOOTHport. Ports are sorted by number, as sorting by text would put COM10
    // before COM2. The entry named "C:\x" is no COM port and is left out.
    api.ports = { { s("\\Device\\Serial0"), s("COM10") }, { s("\\Device\\BthModem1"), s("COM3") },
        { s("\\Device\\Serial1"), s("COM1") }, { s("\\Device\\ProlificSerial0"), s("COM2") },
        { s("\\Device\\BLUETOOTHport"), s("COM11") }, { s("\\Device\\Odd"), s("C:\\x") } };
    auto runner = std::make_shared<InlinePrintRunner>();
    WindowsSerialDiscovery discovery(std::shared_ptr<Win32PrintApi>(&api, [](Win32PrintApi*) {}), runner);
    QObject context;
    std::optional<TransportList> found;
    discovery.discover([&](TransportList list, std::exception_ptr) { found = std::move(list); }, &context);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(describe(*found),
        (QStringList { s("win-com:COM1|COM1|-|serial"), s("win-com:COM2|COM2|-|serial"),
            s("win-com:COM3|COM3|-|bluetooth"), s("win-com:COM10|COM10|-|serial"),
            s("win-com:COM11|COM11|-|bluetooth") }));
    EXPECT_EQ(api.misplacedCalls(), 0);

    // A saved label that differs from the port name is shown, and the port moves to the detail so
    // that it stays visible. If the label equals the port or is empty, the port is the label and
    // there is no detail.
    EXPECT_EQ(describe({ discovery.restore(s("win-com:COM3"), s("Bar printer")) }),
        (QStringList { s("win-com:COM3|Bar printer|COM3|serial") }))
        << "restored ports are serial, whatever the device path said";
    EXPECT_EQ(describe({ discovery.restore(s("win-com:COM3"), s("COM3")) }),
        (QStringList { s("win-com:COM3|COM3|-|serial") }));
    EXPECT_EQ(describe({ discovery.restore(s("win-com:COM4"), QString()) }),
        (QStringList { s("win-com:COM4|COM4|-|serial") }));
    EXPECT_FALSE(discovery.restore(s("win-com:"), s("x")));
    // A name without a number gives 0 instead of an error.
    EXPECT_EQ(comPortNumber(s("COMx")), 0);

    // The port is opened as \\.\<name>: a name that is a path would reach a file instead.
    for (const char* unsafe :
        { "win-com:C:\\Users\\x.txt", "win-com:..\\..\\pipe", "win-com:COM1/x", "win-com:COM 1" }) {
        EXPECT_FALSE(discovery.restore(s(unsafe), s("x"))) << unsafe;
    }
    // The job function checks the name itself, since it can be called with a name that did not
    // pass through restore().
    FakeWin32PrintApi direct;
    const std::optional<PrinterException> refused = writeSerialJob(direct, s("C:\\x.txt"), "job");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->kind(), PrinterFailureKind::notFound);
    EXPECT_TRUE(direct.log().isEmpty()) << "nothing is opened";
}

TEST(WindowsSpoolJob, SequencesAndFailures)
{
    // Each step that succeeded is closed again, in reverse order, and a step that failed is not. A
    // refused page, for example, is followed by EndDoc and ClosePrinter but not by EndPage, and a
    // printer that did not open needs no call at all.
    const std::vector<JobCase> cases {
        { "all at once", [](FakeWin32PrintApi&) {}, 300,
            { s("OpenPrinter Bar"), s("StartDoc"), s("StartPage"), s("WritePrinter 300"), s("EndPage"), s("EndDoc"),
                s("ClosePrinter") },
            std::nullopt, QString() },
        { "in parts",
            [](FakeWin32PrintApi& a) {
                // Each result answers one write, and once they are used up the fake takes all it
                // is offered. Of 300 bytes 100 are taken, so 200 are offered next; 150 of those
                // are taken, and the last write offers 50.
                a.writeResults = { WinCall::ok(100), WinCall::ok(150) };
            },
            300,
            { s("OpenPrinter Bar"), s("StartDoc"), s("StartPage"), s("WritePrinter 300"), s("WritePrinter 200"),
                s("WritePrinter 50"), s("EndPage"), s("EndDoc"), s("ClosePrinter") },
            std::nullopt, QString() },
        { "an empty job still makes a document", [](FakeWin32PrintApi&) {}, 0,
            { s("OpenPrinter Bar"), s("StartDoc"), s("StartPage"), s("EndPage"), s("EndDoc"), s("ClosePrinter") },
            std::nullopt, QString() },
        { "no such printer", [](FakeWin32PrintApi& a) { a.openPrinterResult = WinCall::failed(1801); }, 10,
            { s("OpenPrinter Bar") }, PrinterFailureKind::notFound, s("OpenPrinter 1801") },
        { "no rights", [](FakeWin32PrintApi& a) { a.openPrinterResult = WinCall::failed(5); }, 10,
            { s("OpenPrinter Bar") }, PrinterFailureKind::permissionDenied, s("OpenPrinter 5") },
        { "the document is refused", [](FakeWin32PrintApi& a) { a.startDocResult = WinCall::failed(1804); }, 10,
            { s("OpenPrinter Bar"), s("StartDoc"), s("ClosePrinter") }, PrinterFailureKind::rejected,
            s("StartDocPrinter 1804") },
        { "the page is refused", [](FakeWin32PrintApi& a) { a.startPageResult = WinCall::failed(170); }, 10,
            { s("OpenPrinter Bar"), s("StartDoc"), s("StartPage"), s("EndDoc"), s("ClosePrinter") },
            PrinterFailureKind::busy, s("StartPagePrinter 170") },
        { "a write takes nothing",
            [](FakeWin32PrintApi& a) {
                // A write that succeeds but takes 0 bytes has to end the job, or the loop would
                // offer the same 200 bytes forever. The message names the progress, 100 of 300.
                a.writeResults = { WinCall::ok(100), WinCall::ok(0) };
            },
            300,
            { s("OpenPrinter Bar"), s("StartDoc"), s("StartPage"), s("WritePrinter 300"), s("WritePrinter 200"),
                s("EndPage"), s("EndDoc"), s("ClosePrinter") },
            PrinterFailureKind::rejected, s("WritePrinter 0 nach 100/300") },
        { "a write fails", [](FakeWin32PrintApi& a) { a.writeResults = { WinCall::failed(1167) }; }, 300,
            { s("OpenPrinter Bar"), s("StartDoc"), s("StartPage"), s("WritePrinter 300"), s("EndPage"), s("EndDoc"),
                s("ClosePrinter") },
            PrinterFailureKind::notFound, s("WritePrinter 1167 nach 0/300") },
    };
    expectJobs(
        cases, [](FakeWin32PrintApi& api, const QByteArray& bytes) { return spoolRawJob(api, s("Bar"), bytes); });
}

TEST(WindowsSerialJob, ChunksTimeoutsAndThePortClosedOnEveryPath)
{
    // 10000 bytes go out as 4096 + 4096 + 1808. The timeout is set once, after opening and before
    // the first write. Once the port is open, every case ends with CloseHandle; if opening fails
    // there is nothing to close.
    const std::vector<JobCase> cases {
        { "in 4096-byte chunks", [](FakeWin32PrintApi&) {}, 10000,
            { s("CreateFile COM3"), s("SetCommTimeouts 8000"), s("WriteFile 4096"), s("WriteFile 4096"),
                s("WriteFile 1808"), s("CloseHandle") },
            std::nullopt, QString() },
        { "an empty job opens and closes the port", [](FakeWin32PrintApi&) {}, 0,
            { s("CreateFile COM3"), s("SetCommTimeouts 8000"), s("CloseHandle") }, std::nullopt, QString() },
        { "held by another program", [](FakeWin32PrintApi& a) { a.openPortResult = WinCall::failed(5); }, 10,
            { s("CreateFile COM3") }, PrinterFailureKind::busy, s("CreateFile COM3 5") },
        { "sharing violation", [](FakeWin32PrintApi& a) { a.openPortResult = WinCall::failed(32); }, 10,
            { s("CreateFile COM3") }, PrinterFailureKind::busy, s("CreateFile COM3 32") },
        { "no such port", [](FakeWin32PrintApi& a) { a.openPortResult = WinCall::failed(2); }, 10,
            { s("CreateFile COM3") }, PrinterFailureKind::notFound, s("CreateFile COM3 2") },
        { "a stalled write times out naming what went out",
            [](FakeWin32PrintApi& a) {
                // Here a short write is the sign of a timeout, whereas the spooler job goes on
                // with the rest. The second chunk stops after 100 of 4096 bytes, so the message
                // counts 4096 + 100 = 4196 of 10000, and no third write follows.
                a.writeResults = { WinCall::ok(4096), WinCall::ok(100) };
            },
            10000,
            { s("CreateFile COM3"), s("SetCommTimeouts 8000"), s("WriteFile 4096"), s("WriteFile 4096"),
                s("CloseHandle") },
            PrinterFailureKind::timeout, s("WriteFile COM3 4196/10000") },
        { "a failed write", [](FakeWin32PrintApi& a) { a.writeResults = { WinCall::failed(1167) }; }, 10,
            { s("CreateFile COM3"), s("SetCommTimeouts 8000"), s("WriteFile 10"), s("CloseHandle") },
            PrinterFailureKind::notFound, s("WriteFile COM3 1167") },
    };
    expectJobs(
        cases, [](FakeWin32PrintApi& api, const QByteArray& bytes) { return writeSerialJob(api, s("COM3"), bytes); });
}

TEST(WindowsTransports, JobsRunOnAWorkerAndRaiseTheirFailure)
{
    auto api = std::make_shared<FakeWin32PrintApi>();
    // Only opening a port fails, so the same fake gives the spooler job a success and the serial
    // job a failure.
    api->openPortResult = WinCall::failed(5);
    const auto worker = workerPrintRunner();
    QObject context;
    WindowsSpoolerTransport spooler(s("Bar"), api, s("USB001"), worker, PrinterConnection::usb);
    // The flag marks a Bluetooth port, as the check of the connection below shows.
    WindowsSerialTransport serial(s("COM7"), api, true, std::nullopt, worker);
    EXPECT_EQ(serial.connection(), PrinterConnection::bluetooth);

    // Two levels: the optional is filled once the callback has run, and the pointer inside is null
    // for success. A plain exception_ptr could not tell "not yet" from "no error".
    std::optional<std::exception_ptr> spooled;
    std::optional<std::exception_ptr> serialResult;
    spooler.write(
        QByteArray(50, 'x'), [&](std::exception_ptr error) { spooled = error; }, &context);
    serial.write(
        QByteArray(50, 'x'), [&](std::exception_ptr error) { serialResult = error; }, &context);
    // The results come back through the event loop of this thread, so it has to run until both are
    // there.
    ASSERT_TRUE(test::processEventsUntil([&] { return spooled && serialResult; }));
    EXPECT_FALSE(*spooled);
    ASSERT_TRUE(*serialResult);
    EXPECT_EQ(printerFailureOf(*serialResult), PrinterFailureKind::busy);
    // The text joins the kind and the detail, and the detail names the call, the port and the
    // Windows code.
    EXPECT_EQ(errorText(*serialResult), s("PrinterException(busy: CreateFile COM7 5)"));
    EXPECT_EQ(api->misplacedCalls(), 0);
    for (QThread* thread : api->threads()) {
        EXPECT_NE(thread, QCoreApplication::instance()->thread()) << "no Windows call on the event loop's thread";
    }

    // A caller gone before the job ends hears nothing.
    bool reported = false;
    {
        // The context object dies at the end of this block, right after the job was handed over.
        QObject gone;
        spooler.write(
            "x", [&](std::exception_ptr) { reported = true; }, &gone);
    }
    // First the workers finish, then the events are processed. In the other order a report still
    // on its way would be missed, and the check below would prove nothing.
    QThreadPool::globalInstance()->waitForDone();
    test::drainEvents();
    EXPECT_FALSE(reported);
}

} // namespace
} // namespace windows_printers_test
} // namespace tarlex::printing
