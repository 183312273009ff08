#pragma once

// The label settings in the device's key-value store (key "labelSettings").

#include "core/state/async_provider.h"
#include "platform/printing/labels/label_settings.h"

#include <functional>

namespace tarlex {
class KvRepository;
}

namespace tarlex::labels {

// The stored settings, again after every change; the defaults when nothing readable is stored.
extern const state::StreamProvider<LabelSettings> labelSettingsProvider;

// The stored settings read afresh; the defaults when nothing readable is stored.
LabelSettings loadLabelSettings(KvRepository& kv);
// Writes the settings' JSON; a failure of the store propagates and leaves the old value.
void saveLabelSettings(KvRepository& kv, const LabelSettings& settings);
// Reads, changes and saves the settings, and answers what was saved.
LabelSettings updateLabelSettings(KvRepository& kv, const std::function<LabelSettings(LabelSettings)>& change);

} // namespace tarlex::labels
