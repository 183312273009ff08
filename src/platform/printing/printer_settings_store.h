#pragma once

// The printer settings in the device's key-value store (key "printerSettings").

#include "core/state/async_provider.h"
#include "platform/printing/printer_settings.h"

#include <functional>

namespace tarlex {
class KvRepository;
}

namespace tarlex::printing {

// The stored settings, again after every change; the empty settings when nothing (or no
// object) is stored.
extern const state::StreamProvider<PrinterSettings> printerSettingsProvider;

// Writes the settings' JSON; a failure of the store propagates and leaves the old value.
void savePrinterSettings(KvRepository& kv, const PrinterSettings& settings);
// Reads, changes and saves the settings, and answers what was saved. Updates run one at a
// time on the UI thread, so each starts from the result of the one before.
PrinterSettings updatePrinterSettings(KvRepository& kv, const std::function<PrinterSettings(PrinterSettings)>& change);

} // namespace tarlex::printing
