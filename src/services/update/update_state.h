#pragma once

// What the self-updater knows about a newer version. Until the updater runs nothing is known:
// the state is none, and the frame tells the member about no update.

#include "core/i18n_field.h"
#include "core/release/update_delivery.h"
#include "core/release/update_issue.h"
#include "core/state/notifier_provider.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace tarlex {

enum class UpdatePhase {
    idle,
    checking,
    upToDate,
    available,
    required,
    downloading,
    verifying,
    backingUp,
    installing,
    handedOver,
    failed
};

// How loudly an update is told, in rising order.
enum class UpdateTier { none, normal, important, required };

struct UpdateState {
    UpdatePhase phase = UpdatePhase::idle;
    // The offered version (the newest known one when up to date), its release notes in the current language, and the
    // deadline after which a mandatory update stops the syncing.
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
    // The running version; none until the updater has read it.
    std::optional<QString> currentVersion {};
    // Diagnostic text of the last failure, for the log and support; never shown as such.
    std::optional<QString> error {};
    std::optional<QDateTime> lastCheckedAt {};
    // Every release note of the manifest, by language.
    LocalizedText notesByLocale {};

    UpdateTier tier() const;
    // "UpdateState(available, 2.3.0 → 2.4.0, Pflicht, busy, 40 %)".
    QString toString() const;
    // A required update whose deadline lies before `now` (both compared in UTC).
    bool overdueAt(const QDateTime& now) const;
    bool operator==(const UpdateState&) const = default;
};

// Set by the updater as its state changes; none while nothing is known.
extern const state::StateProvider<std::optional<UpdateState>> updateStateProvider;

bool isInstallingPhase(UpdatePhase phase);
const char* updatePhaseName(UpdatePhase phase);

// What the frame asks of the updater without waiting for it. Its state reaches the screens
// through updateStateProvider.
class UpdateService {
public:
    virtual ~UpdateService() = default;
    // Installs the offered update, or opens its download link; the updater refuses while the
    // till is busy and does nothing without an offer.
    virtual void installNow() = 0;
    // Asks the server; a silent check shows nothing until its result. `done` runs when the
    // check has ended (it never fails).
    virtual void check(bool silent, std::function<void()> done = {})
    {
        (void)silent;
        if (done)
            done();
    }
    // Drops a `busy` issue once the sale has ended.
    virtual void clearIssue() { }
};

// The running updater; none until one is set.
extern const state::StateProvider<std::shared_ptr<UpdateService>> updateServiceProvider;

} // namespace tarlex
