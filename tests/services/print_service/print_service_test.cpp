/*
 * Drives the print service end to end through a fixture and checks what reaches a printer and what
 * comes back to the caller. A test saves printer settings, books a sale or adds a round, calls the
 * service, then runs the event loop until a callback has stored the result. Raster jobs go to a
 * loopback printer or a scripted transport, and PDF jobs to a scripted backend that records its
 * calls. Settings, database and backend belong to the fixture, so table-driven tests reset what
 * they use before each case. A loopback printer's jobs are read after its connection has closed,
 * because the service may report first.
 */
#include "print_service_fixture.h"

#include "data/images/image_path.h"
#include "platform/printing/escpos.h"
#include "platform/printing/print_layout.h"
#include "platform/printing/printer_failure.h"
#include "platform/printing/receipt_blocks.h"
#include "services/images/store_logo_reader.h"
#include "services/print_service/print_service_providers.h"
#include "support/roll_job.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <thread>

namespace print_service_test {

using namespace tarlex;
using namespace tarlex::printing;
using namespace tarlex::testing;

namespace {

// Both sequences are given with their lengths. The pulse needs it: its third byte is zero, so a
// length taken from the literal would stop there and leave two bytes.
const QByteArray kCut("\x1D\x56\x01", 3);
const QByteArray kPulse("\x1B\x70\x00\x19\xFA", 5);

// The job the ESC/POS encoder gives for the receipt of `orderId` as the loader reads it.
QByteArray expectedReceiptJob(const PrintDataLoader& loader, const QString& orderId, const SavedPrinter& printer,
    bool pulse, const std::optional<QImage>& logo = std::nullopt)
{
    // Language and roll width are fixed here, so this helper fits receipts printed in Arabic on
    // the 80 mm roll. A test that changes either cannot compare against it.
    const std::optional<ReceiptSource> source = loader.receipt(orderId, QStringLiteral("ar"), 80);
    EXPECT_TRUE(source);
    const PrintLabels labels(QStringLiteral("ar"));
    // The expected bytes are computed from the order rather than stored, so they follow the booked
    // data. The logo goes through the same preparation for an 80 mm page, and without a logo the
    // blocks get an empty optional.
    return tarlex::testing::rollJobOf(
        receiptBlocks(source->build(false), labels,
            logo ? preparePrintLogo(*logo, PageSpec::forPaper(PaperSize::roll80), true) : std::nullopt, 0),
        printer, true, pulse);
}

// With autoPrint and openDrawer both on, a cash sale gives a single job that carries the receipt
// and the pulse together.
TEST_F(PrintServiceTest, ABookedCashSaleReachesTheLoopbackPrinterByteExactWithTheDrawerPulse)
{
    LoopbackPrinter printer;
    SavedPrinter saved = rasterPrinter(printer.id());
    saved.autoPrint = true;
    saved.openDrawer = true;
    useReceiptPrinter(saved);
    const QString orderId = bookSale();

    const std::optional<AfterSaleResult> result = afterSale(orderId);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->receipt, PrintResult::of(PrintOutcome::printed));
    // The drawer result belongs to a separate drawer job. Here the pulse travels inside the
    // receipt job, so there is nothing to report for it.
    EXPECT_EQ(result->drawer, std::nullopt);
    // The result speaks for the sending side. The loopback printer lives on the same event loop
    // and needs it to run before the job is complete on its end.
    ASSERT_TRUE(test::processEventsUntil([&] { return printer.closed == 1; }));
    ASSERT_EQ(printer.jobs.size(), 1u);
    const QByteArray expected = expectedReceiptJob(*loader, orderId, saved, true);
    // The sizes are compared first so that a failure shows two numbers; the byte comparison below
    // prints a sentence instead of a whole raster job.
    EXPECT_EQ(printer.jobs[0].size(), expected.size());
    EXPECT_TRUE(printer.jobs[0] == expected) << "the printer got other bytes than the encoder made";
    // The pulse comes once, right after the printer is initialised.
    EXPECT_EQ(printer.jobs[0].mid(2, 5), kPulse);
    // The position check above would still pass if a second pulse followed later in the job; the
    // count rules that out.
    EXPECT_EQ(printer.jobs[0].count(kPulse), 1);
}

// Shows how autoPrint, openDrawer, the printer type and the payment method together choose between
// a receipt, a bare drawer job and nothing at all.
TEST_F(PrintServiceTest, AfterSaleFollowsTheReceiptPrinterSetUp)
{
    struct Case {
        const char* name;
        bool hasPrinter;
        bool autoPrint;
        bool drawer;
        PrinterType type;
        QString method;
        bool expectReceipt;
        // False in every row of this table; a receipt that does carry the pulse is covered by the
        // byte-exact test above.
        bool expectPulse;
        // Set when the pulse is expected as a job of its own, which takes a cash payment with the
        // receipt switched off. No row sets it together with expectReceipt.
        bool expectDrawerOnly;
    };
    // Two rows differ in the payment alone: with the drawer on and the receipt off, "cash" gives
    // one drawer job and "card" gives none. "cash_usd" counts as cash as well.
    const Case cases[] = {
        { "no printer saved", false, true, true, PrinterType::receipt, QStringLiteral("cash"), false, false, false },
        { "nothing switched on", true, false, false, PrinterType::receipt, QStringLiteral("cash"), false, false,
            false },
        { "drawer only, card sale", true, false, true, PrinterType::receipt, QStringLiteral("card"), false, false,
            false },
        { "drawer only, cash sale", true, false, true, PrinterType::receipt, QStringLiteral("cash"), false, false,
            true },
        { "drawer only, dollar cash", true, false, true, PrinterType::receipt, QStringLiteral("cash_usd"), false, false,
            true },
        { "receipt without drawer", true, true, false, PrinterType::receipt, QStringLiteral("cash"), true, false,
            false },
        { "receipt, card sale", true, true, true, PrinterType::receipt, QStringLiteral("card"), true, false, false },
        { "an A4 raster printer never pulses", true, false, true, PrinterType::a4, QStringLiteral("cash"), false, false,
            false },
    };
    int sale = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh printer for each case starts the closed and jobs counts at zero, so the numbers
        // below belong to this case.
        LoopbackPrinter printer;
        SavedPrinter saved = rasterPrinter(printer.id());
        saved.autoPrint = c.autoPrint;
        saved.openDrawer = c.drawer;
        saved.type = c.type;
        // Settings are replaced rather than extended, so no printer from the previous row can take
        // part. In the row without a printer, the values put into saved have no effect.
        settings = c.hasPrinter ? PrinterSettings {}.upsert(saved, true) : PrinterSettings {};
        // The counter gives the sales different ids, sale-1, sale-2 and so on, since they share
        // one database.
        const QString orderId = bookSale(QStringLiteral("sale-%1").arg(++sale), c.method);

        const std::optional<AfterSaleResult> result = afterSale(orderId);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->receipt.has_value(), c.expectReceipt);
        EXPECT_EQ(result->drawer.has_value(), c.expectDrawerOnly);
        // Receipt and drawer-only exclude each other in the table, so a case expects one job or
        // none.
        const int jobs = c.expectReceipt || c.expectDrawerOnly ? 1 : 0;
        // For a case with no jobs the condition holds at once, so this wait alone would prove
        // nothing.
        EXPECT_TRUE(test::processEventsUntil([&] { return printer.closed == jobs; }, 3000));
        // Gives a job that should not exist the chance to arrive before the count is taken.
        test::drainEvents();
        // Fatal on purpose: the checks below index the first job.
        ASSERT_EQ(printer.jobs.size(), static_cast<size_t>(jobs));
        if (c.expectDrawerOnly) {
            EXPECT_EQ(printer.jobs[0], escPosDrawerOnlyJob());
            EXPECT_EQ(result->drawer, PrintResult::of(PrintOutcome::printed));
        }
        if (c.expectReceipt) {
            EXPECT_EQ(result->receipt, PrintResult::of(PrintOutcome::printed));
            EXPECT_EQ(printer.jobs[0].contains(kPulse), c.expectPulse);
        }
    }
}

