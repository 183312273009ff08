/*
 * Checks how output and exit status of the CUPS command-line tools become printer lists,
 * transports and failure kinds, and how the print backend routes a PDF. Many cases replace real
 * processes with a scripted runner, start an asynchronous call, spin the event loop until its
 * callback has stored a result, then compare that result and the recorded commands. The process
 * runner tests start real programs, and one test prints through a scratch cupsd into a local TCP
 * listener. Callbacks write into locals captured by reference, so a test has to wait for the
 * answer before those locals leave scope.
 */
#include "platform/printing/command_runner.h"
#include "platform/printing/cups_printers.h"
#include "platform/printing/print_backend.h"
#include "platform/printing/printer_failure.h"
#include "support/event_loop.h"
#include "support/fake_print_dialog.h"
#include "support/fake_share_sheet.h"
#include "support/scratch_cups.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <deque>
#include <memory>

namespace tarlex::printing {
namespace cups_printers_test {
namespace {

// A runner that answers each call with the next scripted result (or error) on the next turn
// and records what it was asked to run.
class ScriptedRunner final : public CommandRunner {
public:
    // Both members go to the callback as they are. A scripted exit status sets result and leaves
    // error null; a scripted failure to run does the reverse.
    struct Answer {
        CommandResult result;
        std::exception_ptr error;
    };
    struct Call {
        QString executable;
        QStringList arguments;
        std::optional<QByteArray> stdinBytes;
    };

    // An empty script is no failure: the call then answers with a default result and a null error,
    // so tests that only look at the recorded calls need not script anything.
    void run(const QString& executable, const QStringList& arguments, const std::optional<QByteArray>& stdinBytes,
        CommandDone done, QObject* context) override
    {
        // Recorded before the answer is queued, so the call is visible as soon as run returns.
        calls.push_back({ executable, arguments, stdinBytes });
        // Taken as a copy, because pop_front destroys the element and a reference to it would
        // dangle.
        Answer answer = answers.empty() ? Answer {} : answers.front();
        if (!answers.empty()) {
            answers.pop_front();
        }
        // The zero timer delivers the answer only after run has returned, as a real process would.
        // Binding it to context drops the answer if that object is destroyed first.
        QTimer::singleShot(0, context, [answer, done = std::move(done)] { done(answer.result, answer.error); });
    }

