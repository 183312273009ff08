/*
 * Keeps the acting member's cloud account as a state that is filled from the key-value store first
 * and from the server where needed. A build queues a load, the load shows the cached profile and
 * may start a refresh, and operations that change the profile write it to the cache and then to
 * the state. Server answers arrive in callbacks, so those that touch the notifier first check a
 * liveness token, and compare the generation of their build before they set the state.
 */
#include "services/account/account_state.h"

#include "app_state/session/app_session.h"
#include "core/state/provider_container.h"
#include "data/cloud/account_cache.h"
#include "data/cloud/device_api.h"
#include "data/providers/kv_repository_provider.h"
#include "data/providers/store_repository_provider.h"
#include "data/repositories/store_repository.h"
#include "services/sync/sync_status.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMetaObject>

#include <memory>

namespace tarlex {

namespace {

// The notifier rebuilds only when the app mode or the acting member changes.
using AccountKey = std::pair<std::optional<QString>, std::optional<QString>>;

// The member's name is not part of the pair, so saveProfile can rename the session's user without
// causing a rebuild that would throw away the profile it has just set.
const state::Provider<AccountKey> accountKeyProvider(
    [](state::Ref& ref) {
        const app_state::AppSession session = ref.watch(app_state::sessionProvider);
        return AccountKey { session.appMode, session.user ? std::optional(session.user->userId) : std::nullopt };
    },
    { .name = "accountKeyProvider" });

// Brings an answer without a payload into the form AccountDone takes: null for success, otherwise
// the exception.
std::exception_ptr errorOf(const DeviceApiResult& result)
{
    if (const auto* error = std::get_if<DeviceApiException>(&result))
        return std::make_exception_ptr(*error);
    return nullptr;
}

} // namespace

AccountState AccountState::copyWith(
    bool nextRefreshing, std::optional<bool> nextOffline, std::optional<bool> nextFailed) const
{
    // Starting from a full copy keeps the account, noAccount and loaded. A flag that is not given
    // keeps its value too, so copyWith(true) at the start of a refresh leaves an earlier offline
    // flag standing until the answer is in.
    AccountState next = *this;
    next.refreshing = nextRefreshing;
    next.offline = nextOffline.value_or(offline);
    next.failed = nextFailed.value_or(failed);
    return next;
}

AccountState AccountNotifier::build(state::Ref& ref)
{
    const AccountKey key = ref.watch(accountKeyProvider);
    // Counted up before the early return, so that leaving the cloud mode also outdates the answers
    // still under way.
    const int generation = ++m_generation;
    m_userId = key.second;
    // With nothing to read the state counts as loaded at once; otherwise whoever waits for the
    // flag would wait for a load that is not queued.
    if (key.first != QStringLiteral("cloud") || !m_userId)
        return AccountState { .loaded = true };
    // Loaded once the build has handed over its state.
    // A confirmation made outside the program shows once the program is in front again.
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        // The connection ends with this context object, and the dispose callback holds the only
        // reference that outlives this block.
        auto context = std::make_shared<QObject>();
        std::weak_ptr<bool> alive = m_alive;
        QObject::connect(gui, &QGuiApplication::applicationStateChanged, context.get(),
            [this, alive](Qt::ApplicationState appState) {
                if (appState == Qt::ApplicationActive && !alive.expired())
                    onResume();
            });
        ref.onDispose([context]() mutable { context.reset(); });
    }
    if (QCoreApplication* app = QCoreApplication::instance()) {
        std::weak_ptr<bool> alive = m_alive;
        // Run directly, the load would set a state that the return below then replaces. The
        // generation and the id travel by value: when two builds follow each other quickly, two
        // loads are queued and only the later one gets past applies.
        QMetaObject::invokeMethod(
            app,
            [this, alive, generation, userId = *m_userId] {
                if (!alive.expired())
                    load(generation, userId);
            },
            Qt::QueuedConnection);
    }
    return AccountState {};
}

