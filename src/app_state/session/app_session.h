#pragma once

// What this device is set up as (app mode and store) and which member is signed in. It lives
// in memory only: after every start the till is locked until a member enters a PIN. Only
// SessionController writes the acting member.

#include "core/state/notifier_provider.h"
#include "core/state/provider.h"

#include <QString>

#include <optional>

namespace tarlex::app_state {

struct SessionUser {
    QString userId;
    QString name;
    // "OWNER", "MANAGER" or "CASHIER".
    QString role;
    bool operator==(const SessionUser&) const = default;
};

struct AppSession {
    // "offline", "cloud" or "demo"; none before set-up.
    std::optional<QString> appMode;
    std::optional<QString> storeId;
    // None while locked.
    std::optional<SessionUser> user;
    // False until the bootstrap has configured the session.
    bool ready = false;

    bool isConfigured() const { return appMode.has_value() && storeId.has_value(); }
    bool isDemo() const { return appMode == QStringLiteral("demo"); }
    // A copy with the given user, or with none when clearUser (which wins).
    AppSession copyWith(const std::optional<SessionUser>& nextUser, bool clearUser = false) const;
    // False while locked; else whether the member's role holds the permission.
    bool can(const QString& permission) const;
    // False while locked; else whether the role must confirm again before voiding an order.
    bool needsStepUp() const;

    bool operator==(const AppSession&) const = default;
};

class SessionController final : public state::Notifier<AppSession> {
public:
    AppSession build(state::Ref& ref) override;

    // The mode and store, the current member kept, ready.
    void configure(const std::optional<QString>& appMode, const std::optional<QString>& storeId);
    // Another member than the one signed in, and a lock and a reset, forget the owners'
    // approvals given on this device (StepUpApprovals) before anything else reads the session.
    void unlock(const SessionUser& user);
    void lock();
    // Only while signed in, with a name not blank and not the current one (kept untrimmed).
    void rename(const QString& name);
    // Ready, not configured, nobody signed in.
    void reset();

private:
    void forgetApprovals();
};

// The member signed in on this device, or none: written only by SessionController (unlock
// sets it, lock and reset clear it).
const std::optional<QString>& actingUserId();

extern const state::NotifierProvider<SessionController> sessionProvider;
extern const state::Provider<std::optional<SessionUser>> currentUserProvider;
// Whether a member is signed in; changes only at an unlock and a lock, not with a rename.
extern const state::Provider<bool> signedInProvider;
// AppSession::can of the key on the current session.
extern const state::ProviderFamily<bool, QString> canProvider;

// The member who last unlocked this device (the lock screen preselects them); not stored.
extern const state::StateProvider<std::optional<QString>> lastUserProvider;

// The till's busy flag: true while a payment or print of the till runs (auto-lock postpones).
extern const state::StateProvider<bool> posBusyProvider;

// True from the moment a restore is confirmed until it has ended: the till takes no new line
// and no automatic backup starts while every table is being replaced.
extern const state::StateProvider<bool> restoreRunningProvider;

} // namespace tarlex::app_state
