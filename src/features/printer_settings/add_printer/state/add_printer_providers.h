#pragma once

// What the add printer flow reads of the state container: the scheduler that bounds the
// discovery, the A4 list's network scan (port 631) and the parts of the flow itself.

#include "core/state/provider.h"
#include "features/printer_settings/add_printer/flow/add_printer_flow.h"
#include "platform/printing/lan_scan.h"
#include "platform/printing/network_printer.h"

#include <memory>
#include <optional>

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::printer_settings {

// Qt's single-shot timers; tests move time on by hand.
extern const state::Provider<std::shared_ptr<printing::PrintScheduler>> printerDiscoverySchedulerProvider;
// The interfaces and the connector the A4 scan probes through: the system's own by default.
extern const state::Provider<printing::LanScanEnvironment> a4ScanEnvironmentProvider;
// Starts a scan that reports each host answering on port 631, then its end.
extern const state::Provider<printing::HostScanner> a4ScanProvider;

// The flow's parts over the container's registry, print service and settings store.
AddPrinterFlowParts addPrinterFlowParts(state::ProviderContainer& container, std::optional<int> storeReceiptWidthMm,
    std::optional<PrinterPickHooks> hooks = std::nullopt);

} // namespace tarlex::printer_settings
