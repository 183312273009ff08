/*
 * Condenses the sync status and the waiting count into one view state, then gives that state its
 * tone, icon and texts. The caller passes the state from syncViewKindOf to syncViewText with the
 * last error and the waiting count, which some of the texts need.
 */
#include "features/sync/state/sync_view.h"

namespace tarlex::sync_screen {

bool isUnreachableError(const QString& code)
{
    return code == QLatin1String("network") || code == QLatin1String("timeout");
}

// Being unreachable or rate limited does not count as a failing server: "timeout" gives false and
// "validation" gives true. No error gives false.
bool syncServerFailing(const SyncStatus& status)
{
    return status.lastError && !isUnreachableError(*status.lastError)
        && *status.lastError != QLatin1String("rate_limited");
}

SyncViewKind syncViewKindOf(const SyncStatus& status, int64_t waiting)
{
    if (status.deviceRevoked)
        return SyncViewKind::revoked;
    if (status.syncing)
        return SyncViewKind::syncing;
    // With an error present, being offline explains it whatever its code. Being offline without an
    // error does not stop here: 2 waiting rows then give pending.
    if (status.lastError && (isUnreachableError(*status.lastError) || !status.online))
        return SyncViewKind::offline;
    if (status.lastError)
        return SyncViewKind::problem;
    if (waiting > 0)
        return SyncViewKind::pending;
    if (!status.lastSyncAt)
        return SyncViewKind::never;
    return SyncViewKind::synced;
}

// Codes without a sentence of their own, including the empty one passed when no error is set, get
// the general problem text.
QString syncErrorText(const AppLocalizations& l, const QString& code)
{
    if (code == QLatin1String("rate_limited"))
        return l.syncErrorRateLimited();
    if (code == QLatin1String("role_not_allowed"))
        return l.syncErrorRoleNotAllowed();
    if (code == QLatin1String("validation"))
        return l.syncErrorInvalid();
    if (code == QLatin1String("local_error"))
        return l.syncErrorLocal();
    return l.syncProblemText();
}

SyncViewText syncViewText(
    const AppLocalizations& l, SyncViewKind kind, const std::optional<QString>& lastError, int64_t waiting)
{
    using ui::StatusTone;
    switch (kind) {
    case SyncViewKind::revoked:
        return { StatusTone::danger, 0xE15A, l.syncBadgeRevoked(), l.syncRevokedTitle(), l.syncRevokedText() };
    case SyncViewKind::syncing:
        return { StatusTone::info, 0xE145, l.commonOnline(), l.commonSyncing(),
            waiting < 1 ? l.syncOkText() : l.commonSyncPending(waiting) };
    case SyncViewKind::offline:
        return { StatusTone::warn, 0xE1AF, l.commonOffline(), l.syncOfflineTitle(), l.syncOfflineText() };
    case SyncViewKind::problem:
        return { StatusTone::warn, 0xE633, l.syncBadgeDelayed(), l.syncProblemTitle(),
            syncErrorText(l, lastError.value_or(QString())) };
    case SyncViewKind::pending:
        return { StatusTone::pending, 0xE091, l.syncBadgeWaiting(), l.commonSyncPending(waiting), l.syncPendingText() };
    case SyncViewKind::synced:
        return { StatusTone::ok, 0xE66E, l.commonOnline(), l.commonSynced(), l.syncOkText() };
    // Leaves the switch for the return below, which also gives the function a result for a value
    // outside the enumeration.
    case SyncViewKind::never:
        break;
    }
    return { StatusTone::pending, 0xE091, l.syncBadgeWaiting(), l.syncNeverSynced(), l.syncPendingText() };
}

} // namespace tarlex::sync_screen
