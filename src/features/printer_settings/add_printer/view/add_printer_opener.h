#pragma once

// How the printer settings page opens the add printer flow: the flow finds, tests and saves a
// printer itself and hands the saved printer back, or none when the sheet was dismissed. The
// page reads the opener from the container, whose own opens the add printer sheet, so that
// tests put theirs in its place.

#include "core/state/provider.h"
#include "features/printer_settings/add_printer/flow/printer_pick_hooks.h"
#include "platform/printing/printer_settings.h"

#include <cstdint>
#include <functional>
#include <optional>

class QWidget;

namespace tarlex::printer_settings {

using AddPrinterDone = std::function<void(std::optional<printing::SavedPrinter> saved)>;
// Opens the flow's sheet over the window of `context` for a store of the given receipt width
// (none without a store).
using AddPrinterOpener
    = std::function<void(QWidget* context, std::optional<int64_t> storeReceiptWidthMm, AddPrinterDone done)>;

extern const state::Provider<AddPrinterOpener> addPrinterOpenerProvider;

// The same flow saving through another purpose's hooks (a kitchen station's printer): the
// printer goes where the hooks put it, not to the receipts.
using HookedPrinterOpener = std::function<void(
    QWidget* context, std::optional<int64_t> storeReceiptWidthMm, PrinterPickHooks hooks, AddPrinterDone done)>;

extern const state::Provider<HookedPrinterOpener> hookedPrinterOpenerProvider;

} // namespace tarlex::printer_settings
