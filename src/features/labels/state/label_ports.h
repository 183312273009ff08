#pragma once

// What the label flows need from the program: the label settings in the device's key-value
// store, read afresh and changed in place, and the catalog the products' own barcodes are
// written to. Each function reads its provider when it runs.

#include "platform/printing/labels/label_settings.h"

#include <functional>
#include <memory>

namespace tarlex {
class CatalogRepository;
}

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::labels {

using LabelChange = std::function<LabelSettings(LabelSettings)>;

struct LabelPorts {
    // The stored settings; the defaults when nothing readable is stored.
    std::function<LabelSettings()> loadSettings;
    // Reads, changes and saves the settings and answers what was saved; a failure of the
    // store propagates and leaves the old value.
    std::function<LabelSettings(const LabelChange&)> updateSettings;
    // The catalog of the member signed in now.
    std::function<std::shared_ptr<CatalogRepository>()> catalog;
};

LabelPorts labelPorts(state::ProviderContainer& container);

} // namespace tarlex::labels
