#pragma once

// What another screen puts in place of the add printer flow's own test, save and texts when it
// uses the flow to pick a printer for its own purpose: the label printer settings bring all of
// them; a kitchen station brings only its save and the save's label, and keeps the flow's test
// page, paper and questions, as its printer prints the same tickets as the receipt printer.

#include "platform/printing/printer_failure.h"
#include "platform/printing/printer_settings.h"
#include "services/print_service/print_outcome.h"

#include <QString>

#include <exception>
#include <functional>
#include <optional>

namespace tarlex::printer_settings {

struct PickTestResult {
    std::optional<printing::PrinterFailureKind> failure;
    PrintOutcome outcome = PrintOutcome::failed;
};

// Each action reports once on the event loop; an error reaches the flow as the exception.
using PickTestDone = std::function<void(PickTestResult result, std::exception_ptr error)>;
using PickSaveDone = std::function<void(std::exception_ptr error)>;

struct PrinterPickHooks {
    std::optional<QString> saveLabel;
    std::optional<QString> testLabel;
    std::optional<QString> sentText;
    std::optional<QString> testHint;
    // None: the flow's own test page.
    std::function<void(const printing::SavedPrinter& printer, printing::TransportPtr transport, PickTestDone done)>
        onTest;
    std::function<void(const printing::SavedPrinter& printer, PickSaveDone done)> onSave;
};

} // namespace tarlex::printer_settings