// A sale whose receipt is switched off still tells the caller when the drawer job could not be
// delivered.
TEST_F(PrintServiceTest, AFailingDrawerOnlyJobIsReported)
{
    struct Case {
        const char* name;
        QString id;
        PrinterFailureKind kind;
    };
    // Both rows end as notFound, by different routes: the first id names an address where nothing
    // accepts the connection, the second has nothing after its prefix.
    const Case cases[] = {
        { "nothing listens", NetworkPrinterTransport::idFor(QStringLiteral("127.0.0.1"), closedLoopbackPort()),
            PrinterFailureKind::notFound },
        { "no transport for the id", QStringLiteral("network:"), PrinterFailureKind::notFound },
    };
    int sale = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SavedPrinter saved = rasterPrinter(c.id);
        saved.openDrawer = true;
        useReceiptPrinter(saved);
        const std::optional<AfterSaleResult> result = afterSale(bookSale(QStringLiteral("d-%1").arg(++sale)));
        ASSERT_TRUE(result);
        // The receipt stays empty instead of failed, because none was asked for. A caller can
        // therefore tell "not wanted" from "did not work".
        EXPECT_EQ(result->receipt, std::nullopt);
        EXPECT_EQ(result->drawer, PrintResult::failedWith(c.kind));
    }
}

