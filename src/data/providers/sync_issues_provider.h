#pragma once

// The records that the cloud service refused, described for the screens that show or count
// them; lives while a screen watches it.

#include "core/state/async_provider.h"
#include "data/sync/sync_issues.h"

namespace tarlex {

extern const state::StreamProvider<SyncIssueList> syncIssuesProvider;

} // namespace tarlex
