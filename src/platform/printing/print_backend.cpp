/*
 * Carries a finished PDF to a CUPS queue, into a file or to the share sheet, and lists or picks
 * the queues. Jobs for a queue end in sendToQueue, which runs lp and turns its exit code into a
 * delivered flag and an error; the printer list comes from lpstat. layoutPdf first asks the dialog
 * and then either writes the file or goes on to sendToQueue, while directPrintPdf goes there at
 * once. For a PDF, false without an error means that the user backed out, and false with an error
 * that the delivery failed.
 */
#include "platform/printing/print_backend.h"

#include "platform/files/share_sheet.h"
#include "platform/printing/cups_printers.h"
#include "platform/printing/printer_failure.h"

#include <QPointer>
#include <QWidget>

#include <utility>

namespace tarlex::printing {

namespace {

// The PostScript point size lp takes for a custom page: "Custom.<w>x<h>" in points.
QString customMedia(const PdfPageFormat& format)
{
    // Fractions of a point are rounded away: 595.28 by 841.89 becomes Custom.595x842.
    return QStringLiteral("media=Custom.%1x%2").arg(qRound(format.widthPt)).arg(qRound(format.heightPt));
}

// For answers known before any work starts: the delivered flag is fixed now and travels inside the
// callback, because reportLater's callback takes only the error.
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

// lp with the job's name, page size, copies and pages.
void sendToQueue(CommandRunner& runner, const QByteArray& pdf, const PdfPageFormat& format, const QString& title,
    const QString& queue, int copies, const QString& pageRanges, PdfDone done, QObject* context)
{
    // A title made of blanks alone counts as none and gets the fixed job name.
    const QString jobName = title.trimmed().isEmpty() ? QStringLiteral("TARLEX") : title.trimmed();
    QStringList arguments { QStringLiteral("-d"), queue, QStringLiteral("-t"), jobName, QStringLiteral("-o"),
        customMedia(format), QStringLiteral("-o"), QStringLiteral("fit-to-page") };
    // One copy needs no option, and a zero or negative count never reaches lp this way; 3 copies
    // add "-n 3".
    if (copies > 1)
        arguments << QStringLiteral("-n") << QString::number(copies);
    // Without this option lp prints the whole document; "1-3,5" becomes page-ranges=1-3,5.
    if (!pageRanges.isEmpty())
        arguments << QStringLiteral("-o") << QStringLiteral("page-ranges=") + pageRanges;
    // Without a file name among its arguments lp reads standard input, so the runner gets the PDF
    // bytes and no temporary file is named here.
    runner.run(
        QStringLiteral("/usr/bin/lp"), arguments, pdf,
        [done = std::move(done)](const CommandResult& result, std::exception_ptr error) {
            if (!done) {
                return;
            }
            // An error from the runner comes first; the exit code is not looked at then.
            if (error) {
                done(false, error);
                return;
            }
            // The exit code and lp's own message go into the error: code 1 with "unknown
            // destination" gives "lp 1: unknown destination".
            if (result.exitCode != 0) {
                done(false,
                    std::make_exception_ptr(PrinterException(PrinterFailureKind::rejected,
                        QStringLiteral("lp ") + QString::number(result.exitCode) + QStringLiteral(": ")
                            + result.stderrText.trimmed())));
                return;
            }
            // Exit code 0 means that the spooler took the job, not that it has been printed.
            done(true, nullptr);
        },
        context);
}

} // namespace

// The dialog and the share sheet may be null and are checked before use; the runner is
// dereferenced unchecked, so it must be set.
PlatformPrintBackend::PlatformPrintBackend(std::shared_ptr<CommandRunner> runner, RawSender send,
    std::shared_ptr<PrintDialog> dialog, std::shared_ptr<ShareSheet> share)
    : m_runner(std::move(runner))
    , m_send(std::move(send))
    , m_dialog(std::move(dialog))
    , m_share(std::move(share))
{
}

void PlatformPrintBackend::listPrinters(PrintersDone done, QObject* context)
{
    // A runner error or a nonzero exit code gives an empty list, which the caller cannot tell from
    // a system without printers.
    m_runner->run(
        QStringLiteral("/usr/bin/lpstat"), { QStringLiteral("-p") }, std::nullopt,
        [done = std::move(done)](const CommandResult& result, std::exception_ptr error) {
            std::vector<SystemPrinter> printers;
            if (!error && result.exitCode == 0) {
                for (const CupsQueue& queue : parseLpstat(result.stdoutText, QString())) {
                    // replace() changes the string in place, so it works on a copy: queue
                    // "Front_Desk" is shown as "Front Desk", while url keeps the exact name that
                    // lp needs.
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

void PlatformPrintBackend::pickPrinter(QWidget* screen, PickDone done)
{
    // This answer comes before pickPrinter returns, so a caller must be ready for done to run
    // inside the call.
    if (!m_dialog || !screen) {
        if (done) {
            done(std::nullopt);
        }
        return;
    }
    // The system's print dialog is its printer picker: the queue chosen there, not a file.
    const QPointer<QWidget> alive(screen);
    // There is no document yet, hence the empty title and default format; of the answer only the
    // queue is used, not the copies or pages.
    m_dialog->choose(QString(), PdfPageFormat {}, [alive, done = std::move(done)](std::optional<PrintChoice> choice) {
        if (!done) {
            return;
        }
        // A screen destroyed in the meantime, a cancelled dialog and a choice of a file all count
        // as nothing picked, and done still runs.
        if (!alive || !choice || choice->queue.isEmpty()) {
            done(std::nullopt);
            return;
        }
        QString name = choice->queue;
        done(SystemPrinter { choice->queue, name.replace(QLatin1Char('_'), QLatin1Char(' ')) });
    });
}

void PlatformPrintBackend::layoutPdf(
    const QByteArray& pdf, const PdfPageFormat& format, const QString& title, DialogDone done, QObject* context)
{
    if (!m_dialog) {
        reportPdfLater(
            context,
            [done = std::move(done)](bool delivered, std::exception_ptr error) {
                if (done)
                    done(delivered, error, QString());
            },
            false,
            std::make_exception_ptr(PrinterUnsupportedError(QStringLiteral("Druckdialog ist hier nicht verfügbar"))));
        return;
    }
    QPointer<QObject> alive(context);
    // A null QPointer alone cannot tell a destroyed context from one that was never given. With
    // this flag the first case stays silent, while a caller that passed no context still gets its
    // answer.
    const bool hadContext = context != nullptr;
    // The callback holds the runner and copies of the arguments instead of this, so it does not
    // depend on the backend or the caller's references while the dialog is open.
    m_dialog->choose(title, format,
        [runner = m_runner, pdf, format, title, done = std::move(done), alive, hadContext](
            std::optional<PrintChoice> choice) {
            if (hadContext && !alive)
                return;
            // Cancelling is not a failure, so no error goes with it; a choice with neither queue
            // nor file is treated the same.
            if (!choice || (choice->queue.isEmpty() && choice->file.isEmpty())) {
                if (done)
                    done(false, nullptr, QString());
                return;
            }
            // The queue decides: a file is written only when no queue was chosen.
            if (choice->queue.isEmpty()) {
                // Printed into a file: the engine's own PDF, written aside and moved into place.
                if (writeFileReplacing(choice->file, pdf)) {
                    if (done)
                        done(true, nullptr, choice->file);
                } else if (done) {
                    done(false,
                        std::make_exception_ptr(PrinterException(
                            PrinterFailureKind::rejected, QStringLiteral("Datei nicht geschrieben: ") + choice->file)),
                        QString());
                }
                return;
            }
            // The inner callback adds the empty file name that DialogDone expects for a queue.
            // alive.data() is either the living context or null because none was given; a
            // destroyed one has returned above.
            sendToQueue(
                *runner, pdf, format, title, choice->queue, choice->copies, choice->pageRanges,
                [done](bool delivered, std::exception_ptr error) {
                    if (done)
                        done(delivered, error, QString());
                },
                alive.data());
        });
}

void PlatformPrintBackend::directPrintPdf(const QByteArray& pdf, const PdfPageFormat& format, const QString& title,
    const SystemPrinter& printer, PdfDone done, QObject* context)
{
    // Without a dialog there is nothing to ask for, so it is one copy of all pages, and url goes
    // to lp as the destination unchanged.
    sendToQueue(*m_runner, pdf, format, title, printer.url, 1, QString(), std::move(done), context);
}

void PlatformPrintBackend::sharePdf(const QByteArray& pdf, const QString& fileName, PdfDone done, QObject* context)
{
    if (!m_share) {
        reportPdfLater(context, std::move(done), false,
            std::make_exception_ptr(PrinterUnsupportedError(QStringLiteral("Teilen ist hier nicht verfügbar"))));
        return;
    }
    QPointer<QObject> alive(context);
    const bool hadContext = context != nullptr;
    // Gives null when the context is null or not a widget; the share sheet is then called without
    // a widget, but the context's lifetime is still watched through alive.
    auto* widget = qobject_cast<QWidget*>(context);
    m_share->shareFile(widget, { pdf, fileName, QStringLiteral("application/pdf"), fileName }, std::nullopt,
        [done = std::move(done), alive, hadContext](ShareResult result) {
            if ((hadContext && !alive) || !done)
                return;
            // Saving counts as delivered just like sharing, and dismissing carries no error. There
            // is no default case, so a new ShareResult value needs its own case, or done would not
            // be called.
            switch (result) {
            case ShareResult::dismissed:
                done(false, nullptr);
                return;
            case ShareResult::shared:
            case ShareResult::saved:
                done(true, nullptr);
                return;
            case ShareResult::failed:
                done(false,
                    std::make_exception_ptr(
                        PrinterException(PrinterFailureKind::rejected, QStringLiteral("Datei nicht gespeichert"))));
                return;
            }
        });
}

} // namespace tarlex::printing
