#pragma once

// The automatic backups' triggers, kept alive by the app services for the program's life.
// It sits with the service seams because it reads the session and the till's busy flag,
// which live above the data layer that holds the backup service.

#include "core/state/provider.h"
#include "core/subscription.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace tarlex::backup {

// Tells when the application comes back to the foreground.
class AppResumeSource {
public:
    virtual ~AppResumeSource() = default;
    [[nodiscard]] virtual Subscription onResume(std::function<void()> listener) = 0;
};

// The application's own notice (its state turning active), or nothing without a GUI.
extern const state::Provider<std::shared_ptr<AppResumeSource>> appResumeSourceProvider;

// What the watch follows of the session: the app mode, and whether mode and store are set.
struct AutoBackupSession {
    std::optional<QString> appMode;
    bool configured = false;
    bool operator==(const AutoBackupSession&) const = default;
};
extern const state::Provider<AutoBackupSession> autoBackupSessionProvider;

// While the session has a store and an app mode other than "demo": a backup 30 seconds after
// the session became so, one on every return to the foreground (both only when the last is a
// day old and the switch is on), and a forced one after every closed cashier shift while the
// switch is on. Nothing starts while a sale is open at the till; failures go to the log.
extern const state::Provider<bool> autoBackupWatchProvider;

} // namespace tarlex::backup
