/*
 * Builds the label print service from the key-value repository, the print backend and the printer
 * registry.
 */
#include "services/label_print/label_print_providers.h"

#include "data/providers/kv_repository_provider.h"
#include "platform/printing/labels/label_settings_store.h"
#include "platform/printing/printing_providers.h"

namespace tarlex::labels {

const state::Provider<std::shared_ptr<LabelPrintService>> labelPrintServiceProvider(
    [](state::Ref& ref) {
        std::shared_ptr<KvRepository> kv = ref.watch(kvRepositoryProvider);
        LabelPrintService::Parts parts;
        // Read at each print that brings no override, not once when the service is built, so
        // changed settings hold from the next print on.
        parts.loadSettings = [kv] { return loadLabelSettings(*kv); };
        parts.backend = ref.watch(printing::printBackendProvider);
        parts.registry = ref.watch(printing::printerRegistryProvider);
        return std::make_shared<LabelPrintService>(std::move(parts));
    },
    { .name = "labelPrintServiceProvider" });

} // namespace tarlex::labels
