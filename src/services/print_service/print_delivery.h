#pragma once

// The last step of a print job: documents already built are drawn for the printer's paper on
// a worker and handed to the printer's kind: an ESC/POS raster job written to its transport,
// or a PDF for the print dialog, the share sheet, a named system printer or an IPP printer
// (which falls back to AirPrint on iOS and then to the dialog). Every report arrives on the
// event loop through the service's context, never after the context is gone.

#include "platform/printing/pdf_output.h"
#include "platform/printing/print_backend.h"
#include "platform/printing/print_blocks.h"
#include "platform/printing/print_work_runner.h"
#include "platform/printing/printer_registry.h"
#include "services/print_service/print_service.h"

#include <QByteArray>
#include <QString>

#include <exception>
#include <memory>
#include <vector>

class QObject;

namespace tarlex {

struct PrintDeliveryJob {
    printing::SavedPrinter printer;
    printing::PaperSize paper = printing::PaperSize::roll80;
    bool rtl = false;
    std::vector<printing::PrintBlocks> documents;
    QString fileName;
    QString title;
    bool kickDrawer = false;
    bool narrow = false;
    // A transport to use as it is instead of one resolved from the printer's id.
    printing::TransportPtr via;
};

// Writes the failure to the log, after `prefix`.
void logPrintFailure(const QString& prefix, const std::exception_ptr& error);
PrintResult failedPrintOf(const std::exception_ptr& error);
// `done` hears `result` on the event loop, unless `context` is gone by then.
void finishPrintLater(QObject* context, const PrintResultDone& done, PrintResult result);
// Runs a job; an error it raises becomes a failed result of the error's kind.
void guardPrintJob(QObject* context, const PrintResultDone& done, const std::function<void(PrintResultDone)>& job);
// The language a printer prints in: its own, else the store's, else Arabic.
QString printLanguageOf(const printing::SavedPrinter& printer, const std::optional<StoreRow>& store);
// The paper a printer takes, the store's receipt width deciding a roll's.
printing::PaperSize printPaperOf(const printing::SavedPrinter& printer, const std::optional<StoreRow>& store);

class PrintDelivery final {
public:
    // `worker` draws and writes the PDFs (a worker of Qt's pool when empty); `context` is the
    // service's, and outlives this object.
    PrintDelivery(std::shared_ptr<printing::PrintBackend> backend, std::shared_ptr<printing::PrinterRegistry> registry,
        std::shared_ptr<printing::PrintWorkRunner> worker, QObject* context);
    PrintDelivery(const PrintDelivery&) = delete;
    PrintDelivery& operator=(const PrintDelivery&) = delete;

    void deliver(PrintDeliveryJob job, PrintResultDone done);
    // Opens the cash drawer on a raster printer, printing nothing.
    void kickDrawer(const printing::SavedPrinter& printer, PrintResultDone done);

private:
    // A PDF made for `job` handed to its printer's kind.
    void deliverPdf(const PrintDeliveryJob& job, QByteArray pdf, printing::PdfPageFormat format, PrintResultDone done);
    void deliverIpp(const QString& host, int port, QByteArray pdf, printing::PdfPageFormat format, QString media,
        QString title, PrintResultDone done);
    std::shared_ptr<printing::PrintWorkRunner> worker() const;

    std::shared_ptr<printing::PrintBackend> m_backend;
    std::shared_ptr<printing::PrinterRegistry> m_registry;
    std::shared_ptr<printing::PrintWorkRunner> m_worker;
    QObject* m_context;
};

} // namespace tarlex