// The copies of one receipt travel in a single job with a cut after each, so two print calls close
// two connections, not four.
TEST_F(PrintServiceTest, CopiesAreCutOneByOneAndAReprintIsOneCopy)
{
    LoopbackPrinter printer;
    SavedPrinter saved = rasterPrinter(printer.id());
    saved.copies = 3;
    useReceiptPrinter(saved);
    const QString orderId = bookSale();

    EXPECT_EQ(receipt(orderId), PrintResult::of(PrintOutcome::printed));
    // The second argument marks a reprint, which overrides the saved count of three copies.
    EXPECT_EQ(receipt(orderId, true), PrintResult::of(PrintOutcome::printed));
    ASSERT_TRUE(test::processEventsUntil([&] { return printer.closed == 2; }));
    // The cut sequence stands in for the number of copies: 3 in the first job, 1 in the reprint.
    EXPECT_EQ(printer.jobs[0].count(kCut), 3);
    EXPECT_EQ(printer.jobs[1].count(kCut), 1);
    // The copy marks make the later copies differ from the first.
    EXPECT_FALSE(printer.jobs[0].contains(kPulse)) << "only a sale may open the drawer";
}

// Each transport's ways to fail, as the result of the job itself.
TEST_F(PrintServiceTest, EveryTransportReportsItsOwnFailureKind)
{
    struct Case {
        const char* name;
        // A function rather than a value, so that a row can adjust fields of the printer before it
        // is saved.
        std::function<SavedPrinter()> printer;
        // Runs on a freshly reset backend; a null script leaves the backend's default answers,
        // which are successful.
        std::function<void(ScriptedBackend&)> script;
        PrintResult expected;
        QString backendCall; // empty: the backend is not called
    };
    // The failure is carried as a value, because the scripted backend hands it back inside its
    // result instead of throwing it from the call.
    const auto rejected
        = std::make_exception_ptr(PrinterException(PrinterFailureKind::rejected, QStringLiteral("lp 1: refused")));
    const auto closedIpp = QStringLiteral("pdf:ipp:127.0.0.1:%1").arg(closedLoopbackPort());
    // The user closing the dialog is a plain cancel, but here the dialog was a substitute for an
    // IPP printer. The flag keeps the two apart in the comparison.
    PrintResult fallbackCancelled = PrintResult::of(PrintOutcome::cancelled);
    fallbackCancelled.usedDialogFallback = true;
    // The same backend answer means different things by printer kind. Not delivered and without an
    // error is a cancel for the dialog and the share sheet, but notFound for a system printer.
    // When an error is attached, its kind becomes the result.
    const std::vector<Case> cases = {
        { "raster printer set up as A4",
            [] {
                // The id is well formed; the type is what makes the job unsupported. The expected
                // kind is therefore not notFound, which a printer that does not answer gives.
                SavedPrinter p = rasterPrinter(QStringLiteral("network:127.0.0.1:9"));
                p.type = PrinterType::a4;
                return p;
            },
            nullptr, PrintResult::failedWith(PrinterFailureKind::unsupported), QString() },
        { "raster id that names no transport", [] { return rasterPrinter(QStringLiteral("ble:")); }, nullptr,
            PrintResult::failedWith(PrinterFailureKind::notFound), QString() },
        { "raster printer that does not answer",
            [] {
                // A valid address with nobody behind it, in contrast to the row above, where the
                // id itself leads nowhere. The caller sees notFound for both.
                return rasterPrinter(NetworkPrinterTransport::idFor(QStringLiteral("127.0.0.1"), closedLoopbackPort()));
            },
            nullptr, PrintResult::failedWith(PrinterFailureKind::notFound), QString() },
        { "dialog printed", [] { return pdfPrinter(QStringLiteral("pdf:dialog"), PrinterKind::dialog); }, nullptr,
            PrintResult::of(PrintOutcome::printed), QStringLiteral("dialog") },
        { "dialog printed into a file", [] { return pdfPrinter(QStringLiteral("pdf:dialog"), PrinterKind::dialog); },
            [](ScriptedBackend& b) { b.dialog.file = QStringLiteral("/home/rawa/INV-B1-000001.pdf"); },
            PrintResult::savedTo(QStringLiteral("/home/rawa/INV-B1-000001.pdf")), QStringLiteral("dialog") },
        { "dialog closed", [] { return pdfPrinter(QStringLiteral("pdf:dialog"), PrinterKind::dialog); },
            [](ScriptedBackend& b) { b.dialog.delivered = false; }, PrintResult::of(PrintOutcome::cancelled),
            QStringLiteral("dialog") },
        { "no dialog on this system", [] { return pdfPrinter(QStringLiteral("pdf:dialog"), PrinterKind::dialog); },
            [](ScriptedBackend& b) {
                // Not delivered, with an error attached. Without the error this row would be the
                // same as "dialog closed" and come out as cancelled.
                b.dialog
                    = { false, std::make_exception_ptr(PrinterUnsupportedError(QStringLiteral("kein Dialog"))), {} };
            },
            PrintResult::failedWith(PrinterFailureKind::unsupported), QStringLiteral("dialog") },
        { "system printer accepted",
            [] { return pdfPrinter(QStringLiteral("pdf:printer:Office_A4"), PrinterKind::systemPrinter); }, nullptr,
            PrintResult::of(PrintOutcome::printed), QStringLiteral("direct") },
        { "system printer refused the job",
            [] { return pdfPrinter(QStringLiteral("pdf:printer:Office_A4"), PrinterKind::systemPrinter); },
            [rejected](ScriptedBackend& b) {
                // The exception's own kind, rejected, has to survive to the caller; the next row
                // leaves the error out and gets notFound.
                b.direct = { false, rejected, {} };
            },
            PrintResult::failedWith(PrinterFailureKind::rejected), QStringLiteral("direct") },
        { "system printer not accepting",
            [] { return pdfPrinter(QStringLiteral("pdf:printer:Office_A4"), PrinterKind::systemPrinter); },
            [](ScriptedBackend& b) { b.direct.delivered = false; },
            PrintResult::failedWith(PrinterFailureKind::notFound), QStringLiteral("direct") },
        { "system printer without a name",
            [] { return pdfPrinter(QStringLiteral("pdf:printer:"), PrinterKind::systemPrinter); }, nullptr,
            PrintResult::of(PrintOutcome::noPrinter), QString() },
        { "shared", [] { return pdfPrinter(QStringLiteral("pdf:share"), PrinterKind::share); }, nullptr,
            PrintResult::of(PrintOutcome::shared), QStringLiteral("share") },
        { "share sheet dismissed", [] { return pdfPrinter(QStringLiteral("pdf:share"), PrinterKind::share); },
            [](ScriptedBackend& b) { b.share.delivered = false; }, PrintResult::of(PrintOutcome::cancelled),
            QStringLiteral("share") },
        { "IPP id without a port", [] { return pdfPrinter(QStringLiteral("pdf:ipp:127.0.0.1"), PrinterKind::ipp); },
            nullptr, PrintResult::of(PrintOutcome::noPrinter), QString() },
        { "unreachable IPP printer falls back to the dialog",
            [closedIpp] { return pdfPrinter(closedIpp, PrinterKind::ipp); },
            [](ScriptedBackend& b) { b.dialog.delivered = false; }, fallbackCancelled, QStringLiteral("dialog") },
    };
    // One order serves all rows, since a receipt can be printed again without booking another
    // sale.
    const QString orderId = bookSale();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        *backend = ScriptedBackend();
        // The backend was just overwritten in place, not replaced, so holders of the shared
        // pointer see the new script. The overwrite also emptied its call list, and the count
        // below covers this case alone.
        if (c.script)
            c.script(*backend);
        useReceiptPrinter(c.printer());
        EXPECT_EQ(receipt(orderId), c.expected);
        // An empty name means the job must end before the backend: raster jobs do not use it, and
        // a PDF id without a printer name or port is turned down first.
        if (c.backendCall.isEmpty()) {
            EXPECT_TRUE(backend->calls.empty());
        } else {
            // Exactly one call also covers the IPP fallback: the dialog is opened once and nothing
            // else is tried after it.
            ASSERT_EQ(backend->calls.size(), 1u);
            EXPECT_EQ(backend->calls[0].kind, c.backendCall);
            // Whichever way the job leaves, the backend is handed a finished PDF document,
            // recognised by its header.
            EXPECT_TRUE(backend->calls[0].pdf.startsWith("%PDF"));
        }
    }
}

