#pragma once

// The reports' reads over the one database (they neither write nor read the clock).

#include "core/state/provider.h"
#include "data/repositories/report_repository.h"

#include <memory>

namespace tarlex {

extern const state::Provider<std::shared_ptr<ReportRepository>> reportRepositoryProvider;

} // namespace tarlex
