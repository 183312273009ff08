#pragma once

// The printing objects that live as long as the state container's root.

#include "core/state/provider.h"
#include "platform/printing/print_backend.h"
#include "platform/printing/printer_registry.h"

#include <memory>

namespace tarlex::printing {

extern const state::Provider<PrinterPlatform> printerPlatformProvider;
// The one stateless backend over the system's spooler tools, its print dialog and share sheet.
extern const state::Provider<std::shared_ptr<PlatformPrintBackend>> printBackendProvider;
// The platform's sources and the cache of found transports, shared by screens and printing.
extern const state::Provider<std::shared_ptr<PrinterRegistry>> printerRegistryProvider;

} // namespace tarlex::printing
