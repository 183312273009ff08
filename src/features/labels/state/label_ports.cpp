/*
 * Builds the label ports as closures over the provider container.
 */
#include "features/labels/state/label_ports.h"

#include "core/state/provider_container.h"
#include "data/providers/catalog_repository_provider.h"
#include "data/providers/kv_repository_provider.h"
#include "data/repositories/kv_repository.h"
#include "platform/printing/labels/label_settings_store.h"

namespace tarlex::labels {

LabelPorts labelPorts(state::ProviderContainer& container)
{
    // The closures keep this plain pointer, so the container must outlive every copy of the ports.
    // Nothing is read from it until a port is called.
    state::ProviderContainer* c = &container;
    LabelPorts ports;
    ports.loadSettings = [c] { return loadLabelSettings(*c->read(kvRepositoryProvider)); };
    ports.updateSettings
        = [c](const LabelChange& change) { return updateLabelSettings(*c->read(kvRepositoryProvider), change); };
    ports.catalog = [c] { return c->read(catalogRepositoryProvider); };
    return ports;
}

} // namespace tarlex::labels