// The generation is needed besides the id. When the session goes from one member to another and
// back, the id matches again, but the generation has moved on, say from 3 to 5, and the old answer
// is still dropped.
bool AccountNotifier::applies(int generation, const std::optional<QString>& userId) const
{
    return generation == m_generation && userId == m_userId;
}

// The id of the loaded profile comes first, then the id the last build saw. Without either the
// string is empty.
QString AccountNotifier::actor() const
{
    const AccountState& now = state();
    return now.account ? now.account->userId : m_userId.value_or(QString());
}

// Asks the server only while a confirmation is outstanding, for the address itself or for a change
// of it. With a settled profile, coming back to the front costs no request.
void AccountNotifier::onResume()
{
    const AccountState& now = state();
    if (now.account && (!now.account->emailVerified || now.account->pendingEmail))
        refresh();
}

// Shows what the device remembers, then refreshes only if nothing is cached or an address still
// waits for confirmation. A remembered "no account" makes no request.
void AccountNotifier::load(int generation, QString userId)
{
    if (!applies(generation, userId))
        return;
    std::optional<AccountInfo> cached;
    bool none = false;
    try {
        const cloud::AccountCache cache(*ref().read(kvRepositoryProvider));
        cached = cache.read(userId);
        if (!cached)
            none = cache.isNone(userId);
    } catch (...) {
        // An unreadable cache counts as an empty one. The none flag is still false on this path,
        // so a refresh follows.
        cached.reset();
    }
    // Must come before the refresh, which copies the current state and would otherwise carry on
    // from one that is not loaded.
    setState(AccountState { .account = cached, .noAccount = none, .loaded = true });
    if (!none && (!cached || !cached->emailVerified || cached->pendingEmail))
        refresh();
}

void AccountNotifier::refresh(std::function<void()> done)
{
    // One refresh runs at a time. A second caller's done is called at once and does not wait for
    // the running one.
    if (!m_userId || state().refreshing) {
        if (done)
            done();
        return;
    }
    const int generation = m_generation;
    const QString userId = *m_userId;
    setState(state().copyWith(true));
    std::shared_ptr<DeviceApi> api;
    try {
        api = ref().read(deviceApiProvider);
    } catch (...) {
    }
    // The refreshing flag is taken back here as well; left standing, it would turn away every
    // later refresh of this build.
    if (!api) {
        setState(state().copyWith(false, std::nullopt, true));
        if (done)
            done();
        return;
    }
    api->getAccount(userId,
        [this, alive = std::weak_ptr<bool>(m_alive), generation, userId, done](
            const DeviceApiAnswer<cloud::AccountInfo>& answer) {
            if (alive.expired())
                return;
            if (const auto* account = std::get_if<cloud::AccountInfo>(&answer)) {
                // The cache is written even when the acting member has changed meanwhile; only the
                // state depends on applies. A failed write is passed over and the fresh profile is
                // still shown.
                try {
                    cloud::AccountCache(*ref().read(kvRepositoryProvider)).write(*account);
                } catch (...) {
                }
                if (applies(generation, userId))
                    setState(AccountState::of(*account));
            } else {
                const DeviceApiException& error = std::get<DeviceApiException>(answer);
                // The answer forbidden means that this member has no account. It is remembered
                // under the member's id, so the next load needs no request, and the new state
                // drops a profile shown before.
                if (error.kind() == DeviceApiErrorKind::forbidden) {
                    try {
                        cloud::AccountCache(*ref().read(kvRepositoryProvider)).markNone(userId);
                    } catch (...) {
                    }
                    if (applies(generation, userId))
                        setState(AccountState { .noAccount = true, .loaded = true });
                } else if (error.kind() == DeviceApiErrorKind::unexpected) {
                    // No readable profile in the answer.
                    if (applies(generation, userId))
                        setState(state().copyWith(false, std::nullopt, true));
                } else if (applies(generation, userId)) {
                    // A lost network or a timeout sets the offline flag, another kind of error
                    // clears it. The profile already shown stays in both cases.
                    const bool unreachable
                        = error.kind() == DeviceApiErrorKind::network || error.kind() == DeviceApiErrorKind::timeout;
                    setState(state().copyWith(false, unreachable));
                }
            }
            if (done)
                done();
        });
}