    std::deque<Answer> answers;
    std::vector<Call> calls;
};

// Turns the callback-based write into a blocking call: nullopt means that no error was reported,
// otherwise the caller gets the exception to inspect. The limit is 30 seconds because the
// transport may have a real lp process behind it. Running into it marks the test as failed.
std::optional<PrinterException> writeAndWait(const PrinterTransport& transport, const QByteArray& bytes)
{
    QObject context;
    bool reported = false;
    std::exception_ptr error;
    transport.write(
        bytes,
        [&](std::exception_ptr e) {
            reported = true;
            error = e;
        },
        &context);
    EXPECT_TRUE(test::processEventsUntil([&] { return reported; }, 30000));
    if (!error) {
        return std::nullopt;
    }
    // An exception_ptr can be examined only by rethrowing it. The handler returns a copy, since
    // the exception object itself may go away with the local pointer.
    try {
        std::rethrow_exception(error);
    } catch (const PrinterException& e) {
        return e;
    } catch (...) {
        ADD_FAILURE() << "not a printer exception";
    }
    // Reached only after the catch-all above. The test is already marked as failed, and a
    // non-empty value keeps the caller from reading this as a successful write.
    return PrinterException(PrinterFailureKind::unknown);
}

// Fixes how the two listings are merged: queues keep the order of the printer text, and names
// found only in the device text follow. Kitchen_1, Bar and Office therefore come first and Label
// last.
TEST(LpstatParsing, QueuesFromBothListings)
{
    // The indented printer line still counts, while the tab-indented reason line below it yields
    // no queue. The state after the name, idle or disabled, makes no difference.
    const QString printers = QStringLiteral("printer Kitchen_1 is idle.  enabled since Mon\n"
                                            "   printer Bar disabled since Tue -\n"
                                            "\treason unknown\n"
                                            "printer Office is idle.\n");
    // Bar has two device lines and the later one wins, so its socket address gives way to the USB
    // one. The URI keeps its letter case and its own colons, and the garbage line is skipped
    // without an error.
    const QString devices = QStringLiteral("device for Kitchen_1: usb://EPSON/TM-T20\n"
                                           "  device for Bar: socket://10.0.0.5:9100\n"
                                           "device for Bar: USB://Star/TSP\n"
                                           "device for Label: serial:/dev/ttyS0?baud=9600\n"
                                           "garbage line\n");
    const std::vector<CupsQueue> queues = parseLpstat(printers, devices);
    // Office has no device line; it stays in the list with an empty URI instead of being dropped.
    const std::vector<CupsQueue> expected {
        { QStringLiteral("Kitchen_1"), QStringLiteral("usb://EPSON/TM-T20") },
        { QStringLiteral("Bar"), QStringLiteral("USB://Star/TSP") },
        { QStringLiteral("Office"), QString() },
        { QStringLiteral("Label"), QStringLiteral("serial:/dev/ttyS0?baud=9600") },
    };
    EXPECT_EQ(queues, expected);

    struct Case {
        const char* uri;
        std::optional<PrinterConnection> expected;
    };
    // The scheme decides, without regard to case, and bt counts as a second spelling of bluetooth.
    // An ipp URI and an empty one give no connection kind at all.
    const std::vector<Case> cases {
        { "USB://EPSON/TM", PrinterConnection::usb },
        { "bluetooth://00:11", PrinterConnection::bluetooth },
        { "bt:00:11", PrinterConnection::bluetooth },
        { "serial:/dev/ttyS0", PrinterConnection::serial },
        { "socket://10.0.0.5", PrinterConnection::network },
        { "ipp://office/ipp/print", std::nullopt },
        { "", std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.uri);
        EXPECT_EQ(cupsConnection(QString::fromUtf8(c.uri)), c.expected);
    }
}

TEST(CupsDiscovery, ListsRawQueuesAndFailsAsUnsupportedWithoutTheTools)
{
    auto runner = std::make_shared<ScriptedRunner>();
    // The answers are used up in call order: the printer listing for -p, then the device listing
    // for -v. Swapping them would feed device lines to the parser of the printer text.
    runner->answers = {
        { { 0, QStringLiteral("printer Kitchen_1 is idle.\nprinter Office is idle.\n"), {} }, nullptr },
        { { 0, QStringLiteral("device for Kitchen_1: usb://x\ndevice for Office: ipp://o/ipp\n"), {} }, nullptr },
    };
    CupsPrinterDiscovery discovery(runner);
    QObject context;
    std::optional<TransportList> found;
    discovery.discover([&](TransportList list, std::exception_ptr) { found = std::move(list); }, &context);
    ASSERT_TRUE(test::processEventsUntil([&] { return found.has_value(); }));
    // Two queues go in and one comes out. The ipp URI of Office maps to no connection kind, so
    // that queue does not become a transport.
    ASSERT_EQ(found->size(), 1u);
    // The id keeps the exact queue name behind its prefix, because restore has to get the name
    // back from it. The label is for reading and shows the underscore as a space.
    EXPECT_EQ(found->front()->id(), QStringLiteral("cups:Kitchen_1"));
    EXPECT_EQ(found->front()->label(), QStringLiteral("Kitchen 1"));
    EXPECT_EQ(found->front()->connection(), PrinterConnection::usb);
    ASSERT_EQ(runner->calls.size(), 2u);
    EXPECT_EQ(runner->calls[0].arguments, QStringList { QStringLiteral("-p") });
    EXPECT_EQ(runner->calls[1].arguments, QStringList { QStringLiteral("-v") });
    EXPECT_EQ(runner->calls[1].executable, QStringLiteral("/usr/bin/lpstat"));

    // A plain TarlexError from the runner has to arrive here as unsupported. For a write, the same
    // error type is expected as notFound, so the mapping belongs to the caller of the runner and
    // not to the runner.
    runner->answers = { { {}, std::make_exception_ptr(TarlexError(QStringLiteral("/usr/bin/lpstat startet nicht"))) } };
    std::exception_ptr error;
    // A flag of its own marks the arrival, since a null error could mean either no answer yet or
    // an answer without an error.
    bool reported = false;
    discovery.discover(
        [&](TransportList, std::exception_ptr e) {
            reported = true;
            error = e;
        },
        &context);
    ASSERT_TRUE(test::processEventsUntil([&] { return reported; }));
    EXPECT_EQ(printerFailureOf(error), PrinterFailureKind::unsupported);

    // restore answers at once from the stored id, without a callback. There is no device URI to
    // derive a connection from, and usb is what it reports.
    const TransportPtr restored = discovery.restore(QStringLiteral("cups:Back_Office"), {});
    ASSERT_TRUE(restored);
    EXPECT_EQ(restored->label(), QStringLiteral("Back Office"));
    EXPECT_EQ(restored->connection(), PrinterConnection::usb);
    // A label that is passed in wins over the one derived from the queue name, which would be "q"
    // here.
    EXPECT_EQ(discovery.restore(QStringLiteral("cups:q"), QStringLiteral("Mine"))->label(), QStringLiteral("Mine"));
    // A prefix with no queue name behind it and an id of another kind both give a null pointer, so
    // callers have to check before using the result.
    EXPECT_FALSE(discovery.restore(QStringLiteral("cups:"), {}));
    EXPECT_FALSE(discovery.restore(QStringLiteral("network:h:9100"), {}));
}

TEST(CupsTransport, LpOutcomesBecomeFailureKinds)
{
    struct Case {
        const char* name;
        ScriptedRunner::Answer answer;
        std::optional<PrinterFailureKind> kind;
        QString message;
    };
    // A nonzero status gives the detail "lp", the status, a colon and the trimmed error output:
    // status 2 with "  lp: Forbidden  " becomes "lp 2: lp: Forbidden". When the tool did not run
    // to its end, the text of the runner's error is the detail, without that prefix.
    const std::vector<Case> cases {
        { "accepted", { { 0, QStringLiteral("request id is q-1"), {} }, nullptr }, std::nullopt, {} },
        { "unknown destination",
            { { 1, {}, QStringLiteral("lp: Error - The printer or class does not exist.\n") }, nullptr },
            PrinterFailureKind::notFound, QStringLiteral("lp 1: lp: Error - The printer or class does not exist.") },
        { "refused otherwise", { { 2, {}, QStringLiteral("  lp: Forbidden  ") }, nullptr },
            PrinterFailureKind::rejected, QStringLiteral("lp 2: lp: Forbidden") },
        { "hung tool", { {}, std::make_exception_ptr(PrinterTimeoutError(QStringLiteral("/usr/bin/lp: 20 s"))) },
            PrinterFailureKind::timeout, QStringLiteral("/usr/bin/lp: 20 s") },
        { "tool missing",
            { {}, std::make_exception_ptr(TarlexError(QStringLiteral("execve: No such file or directory"))) },
            PrinterFailureKind::notFound, QStringLiteral("execve: No such file or directory") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh runner for each case keeps leftover answers and recorded calls from reaching the
        // next one.
        auto runner = std::make_shared<ScriptedRunner>();
        runner->answers = { c.answer };
        const CupsPrinterTransport transport(QStringLiteral("q"), runner, std::nullopt, PrinterConnection::usb);
        // The hex escape stops at the @, which is no hex digit, so the payload is four bytes:
        // 0x1b, @, h and i.
        const std::optional<PrinterException> failure = writeAndWait(transport, QByteArrayLiteral("\x1b@hi"));
        // ASSERT rather than EXPECT, because the checks below index calls[0].
        ASSERT_EQ(runner->calls.size(), 1u);
        EXPECT_EQ(runner->calls[0].executable, QStringLiteral("/usr/bin/lp"));
        // No file name is among the arguments, so lp reads the job from its standard input. The
        // raw option tells CUPS to leave the bytes unfiltered.
        EXPECT_EQ(runner->calls[0].arguments,
            (QStringList { QStringLiteral("-d"), QStringLiteral("q"), QStringLiteral("-o"), QStringLiteral("raw"),
                QStringLiteral("-t"), QStringLiteral("TARLEX") }));
        EXPECT_EQ(runner->calls[0].stdinBytes, QByteArrayLiteral("\x1b@hi"));
        EXPECT_EQ(failure.has_value(), c.kind.has_value());
        // A failure on one side only is already reported by the check above; dereferencing the
        // empty optional here would be undefined behaviour.
        if (failure && c.kind) {
            EXPECT_EQ(failure->kind(), *c.kind);
            EXPECT_EQ(failure->detail(), c.message);
        }
    }
}

// reported is kept apart from error because a finished run normally has a null error, which looks
// the same as a run that has not answered yet.
struct RunOutcome {
    bool reported = false;
    CommandResult result;
    std::exception_ptr error;
};

// Blocking form of CommandRunner::run. Without the last argument the runner gets nullopt, which is
// distinct from an empty byte array: no input was given at all.
RunOutcome runAndWait(CommandRunner& runner, const QString& program, const QStringList& arguments,
    const std::optional<QByteArray>& input = std::nullopt)
{
    RunOutcome outcome;
    QObject context;
    runner.run(
        program, arguments, input,
        [&](const CommandResult& result, std::exception_ptr error) {
            outcome.reported = true;
            outcome.result = result;
            outcome.error = error;
        },
        &context);
    EXPECT_TRUE(test::processEventsUntil([&] { return outcome.reported; }, 30000));
    return outcome;
}

TEST(ProcessRunner, RunsWithoutAShellInTheCLocale)
{
    ProcessCommandRunner runner;
    // A shell would expand this; an argument list hands it over as it stands.
    const RunOutcome echo = runAndWait(runner, QStringLiteral("/bin/echo"), { QStringLiteral("$(id) ; `x` *") });
    EXPECT_FALSE(echo.error);
    EXPECT_EQ(echo.result.stdoutText, QStringLiteral("$(id) ; `x` *\n"));

    // env without arguments prints the environment the child really received. The line break in
    // the searched text makes the value end there, so C.UTF-8 would not pass. The locale matters
    // because the lpstat parser relies on the English words of the listings.
    const RunOutcome env = runAndWait(runner, QStringLiteral("/usr/bin/env"), {});
    EXPECT_TRUE(env.result.stdoutText.contains(QStringLiteral("LC_ALL=C\n")));
    EXPECT_TRUE(env.result.stdoutText.contains(QStringLiteral("LANG=C\n")));

    // cat ends only when its input ends, so this returns in time only if the runner closes the
    // channel after writing the bytes.
    const RunOutcome cat = runAndWait(runner, QStringLiteral("/bin/cat"), {}, QByteArrayLiteral("bytes in"));
    EXPECT_EQ(cat.result.stdoutText, QStringLiteral("bytes in"));

    // The shell is merely the program under test here, a simple way to write to the error stream
    // and leave with a chosen status. The error text arrives with its line break; trimming it is
    // left to the lp transport.
    const RunOutcome failing = runAndWait(
        runner, QStringLiteral("/bin/sh"), { QStringLiteral("-c"), QStringLiteral("echo err >&2; exit 3") });
    EXPECT_EQ(failing.result.exitCode, 3);
    EXPECT_EQ(failing.result.stderrText, QStringLiteral("err\n"));
}

TEST(ProcessRunner, FailuresOfStartTimeAndOutput)
{
    {
        SCOPED_TRACE("missing tool");
        ProcessCommandRunner runner;
        // The path does not exist, so the process never starts. That has to arrive as an error of
        // kind notFound, not as an exit status.
        const RunOutcome missing = runAndWait(runner, QStringLiteral("/nonexistent/lp"), {});
        ASSERT_TRUE(missing.error);
        EXPECT_EQ(printerFailureOf(missing.error), PrinterFailureKind::notFound);
    }
    {
        SCOPED_TRACE("hung tool");
        // The limit is 300 ms, while sleep would end by itself after 20 seconds, within the 30
        // seconds runAndWait allows. If the limit did not work, the run would end without an error
        // and the assertion below would fail.
        ProcessCommandRunner runner(QProcessEnvironment::systemEnvironment(), 300);
        const RunOutcome hung = runAndWait(runner, QStringLiteral("/bin/sleep"), { QStringLiteral("20") });
        ASSERT_TRUE(hung.error);
        EXPECT_EQ(printerFailureOf(hung.error), PrinterFailureKind::timeout);
        // The message has to name the program, so that a reader learns which tool hung.
        EXPECT_TRUE(errorText(hung.error).contains(QStringLiteral("/bin/sleep")));
    }
    {
        SCOPED_TRACE("output that is not UTF-8");
        ProcessCommandRunner runner;
        // printf receives the escapes as text and turns them into bytes itself: octal 377 is 0xff
        // and octal 376 is 0xfe. Neither can occur in UTF-8, so the output must end in an error
        // instead of replacement characters.
        const RunOutcome bad = runAndWait(runner, QStringLiteral("/usr/bin/printf"), { QStringLiteral("\\377\\376") });
        EXPECT_TRUE(bad.error);
    }
}

TEST(CupsRealSpooler, ARawQueueDeliversTheJobAndListsAsANetworkPrinter)
{
    test::ScratchCups cups;
    ASSERT_TRUE(cups.start()) << "the scratch cupsd did not start";
    QTcpServer listener;
    // No port is given, so the system picks a free one; the queue is created with that number
    // further down.
    ASSERT_TRUE(listener.listen(QHostAddress::LocalHost));
    QByteArray received;
    bool closed = false;
    // The handler is set up for each new connection, and all of them append to the same buffer,
    // because the raw job and the later PDF do not have to share one connection.
    QObject::connect(&listener, &QTcpServer::newConnection, &listener, [&] {
        QTcpSocket* peer = listener.nextPendingConnection();
        QObject::connect(peer, &QTcpSocket::readyRead, peer, [&received, peer] { received += peer->readAll(); });
        // Bytes may still be waiting when the peer disconnects, so they are read before closed is
        // set. Whoever wakes up on closed then sees the complete job.
        QObject::connect(peer, &QTcpSocket::disconnected, peer, [&, peer] {
            received += peer->readAll();
            closed = true;
        });
    });
    ASSERT_TRUE(cups.addRawQueue(QStringLiteral("Till_Printer"), listener.serverPort()));

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Points the lpstat and lp child processes at the scratch server. Without it they would ask
    // the spooler that the machine normally uses.
    environment.insert(QStringLiteral("CUPS_SERVER"), cups.server());
    auto runner = std::make_shared<ProcessCommandRunner>(environment);
    CupsPrinterDiscovery discovery(runner);

    QObject context;
    std::optional<TransportList> found;
    discovery.discover([&](TransportList list, std::exception_ptr) { found = std::move(list); }, &context);
    ASSERT_TRUE(test::processEventsUntil([&] { return found.has_value(); }, 30000));
    ASSERT_EQ(found->size(), 1u);
    EXPECT_EQ(found->front()->id(), QStringLiteral("cups:Till_Printer"));
    EXPECT_EQ(found->front()->label(), QStringLiteral("Till Printer"));
    EXPECT_EQ(found->front()->connection(), PrinterConnection::network);

    // The job holds each byte value from 0 to 255, so a text conversion, or a cut at a zero byte,
    // would show in the comparison. With two bytes before and three after, it is 261 bytes long.
    QByteArray job = QByteArrayLiteral("\x1b@");
    for (int i = 0; i < 256; ++i) {
        job.append(static_cast<char>(i));
    }
    // The length is given because the last byte is zero; read as a C string, the sequence would
    // end after two bytes.
    job.append("\x1d\x56\x00", 3);
    // No failure here means only that lp accepted the job. Its delivery is awaited separately,
    // through the listener's closed flag.
    EXPECT_FALSE(writeAndWait(*found->front(), job));
    ASSERT_TRUE(test::processEventsUntil([&] { return closed; }, 30000)) << "the spooler never forwarded the job";
    EXPECT_EQ(received, job) << "raw jobs pass the spooler unchanged";

    // restore does not look the queue up, so an unknown name fails only when something is written.
    // The temporary transport lives until the full expression ends, and writeAndWait blocks inside
    // it.
    const std::optional<PrinterException> unknown
        = writeAndWait(*discovery.restore(QStringLiteral("cups:nosuch"), {}), job);
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown->kind(), PrinterFailureKind::notFound);
    EXPECT_TRUE(unknown->detail()->startsWith(QStringLiteral("lp 1: "))) << unknown->message().toStdString();

    // Reusing the runner carries the scratch server's address over to the backend's own lpstat and
    // lp calls.
    PlatformPrintBackend backend(runner);
    std::optional<std::vector<SystemPrinter>> printers;
    backend.listPrinters([&](std::vector<SystemPrinter> list) { printers = std::move(list); }, &context);
    ASSERT_TRUE(test::processEventsUntil([&] { return printers.has_value(); }, 30000));
    EXPECT_EQ(
        *printers, (std::vector<SystemPrinter> { { QStringLiteral("Till_Printer"), QStringLiteral("Till Printer") } }));

    // A PDF printed straight to the queue; the raw queue hands it on unchanged.
    received.clear();
    // Both the buffer and the flag are reset before printing; with closed still true from the
    // earlier job, the last wait would return at once.
    closed = false;
    const QByteArray pdf = QByteArrayLiteral("%PDF-1.4\n% scratch document\n%%EOF\n");
    std::optional<bool> delivered;
    std::exception_ptr pdfError;
    backend.directPrintPdf(
        pdf, { 226.8, 400 }, QStringLiteral("Receipt"), printers->front(),
        [&](bool ok, std::exception_ptr error) {
            delivered = ok;
            pdfError = error;
        },
        &context);
    // Two waits are needed: the callback reports that the job was handed over, and closed reports
    // that the listener has received all of it.
    ASSERT_TRUE(test::processEventsUntil([&] { return delivered.has_value(); }, 30000));
    EXPECT_TRUE(*delivered) << errorText(pdfError).toStdString();
    ASSERT_TRUE(test::processEventsUntil([&] { return closed; }, 30000));
    EXPECT_EQ(received, pdf);
}

// delivered stays empty until the callback has run. A false value covers both a cancelled dialog
// and a failure, which the error text tells apart.
struct DialogOutcome {
    std::optional<bool> delivered;
    QString error;
    QString file;
};

DialogOutcome printThroughDialog(PlatformPrintBackend& backend, const QByteArray& pdf)
{
    QObject context;
    DialogOutcome outcome;
    backend.layoutPdf(
        pdf, { 226.8, 400 }, QStringLiteral("INV-7"),
        [&](bool delivered, std::exception_ptr error, const QString& file) {
            outcome.delivered = delivered;
            // A null error becomes an empty string, so the tests can search the text without
            // checking first.
            outcome.error = error ? errorText(error) : QString();
            outcome.file = file;
        },
        &context);
    EXPECT_TRUE(test::processEventsUntil([&] { return outcome.delivered.has_value(); }, 5000));
    return outcome;
}

// The print dialog picks where the engine's own PDF goes: a system queue with its copies and
// pages, a file written whole, or nowhere; without a dialog the path is not available here.
TEST(PrintDialogBackend, TheChoiceInTheDialogDecidesWhereTheDocumentGoes)
{
    const QByteArray pdf = QByteArrayLiteral("%PDF-1.4\n% receipt\n%%EOF\n");
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("receipt.pdf"));
    struct Case {
        const char* name;
        std::optional<PrintChoice> choice;
        bool haveDialog;
        bool delivered;
        QStringList lpTail; // what lp gets after the job's name, size and fit; empty: lp not run
        bool unsupported;
    };
    // An lpTail holding one empty string means that lp runs with nothing added, while an empty
    // list means that it does not run. A single copy and an empty page range add no options.
    const Case cases[] = {
        { "a queue", PrintChoice { QStringLiteral("Office_Laser"), {}, 1, {} }, true, true, { QStringLiteral("") },
            false },
        { "copies and pages", PrintChoice { QStringLiteral("Office_Laser"), {}, 2, QStringLiteral("1-2") }, true, true,
            { QStringLiteral("-n"), QStringLiteral("2"), QStringLiteral("-o"), QStringLiteral("page-ranges=1-2") },
            false },
        { "a file", PrintChoice { {}, file, 1, {} }, true, true, {}, false },
        { "cancelled", std::nullopt, true, false, {}, false },
        { "no dialog here", std::nullopt, false, false, {}, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A file left by an earlier case would make the existence check wrong for the cancelled
        // one.
        QFile::remove(file);
        auto runner = std::make_shared<ScriptedRunner>();
        auto dialog = std::make_shared<test::FakePrintDialog>(c.choice);
        PlatformPrintBackend backend(runner, defaultRawSender(), c.haveDialog ? dialog : nullptr);
        const DialogOutcome outcome = printThroughDialog(backend, pdf);
        EXPECT_EQ(outcome.delivered, c.delivered);
        // Only a choice without a queue is a file choice, so the queue, cancelled and dialog-less
        // cases must all report an empty path.
        EXPECT_EQ(outcome.file, c.choice && c.choice->queue.isEmpty() ? c.choice->file : QString())
            << "the file is told back, so that the user learns where it went";
        // Cancelling and having no dialog both report false. Only the second may carry this
        // message, so a cancelled print is not shown as a missing feature.
        EXPECT_EQ(outcome.error.contains(QStringLiteral("Druckdialog ist hier nicht verfügbar")), c.unsupported)
            << outcome.error.toStdString();
        if (c.haveDialog) {
            EXPECT_EQ(dialog->titles, std::vector<QString> { QStringLiteral("INV-7") });
        }
        if (c.lpTail.isEmpty()) {
            EXPECT_TRUE(runner->calls.empty());
        } else {
            ASSERT_EQ(runner->calls.size(), 1u);
            // The page width of 226.8 is rounded to 227 in the custom media name, while the height
            // of 400 stays as it is.
            QStringList expected { QStringLiteral("-d"), QStringLiteral("Office_Laser"), QStringLiteral("-t"),
                QStringLiteral("INV-7"), QStringLiteral("-o"), QStringLiteral("media=Custom.227x400"),
                QStringLiteral("-o"), QStringLiteral("fit-to-page") };
            // The single empty string is only a marker and must not be expected as an argument of
            // lp.
            if (c.lpTail != QStringList { QStringLiteral("") })
                expected += c.lpTail;
            EXPECT_EQ(runner->calls[0].arguments, expected);
            EXPECT_EQ(runner->calls[0].stdinBytes, pdf);
        }
        QFile written(file);
        EXPECT_EQ(written.exists(), c.choice && !c.choice->file.isEmpty());
        // Opening for reading does not create a file, so the content is compared only in the case
        // where the backend wrote one.
        if (written.open(QIODevice::ReadOnly)) {
            EXPECT_EQ(written.readAll(), pdf) << "the engine's document, byte for byte";
        }
    }
}

// Sharing a PDF on this desktop is saving it where the user chooses; the dialog also picks a
// system printer for the sheet printers' list.
TEST(PrintDialogBackend, ShareSavesTheFileAndThePickerNamesTheChosenQueue)
{
    QObject context;
    // Each tuple holds the sheet's result, the expected answer and whether an error is expected.
    // Dismissing and failing both answer false; only a failure carries an error.
    for (const auto& [result, delivered, failed] : { std::tuple { ShareResult::saved, true, false },
             std::tuple { ShareResult::dismissed, false, false }, std::tuple { ShareResult::failed, false, true } }) {
        auto share = std::make_shared<test::FakeShareSheet>();
        share->result = result;
        PlatformPrintBackend backend(std::make_shared<ScriptedRunner>(), defaultRawSender(), nullptr, share);
        std::optional<bool> answered;
        std::exception_ptr error;
        backend.sharePdf(
            QByteArrayLiteral("%PDF"), QStringLiteral("statement.pdf"),
            [&](bool ok, std::exception_ptr e) {
                answered = ok;
                error = e;
            },
            &context);
        ASSERT_TRUE(test::processEventsUntil([&] { return answered.has_value(); }, 5000));
        EXPECT_EQ(*answered, delivered);
        EXPECT_EQ(static_cast<bool>(error), failed);
        ASSERT_EQ(share->offers.size(), 1u);
        EXPECT_EQ(share->offers[0].file.fileName, QStringLiteral("statement.pdf"));
        // The call passes just bytes and a file name, so the type has to be added on the way to
        // the sheet.
        EXPECT_EQ(share->offers[0].file.mimeType, QStringLiteral("application/pdf"));
    }

    QWidget screen;
    PlatformPrintBackend backend(std::make_shared<ScriptedRunner>(), defaultRawSender(),
        std::make_shared<test::FakePrintDialog>(PrintChoice { QStringLiteral("Office_Laser"), {}, 1, {} }));
    // The outer optional tells whether the callback has run, the inner one holds its answer. With
    // a single level, "not answered yet" and "no printer chosen" would look alike.
    std::optional<std::optional<SystemPrinter>> picked;
    backend.pickPrinter(&screen, [&](std::optional<SystemPrinter> printer) { picked = printer; });
    ASSERT_TRUE(test::processEventsUntil([&] { return picked.has_value(); }, 5000));
    EXPECT_EQ(*picked, (SystemPrinter { QStringLiteral("Office_Laser"), QStringLiteral("Office Laser") }));
}

} // namespace
} // namespace cups_printers_test
} // namespace tarlex::printing
