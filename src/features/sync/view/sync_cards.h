#pragma once

// The cards of the sync screen: where the device stands, what waits to be sent, what the
// server refused, and the device's code and server.

#include "data/sync/outbox_dao.h"
#include "data/sync/sync_issues.h"
#include "features/sync/state/sync_providers.h"
#include "services/sync/sync_status.h"

#include <QWidget>

#include <functional>
#include <optional>

namespace tarlex::sync_screen {

struct StatusCardInput {
    SyncStatus status;
    int64_t waiting = 0;
    std::optional<QString> timeZone {};
    std::function<void()> onReRegister {};
};
QWidget* makeSyncStatusCard(const StatusCardInput& input, QWidget* parent);

QWidget* makeSyncPendingCard(const KindCounts& counts, QWidget* parent);

struct IssuesCardInput {
    SyncIssueList list;
    std::optional<QString> timeZone {};
    std::function<void(const SyncIssue&)> onRetry {};
    std::function<void()> onRetryAll {};
    // None: the member may not stop sending records and the tiles have no such button.
    std::function<void(const SyncIssue&)> onDismiss {};
};
QWidget* makeSyncIssuesCard(const IssuesCardInput& input, QWidget* parent);

QWidget* makeSyncDeviceCard(const SyncDeviceFacts& facts, const QString& server, bool compact, QWidget* parent);

} // namespace tarlex::sync_screen
