/*
 * Holds the device's session and carries every change of the signed-in member through
 * SessionController. The member is kept in three places: the session state, a process-wide slot
 * read by actingUserId(), and the session actor used by the outbox. Each change updates the side
 * records first and publishes the state last, so whoever reacts to the new state finds them
 * already updated. The providers at the end derive narrower values from the session.
 */
#include "app_state/session/app_session.h"

#include "core/rbac/permissions.h"
#include "data/providers/data_providers.h"
#include "data/providers/order_repository_provider.h"
#include "data/repositories/step_up_approvals.h"

namespace tarlex::app_state {

namespace {

// A function-local static is created on first use, so it does not depend on the initialisation
// order of other globals.
std::optional<QString>& actingUserSlot()
{
    static std::optional<QString> slot;
    return slot;
}

} // namespace

// An empty nextUser means "keep the current user", which is why removing the user needs its own
// flag.
AppSession AppSession::copyWith(const std::optional<SessionUser>& nextUser, bool clearUser) const
{
    AppSession copy = *this;
    if (clearUser)
        copy.user.reset();
    else if (nextUser)
        copy.user = nextUser;
    return copy;
}

bool AppSession::can(const QString& permission) const
{
    return user && tarlex::can(user->role, permission);
}

bool AppSession::needsStepUp() const
{
    return user && tarlex::needsStepUp(user->role);
}

AppSession SessionController::build(state::Ref&)
{
    return AppSession {};
}

void SessionController::configure(const std::optional<QString>& appMode, const std::optional<QString>& storeId)
{
    // Starting from the current state keeps a signed-in member.
    AppSession next = state();
    next.appMode = appMode;
    next.storeId = storeId;
    next.ready = true;
    setState(std::move(next));
}

void SessionController::forgetApprovals()
{
    // An owner's approval given for the member at the device approves nothing for whoever
    // comes next, nor after a lock for the same member.
    ref().read(stepUpApprovalsProvider)->clear();
}

void SessionController::unlock(const SessionUser& user)
{
    // Must run while the state still holds the previous member. With A signed in, unlocking as A
    // keeps the approvals and unlocking as B clears them; after a lock there is no user, so they
    // are cleared too.
    if (!state().user || state().user->userId != user.userId)
        forgetApprovals();
    actingUserSlot() = user.userId;
    // The outbox marks changes for the member who unlocked.
    ref().read(sessionActorProvider)->set(user.userId);
    setState(state().copyWith(user));
}

void SessionController::lock()
{
    forgetApprovals();
    actingUserSlot().reset();
    // Only the user is removed; mode, store and ready stay as they were.
    setState(state().copyWith(std::nullopt, true));
}

void SessionController::rename(const QString& name)
{
    const AppSession& current = state();
    if (!current.user || name.trimmed().isEmpty() || name == current.user->name)
        return;
    // Works on a copy, since current refers to the live state and changes must go through
    // setState.
    SessionUser renamed = *current.user;
    renamed.name = name;
    setState(current.copyWith(renamed));
}

void SessionController::reset()
{
    forgetApprovals();
    actingUserSlot().reset();
    ref().read(sessionActorProvider)->clear();
    // A fresh session drops mode, store and user together; ready starts out false and has to be
    // set again.
    AppSession next;
    next.ready = true;
    setState(std::move(next));
}

const std::optional<QString>& actingUserId()
{
    return actingUserSlot();
}

const state::NotifierProvider<SessionController> sessionProvider(state::ProviderOptions { .name = "sessionProvider" });

const state::Provider<std::optional<SessionUser>> currentUserProvider(
    [](state::Ref& ref) { return ref.watch(sessionProvider).user; }, { .name = "currentUserProvider" });

const state::Provider<bool> signedInProvider(
    [](state::Ref& ref) { return ref.watch(currentUserProvider).has_value(); }, { .name = "signedInProvider" });

const state::ProviderFamily<bool, QString> canProvider(
    [](state::Ref& ref, const QString& permission) { return ref.watch(sessionProvider).can(permission); },
    { .name = "canProvider" });

const state::StateProvider<std::optional<QString>> lastUserProvider(
    [](state::Ref&) { return std::optional<QString>(); }, { .name = "lastUserProvider" });

const state::StateProvider<bool> posBusyProvider([](state::Ref&) { return false; }, { .name = "posBusyProvider" });
const state::StateProvider<bool> restoreRunningProvider(
    [](state::Ref&) { return false; }, { .name = "restoreRunningProvider" });

} // namespace tarlex::app_state
