#include "features/printer_settings/add_printer/state/add_printer_providers.h"

#include "core/errors.h"
#include "core/state/provider_container.h"
#include "data/providers/kv_repository_provider.h"
#include "platform/printing/print_scheduler.h"
#include "platform/printing/printer_settings_store.h"
#include "platform/printing/printing_providers.h"
#include "services/print_service/print_service_providers.h"

namespace tarlex::printer_settings {

using namespace tarlex::printing;

const state::Provider<std::shared_ptr<PrintScheduler>> printerDiscoverySchedulerProvider(
    [](state::Ref&) { return qtPrintScheduler(); }, { .name = "printerDiscoverySchedulerProvider" });

const state::Provider<LanScanEnvironment> a4ScanEnvironmentProvider(
    [](state::Ref&) { return LanScanEnvironment {}; }, { .name = "a4ScanEnvironmentProvider" });

const state::Provider<HostScanner> a4ScanProvider(
    [](state::Ref& ref) {
        return lanHostScanner(PdfPrinterChoice::kDefaultIppPort, ref.watch(a4ScanEnvironmentProvider));
    },
    { .name = "a4ScanProvider" });

AddPrinterFlowParts addPrinterFlowParts(
    state::ProviderContainer& container, std::optional<int> storeReceiptWidthMm, std::optional<PrinterPickHooks> hooks)
{
    AddPrinterFlowParts parts;
    parts.registry = container.read(printerRegistryProvider);
    parts.scheduler = container.read(printerDiscoverySchedulerProvider);
    parts.storeReceiptWidthMm = storeReceiptWidthMm;
    parts.hooks = std::move(hooks);
    std::weak_ptr<TarlexPrintService> service = container.read(tarlexPrintServiceProvider);
    parts.testPrint = [service](const SavedPrinter& printer, TransportPtr transport, PrintResultDone done) {
        if (const auto live = service.lock()) {
            live->printTestPageOn(printer, std::move(transport), std::move(done));
        } else if (done) {
            done(PrintResult::failedWith(std::nullopt));
        }
    };
    std::weak_ptr<KvRepository> kv = container.read(kvRepositoryProvider);
    parts.store = [kv](const SavedPrinter& printer) {
        const auto live = kv.lock();
        if (!live) {
            throw StateError(QStringLiteral("Die Einstellungen sind geschlossen"));
        }
        // Whatever its type, the printer added here prints the receipts.
        updatePrinterSettings(*live, [&printer](PrinterSettings settings) { return settings.upsert(printer, true); });
    };
    return parts;
}

} // namespace tarlex::printer_settings
