/*
 * Opens Qt's print dialog and turns what the user set there into a PrintChoice. The QPrinter only
 * carries settings into the dialog and back out; nothing is painted on it here. choose() returns
 * at once, and the answer comes later through the dialog's accepted or rejected signal.
 */
#include "platform/printing/print_dialog.h"

#include "platform/printing/pdf_output.h"

#include <QApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>

#include <memory>
#include <utility>

namespace tarlex::printing {

namespace {

QWidget* hostWindow(const std::function<QWidget*()>& host)
{
    // The host function may be empty or return null; the active window then steps in, and if there
    // is none either the dialog has no parent.
    QWidget* window = host ? host() : nullptr;
    if (!window)
        window = QApplication::activeWindow();
    return window ? window->window() : nullptr;
}

class QtPrintDialog final : public PrintDialog {
public:
    explicit QtPrintDialog(std::function<QWidget*()> host)
        : m_host(std::move(host))
    {
    }

    void choose(const QString& title, const PdfPageFormat& format, Done done) override
    {
        // The dialog does not own its printer, so the accepted handler shares it and keeps it
        // alive as long as the connection exists.
        auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
        printer->setDocName(title);
        // Without a positive size the printer keeps its default page.
        if (format.widthPt > 0 && format.heightPt > 0)
            printer->setPageSize(
                QPageSize(QSizeF(format.widthPt, format.heightPt), QPageSize::Point, QString(), QPageSize::ExactMatch));
        auto* dialog = new QPrintDialog(printer.get(), hostWindow(m_host));
        // Nothing else deletes the dialog; its connections, and the printer they hold, go with it.
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setWindowTitle(title);
        dialog->setOption(QAbstractPrintDialog::PrintToFile, true);
        dialog->setOption(QAbstractPrintDialog::PrintPageRange, true);
        // Shared by both handlers so that done runs once: the first signal sets the flag and a
        // later one finds it set.
        auto answered = std::make_shared<bool>(false);
        QObject::connect(dialog, &QDialog::accepted, dialog, [printer, answered, done] {
            if (std::exchange(*answered, true))
                return;
            PrintChoice choice;
            // Output as PDF or without a printer name means a file. If the file name is empty too,
            // both fields stay empty and layoutPdf takes that as cancelled.
            if (printer->outputFormat() == QPrinter::PdfFormat || printer->printerName().isEmpty())
                choice.file = printer->outputFileName();
            else
                choice.queue = printer->printerName();
            choice.copies = std::max(1, printer->copyCount());
            // The ranges count only if the user selected them; otherwise the empty string stands
            // for all pages.
            if (printer->printRange() == QPrinter::PageRange && !printer->pageRanges().isEmpty())
                choice.pageRanges = printer->pageRanges().toString();
            done(std::move(choice));
        });
        QObject::connect(dialog, &QDialog::rejected, dialog, [answered, done] {
            if (!std::exchange(*answered, true))
                done(std::nullopt);
        });
        // Window-modal over the program, never a nested event loop.
        dialog->open();
    }

private:
    std::function<QWidget*()> m_host;
};

} // namespace

std::shared_ptr<PrintDialog> systemPrintDialog(std::function<QWidget*()> host)
{
    return std::make_shared<QtPrintDialog>(std::move(host));
}

// Built without a host, so this dialog attaches to the active window.
const state::Provider<std::shared_ptr<PrintDialog>> printDialogProvider(
    [](state::Ref&) { return systemPrintDialog(); }, { .name = "printDialogProvider" });

} // namespace tarlex::printing
