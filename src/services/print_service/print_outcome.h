#pragma once

// What became of one print job. Every job answers its own result, failure included, so that
// a job that starts or ends in between can never change what another job reports.

#include "platform/printing/printer_failure.h"

#include <QString>

#include <optional>

namespace tarlex {

enum class PrintOutcome {
    printed, // written to the printer's transport, accepted by a system or IPP printer, or printed from the dialog
    shared, // handed to the share sheet, which was not dismissed
    cancelled, // the print dialog was closed or the share sheet dismissed
    noPrinter, // no output could be chosen for the job
    failed, // the job could not be done; see the result's failure
};

// "PrintOutcome.<name>".
QString printOutcomeText(PrintOutcome outcome);

struct PrintResult {
    PrintOutcome outcome = PrintOutcome::failed;
    // Why this job failed; none for every other outcome, and for a failure of no known kind.
    std::optional<printing::PrinterFailureKind> failure;
    // This job could not reach its IPP printer and opened the print dialog instead.
    bool usedDialogFallback = false;
    // Printed from the dialog into this file rather than to a printer; empty otherwise.
    QString file;

    static PrintResult of(PrintOutcome outcome) { return { outcome, std::nullopt, false, {} }; }
    static PrintResult savedTo(QString file) { return { PrintOutcome::printed, std::nullopt, false, std::move(file) }; }
    static PrintResult failedWith(std::optional<printing::PrinterFailureKind> kind)
    {
        return { PrintOutcome::failed, kind, false, {} };
    }

    friend bool operator==(const PrintResult&, const PrintResult&) = default;
};

} // namespace tarlex
