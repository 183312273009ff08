/*
 * Decides from a status whether someone has to act, and defines the two providers, which both
 * begin empty.
 */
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
    // These two count while offline as well; an error code counts only while online.
    if (status.deviceRevoked || status.rejected > 0) {
        return true;
    }
    // Online with "timeout" or "rate_limited" gives false; online with another code gives true.
    if (status.online && status.lastError) {
        return !syncServerUnreachable(*status.lastError) && *status.lastError != u"rate_limited";
    }
    return false;
}

const state::StateProvider<std::optional<SyncStatus>> syncStatusProvider(
    [](state::Ref&) { return std::optional<SyncStatus>(); }, { .name = "syncStatusProvider" });

const state::StateProvider<std::shared_ptr<SyncService>> syncServiceProvider(
    [](state::Ref&) { return std::shared_ptr<SyncService>(); }, { .name = "syncServiceProvider" });

} // namespace tarlex
