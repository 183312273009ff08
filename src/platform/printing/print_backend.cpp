#include "platform/printing/print_backend.h"

#include "platform/printing/cups_printers.h"
#include "platform/printing/printer_failure.h"

#include <QPointer>

#include <utility>

namespace tarlex::printing {

namespace {

// The PostScript point size lp takes for a custom page: "Custom.<w>x<h>" in points.
QString customMedia(const PdfPageFormat& format)
{
    return QStringLiteral("media=Custom.%1x%2").arg(qRound(format.widthPt)).arg(qRound(format.heightPt));
}

void reportPdfLater(QObject* context, PdfDone done, bool delivered, std::exception_ptr error)
{
    reportLater(
        context,
        [done = std::move(done), delivered](std::exception_ptr e) {
            if (done) {
                done(delivered, e);
            }
        },
        error);
}

} // namespace

PlatformPrintBackend::PlatformPrintBackend(std::shared_ptr<CommandRunner> runner, RawSender send)
    : m_runner(std::move(runner))
    , m_send(std::move(send))
{
}

void PlatformPrintBackend::listPrinters(PrintersDone done, QObject* context)
{
    m_runner->run(
        QStringLiteral("/usr/bin/lpstat"), { QStringLiteral("-p") }, std::nullopt,
        [done = std::move(done)](const CommandResult& result, std::exception_ptr error) {
            std::vector<SystemPrinter> printers;
            if (!error && result.exitCode == 0) {
                for (const CupsQueue& queue : parseLpstat(result.stdoutText, QString())) {
                    QString name = queue.name;
                    printers.push_back({ queue.name, name.replace(QLatin1Char('_'), QLatin1Char(' ')) });
                }
            }
            if (done) {
                done(std::move(printers));
            }
        },
        context);
}

void PlatformPrintBackend::pickPrinter(QWidget*, PickDone done)
{
    // No system picker here: the printer list screen offers the listed queues instead.
    if (done) {
        done(std::nullopt);
    }
}

void PlatformPrintBackend::layoutPdf(
    const QByteArray&, const PdfPageFormat&, const QString&, PdfDone done, QObject* context)
{
    reportPdfLater(context, std::move(done), false,
        std::make_exception_ptr(PrinterUnsupportedError(QStringLiteral("Druckdialog ist hier nicht verfügbar"))));
}

void PlatformPrintBackend::directPrintPdf(const QByteArray& pdf, const PdfPageFormat& format, const QString& title,
    const SystemPrinter& printer, PdfDone done, QObject* context)
{
    const QString jobName = title.trimmed().isEmpty() ? QStringLiteral("TARLEX") : title.trimmed();
    m_runner->run(
        QStringLiteral("/usr/bin/lp"),
        { QStringLiteral("-d"), printer.url, QStringLiteral("-t"), jobName, QStringLiteral("-o"), customMedia(format),
            QStringLiteral("-o"), QStringLiteral("fit-to-page") },
        pdf,
        [done = std::move(done)](const CommandResult& result, std::exception_ptr error) {
            if (!done) {
                return;
            }
            if (error) {
                done(false, error);
                return;
            }
            if (result.exitCode != 0) {
                done(false,
                    std::make_exception_ptr(PrinterException(PrinterFailureKind::rejected,
                        QStringLiteral("lp ") + QString::number(result.exitCode) + QStringLiteral(": ")
                            + result.stderrText.trimmed())));
                return;
            }
            done(true, nullptr);
        },
        context);
}

void PlatformPrintBackend::sharePdf(const QByteArray&, const QString&, PdfDone done, QObject* context)
{
    reportPdfLater(context, std::move(done), false,
        std::make_exception_ptr(PrinterUnsupportedError(QStringLiteral("Teilen ist hier nicht verfügbar"))));
}

} // namespace tarlex::printing