// An order or round that is not in the database gives a failure of kind unknown, for receipts and
// kitchen tickets alike.
TEST_F(PrintServiceTest, MissingDataFailsWithoutPrinting)
{
    // The dialog is chosen because it would succeed and leave a trace in the backend's calls, so
    // an attempt to print would be noticed at the end.
    useReceiptPrinter(pdfPrinter(QStringLiteral("pdf:dialog"), PrinterKind::dialog));
    EXPECT_EQ(receipt(QStringLiteral("no-such-order")), PrintResult::failedWith(PrinterFailureKind::unknown));
    std::optional<PrintResult> kitchen;
    service->printKitchenTicket(QStringLiteral("t1"), QStringLiteral("no-round"), [&](PrintResult r) { kitchen = r; });
    EXPECT_EQ(await(kitchen), PrintResult::failedWith(PrinterFailureKind::unknown));
    EXPECT_TRUE(backend->calls.empty());
}

TEST_F(PrintServiceTest, WithoutASavedPrinterAReceiptOpensTheDialogOnTheStoresRoll)
{
    const QString orderId = bookSale();
    // The width changes after the sale is booked, which shows that the roll is taken from the
    // store when printing and not from the time of the sale.
    db().execute(QStringLiteral("UPDATE stores SET receipt_width_mm = 58"));
    EXPECT_EQ(receipt(orderId), PrintResult::of(PrintOutcome::printed));
    ASSERT_EQ(backend->calls.size(), 1u);
    EXPECT_EQ(backend->calls[0].kind, QStringLiteral("dialog"));
    // The document title is the invoice number, not the order id used to ask for the receipt.
    EXPECT_EQ(backend->calls[0].title, QStringLiteral("INV-B2-000001"));
    // Millimetres to points: 58 * 72 / 25.4 is about 164.4. An 80 mm roll would be about 226.8,
    // far outside the half point of tolerance.
    EXPECT_NEAR(backend->calls[0].format.widthPt, 58 * 72.0 / 25.4, 0.5);
}

