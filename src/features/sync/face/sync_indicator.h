#pragma once

// The sync status chip's one-glance state, from what the sync service reports.

#include "services/sync/sync_status.h"
#include "ui/controls/sync_status_chip.h"

#include <cstdint>
#include <optional>

namespace tarlex {

// `pending` replaces the status's own count when given.
ui::SyncIndicator syncIndicatorOf(const SyncStatus& status, std::optional<int64_t> pending = std::nullopt);

} // namespace tarlex
