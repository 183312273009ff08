#pragma once

// The sync state as the status card of the sync screen shows it: one of seven situations with
// its tone, icon, badge, title and explaining sentence. A pure function of the status and the
// number of waiting changes.

#include "l10n/gen/app_localizations.h"
#include "services/sync/sync_status.h"
#include "ui/controls/state_views.h"

#include <QString>

#include <optional>

namespace tarlex::sync_screen {

enum class SyncViewKind { revoked, syncing, offline, problem, pending, synced, never };

struct SyncViewText {
    ui::StatusTone tone = ui::StatusTone::ok;
    char32_t icon = 0;
    QString badge;
    QString title;
    QString text;
};

// True exactly for "network" and "timeout".
bool isUnreachableError(const QString& code);
// A failure of the server itself: an error that is neither unreachable nor a rate limit.
bool syncServerFailing(const SyncStatus& status);

SyncViewKind syncViewKindOf(const SyncStatus& status, int64_t waiting);
SyncViewText syncViewText(
    const AppLocalizations& l, SyncViewKind kind, const std::optional<QString>& lastError, int64_t waiting);
QString syncErrorText(const AppLocalizations& l, const QString& code);

} // namespace tarlex::sync_screen