// The cache comes first: if writing it throws, the state stays as it was and the callers hand the
// exception to done. After a rebuild the cache is still written, but the state is left to the new
// build.
void AccountNotifier::store(int generation, const AccountInfo& account)
{
    cloud::AccountCache(*ref().read(kvRepositoryProvider)).write(account);
    if (generation == m_generation)
        setState(AccountState::of(account));
}

void AccountNotifier::saveProfile(const QString& name, const QString& phone, AccountDone done)
{
    const int generation = m_generation;
    const QString trimmedPhone = phone.trimmed();
    ref()
        .read(deviceApiProvider)
        ->updateAccountProfile(actor(), name.trimmed(),
            trimmedPhone.isEmpty() ? std::nullopt : std::optional<QString>(trimmedPhone),
            [this, alive = std::weak_ptr<bool>(m_alive), generation, done](
                const DeviceApiAnswer<cloud::AccountInfo>& answer) {
                if (alive.expired()) {
                    done(nullptr);
                    return;
                }
                if (const auto* error = std::get_if<DeviceApiException>(&answer)) {
                    done(std::make_exception_ptr(*error));
                    return;
                }
                // What is kept is the profile as the server returned it, not the values typed in.
                const AccountInfo& account = std::get<cloud::AccountInfo>(answer);
                try {
                    store(generation, account);
                } catch (...) {
                    done(std::current_exception());
                    return;
                }
                // Only while the same build stands. After a change of member the session's user is
                // someone else, who would otherwise be given this name.
                if (generation == m_generation) {
                    ref().notifier(app_state::sessionProvider).rename(account.name);
                    // The new name reaches the other devices.
                    if (const std::shared_ptr<SyncService> sync = ref().read(syncServiceProvider))
                        sync->syncNow();
                }
                done(nullptr);
            });
}

void AccountNotifier::resend(AccountDone done)
{
    // A pending change decides which mail is asked for. Without one, or before a profile is
    // loaded, it is the verification of the current address.
    const bool pending = state().account && state().account->pendingEmail;
    ref()
        .read(deviceApiProvider)
        ->resendAccountEmail(actor(), pending ? QStringLiteral("change") : QStringLiteral("verify"),
            [done](const DeviceApiResult& result) { done(errorOf(result)); });
}

void AccountNotifier::cancelChange(AccountDone done)
{
    const int generation = m_generation;
    ref()
        .read(deviceApiProvider)
        ->cancelAccountEmailChange(
            actor(), [this, alive = std::weak_ptr<bool>(m_alive), generation, done](const DeviceApiResult& result) {
                if (alive.expired()) {
                    done(errorOf(result));
                    return;
                }
                if (std::exception_ptr error = errorOf(result)) {
                    done(error);
                    return;
                }
                try {
                    // The answer carries no profile, so the new one is derived from the account
                    // held now. Without an account there is nothing to update and the operation
                    // still counts as done.
                    if (state().account)
                        store(generation, state().account->copyWith(std::nullopt, true));
                } catch (...) {
                    done(std::current_exception());
                    return;
                }
                done(nullptr);
            });
}

