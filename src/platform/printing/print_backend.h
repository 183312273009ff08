#pragma once

// The one adapter between the print engine and the platform's system printing: listing
// system printers, printing a PDF to one, and the raw send to network printers.

#include "platform/printing/command_runner.h"
#include "platform/printing/network_printer.h"
#include "platform/printing/pdf_output.h"
#include "platform/printing/print_dialog.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QObject;
class QWidget;

namespace tarlex {
class ShareSheet;
}

namespace tarlex::printing {

struct SystemPrinter {
    QString url; // the system's identifier of the printer (a queue name here), or an IPP URL
    QString name; // what is shown

    friend bool operator==(const SystemPrinter&, const SystemPrinter&) = default;
};

using PrintersDone = std::function<void(std::vector<SystemPrinter> printers)>;
using PickDone = std::function<void(std::optional<SystemPrinter> printer)>;
// Whether the job went out (printed, accepted, shared); the error when the platform failed.
using PdfDone = std::function<void(bool delivered, std::exception_ptr error)>;
// The same for the print dialog, with the file the document was written into when the user
// chose to print into a file (empty when it went to a printer), so that they can be told where.
using DialogDone = std::function<void(bool delivered, std::exception_ptr error, const QString& file)>;

class PrintBackend {
public:
    virtual ~PrintBackend() = default;
    // The available printers; empty when the system cannot list them.
    virtual void listPrinters(PrintersDone done, QObject* context) = 0;
    // None when the system cannot list printers, the screen is gone or nothing was chosen.
    virtual void pickPrinter(QWidget* screen, PickDone done) = 0;
    // The print dialog with the document; true when it printed.
    virtual void layoutPdf(
        const QByteArray& pdf, const PdfPageFormat& format, const QString& title, DialogDone done, QObject* context)
        = 0;
    // Straight to the printer, no dialog; true when the system accepted the job.
    virtual void directPrintPdf(const QByteArray& pdf, const PdfPageFormat& format, const QString& title,
        const SystemPrinter& printer, PdfDone done, QObject* context)
        = 0;
    // False only when the share sheet was dismissed.
    virtual void sharePdf(const QByteArray& pdf, const QString& fileName, PdfDone done, QObject* context) = 0;
};

// Linux system printing through the spooler's tools: lpstat lists the queues, lp prints a PDF
// to one. The print dialog picks a queue or a file for the document, which then goes out the
// same way; sharing saves the file where the user chooses. Without a dialog or a share sheet
// the backend answers that the path is not available here.
class PlatformPrintBackend final : public PrintBackend {
public:
    explicit PlatformPrintBackend(std::shared_ptr<CommandRunner> runner = std::make_shared<ProcessCommandRunner>(),
        RawSender send = defaultRawSender(), std::shared_ptr<PrintDialog> dialog = nullptr,
        std::shared_ptr<ShareSheet> share = nullptr);

    void listPrinters(PrintersDone done, QObject* context) override;
    void pickPrinter(QWidget* screen, PickDone done) override;
    void layoutPdf(const QByteArray& pdf, const PdfPageFormat& format, const QString& title, DialogDone done,
        QObject* context) override;
    void directPrintPdf(const QByteArray& pdf, const PdfPageFormat& format, const QString& title,
        const SystemPrinter& printer, PdfDone done, QObject* context) override;
    void sharePdf(const QByteArray& pdf, const QString& fileName, PdfDone done, QObject* context) override;

    // The raw send of the network printers (sendRawToPrinter).
    const RawSender& sendRaw() const { return m_send; }

private:
    std::shared_ptr<CommandRunner> m_runner;
    RawSender m_send;
    std::shared_ptr<PrintDialog> m_dialog;
    std::shared_ptr<ShareSheet> m_share;
};

} // namespace tarlex::printing
