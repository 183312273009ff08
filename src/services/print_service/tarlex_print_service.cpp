/*
 * Turns requests for receipts, table bills, shift reports, statements, payslips and test pages
 * into a Delivery, and passes kitchen and station tickets on to m_kitchen. A document job runs in
 * stages joined by callbacks: readLater fetches the rows on a worker, the continuation picks the
 * printer and builds the blocks, and deliver hands the result to m_delivery. Receipts and test
 * pages wait once more in between, for the logo. The work after each wait runs under a guard of
 * its own, because an exception raised in a later callback can't reach the guard of an earlier
 * stage. The stages share the job's PrintJobReads by shared_ptr, and m_context is the object their
 * callbacks are tied to.
 */
#include "services/print_service/tarlex_print_service.h"

#include "services/print_service/print_data_loader.h"
#include "services/print_service/print_delivery.h"
#include "services/print_service/print_job_reader.h"

#include "core/receipt/receipt_doc.h"
#include "data/repositories/table_bill_repository.h"
#include "platform/printing/payslip_blocks.h"
#include "platform/printing/print_labels.h"
#include "platform/printing/print_work_runner.h"
#include "platform/printing/printer_failure.h"
#include "platform/printing/receipt_blocks.h"
#include "platform/printing/shift_report_blocks.h"
#include "platform/printing/statement_blocks.h"
#include "platform/printing/test_page.h"

#include <QCoreApplication>
#include <QDebug>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <thread>
#include <utility>