void AccountNotifier::changeEmail(const QString& email, const QString& password, AccountDone done)
{
    const int generation = m_generation;
    const QString typed = email.trimmed();
    ref()
        .read(deviceApiProvider)
        ->changeAccountEmail(actor(), typed, password,
            [this, alive = std::weak_ptr<bool>(m_alive), generation, typed, done](
                const DeviceApiAnswer<std::optional<QString>>& answer) {
                if (alive.expired()) {
                    done(nullptr);
                    return;
                }
                if (const auto* error = std::get_if<DeviceApiException>(&answer)) {
                    done(std::make_exception_ptr(*error));
                    return;
                }
                const std::optional<QString>& named = std::get<std::optional<QString>>(answer);
                // The address named by the server wins. If it names none or an empty one, the
                // typed address stands in, trimmed and in lower case.
                const QString pending = named && !named->isEmpty() ? *named : typed.toLower();
                try {
                    if (state().account)
                        store(generation, state().account->copyWith(pending));
                } catch (...) {
                    done(std::current_exception());
                    return;
                }
                done(nullptr);
            });
}

// A new password changes nothing in the profile or the cache, so the result goes straight to done
// and the callback does not touch the notifier.
void AccountNotifier::changePassword(const QString& current, const QString& next, AccountDone done)
{
    ref().read(deviceApiProvider)->changeAccountPassword(actor(), current, next, [done](const DeviceApiResult& result) {
        done(errorOf(result));
    });
}

void AccountNotifier::deleteInfo(std::function<void(std::optional<DeleteInfo>)> done)
{
    // A missing account, a throw while the request is started and an error in the answer all come
    // out as none, so the caller has one case to handle.
    if (!state().account) {
        done(std::nullopt);
        return;
    }
    try {
        ref().read(deviceApiProvider)->deleteInfo(actor(), [done](const DeviceApiAnswer<DeleteInfo>& answer) {
            if (const auto* info = std::get_if<DeleteInfo>(&answer))
                done(*info);
            else
                done(std::nullopt);
        });
    } catch (...) {
        done(std::nullopt);
    }
}

void AccountNotifier::deleteAccount(const std::optional<QString>& code, const QString& password,
    std::function<void(const std::variant<AccountDeleteResult, std::exception_ptr>&)> done)
{
    const QString userId = actor();
    std::shared_ptr<DeviceApi> api = ref().read(deviceApiProvider);
    // Holds copies of all it needs, because it may run only after a sync. The id was fixed
    // beforehand, so the request still names the same member if the session changes or the
    // notifier goes in between.
    auto send = [api, userId, code, password, done] {
        api->deleteOwnAccount(userId, code, password, [done](const DeviceApiAnswer<AccountDeleteResult>& answer) {
            if (const auto* result = std::get_if<AccountDeleteResult>(&answer))
                done(*result);
            else
                done(std::make_exception_ptr(std::get<DeviceApiException>(answer)));
        });
    };
    // No local change is lost with the device's data: what waits is sent first.
    const std::shared_ptr<SyncService> sync = ref().read(syncServiceProvider);
    const std::optional<SyncStatus> status = ref().read(syncStatusProvider);
    // The deletion waits only for a sync that has something to send and can send it. With 3
    // changes pending and the device online it follows the sync; with 0 pending, offline or with
    // the sync switched off it goes out at once.
    if (sync && status && status->enabled && status->online && status->pending > 0) {
        sync->syncNowThen(send);
        return;
    }
    send();
}

const state::NotifierProvider<AccountNotifier> accountProvider({ .name = "accountProvider" });

const state::StateProvider<bool> accountAvailableProvider(
    [](state::Ref& ref) {
        const AccountKey key = ref.watch(accountKeyProvider);
        if (key.first != QStringLiteral("cloud") || !key.second)
            return false;
        // Watched, so the value turns false as soon as the cache or a refresh reports that there
        // is no account. Until then the member counts as having one.
        if (ref.watch(accountProvider).noAccount)
            return false;
        // A member who signs in with a PIN only has no account to manage here; an unknown
        // member counts as one who may.
        try {
            if (const std::optional<MemberRow> member = ref.watch(storeRepositoryProvider)->member(*key.second))
                return !member->pinOnly;
        } catch (...) {
        }
        // A lookup that throws ends here too and is treated like a member the store does not know.
        return true;
    },
    { .name = "accountAvailableProvider" });

} // namespace tarlex
