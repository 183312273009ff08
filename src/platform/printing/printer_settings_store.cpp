/*
 * Keeps the printer settings as one JSON value in the device's preferences. The provider turns
 * each watched value into PrinterSettings, while an update reads, changes and writes that value as
 * a whole.
 */
#include "platform/printing/printer_settings_store.h"

#include "data/providers/kv_repository_provider.h"
#include "data/providers/watch_stream.h"
#include "data/repositories/kv_repository.h"

#include <memory>

namespace tarlex::printing {

const state::StreamProvider<PrinterSettings> printerSettingsProvider(
    [](state::Ref& ref, state::StreamSink<PrinterSettings> sink) {
        std::shared_ptr<KvRepository> kv = ref.watch(kvRepositoryProvider);
        keepWatch(ref,
            kv->preferences().printerSettings().watch(streamListener<std::optional<nlohmann::ordered_json>>(sink,
                [](const std::optional<nlohmann::ordered_json>& json) { return PrinterSettings::fromJson(json); })),
            kv);
    },
    { .name = "printerSettingsProvider" });

void savePrinterSettings(KvRepository& kv, const PrinterSettings& settings)
{
    kv.preferences().printerSettings().set(settings.toJson());
}

PrinterSettings updatePrinterSettings(KvRepository& kv, const std::function<PrinterSettings(PrinterSettings)>& change)
{
    // Read, change and write happen in one synchronous call, so no other event is handled in
    // between; if change throws, nothing is written.
    PrinterSettings next = change(PrinterSettings::fromJson(kv.preferences().printerSettings().get()));
    savePrinterSettings(kv, next);
    return next;
}

} // namespace tarlex::printing
