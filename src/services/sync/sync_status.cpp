#include "services/sync/sync_status.h"

namespace tarlex {

namespace {

bool syncServerUnreachable(const QString& code)
{
    return code == u"network" || code == u"timeout";
}

} // namespace

bool syncNeedsAttention(const SyncStatus& status)
{
    if (!status.enabled) {
        return false;
    }
    if (status.deviceRevoked || status.rejected > 0) {
        return true;
    }
    if (status.online && status.lastError) {
        return !syncServerUnreachable(*status.lastError) && *status.lastError != u"rate_limited";
    }
    return false;
}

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
    return pending.value_or(status.pending) < 1 ? ui::SyncIndicator::synced : ui::SyncIndicator::pending;
}

const state::StateProvider<std::optional<SyncStatus>> syncStatusProvider(
    [](state::Ref&) { return std::optional<SyncStatus>(); }, { .name = "syncStatusProvider" });

const state::StateProvider<std::shared_ptr<SyncService>> syncServiceProvider(
    [](state::Ref&) { return std::shared_ptr<SyncService>(); }, { .name = "syncServiceProvider" });

} // namespace tarlex
