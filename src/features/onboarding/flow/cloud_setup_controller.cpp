/*
 * Takes a device from a sign-in or sign-up to an open cloud session. A request goes out through
 * call(), its answer comes back in outcome(), and accepted() stores the registration and starts
 * the wait for the first synced members. afterData() then makes sure the user's own member row
 * exists and goes either to the PIN step or straight to finish(). Each step copies m_state,
 * changes the copy and publishes it with set(). Answers arrive in callbacks that hold weak
 * pointers, so the controller must be owned by a shared_ptr, or they find nobody to report to.
 */
#include "features/onboarding/flow/cloud_setup_controller.h"

#include "app_state/lock/pin_check.h"

#include <algorithm>
#include <exception>

namespace tarlex::onboarding {

namespace {

// accepted() clears these after a sign-up has made a new account; a sign-in to an existing account
// leaves them as they are.
const char* const kDemoKeys[] = { "demo.id", "demo.token", "demo.contact", "demo.businessType", "demo.registerPending",
    "demo.lastPingAt", "demo.contactAsked", "demo.referralUnknown" };

} // namespace

// The ports debugLog, defer, nudgeSync and setEntry may be empty and are tested before use. The
// others are called without a test.
CloudSetupController::CloudSetupController(OnboardingPorts ports)
    : m_ports(std::move(ports))
{
}

CloudSetupController::~CloudSetupController()
{
    // A running wait may still hold a timer and a member watch; both are let go here.
    if (m_stopWait)
        m_stopWait();
}

void CloudSetupController::set(CloudSetupState next)
{
    m_state = std::move(next);
    // The new state is stored before the listener runs, so a listener that asks the controller
    // sees the same state it was handed.
    if (m_listener)
        m_listener(m_state);
}

void CloudSetupController::submit(const RegisterRequest& request)
{
    if (m_state.busy)
        return;
    m_lastSignIn = request;
    m_signingUp = false;
    call(false);
}

void CloudSetupController::createAccount(const AccountRegisterRequest& request)
{
    if (m_state.busy)
        return;
    m_lastSignup = request;
    m_signingUp = true;
    call(true);
}

void CloudSetupController::chooseStore(const QString& storeId)
{
    if (m_state.busy || !m_lastSignIn)
        return;
    CloudSetupState next = m_state;
    next.pickingStoreId = storeId;
    // Written without set() on purpose of a single notification: call() publishes the picked shop
    // together with `busy`. The repeated sign-in needs the password, which is why m_lastSignIn is
    // kept while the shop list is open.
    m_state = next;
    m_signingUp = false;
    m_lastSignIn = m_lastSignIn->withStore(storeId);
    call(false);
}

void CloudSetupController::call(bool signUp)
{
    CloudSetupState next = m_state;
    next.busy = true;
    next.error.reset();
    set(next);
    std::weak_ptr<CloudSetupController> weak = weak_from_this();
    RegisterCallback done = [weak](const RegisterOutcome& result) {
        if (const auto self = weak.lock())
            self->outcome(result);
    };
    if (signUp)
        m_ports.createAccount(*m_lastSignup, std::move(done));
    else
        m_ports.registerDevice(*m_lastSignIn, std::move(done));
}

void CloudSetupController::outcome(const RegisterOutcome& result)
{
    if (const auto* choose = std::get_if<RegisterChooseStore>(&result)) {
        CloudSetupState next = m_state;
        next.phase = CloudPhase::chooseStore;
        next.stores = choose->stores;
        next.busy = false;
        next.pickingStoreId.reset();
        set(next);
        return;
    }
    if (const auto* failed = std::get_if<RegisterFailed>(&result)) {
        CloudSetupState next = m_state;
        next.busy = false;
        next.error = *failed;
        next.pickingStoreId.reset();
        // The form that sent it still holds the password; only the shop choice repeats it.
        if (m_state.phase == CloudPhase::form)
            forgetPasswords();
        // The pause is at most an hour: 90 gives now plus 90 seconds, 7200 gives now plus 3600. A
        // missing, zero or negative value clears an earlier pause.
        if (failed->retryAfter && *failed->retryAfter > 0)
            next.retryUntil = m_ports.now().addSecs(std::min<int64_t>(*failed->retryAfter, 3600));
        else
            next.retryUntil.reset();
        set(next);
        return;
    }
    // The two other answers have returned above; std::get throws if this one is not a
    // RegisterDone.
    accepted(std::get<RegisterDone>(result).registration);
}

void CloudSetupController::accepted(const Registration& registration)
{
    std::optional<QString> email;
    if (m_lastSignup)
        email = m_lastSignup->email;
    else if (m_lastSignIn)
        email = m_lastSignIn->email;
    // Outlives the request: it decides below whether the demo keys go, and in finish() whether the
    // guide opens.
    m_accountCreated = m_signingUp;
    m_signingUp = false;
    // The requests held the password: they go as soon as the server has answered.
    m_lastSignIn.reset();
    m_lastSignup.reset();

    try {
        // An app mode is written by finish() alone here, so a foreign shop without one is a set-up
        // that never got that far. With one, the method stops before anything is written or wiped.
        if (m_ports.holdsOtherStore(registration.storeId)) {
            // Only a set-up broken off earlier may be replaced; a device that runs a shop keeps it.
            if (m_ports.appMode().has_value()) {
                CloudSetupState next = m_state;
                next.busy = false;
                next.pickingStoreId.reset();
                next.error
                    = RegisterFailed { .code = RegisterErrorCode::unexpected, .reason = QStringLiteral("otherShop") };
                set(next);
                return;
            }
            // Has to come before saveRegistration(), so that the wipe can't take the new shop's
            // data with it.
            m_ports.wipeLocalData();
        }
        m_ports.saveRegistration(registration, m_ports.now());
        if (email && !email->trimmed().isEmpty())
            m_ports.writeKv(QStringLiteral("cloud.accountEmail"), email->trimmed());
        if (m_accountCreated) {
            for (const char* key : kDemoKeys)
                m_ports.writeKv(QString::fromLatin1(key), std::nullopt);
        }
    } catch (const std::exception& error) {
        if (m_ports.debugLog)
            m_ports.debugLog(QStringLiteral("Cloud set-up: ") + QString::fromUtf8(error.what()));
        CloudSetupState next = m_state;
        next.busy = false;
        next.pickingStoreId.reset();
        next.error = RegisterFailed { .code = RegisterErrorCode::unexpected };
        set(next);
        return;
    }
    CloudSetupState next = m_state;
    next.busy = false;
    // The later steps rest on this value: the public ones return without it, while
    // ensureOwnMember() and finish() dereference it unchecked.
    next.registration = registration;
    next.phase = CloudPhase::syncing;
    next.pickingStoreId.reset();
    next.error.reset();
    set(next);
    runFirstSync();
}

void CloudSetupController::runFirstSync()
{
    if (!m_state.registration)
        return;
    CloudSetupState next = m_state;
    // Set here as well as in accepted(), so that a repeated run after syncFailed shows the syncing
    // phase again.
    next.phase = CloudPhase::syncing;
    set(next);
    std::weak_ptr<CloudSetupController> weak = weak_from_this();
    waitForMembers([weak](bool arrived) {
        const auto self = weak.lock();
        if (!self)
            return;
        if (arrived) {
            self->afterData();
            return;
        }
        CloudSetupState failed = self->m_state;
        failed.phase = CloudPhase::syncFailed;
        self->set(failed);
    });
}

// Calls `done` at most once: with true when an active member exists, with false when the time is
// up. The timer starts before the sync, so the limit covers both. A wait that is already running
// is cancelled first, and its `done` is not called.
void CloudSetupController::waitForMembers(std::function<void(bool)> done)
{
    if (m_stopWait)
        m_stopWait();
    const int run = ++m_waitRun;
    const auto limit = m_ports.firstSyncTimeout;
    const QDateTime deadline = m_ports.now().addMSecs(limit.count());
    std::weak_ptr<CloudSetupController> weak = weak_from_this();
    // Ends the wait once, whichever comes first: the members, the time limit.
    auto ended = std::make_shared<bool>(false);
    auto stops = std::make_shared<std::vector<std::function<void()>>>();
    const auto defer = m_ports.defer;
    auto finish = [weak, run, ended, stops, done, defer](bool arrived) {
        if (*ended)
            return;
        *ended = true;
        // This runs inside the watch's or the timer's own callback: they are let go afterwards.
        auto pending = std::make_shared<std::vector<std::function<void()>>>(std::move(*stops));
        // A moved-from vector is valid but its content is unspecified; clearing it makes sure no
        // stop function is called twice.
        stops->clear();
        const auto release = [pending] {
            for (const auto& stop : *pending)
                stop();
            pending->clear();
        };
        if (defer)
            defer(release);
        else
            release();
        const auto self = weak.lock();
        if (!self || self->m_waitRun != run)
            return;
        // Cleared before `done`, because `done` may lead to a new wait, whose stop function must
        // not be erased afterwards.
        self->m_stopWait = {};
        done(arrived);
    };
    // Cancels without calling `done`, so whoever cancels has to move the state on, as
    // continueWithoutData() does.
    m_stopWait = [ended, stops] {
        *ended = true;
        for (const auto& stop : *stops)
            stop();
        stops->clear();
    };
    stops->push_back(m_ports.after(limit, [finish] { finish(false); }));

    auto afterSync = [weak, finish, deadline, stops, ended, defer] {
        const auto self = weak.lock();
        if (!self || *ended)
            return;
        // Runs after a failed sync too, since members may be stored already. They are looked for
        // before the deadline is checked, so rows that came late still count.
        if (!self->m_ports.activeMembers().empty()) {
            finish(true);
            return;
        }
        if (self->m_ports.now() >= deadline) {
            finish(false);
            return;
        }
        std::function<void()> stop = self->m_ports.watchMembers([finish](const std::vector<MemberRow>& members) {
            if (!members.empty())
                finish(true);
        });
        // The watch may report members before watchMembers() has returned. finish() has then run
        // without knowing this stop function, so it must be released here.
        if (!*ended) {
            stops->push_back(std::move(stop));
        } else if (defer) {
            // The watch's first result ended the wait already: it goes after this call.
            defer(std::move(stop));
        } else {
            stop();
        }
    };
    m_ports.startSync([weak, afterSync, ended] {
        const auto self = weak.lock();
        if (!self || *ended)
            return;
        self->m_ports.syncNowThen([weak, afterSync](bool ok) {
            const auto again = weak.lock();
            if (!ok && again && again->m_ports.debugLog)
                again->m_ports.debugLog(QStringLiteral("Erster Abgleich: sync failed"));
            afterSync();
        });
    });
}

void CloudSetupController::continueWithoutData()
{
    if (!m_state.registration)
        return;
    if (m_stopWait) {
        m_stopWait();
        m_stopWait = {};
        // Makes a result of the abandoned wait stale, as finish() compares its run number with
        // this one.
        ++m_waitRun;
    }
    afterData();
}

std::optional<MemberRow> CloudSetupController::ensureOwnMember()
{
    const Registration& reg = *m_state.registration;
    // A stored row wins, so the synced name, role and PIN are not overwritten by the
    // registration's values.
    if (std::optional<MemberRow> own = m_ports.member(reg.userId))
        return own;
    m_ports.upsertOwner(MembersCompanion::insert(reg.userId, reg.storeId, reg.userName, reg.roleKey, m_ports.now()));
    return m_ports.member(reg.userId);
}

void CloudSetupController::afterData()
{
    std::optional<MemberRow> own;
    try {
        own = ensureOwnMember();
    } catch (const std::exception& error) {
        if (m_ports.debugLog)
            m_ports.debugLog(QStringLiteral("Cloud set-up member: ") + QString::fromUtf8(error.what()));
    }
    if (!own) {
        CloudSetupState failed = m_state;
        failed.phase = CloudPhase::syncFailed;
        set(failed);
        return;
    }
    // A member who has a PIN, or has chosen to go without, skips the PIN step and goes straight to
    // the session.
    if ((own->pinHash && app_state::memberHasPin(*own)) || own->withoutPin) {
        finish(*own);
        return;
    }
    CloudSetupState next = m_state;
    next.phase = CloudPhase::pin;
    set(next);
}

void CloudSetupController::setPin(const QString& pin)
{
    if (!m_state.registration || m_state.phase != CloudPhase::pin)
        return;
    std::weak_ptr<CloudSetupController> weak = weak_from_this();
    const QString userId = m_state.registration->userId;
    // While the hash is being made the user may skip the step or send a second PIN. The phase is
    // therefore checked again before writing. A missing hash leaves the PIN step open.
    m_ports.hashPin(pin, [weak, userId](std::optional<QString> hash) {
        const auto self = weak.lock();
        // Skipped meanwhile: the set-up is over and the PIN is not written after all.
        if (!self || !hash || self->m_state.phase != CloudPhase::pin)
            return;
        std::optional<MemberRow> member;
        try {
            self->m_ports.setMemberPin(userId, *hash);
            member = self->m_ports.member(userId);
        } catch (const std::exception& error) {
            // The PIN step stays; the member can try again or go on without a PIN.
            if (self->m_ports.debugLog)
                self->m_ports.debugLog(QStringLiteral("Cloud set-up PIN: ") + QString::fromUtf8(error.what()));
            return;
        }
        if (member)
            self->finish(*member);
    });
}

void CloudSetupController::continueWithoutPin()
{
    if (!m_state.registration || m_state.phase != CloudPhase::pin)
        return;
    const QString userId = m_state.registration->userId;
    std::optional<MemberRow> member;
    try {
        m_ports.skipPin(userId);
        member = m_ports.member(userId);
    } catch (const std::exception& error) {
        if (m_ports.debugLog)
            m_ports.debugLog(QStringLiteral("Cloud set-up PIN: ") + QString::fromUtf8(error.what()));
        return;
    }
    if (member)
        finish(*member);
}

void CloudSetupController::finish(const MemberRow& member)
{
    // Refers into m_state, so set() may run only after the last use of `reg`.
    const Registration& reg = *m_state.registration;
    // The app mode is written last: a device closed before this point starts at the welcome screen.
    m_ports.activateCloudMode();
    if (m_accountCreated)
        m_ports.markGuidePending(QStringLiteral("cloud"));
    m_ports.openSession(
        reg.storeId, { member.userId, member.name.isEmpty() ? reg.userName : member.name, member.roleKey });
    if (m_ports.nudgeSync)
        m_ports.nudgeSync();
    CloudSetupState next = m_state;
    next.phase = CloudPhase::done;
    next.openGuide = m_accountCreated;
    set(next);
}

std::optional<RegisterRequest> CloudSetupController::lastSignIn() const
{
    // The password is removed from the copy only; the stored request keeps it for chooseStore().
    std::optional<RegisterRequest> copy = m_lastSignIn;
    if (copy)
        copy->password.clear();
    return copy;
}

std::optional<AccountRegisterRequest> CloudSetupController::lastSignup() const
{
    std::optional<AccountRegisterRequest> copy = m_lastSignup;
    if (copy)
        copy->password.clear();
    return copy;
}

void CloudSetupController::forgetPasswords()
{
    // The rest of the request stays. A later chooseStore() would send an empty password, so this
    // belongs where the form takes over again.
    if (m_lastSignIn)
        m_lastSignIn->password.clear();
    if (m_lastSignup)
        m_lastSignup->password.clear();
}

void CloudSetupController::backToForm()
{
    forgetPasswords();
    CloudSetupState next = m_state;
    // retryUntil is kept, so going back doesn't shorten a pause the server asked for;
    // switchEntry() does clear it.
    next.phase = CloudPhase::form;
    next.error.reset();
    next.pickingStoreId.reset();
    set(next);
}

void CloudSetupController::switchEntry(CloudEntry entry, const std::optional<QString>& email)
{
    if (m_state.busy)
        return;
    forgetPasswords();
    // An absent or blank address keeps the earlier prefill instead of emptying it.
    if (email && !email->trimmed().isEmpty())
        m_prefillEmail = email->trimmed();
    if (m_ports.setEntry)
        m_ports.setEntry(entry);
    CloudSetupState next = m_state;
    next.phase = CloudPhase::form;
    next.error.reset();
    next.pickingStoreId.reset();
    next.retryUntil.reset();
    set(next);
}

} // namespace tarlex::onboarding
