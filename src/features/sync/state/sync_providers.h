#pragma once

// What the sync screen reads beside the sync status: the waiting outbox rows per kind and the
// device facts of its device card. Both live while the screen watches them.

#include "core/state/async_provider.h"
#include "data/sync/outbox_dao.h"

#include <QString>

#include <optional>

namespace tarlex::sync_screen {

struct SyncDeviceFacts {
    std::optional<QString> deviceCode {};
    std::optional<QString> invoicePrefix {};
    bool operator==(const SyncDeviceFacts&) const = default;
};

// Outbox kind -> rows waiting to be pushed (rejected rows not counted).
extern const state::StreamProvider<KindCounts> syncPendingByKindProvider;
// "deviceCode" of the key-value store, with the invoice prefix of the store, after every change
// of the code.
extern const state::StreamProvider<SyncDeviceFacts> syncDeviceFactsProvider;

// The sum of the waiting rows.
int64_t waitingTotal(const KindCounts& counts);
// The kinds to list, in the screen's fixed order first and then the others in the map's order;
// kinds without waiting rows left out.
KindCounts pendingRowsInOrder(const KindCounts& counts);

} // namespace tarlex::sync_screen
