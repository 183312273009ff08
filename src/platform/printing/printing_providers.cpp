/*
 * Wires the printing objects together: the backend receives its command runner, raw sender, print
 * dialog and share sheet, and the registry is built from the platform and that backend.
 */
#include "platform/printing/printing_providers.h"

#include "platform/files/share_sheet.h"
#include "platform/printing/print_dialog.h"

namespace tarlex::printing {

const state::Provider<PrinterPlatform> printerPlatformProvider(
    [](state::Ref&) { return currentPrinterPlatform(); }, { .name = "printerPlatformProvider" });

const state::Provider<std::shared_ptr<PlatformPrintBackend>> printBackendProvider(
    [](state::Ref& ref) {
        return std::make_shared<PlatformPrintBackend>(std::make_shared<ProcessCommandRunner>(), defaultRawSender(),
            ref.watch(printDialogProvider), ref.watch(shareSheetProvider));
    },
    { .name = "printBackendProvider" });

const state::Provider<std::shared_ptr<PrinterRegistry>> printerRegistryProvider(
    [](state::Ref& ref) {
        // The platform is read from its provider and not detected again, so the registry follows
        // whatever value that provider holds.
        return PrinterRegistry::forPlatform(ref.watch(printerPlatformProvider), ref.watch(printBackendProvider));
    },
    { .name = "printerRegistryProvider" });

} // namespace tarlex::printing
