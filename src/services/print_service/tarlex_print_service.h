#pragma once

// The one implementation of the print seam. For each request it picks the saved printer the
// settings assign to the job, loads the data, builds the document as print blocks, lays them
// out for the printer's paper and delivers them in the form the printer's kind takes: an
// ESC/POS raster job written to its transport, or a PDF for the print dialog, the share
// sheet, a named system printer or an IPP printer. Settings, store, data and logo are read
// anew for every job; nothing is cached and nothing of one job is kept for the next.

#include "platform/printing/print_backend.h"
#include "platform/printing/print_blocks.h"
#include "platform/printing/print_labels.h"
#include "platform/printing/print_work_runner.h"
#include "platform/printing/printer_registry.h"
#include "services/print_service/kitchen_print_jobs.h"
#include "services/print_service/print_delivery.h"
#include "services/print_service/print_job_reader.h"
#include "services/print_service/print_service.h"

#include <QDateTime>
#include <QImage>

#include <functional>
#include <map>
#include <memory>

class QObject;

namespace tarlex {

class Database;
class SchemaTables;
struct ReceiptSource;
struct StoreRow;

class TarlexPrintService final : public PrintService,
                                 public SaleReceiptPrinter,
                                 public KitchenTicketPrinter,
                                 public StationTicketPrinter,
                                 public PayslipPrinter {
public:
    struct Parts {
        LoadPrinterSettings loadSettings;
        // With it, a receipt's job reads the settings on the worker that reads its order;
        // without it they come from loadSettings on the interface thread as the job is asked for.
        ReadPrinterSettings readSettings;
        std::shared_ptr<PrintDataLoader> loader;
        LoadLogo loadLogo;
        std::shared_ptr<printing::PrintBackend> backend;
        std::shared_ptr<printing::PrinterRegistry> registry;
        std::function<QDateTime()> now; // the device clock when empty
        // Where a PDF is drawn and written: a worker of Qt's pool when empty.
        std::shared_ptr<printing::PrintWorkRunner> worker;
    };
    explicit TarlexPrintService(Parts parts);
    // Jobs still under way are dropped without a report.
    ~TarlexPrintService() override;
    TarlexPrintService(const TarlexPrintService&) = delete;
    TarlexPrintService& operator=(const TarlexPrintService&) = delete;

    void printReceipt(const QString& orderId, bool reprint, PrintResultDone done) override;
    void reprintReceipt(const QString& orderId, const std::optional<ReadReceipt>& read, PrintResultDone done) override;
    void printReceiptThroughDialog(const QString& orderId, PrintResultDone done) override;
    void printTableBill(const QString& tableId, PrintResultDone done) override;
    void printShiftReport(const QString& shiftId, PrintResultDone done) override;
    void printCustomerStatement(const QString& customerId, PrintResultDone done) override;
    void printPayslip(const QString& payoutId, PrintResultDone done) override;
    void printTestPage(PrintResultDone done) override;
    void afterSale(const QString& orderId, AfterSaleDone done) override;
    void printKitchenTicket(const QString& tableId, const QString& roundId, PrintResultDone done) override;
    bool hasKitchenPrinter() override;
    void printOnKitchenPrinter(const QString& tableId, const QString& roundId, KitchenPrintDone done) override;
    void printStationTickets(const std::vector<StationPrintJob>& jobs, bool directOnly,
        const std::optional<QString>& defaultStationId, StationResultsDone done) override;

    // The test page on a printer that need not be saved yet; a given transport is used as it is
    // instead of one resolved from the printer's id (the add printer flow tests a candidate).
    void printTestPageOn(const printing::SavedPrinter& printer, printing::TransportPtr via, PrintResultDone done);

    // The print dialog as a saved printer: where jobs go when no printer is saved.
    static printing::SavedPrinter dialogPrinter();

private:
    using Delivery = PrintDeliveryJob;

    // A document built from the data of one job, as it is delivered.
    struct Document {
        printing::PrintBlocks blocks;
        QString fileName;
        QString title;
        bool narrow = false;
    };
    using ReceiptJobReads = PrintJobReads;
    // The document made from a job's reads; none when its data is missing.
    using BuildDocument = std::function<std::optional<Document>(
        const ReceiptJobReads& reads, const printing::PrintLabels& labels, printing::PaperSize paper)>;
    using JobRead = PrintJobRead;

    printing::PrinterSettings settingsSafe() const;
    // The steps every document job shares: the settings and what `read` reads on a worker, then
    // the store's paper and print language and the document of `build` delivered; missing data
    // fails with `unknown`, settings that cannot be read fail the job.
    void documentJob(JobRead read, BuildDocument build, PrintResultDone done);
    // Runs a job; an error it raises becomes a failed result of the error's kind.
    void guard(const PrintResultDone& done, const std::function<void(PrintResultDone)>& job);
    void finishLater(const PrintResultDone& done, PrintResult result);
    // The receipt job of a receipt already read (missing: fails with `unknown`).
    void receiptJobOf(const printing::SavedPrinter& printer, const std::optional<StoreRow>& store,
        const std::optional<ReceiptSource>& source, bool drawerAllowed, bool reprint, PrintResultDone done);
    // What a job reads on a worker's connection: the settings (when `withSettings`), and the
    // store with the order, the table's bill, the kitchen round or a document's data.
    // Reads them, and hands them to `then` on the interface thread, never inside this call and
    // never after the service is gone.
    void readReceiptLater(
        const QString& orderId, bool withSettings, std::function<void(std::shared_ptr<const ReceiptJobReads>)> then);
    // The receipt job of an order whose reads have come; a failed read fails the job.
    void receiptJobFrom(
        const printing::SavedPrinter& printer, const ReceiptJobReads& reads, bool reprint, PrintResultDone done);
    // Runs `read` (with the settings when `withSettings`) on a worker, and hands what it read
    // to `then` as readReceiptLater does.
    void readLater(bool withSettings, JobRead read, std::function<void(std::shared_ptr<const ReceiptJobReads>)> then);
    void afterSaleRead(const ReceiptJobReads& reads, const AfterSaleDone& done);
    // The settings a job read (on the worker, or from loadSettings as it was called).
    printing::PrinterSettings settingsOf(const ReceiptJobReads& reads) const;
    // The test page for `printer` with the store and the currencies a job read.
    void testPageJob(const printing::SavedPrinter& printer, printing::TransportPtr via, const ReceiptJobReads& reads,
        PrintResultDone done);
    void kick(const printing::SavedPrinter& printer, PrintResultDone done);
    void deliver(Delivery delivery, PrintResultDone done);
    // The logo prepared for the printer, handed to `then` on the screens' thread. It is read
    // and prepared on a worker, so that a slow picture never holds the till; the reader's time
    // limit ends the wait, and past it the job goes on without a logo. Without a logo to read
    // `then` runs at once. Never after the service is gone.
    void logoLater(const printing::SavedPrinter& printer, const std::optional<StoreRow>& store,
        printing::PaperSize paper, std::function<void(std::optional<printing::PrintLogo>)> then);
    QDateTime now() const;

    Parts m_parts;
    std::unique_ptr<QObject> m_context;
    PrintDelivery m_delivery;
    PrintJobReader m_reader;
    KitchenPrintJobs m_kitchen;
};

// Every character other than an ASCII letter, digit, ".", "_" or "-" becomes "_".
QString safeFileName(const QString& text);

} // namespace tarlex
