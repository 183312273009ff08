#pragma once

// What the self-updater knows about a newer version. Until the updater runs nothing is known:
// the state is none, and the frame tells the member about no update.

#include "core/state/notifier_provider.h"

#include <QDateTime>
#include <QString>

#include <memory>
#include <optional>

namespace tarlex {

enum class UpdatePhase {
    idle,
    checking,
    available,
    required,
    downloading,
    verifying,
    backingUp,
    installing,
    handedOver,
    failed
};

// What went wrong on the way to an update, told in the same words wherever the updater's
// state is shown.
enum class UpdateIssue {
    checkFailed,
    checkInvalid,
    busy,
    noPackage,
    download,
    checksum,
    signature,
    backup,
    install,
    needsPermission,
    notInApplications,
    cancelled
};

// How this device gets the offered version: installed by the program itself, from an app
// store, or from a download page.
enum class UpdateDelivery { inApp, store, download };

// How loudly an update is told, in rising order.
enum class UpdateTier { none, normal, important, required };

struct UpdateState {
    UpdatePhase phase = UpdatePhase::idle;
    // The offered version, its release notes in the current language, and the deadline after
    // which a mandatory update stops the syncing.
    std::optional<QString> version {};
    std::optional<QString> notes {};
    std::optional<QDateTime> deadline {};
    bool mandatory = false;
    bool important = false;
    // Whether the offer has a package for this platform.
    bool packageForPlatform = true;
    UpdateDelivery delivery = UpdateDelivery::inApp;
    // The share of the download done, 0 to 1, while downloading; none while unknown.
    std::optional<double> progress {};
    // The last problem, kept while the offer stands.
    std::optional<UpdateIssue> issue {};

    UpdateTier tier() const;
    // A required update whose deadline lies before `now` (both compared in UTC).
    bool overdueAt(const QDateTime& now) const;
    bool operator==(const UpdateState&) const = default;
};

// Set by the updater as its state changes; none while nothing is known.
extern const state::StateProvider<std::optional<UpdateState>> updateStateProvider;

// What the frame asks of the updater without waiting for it.
class UpdateService {
public:
    virtual ~UpdateService() = default;
    // Installs the offered update, or opens its download link; the updater refuses while the
    // till is busy and does nothing without an offer.
    virtual void installNow() = 0;
};

// The running updater; none until one is set.
extern const state::StateProvider<std::shared_ptr<UpdateService>> updateServiceProvider;

} // namespace tarlex
