/*
 * Reduces a sync status to one chip state by ordered checks: revocation hides a running sync, and
 * a running sync hides being offline.
 */
#include "features/sync/face/sync_indicator.h"

namespace tarlex {

ui::SyncIndicator syncIndicatorOf(const SyncStatus& status, std::optional<int64_t> pending)
{
    if (status.deviceRevoked) {
        return ui::SyncIndicator::attention;
    }
    if (status.syncing) {
        return ui::SyncIndicator::syncing;
    }
    if (!status.online) {
        return ui::SyncIndicator::offline;
    }
    if (syncNeedsAttention(status)) {
        return ui::SyncIndicator::attention;
    }
    // A given count wins even at 0: with 0 given and 3 in the status, the result is synced.
    return pending.value_or(status.pending) < 1 ? ui::SyncIndicator::synced : ui::SyncIndicator::pending;
}

} // namespace tarlex
