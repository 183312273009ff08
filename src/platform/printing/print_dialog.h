#pragma once

// The system's print dialog: the user picks one of the system's printers (the CUPS queues here)
// or a file, with copies and pages, for one document. The document itself is then delivered
// by the print backend, so that what prints is exactly the document the engine made.

#include "core/state/provider.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace tarlex::printing {

struct PdfPageFormat;

struct PrintChoice {
    // A system printer's queue, or empty when the user chose to print into `file`.
    QString queue;
    QString file;
    int copies = 1;
    // The pages as the spooler takes them ("1-3,5"); empty for all pages.
    QString pageRanges;

    friend bool operator==(const PrintChoice&, const PrintChoice&) = default;
};

class PrintDialog {
public:
    // None when the user cancelled.
    using Done = std::function<void(std::optional<PrintChoice> choice)>;

    virtual ~PrintDialog() = default;
    // Non-modal; answers once, on the UI thread.
    virtual void choose(const QString& title, const PdfPageFormat& format, Done done) = 0;
};

// Qt's print dialog over the system's printers, a window of `host()` (the active window when it
// gives none).
std::shared_ptr<PrintDialog> systemPrintDialog(std::function<QWidget*()> host = {});

// The dialog the backend opens; the program gives it its main window.
extern const state::Provider<std::shared_ptr<PrintDialog>> printDialogProvider;

} // namespace tarlex::printing