// Two jobs are started back to back on different printers, and each callback must get the outcome
// of its own job.
TEST_F(PrintServiceTest, InterleavedJobsEachKeepTheirOwnResult)
{
    LoopbackPrinter printer;
    const QString orderId = bookSale();
    SavedPrinter broken
        = rasterPrinter(NetworkPrinterTransport::idFor(QStringLiteral("127.0.0.1"), closedLoopbackPort()));
    useReceiptPrinter(broken);
    std::optional<PrintResult> first;
    service->printReceipt(orderId, false, [&](PrintResult r) { first = r; });
    // The settings change before the event loop has run again. The first job must therefore have
    // taken its printer during the call; reading the settings later would send it to the working
    // printer.
    useReceiptPrinter(rasterPrinter(printer.id()));
    std::optional<PrintResult> second;
    service->printReceipt(orderId, false, [&](PrintResult r) { second = r; });

    // Waits for both results together, because the order in which the two jobs finish is not part
    // of the rule.
    ASSERT_TRUE(test::processEventsUntil([&] { return first && second; }));
    EXPECT_EQ(first, PrintResult::failedWith(PrinterFailureKind::notFound));
    EXPECT_EQ(second, PrintResult::of(PrintOutcome::printed));
}

// Results are kept per station, not per ticket: a station with several tickets has one entry, and
// a failure in that entry outlasts later successes.
TEST_F(PrintServiceTest, ALaterTicketForAStationNeverHidesAnEarlierFailure)
{
    const SavedPrinter grill = rasterPrinter(QStringLiteral("scripted:grill"));
    const SavedPrinter share = pdfPrinter(QStringLiteral("pdf:share"), PrinterKind::share);
    // The row for the station "new" expects a write on the scripted transport, so it relies on the
    // grill printer also serving as the receipt printer. The station "cold" is switched off and
    // has no printer.
    settings = PrinterSettings {}
                   .upsert(grill)
                   .upsert(share)
                   .assignStation(QStringLiteral("grill"), grill.id)
                   .assignStation(QStringLiteral("bar"), share.id)
                   .assignStation(QStringLiteral("cold"), QStringLiteral("off"));
    StationTicketData data;
    data.stationName = QStringLiteral("Grill");
    data.sentAt = at();
    data.lines = { StationTicketLine { { { QStringLiteral("en"), QStringLiteral("Kebab") } }, 2000, 1, {}, {} } };
    // One exception object is shared by several rows; it is reported as a kind and compared by
    // that kind.
    const auto busy = std::make_exception_ptr(PrinterException(PrinterFailureKind::busy));

    struct Case {
        const char* name;
        std::vector<QString> stations;
        // Consumed one per write, in order. A null entry lets that write succeed, and an empty
        // list lets them all succeed.
        std::vector<std::exception_ptr> failures;
        bool directOnly;
        // An entry without a result stands for a station that is switched off: it was handled, but
        // nothing was to be printed.
        StationResults expected;
        // Counts attempts, failed ones included. In the first row the first ticket fails and the
        // second still goes out, which makes 2.
        size_t writes;
    };
    // Trace of the third row: the grill's single write fails as busy, the loop goes on to "cold",
    // which is off and writes nothing. That gives one write and two entries.
    const std::vector<Case> cases = {
        { "a failure stays when the same station prints later", { QStringLiteral("grill"), QStringLiteral("grill") },
            { busy, nullptr }, false,
            { { QStringLiteral("grill"), PrintResult::failedWith(PrinterFailureKind::busy) } }, 2 },
        { "the last success when all arrived", { QStringLiteral("grill"), QStringLiteral("grill") }, {}, false,
            { { QStringLiteral("grill"), PrintResult::of(PrintOutcome::printed) } }, 2 },
        { "one failing station does not stop the next", { QStringLiteral("grill"), QStringLiteral("cold") }, { busy },
            false,
            { { QStringLiteral("grill"), PrintResult::failedWith(PrinterFailureKind::busy) },
                { QStringLiteral("cold"), std::nullopt } },
            1 },
        { "direct printing never opens the share sheet", { QStringLiteral("bar") }, {}, true,
            { { QStringLiteral("bar"), PrintResult::of(PrintOutcome::noPrinter) } }, 0 },
        { "a station without a printer of its own prints on the receipt printer", { QStringLiteral("new") }, {}, true,
            { { QStringLiteral("new"), PrintResult::of(PrintOutcome::printed) } }, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Failures and writes live in the shared transport, so both are set anew; leftovers from
        // an earlier row would shift the outcomes.
        scripted->failures = c.failures;
        scripted->writes.clear();
        std::vector<StationPrintJob> jobs;
        for (const QString& station : c.stations)
            jobs.push_back({ station, data });
        std::optional<StationResults> results;
        service->printStationTickets(jobs, c.directOnly, std::nullopt, [&](StationResults r) { results = r; });
        // Callers may rely on the callback coming later from the event loop, so state they set up
        // right after the call is in place when it runs.
        EXPECT_FALSE(results) << "reported inside the call";
        ASSERT_TRUE(await(results));
        EXPECT_EQ(*results, c.expected);
        EXPECT_EQ(scripted->writes.size(), c.writes);
        // Holds for the "bar" row too: its printer is the share sheet, and with directOnly it
        // gives noPrinter instead of opening it.
        EXPECT_TRUE(backend->calls.empty());
    }
}

// The round's printed_at is set on an outcome of printed. A ticket that was shared or failed
// leaves it null, so the round still counts as not printed.
TEST_F(PrintServiceTest, OnlyATicketThatReachedAPrinterMarksTheRoundDone)
{
    struct Case {
        const char* name;
        SavedPrinter printer;
        std::vector<std::exception_ptr> failures;
        PrintResult expected;
        bool marked;
    };
    // Shared is not an error, yet it does not mark the round: handing a PDF to another app does
    // not show that the kitchen has it.
    const std::vector<Case> cases = {
        { "shared only", pdfPrinter(QStringLiteral("pdf:share"), PrinterKind::share), {},
            PrintResult::of(PrintOutcome::shared), false },
        { "printer failed", rasterPrinter(QStringLiteral("scripted:kitchen")),
            { std::make_exception_ptr(PrinterException(PrinterFailureKind::timeout)) },
            PrintResult::failedWith(PrinterFailureKind::timeout), false },
        { "printed", rasterPrinter(QStringLiteral("scripted:kitchen")), {}, PrintResult::of(PrintOutcome::printed),
            true },
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString roundId = QStringLiteral("r%1").arg(++n);
        // The Latin-1 buffer is a temporary that lives until the end of this statement, so the
        // pointer into it is valid while the round is built and added.
        repo->addRound(round(roundId.toLatin1().constData(), { line("k-l1", QStringLiteral("p1"), 2000) }));
        // Each case adds a line with the same id k-l1. Renaming it straight away, to k-l1r1 for
        // the first round, frees the id before the next case inserts it again.
        db().execute(QStringLiteral("UPDATE order_items SET id = id || ? WHERE id = 'k-l1'"), { SqlValue(roundId) });
        // The kitchen role has to be assigned after the printer is added, as it refers to the
        // printer by id.
        settings = PrinterSettings {}.upsert(c.printer).assign(PrinterRole::kitchen, c.printer.id);
        scripted->failures = c.failures;
        std::optional<PrintResult> result;
        service->printKitchenTicket(QStringLiteral("t1"), roundId, [&](PrintResult r) { result = r; });
        EXPECT_EQ(await(result), c.expected);
        // Read back from the database rather than from the result, since the mark is what later
        // readers of the round see.
        const int64_t printed = count(
            QStringLiteral("SELECT COUNT(*) FROM table_rounds WHERE id = ? AND printed_at IS NOT NULL"), { roundId });
        EXPECT_EQ(printed, c.marked ? 1 : 0);
    }
    // Answers from the current settings: the last case left a printer with the kitchen role
    // assigned.
    EXPECT_TRUE(service->hasKitchenPrinter());
}

// A round sent from the till prints by itself only where a printer holds the kitchen role: with
// none, nothing is written (not even on the receipt printer) and the answer says so; with one,
// the ticket reaches it and the round is marked as printed in the kitchen.
TEST_F(PrintServiceTest, ARoundPrintsByItselfOnlyOnAKitchenPrinter)
{
    struct Case {
        const char* name;
        PrinterSettings settings;
        // Empty means that no printer holds the kitchen role, which is an answer in its own right
        // and not a failure.
        std::optional<PrintResult> expected;
        size_t writes;
    };
    // Counter and kitchen both run over the scripted transport, so a count of zero writes also
    // shows that the receipt printer was left alone.
    const SavedPrinter counter = rasterPrinter(QStringLiteral("scripted:counter"));
    const SavedPrinter kitchen = rasterPrinter(QStringLiteral("scripted:kitchen"));
    const std::vector<Case> cases = {
        { "no printer", PrinterSettings {}, std::nullopt, 0 },
        { "a receipt printer only", PrinterSettings {}.upsert(counter, true), std::nullopt, 0 },
        { "a kitchen printer",
            PrinterSettings {}.upsert(counter, true).upsert(kitchen).assign(PrinterRole::kitchen, kitchen.id),
            PrintResult::of(PrintOutcome::printed), 1 },
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString roundId = QStringLiteral("auto%1").arg(++n);
        repo->addRound(round(roundId.toLatin1().constData(), { line("a-l1", QStringLiteral("p1"), 2000) }));
        // Same renaming as in the test above: the line becomes a-l1auto1, then a-l1auto2, so the
        // next insert does not collide.
        db().execute(QStringLiteral("UPDATE order_items SET id = id || ? WHERE id = 'a-l1'"), { SqlValue(roundId) });
        settings = c.settings;
        scripted->failures = {};
        scripted->writes.clear();
        // A separate flag is needed because an empty result is a valid answer; the result alone
        // could not tell "nothing yet" from "no kitchen printer".
        bool answered = false;
        std::optional<PrintResult> result;
        service->printOnKitchenPrinter(QStringLiteral("t1"), roundId, [&](std::optional<PrintResult> r) {
            answered = true;
            result = r;
        });
        EXPECT_FALSE(answered) << "reported inside the call";
        ASSERT_TRUE(test::processEventsUntil([&] { return answered; }));
        EXPECT_EQ(result, c.expected);
        EXPECT_EQ(scripted->writes.size(), c.writes);
        const int64_t printed = count(
            QStringLiteral("SELECT COUNT(*) FROM table_rounds WHERE id = ? AND printed_at IS NOT NULL"), { roundId });
        // In this table an expected result means printed, so its presence decides whether the
        // round must carry the mark.
        EXPECT_EQ(printed, c.expected ? 1 : 0);
    }
}

// The store's logo is read and prepared off the screens' thread: a picture that decodes in time
// is printed at the top, one that takes too long leaves the receipt without it, and neither
// holds the loop that the till runs on.
TEST_F(PrintServiceTest, TheLogoIsPrintedWhenItDecodesInTimeAndASlowOneHoldsNobody)
{
    QTemporaryDir root;
    const QString folder = root.filePath(QStringLiteral("product_images"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // This is the value stored with the store, not the file's name on disk. The name comes from
    // cacheFileName, both when the file is written here and when it is read back below.
    const QString value = QStringLiteral("local/0123456789abcdef0123456789abcdef.png");
    QImage picture(QSize(240, 80), QImage::Format_RGB32);
    // A new QImage of a given size holds undefined pixels, so it is filled. Black also leaves
    // marks on paper, which the comparison without a logo depends on.
    picture.fill(Qt::black);
    {
        // The inner scope closes the file, so the PNG is completely written before the service
        // reads it.
        QFile file(QDir(folder).filePath(cacheFileName(value)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(picture.save(&file, "PNG"));
    }
    db().execute(QStringLiteral("UPDATE stores SET logo_path = ?"), { SqlValue(value) });
    LoopbackPrinter printer;
    SavedPrinter saved = rasterPrinter(printer.id());
    saved.printLogo = true;
    useReceiptPrinter(saved);
    const QString orderId = bookSale();
    // Replaces the fixture's service with one that differs in its logo limits but uses the same
    // loader, backend and registry. The settings are read through the lambda at the time of
    // printing.
    const auto serviceWith = [&](StoreLogoLimits limits) {
        TarlexPrintService::Parts parts;
        parts.loadSettings = [this] { return settings; };
        parts.loader = loader;
        parts.loadLogo = imageFolderLogo(folder, std::move(limits));
        parts.backend = backend;
        parts.registry = registry;
        parts.now = [] { return at(); };
        service = std::make_unique<TarlexPrintService>(std::move(parts));
    };

    serviceWith({});
    EXPECT_EQ(receipt(orderId), PrintResult::of(PrintOutcome::printed));
    ASSERT_TRUE(test::processEventsUntil([&] { return printer.closed == 1; }));
    // Read back from the PNG instead of using the picture in memory, so the expected job starts
    // from the same decoded pixels as the service.
    const QImage decoded(QDir(folder).filePath(cacheFileName(value)));
    EXPECT_TRUE(printer.jobs[0] == expectedReceiptJob(*loader, orderId, saved, false, decoded))
        << "the receipt does not carry the store's logo";
    // Guards the check above: if the logo changed nothing in the job, that check would pass
    // without any logo being printed.
    EXPECT_FALSE(printer.jobs[0] == expectedReceiptJob(*loader, orderId, saved, false));

    // Written on the decoding thread and read on this one, hence atomic. The decoder keeps its own
    // share, so the flag lives as long as the decode does.
    auto finished = std::make_shared<std::atomic<bool>>(false);
    StoreLogoLimits slow;
    // 200 ms allowed against a decode of 1500 ms leaves about 1.3 s in which the receipt must be
    // finished for the checks below to hold.
    slow.timeLimit = std::chrono::milliseconds(200);
    slow.decode = [finished](const QString& file, int) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        finished->store(true);
        return QImage(file);
    };
    serviceWith(slow);
    bool loopRan = false;
    // A zero timer fires as soon as the event loop turns, so loopRan shows that the loop was free
    // while the logo was being decoded.
    QTimer::singleShot(0, [&] { loopRan = true; });
    std::optional<PrintResult> result;
    service->printReceipt(orderId, false, [&](PrintResult r) { result = r; });
    EXPECT_FALSE(finished->load()) << "the print call waited for the decode";
    ASSERT_TRUE(await(result));
    EXPECT_TRUE(loopRan);
    EXPECT_EQ(*result, PrintResult::of(PrintOutcome::printed));
    // The flag is still false after the result has come, so the service gave up on the logo and
    // did not wait for the decoder.
    EXPECT_FALSE(finished->load()) << "the receipt waited past the time limit";
    // The same printer served the first half of this test, so the second job brings the count to 2
    // and sits at index 1.
    ASSERT_TRUE(test::processEventsUntil([&] { return printer.closed == 2; }));
    EXPECT_TRUE(printer.jobs[1] == expectedReceiptJob(*loader, orderId, saved, false))
        << "a logo past its time limit still reached the receipt";
    // The decode ends on its own thread; the test keeps what it touches until then.
    ASSERT_TRUE(test::processEventsUntil([&] { return finished->load(); }, 5000));
}

} // namespace

} // namespace print_service_test
