#pragma once

// The one label print service of the state container's root.

#include "core/state/provider.h"
#include "services/label_print/label_print_service.h"

#include <memory>

namespace tarlex::labels {

extern const state::Provider<std::shared_ptr<LabelPrintService>> labelPrintServiceProvider;

} // namespace tarlex::labels
