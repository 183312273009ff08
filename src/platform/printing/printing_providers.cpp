#include "platform/printing/printing_providers.h"

namespace tarlex::printing {

const state::Provider<PrinterPlatform> printerPlatformProvider(
    [](state::Ref&) { return currentPrinterPlatform(); }, { .name = "printerPlatformProvider" });

const state::Provider<std::shared_ptr<PlatformPrintBackend>> printBackendProvider(
    [](state::Ref&) { return std::make_shared<PlatformPrintBackend>(); }, { .name = "printBackendProvider" });

const state::Provider<std::shared_ptr<PrinterRegistry>> printerRegistryProvider(
    [](state::Ref& ref) {
        return PrinterRegistry::forPlatform(ref.watch(printerPlatformProvider), ref.watch(printBackendProvider));
    },
    { .name = "printerRegistryProvider" });

} // namespace tarlex::printing
