#pragma once

// What a print job reads before it builds its document: on a worker's connection the printer
// settings (or, without a way to read them there, those of the moment of the call) and the
// store with the order, the table's bill, the kitchen round or a document's data; on a thread
// of its own the store's logo, prepared for the printer. Each answer is handed over on the
// screens' thread, never inside the call that asked and never after the service's context is
// gone; a read let go (with this reader) is never answered.

#include "platform/printing/payslip_blocks.h"
#include "platform/printing/print_blocks.h"
#include "platform/printing/printer_settings.h"
#include "platform/printing/shift_report_blocks.h"
#include "platform/printing/statement_blocks.h"
#include "services/print_service/print_data_loader.h"

#include <QImage>

#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>

class QObject;

namespace tarlex {

class Database;
class SchemaTables;
struct StoreRow;

using LoadPrinterSettings = std::function<printing::PrinterSettings()>;
// The printer settings as `db` holds them, on whichever thread owns `db`.
using ReadPrinterSettings = std::function<printing::PrinterSettings(Database& db, const SchemaTables& tables)>;
// The decoded store logo of a file name, or none.
using LoadLogo = std::function<std::optional<QImage>(const QString& fileName)>;

struct PrintJobReads {
    std::optional<printing::PrinterSettings> settings; // none when the job reads none
    ReceiptReads receipt;
    KitchenTicketReads kitchen; // a kitchen ticket's job reads this instead of `receipt`
    // A document's, a station's ticket's or the test page's job reads these instead: the store
    // and the currencies, and the data of its document.
    StoreReads around;
    std::optional<printing::ShiftReportData> shift;
    std::optional<printing::StatementData> statement;
    std::optional<printing::PayslipData> payslip;
    std::exception_ptr error; // what reading the store or the order threw
    std::exception_ptr settingsError; // what reading the settings threw (they are then empty)
};

// What a job reads on the worker's connection, into the reads handed in; what it throws
// fails the job.
using PrintJobRead = std::function<void(Database& db, const SchemaTables& tables, PrintJobReads& reads)>;

class PrintJobReader final {
public:
    PrintJobReader(LoadPrinterSettings loadSettings, ReadPrinterSettings readSettings,
        std::shared_ptr<PrintDataLoader> loader, LoadLogo loadLogo, QObject* context);
    PrintJobReader(const PrintJobReader&) = delete;
    PrintJobReader& operator=(const PrintJobReader&) = delete;

    // Runs `read` (with the settings when `withSettings`) on a worker, and hands what it read
    // to `then`.
    void readLater(
        bool withSettings, PrintJobRead read, std::function<void(std::shared_ptr<const PrintJobReads>)> then);
    // The logo prepared for the printer, handed to `then`. The reader's time limit ends the
    // wait, and past it the job goes on without a logo. Without a logo to read `then` runs at
    // once.
    void logoLater(const printing::SavedPrinter& printer, const std::optional<StoreRow>& store,
        printing::PaperSize paper, std::function<void(std::optional<printing::PrintLogo>)> then);

private:
    LoadPrinterSettings m_loadSettings;
    ReadPrinterSettings m_readSettings;
    std::shared_ptr<PrintDataLoader> m_loader;
    LoadLogo m_loadLogo;
    QObject* m_context;
    // The reads under way; one let go is never answered.
    std::map<quint64, std::shared_ptr<void>> m_reads;
    quint64 m_nextRead = 1;
};

} // namespace tarlex