namespace tarlex {

using namespace printing;

namespace {

// These four names are the same for every document of their kind; only a receipt's file is named
// after its own number.
const QString kTestFile = QStringLiteral("tarlex-test.pdf");
const QString kShiftReportFile = QStringLiteral("tarlex-shift-report.pdf");
const QString kStatementFile = QStringLiteral("tarlex-statement.pdf");
const QString kPayslipFile = QStringLiteral("tarlex-payslip.pdf");

// Statements and payslips pass this answer to their block builders to choose the layout. The shift
// report doesn't ask, since it is delivered as narrow on whatever paper.
bool isRoll(PaperSize paper)
{
    return paper == PaperSize::roll80 || paper == PaperSize::roll58;
}

// A receipt is read in the printer's language and laid out for the width of its roll.
QString receiptLanguageOf(const SavedPrinter& printer, const std::optional<StoreRow>& store)
{
    // Taken through PrintLabels, from the same printLanguageOf call that receiptJobOf builds its
    // labels with, so the receipt's locale and the labels around it agree.
    return PrintLabels(printLanguageOf(printer, store)).locale();
}

int receiptWidthOf(const SavedPrinter& printer, const std::optional<StoreRow>& store)
{
    // Only the 58 mm roll gives 58. Every other paper gives 80, page sizes included, so a receipt
    // sent to a sheet printer is still laid out as an 80 mm strip.
    return printPaperOf(printer, store) == PaperSize::roll58 ? 58 : 80;
}

// The receipt made from `reads` for `printer`; none without the order or the store.
std::optional<ReceiptSource> receiptFor(const SavedPrinter& printer, const ReceiptReads& reads)
{
    if (!reads.store)
        return std::nullopt;
    return receiptFromReads(reads, receiptLanguageOf(printer, reads.store), receiptWidthOf(printer, reads.store));
}

} // namespace

QString safeFileName(const QString& text)
{
    // Replaces in place, one UTF-16 unit at a time, so the length never changes: "A/12 b" becomes
    // "A_12_b", and a character stored as a surrogate pair becomes two underscores. Different
    // texts can end up equal ("A/1" and "A 1"), and an empty text stays empty.
    QString out = text;
    for (QChar& c : out) {
        const char16_t u = c.unicode();
        // The ranges are spelled out because QChar's own letter and digit tests also accept
        // non-ASCII ones, such as Arabic letters, which must not pass here.
        const bool keep = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '.'
            || u == '_' || u == '-';
        if (!keep)
            c = QLatin1Char('_');
    }
    return out;
}

SavedPrinter TarlexPrintService::dialogPrinter()
{
    return SavedPrinter::builtInDefault();
}

// Initialisation follows the order of declaration in the class. m_parts must come first, since
// `parts` has been moved from and the other members read m_parts; m_context must exist before its
// raw pointer is handed out; m_reader and m_delivery must exist before m_kitchen takes them.
// Reordering the fields in the header would break this.
TarlexPrintService::TarlexPrintService(Parts parts)
    : m_parts(std::move(parts))
    , m_context(std::make_unique<QObject>())
    , m_delivery(m_parts.backend, m_parts.registry, m_parts.worker, m_context.get())
    , m_reader(m_parts.loadSettings, m_parts.readSettings, m_parts.loader, m_parts.loadLogo, m_context.get())
    , m_kitchen(m_reader, m_delivery, m_parts.loader, m_context.get())
{
}

// Members go in reverse order, so m_context outlives the kitchen jobs, reader and delivery that
// were given its raw pointer. Its end also cancels the zero timers started with it as their
// context.
TarlexPrintService::~TarlexPrintService() = default;

QDateTime TarlexPrintService::now() const
{
    // The fallback is in UTC; the test page passes the store's time zone along separately.
    return m_parts.now ? m_parts.now() : QDateTime::currentDateTimeUtc();
}

// For callers that need an answer in the call itself. It runs loadSettings on the calling thread,
// and a throw is logged and turned into default settings, so the caller can't tell a failed read
// from empty settings.
PrinterSettings TarlexPrintService::settingsSafe() const
{
    try {
        return m_parts.loadSettings();
    } catch (...) {
        logPrintFailure(QStringLiteral("Drucken: "), std::current_exception());
        return {};
    }
}

void TarlexPrintService::finishLater(const PrintResultDone& done, PrintResult result)
{
    finishPrintLater(m_context.get(), done, std::move(result));
}

void TarlexPrintService::deliver(Delivery delivery, PrintResultDone done)
{
    m_delivery.deliver(std::move(delivery), std::move(done));
}

// Callers capture their locals by reference in `job`, which relies on the job being run before
// this returns. Whatever a job starts that finishes later must hold its values by copy, as the
// logo callbacks below do.
void TarlexPrintService::guard(const PrintResultDone& done, const std::function<void(PrintResultDone)>& job)
{
    guardPrintJob(m_context.get(), done, job);
}

// --- receipts ---

void TarlexPrintService::readLater(
    bool withSettings, JobRead read, std::function<void(std::shared_ptr<const ReceiptJobReads>)> then)
{
    m_reader.readLater(withSettings, std::move(read), std::move(then));
}

void TarlexPrintService::logoLater(const SavedPrinter& printer, const std::optional<StoreRow>& store, PaperSize paper,
    std::function<void(std::optional<PrintLogo>)> then)
{
    m_reader.logoLater(printer, store, paper, std::move(then));
}

void TarlexPrintService::readReceiptLater(
    const QString& orderId, bool withSettings, std::function<void(std::shared_ptr<const ReceiptJobReads>)> then)
{
    // The order id is captured by value, because the read runs on a worker after this call has
    // returned and the caller's string may be gone.
    readLater(
        withSettings,
        [orderId](Database& db, const SchemaTables& tables, ReceiptJobReads& reads) {
            reads.receipt = tarlex::readReceipt(db, tables, orderId);
        },
        std::move(then));
}

PrinterSettings TarlexPrintService::settingsOf(const ReceiptJobReads& reads) const
{
    // Absent settings become default ones, whether they were never asked for or didn't arrive. A
    // job that must know why they are absent looks at settingsError first, as documentJob does.
    return reads.settings.value_or(PrinterSettings {});
}

// Call it only inside a guard: a failed read is rethrown here and needs the guard to become a
// failed result. It serves both an order and a table bill, since both reads fill the same
// `receipt` field.
void TarlexPrintService::receiptJobFrom(
    const SavedPrinter& printer, const ReceiptJobReads& reads, bool reprint, PrintResultDone done)
{
    if (reads.error)
        std::rethrow_exception(reads.error);
    const std::optional<StoreRow>& store = reads.receipt.store;
    if (!store)
        return finishLater(done, PrintResult::failedWith(PrinterFailureKind::unknown));
    // A missing order isn't tested here: receiptFor then gives no source, and receiptJobOf fails
    // the job for it. The `false` keeps the drawer shut; only afterSaleRead can ask for it to
    // open.
    receiptJobOf(printer, store, receiptFor(printer, reads.receipt), false, reprint, std::move(done));
}

void TarlexPrintService::printReceipt(const QString& orderId, bool reprint, PrintResultDone done)
{
    // The settings, the store and the order are read on a worker: the till's print of a sale
    // just booked holds the interface thread for none of it.
    readReceiptLater(orderId, true, [this, reprint, done](std::shared_ptr<const ReceiptJobReads> reads) {
        const SavedPrinter printer = settingsOf(*reads).receiptPrinter().value_or(dialogPrinter());
        guard(done, [&](PrintResultDone finish) { receiptJobFrom(printer, *reads, reprint, std::move(finish)); });
    });
}

// Prints from reads the caller already holds, so settings, store and order are as they were at
// that read and only the logo is still fetched. Without such reads it takes the whole path of
// printReceipt.
void TarlexPrintService::reprintReceipt(
    const QString& orderId, const std::optional<ReadReceipt>& read, PrintResultDone done)
{
    if (!read)
        return printReceipt(orderId, true, std::move(done));
    const SavedPrinter printer = read->settings.receiptPrinter().value_or(dialogPrinter());
    guard(done, [&](PrintResultDone finish) {
        // Laid out as the printer reads it, as readReceipt would have read it.
        std::optional<ReceiptSource> source = read->source;
        // Locale and width are set on a copy, as the caller's read is const and may have been laid
        // out for a different printer than the one chosen above.
        source->input.locale = receiptLanguageOf(printer, read->store);
        source->input.store.paperMm = receiptWidthOf(printer, read->store);
        receiptJobOf(printer, read->store, source, false, true, std::move(finish));
    });
}

void TarlexPrintService::printReceiptThroughDialog(const QString& orderId, PrintResultDone done)
{
    // No settings are asked for, because the printer is fixed to the dialog and nothing else here
    // would use them.
    readReceiptLater(orderId, false, [this, done](std::shared_ptr<const ReceiptJobReads> reads) {
        guard(done, [&](PrintResultDone finish) { receiptJobFrom(dialogPrinter(), *reads, false, std::move(finish)); });
    });
}

void TarlexPrintService::printTableBill(const QString& tableId, PrintResultDone done)
{
    // Without a table bill repository no bill is ever found; nothing is read for it.
    if (!m_parts.loader->tableBills())
        return finishLater(done, PrintResult::failedWith(PrinterFailureKind::unknown));
    // The settings, the store and every open order of the table are read on a worker: a bill
    // printed at the till or from the table holds the interface thread for none of it.
    readLater(
        true,
        [tableId](Database& db, const SchemaTables& tables, ReceiptJobReads& reads) {
            // Stored where an order's receipt goes, which lets receiptJobFrom print the bill
            // without knowing that it came from a table.
            reads.receipt = readTableBillReceipt(db, tables, tableId);
        },
        [this, done](std::shared_ptr<const ReceiptJobReads> reads) {
            const SavedPrinter printer = settingsOf(*reads).receiptPrinter().value_or(dialogPrinter());
            guard(done, [&](PrintResultDone finish) { receiptJobFrom(printer, *reads, false, std::move(finish)); });
        });
}

// The common end of every receipt job. `drawerAllowed` is only a permission: the drawer opens if
// the receipt was also paid in cash. `reprint` limits the job to one copy, built as a reprint.
void TarlexPrintService::receiptJobOf(const SavedPrinter& printer, const std::optional<StoreRow>& store,
    const std::optional<ReceiptSource>& source, bool drawerAllowed, bool reprint, PrintResultDone done)
{
    if (!store || !source)
        return finishLater(done, PrintResult::failedWith(PrinterFailureKind::unknown));
    const PaperSize paper = printPaperOf(printer, store);
    const PrintLabels labels(printLanguageOf(printer, store));

    // Everything is captured by value, the receipt included, because the logo can arrive after
    // this call and the caller's references have ended.
    logoLater(printer, store, paper,
        [this, printer, paper, labels, receipt = *source, drawerAllowed, reprint, done](std::optional<PrintLogo> logo) {
            guard(done, [&](PrintResultDone finish) {
                // The saved number of copies is forced into 1 to 3, so 0 prints one and 5 prints
                // three; a reprint ignores it and prints one.
                const int copies = reprint ? 1 : std::clamp(printer.copies, 1, 3);
                // ESC/POS jobs get no extra space at the bottom; the other printer kinds get 8 mm.
                const double bottomMm = printer.kind == PrinterKind::escPos ? 0 : 8;
                Delivery delivery;
                // Only the first copy of a first print is built as the original. With three copies
                // build receives false, true, true; on a reprint the single copy receives true.
                for (int i = 0; i < copies; ++i)
                    delivery.documents.push_back(
                        receiptBlocks(receipt.build(reprint || i >= 1), labels, logo, bottomMm));
                delivery.printer = printer;
                delivery.paper = paper;
                delivery.rtl = labels.rtl();
                // The number is cleaned for the file name only, while the title keeps it as
                // written: "A/12" is saved as "A_12.pdf" under the title "A/12".
                delivery.fileName = safeFileName(receipt.input.order.invoiceNumber) + QStringLiteral(".pdf");
                delivery.title = receipt.input.order.invoiceNumber;
                delivery.narrow = true;
                delivery.kickDrawer = drawerAllowed && receipt.paidCash;
                deliver(std::move(delivery), std::move(finish));
            });
        });
}

// --- shift reports, statements and payslips ---

void TarlexPrintService::documentJob(JobRead read, BuildDocument build, PrintResultDone done)
{
    // The settings, the store and the document's data are read on a worker: a report over a
    // long shift or a customer's whole ledger holds the screens' thread for none of it.
    readLater(
        true, std::move(read), [this, build = std::move(build), done](std::shared_ptr<const ReceiptJobReads> reads) {
            // The reads are checked in a fixed order: settings error, read error, store, then the
            // document. The two errors are rethrown so that the guard reports their kind, while a
            // missing store or document ends as `unknown`.
            guard(done, [&](PrintResultDone finish) {
                // A document whose printer cannot be told fails, as it did when the settings were
                // read in the call.
                if (reads->settingsError)
                    std::rethrow_exception(reads->settingsError);
                if (reads->error)
                    std::rethrow_exception(reads->error);
                const SavedPrinter printer = settingsOf(*reads).effectiveReceiptPrinter();
                const std::optional<StoreRow>& store = reads->around.store;
                if (!store)
                    return finishLater(finish, PrintResult::failedWith(PrinterFailureKind::unknown));
                // Comes before build, so that the currencies of this read are registered by the
                // time the amounts are laid out.
                registerCurrencyRows(reads->around.currencies);
                const PaperSize paper = printPaperOf(printer, store);
                const PrintLabels labels(printLanguageOf(printer, store));
                // An empty document means that the row asked for wasn't found; each builder tests
                // its own optional field before it dereferences it.
                std::optional<Document> document = build(*reads, labels, paper);
                if (!document)
                    return finishLater(finish, PrintResult::failedWith(PrinterFailureKind::unknown));
                Delivery delivery;
                delivery.printer = printer;
                delivery.paper = paper;
                delivery.rtl = labels.rtl();
                delivery.documents = { std::move(document->blocks) };
                delivery.fileName = document->fileName;
                delivery.title = document->title;
                delivery.narrow = document->narrow;
                deliver(std::move(delivery), std::move(finish));
            });
        });
}

void TarlexPrintService::printShiftReport(const QString& shiftId, PrintResultDone done)
{
    // Without a shift repository no shift is ever found; nothing is read for it.
    if (!m_parts.loader->readsShifts())
        return finishLater(done, PrintResult::failedWith(PrinterFailureKind::unknown));
    documentJob(
        [shiftId](Database& db, const SchemaTables& tables, ReceiptJobReads& reads) {
            ShiftReportReads report = readShiftReport(db, tables, shiftId);
            // documentJob takes the store and the currencies from `around`. A read that leaves it
            // unset makes the job fail for want of a store, even when its own data was found.
            reads.around = std::move(report.around);
            reads.shift = std::move(report.data);
        },
        [](const ReceiptJobReads& reads, const PrintLabels& labels, PaperSize) -> std::optional<Document> {
            if (!reads.shift)
                return std::nullopt;
            return Document { shiftReportBlocks(*reads.shift, labels), kShiftReportFile,
                labels.l10n().printingShiftTitle(), true };
        },
        std::move(done));
}

void TarlexPrintService::printCustomerStatement(const QString& customerId, PrintResultDone done)
{
    // now() is evaluated while the lambda is created, so the statement is dated by the moment of
    // the request and not by when a worker gets to it, and the clock function isn't called from
    // the worker.
    documentJob(
        [customerId, asOf = now()](Database& db, const SchemaTables& tables, ReceiptJobReads& reads) {
            StatementReads statement = readStatement(db, tables, customerId, asOf);
            reads.around = std::move(statement.around);
            reads.statement = std::move(statement.data);
        },
        [](const ReceiptJobReads& reads, const PrintLabels& labels, PaperSize paper) -> std::optional<Document> {
            if (!reads.statement)
                return std::nullopt;
            // Delivered as not narrow even on a roll; the roll is dealt with inside the blocks
            // through isRoll. The customer's name appears in the title only, not in the file name.
            return Document { statementBlocks(*reads.statement, labels, isRoll(paper)), kStatementFile,
                printText(reads.statement->customerName), false };
        },
        std::move(done));
}

void TarlexPrintService::printPayslip(const QString& payoutId, PrintResultDone done)
{
    // Without the payroll and employee repositories no payout is ever found.
    if (!m_parts.loader->readsPayroll())
        return finishLater(done, PrintResult::failedWith(PrinterFailureKind::unknown));
    documentJob(
        [payoutId](Database& db, const SchemaTables& tables, ReceiptJobReads& reads) {
            PayslipReads payslip = readPayslip(db, tables, payoutId);
            reads.around = std::move(payslip.around);
            reads.payslip = std::move(payslip.data);
        },
        [](const ReceiptJobReads& reads, const PrintLabels& labels, PaperSize paper) -> std::optional<Document> {
            if (!reads.payslip)
                return std::nullopt;
            // As with the statement, the layout follows the paper and the person's name goes into
            // the title, while the file name stays the same for every payslip.
            return Document { payslipBlocks(*reads.payslip, labels, isRoll(paper)), kPayslipFile,
                printText(reads.payslip->employeeName), false };
        },
        std::move(done));
}

// --- after a sale ---

void TarlexPrintService::afterSale(const QString& orderId, AfterSaleDone done)
{
    // Read on a worker, with the settings: the sale's booking has just held the till, and its
    // receipt's reads must not add to it.
    readReceiptLater(
        orderId, true, [this, done](std::shared_ptr<const ReceiptJobReads> reads) { afterSaleRead(*reads, done); });
}

// Ends in one of three ways: a receipt is printed, with the drawer opened by that same delivery;
// the drawer alone is opened; or nothing is done. The first field of AfterSaleResult carries the
// print's result and the second the drawer's, so both stay empty when nothing was due.
void TarlexPrintService::afterSaleRead(const ReceiptJobReads& reads, const AfterSaleDone& done)
{
    auto answer = [this, done](AfterSaleResult result) {
        // The zero timer reports on a later turn of the event loop, so `done` doesn't run inside
        // this call. With m_context as its context it is dropped once the service is gone.
        QTimer::singleShot(0, m_context.get(), [done, result] {
            if (done)
                done(result);
        });
    };
    // No dialog fallback here: without a saved printer a sale prints nothing.
    const std::optional<SavedPrinter> printer = settingsOf(reads).receiptPrinter();
    // Stops before any receipt is laid out when the printer has nothing to do. With autoPrint off,
    // the job goes on only if the printer can open a drawer and is set to do so.
    if (!printer || (!printer->autoPrint && !(printer->canOpenDrawer() && printer->openDrawer)))
        return answer({});

    std::optional<StoreRow> store;
    std::optional<ReceiptSource> source;
    // Caught here and not left to a guard, because the plan must still be made after a failed
    // read. The source then stays empty: the plan counts the sale as not cash, and a planned print
    // fails in receiptJobOf with `unknown`.
    try {
        if (reads.error)
            std::rethrow_exception(reads.error);
        store = reads.receipt.store;
        // Read once, laid out for this printer: it tells whether the sale took cash (a sale
        // that cannot be read took none) and is the receipt that prints.
        source = receiptFor(*printer, reads.receipt);
    } catch (...) {
        logPrintFailure(QStringLiteral("Drucken: "), std::current_exception());
    }
    const AfterSalePlan plan = planAfterSale(*printer, source && source->paidCash);
    if (plan.print) {
        // Wraps the plain print result into the first field. A drawer opened along with the
        // receipt gets no result of its own, since it is part of this delivery.
        guard(
            [done](PrintResult result) {
                if (done)
                    done(AfterSaleResult { result, std::nullopt });
            },
            [&](PrintResultDone finish) {
                receiptJobOf(*printer, store, source, plan.kickDrawer, false, std::move(finish));
            });
        return;
    }
    if (plan.kickDrawer) {
        // Nothing is printed on this path, so the printer's answer goes into the second field and
        // the first stays empty.
        kick(*printer, [done](PrintResult result) {
            if (done)
                done(AfterSaleResult { std::nullopt, result });
        });
        return;
    }
    answer({});
}

void TarlexPrintService::kick(const SavedPrinter& printer, PrintResultDone done)
{
    m_delivery.kickDrawer(printer, std::move(done));
}

// --- kitchen and stations ---

bool TarlexPrintService::hasKitchenPrinter()
{
    // Answers in the call itself, so the settings are loaded on the caller's thread, unlike in the
    // print jobs.
    return settingsSafe().kitchenPrinter().has_value();
}

void TarlexPrintService::printOnKitchenPrinter(const QString& tableId, const QString& roundId, KitchenPrintDone done)
{
    m_kitchen.printOnKitchenPrinter(tableId, roundId, std::move(done));
}

void TarlexPrintService::printKitchenTicket(const QString& tableId, const QString& roundId, PrintResultDone done)
{
    m_kitchen.printKitchenTicket(tableId, roundId, std::move(done));
}

void TarlexPrintService::printStationTickets(const std::vector<StationPrintJob>& jobs, bool directOnly,
    const std::optional<QString>& defaultStationId, StationResultsDone done)
{
    m_kitchen.printStationTickets(jobs, directOnly, defaultStationId, std::move(done));
}

// --- test page ---

void TarlexPrintService::printTestPage(PrintResultDone done)
{
    // The settings, the store and the currencies are read on a worker, as for every print.
    readLater(
        true,
        [](Database& db, const SchemaTables& tables, ReceiptJobReads& reads) {
            reads.around = readStoreReads(db, tables);
        },
        [this, done](std::shared_ptr<const ReceiptJobReads> reads) {
            const SavedPrinter printer = settingsOf(*reads).receiptPrinter().value_or(dialogPrinter());
            // The null transport leaves the delivery to find one for the saved printer;
            // printTestPageOn passes its own instead.
            guard(done, [&](PrintResultDone finish) { testPageJob(printer, nullptr, *reads, std::move(finish)); });
        });
}

void TarlexPrintService::printTestPageOn(const SavedPrinter& printer, TransportPtr via, PrintResultDone done)
{
    // The caller supplies the printer, so no settings are read. Printer and transport are copied
    // into the callback, because both are used again after the logo has come.
    readLater(
        false,
        [](Database& db, const SchemaTables& tables, ReceiptJobReads& reads) {
            reads.around = readStoreReads(db, tables);
        },
        [this, printer, via, done](std::shared_ptr<const ReceiptJobReads> reads) {
            guard(done, [&](PrintResultDone finish) { testPageJob(printer, via, *reads, std::move(finish)); });
        });
}

// Needs a guard around it for the rethrow. Unlike a receipt, a test page doesn't fail without a
// store: it prints with an empty store name and IQD as its currency.
void TarlexPrintService::testPageJob(
    const SavedPrinter& printer, TransportPtr via, const ReceiptJobReads& reads, PrintResultDone done)
{
    if (reads.error)
        std::rethrow_exception(reads.error);
    const std::optional<StoreRow>& store = reads.around.store;
    const PaperSize paper = printPaperOf(printer, store);
    const PrintLabels labels(printLanguageOf(printer, store));
    registerCurrencyRows(reads.around.currencies);
    // Built before the wait for the logo, so the time printed is that of the arrived reads,
    // however long the picture takes.
    const TestPageData data = testPageData(printer, labels, store ? store->primaryCurrencyCode : QStringLiteral("IQD"),
        now(), paper, store ? store->name : QString(), printTimeZone(store));
    logoLater(printer, store, paper, [this, printer, paper, labels, data, via, done](std::optional<PrintLogo> logo) {
        guard(done, [&](PrintResultDone finish) {
            Delivery delivery;
            delivery.printer = printer;
            delivery.paper = paper;
            delivery.rtl = labels.rtl();
            delivery.documents = { testPageBlocks(data, labels, logo) };
            delivery.fileName = kTestFile;
            delivery.title = labels.l10n().printingTestTitle();
            delivery.narrow = true;
            delivery.via = via;
            deliver(std::move(delivery), std::move(finish));
        });
    });
}

} // namespace tarlex
