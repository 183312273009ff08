#pragma once

// The label printer of this device, chosen through the add printer flow: its texts become
// label texts, its test prints a sample label through the candidate's own connection, and its
// save stores the printer in the label settings (the language follows the printer's kind),
// never among the receipt and kitchen printers.

#include "features/printer_settings/add_printer/flow/printer_pick_hooks.h"

#include <functional>
#include <optional>

class QWidget;

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::labels {

// The hooks the flow runs with, over the providers of `container`.
printer_settings::PrinterPickHooks labelPrinterHooks(state::ProviderContainer& container, const QWidget* context);

// `done` gets the chosen printer, already stored in the label settings, or none when the
// sheet was closed without a choice.
void showLabelPrinterSheet(const QWidget* context, std::function<void(std::optional<printing::SavedPrinter>)> done);

} // namespace tarlex::labels
