/*
 * Binds the ports of the first-start flows to the program's own parts. onboardingPorts() makes one
 * struct and passes it with the container's address through five helpers, each filling its own
 * group of fields. The closures that need a program part keep the bare container pointer and look
 * the part up when they are called, so the container must outlive the struct and its copies. The
 * time limit of the first sync is the exception: it is read while the struct is being filled. PIN
 * writes borrow the session actor for the length of one call.
 */
#include "features/onboarding/state/onboarding_ports.h"

#include "app_state/session/app_session.h"
#include "app_state/session/unlock.h"
#include "app_state/timer/app_timer.h"
#include "core/state/provider_container.h"
#include "data/cloud/device_registration_store.h"
#include "data/cloud/registration_client.h"
#include "data/providers/category_repository_provider.h"
#include "data/providers/currency_repository_provider.h"
#include "data/providers/data_providers.h"
#include "data/providers/kv_repository_provider.h"
#include "data/providers/store_repository_provider.h"
#include "data/repositories/kv_repository.h"
#include "data/repositories/onboarding_repository.h"
#include "data/repositories/setup_authority.h"
#include "data/repositories/store_repository.h"
#include "services/demo/demo_register_service.h"
#include "services/sync/cloud_sync_service.h"
#include "services/sync/sync_status.h"
#include "services/sync/sync_wiring.h"

#include <QCoreApplication>
#include <QDebug>

namespace tarlex::onboarding {

namespace {

void addDevicePorts(OnboardingPorts& ports, state::ProviderContainer* c)
{
    // Answers from the stored settings, the same entry that setAppMode writes. The cloudMode port
    // asks the session instead, so the two can differ while the session is not yet configured to
    // match.
    ports.appMode = [c] { return c->read(kvRepositoryProvider)->identity().appMode().get(); };
    ports.writeKv = [c](const QString& key, const std::optional<QString>& value) {
        c->read(kvRepositoryProvider)->write(key, value);
    };
    ports.markGuidePending = [c](const QString& mode) { markStartGuidePending(*c->read(kvRepositoryProvider), mode); };
    ports.member = [c](const QString& userId) { return c->read(storeRepositoryProvider)->member(userId); };
    ports.hashPin = [c](const QString& pin, std::function<void(std::optional<QString>)> done) {
        // The provider's value is itself the hashing function: it is looked up first and then
        // called, so an override of pinHasherProvider takes effect here without any change to the
        // flows.
        c->read(pinHasherProvider)(pin, std::move(done));
    };
    ports.now = [c] { return c->read(appClockProvider)->now(); };
}

void addCloudSetupPorts(OnboardingPorts& ports, state::ProviderContainer* c)
{
    ports.registerDevice = [c](const RegisterRequest& request, RegisterCallback done) {
        c->read(registrationClientProvider)->registerDevice(request, std::move(done));
    };
    ports.createAccount = [c](const AccountRegisterRequest& request, RegisterCallback done) {
        c->read(registrationClientProvider)->createAccount(request, std::move(done));
    };
    ports.holdsOtherStore
        = [c](const QString& storeId) { return c->read(deviceRegistrationStoreProvider)->holdsOtherStore(storeId); };
    ports.wipeLocalData = [c] { tarlex::wipeLocalData(*c->read(appDatabaseProvider)); };
    ports.saveRegistration = [c](const Registration& registration, const QDateTime&) {
        c->read(deviceRegistrationStoreProvider)->saveRegistration(registration, systemClock().now());
    };
    ports.activateCloudMode = [c] { c->read(deviceRegistrationStoreProvider)->activateCloudMode(); };
    ports.startSync = [c](std::function<void()> done) {
        // The value is dropped on purpose: the read is there for its effect, so that the bridge
        // exists before the service starts and its first results arrive.
        c->read(cloudSyncBridgeProvider);
        c->read(cloudSyncServiceProvider)->start(std::move(done));
    };
    ports.syncNowThen = [c](std::function<void(bool)> done) {
        c->read(cloudSyncServiceProvider)->syncNowThen([done] { done(true); });
    };
    ports.nudgeSync = [c] {
        // The provider may hold no sync service, and then a nudge does nothing. The pointer is
        // kept in a local so the service stays alive during the call.
        if (const std::shared_ptr<SyncService> sync = c->read(syncServiceProvider))
            sync->nudge();
    };
    ports.activeMembers = [c] { return c->read(storeRepositoryProvider)->members(true); };
    ports.watchMembers = [c](std::function<void(const std::vector<MemberRow>&)> listener) -> std::function<void()> {
        // Shared ownership makes the closure below copyable, which std::function demands. The
        // second argument asks for active members, as in activeMembers.
        auto watch = std::shared_ptr(c->read(storeRepositoryProvider)->watchMembers(std::move(listener), true));
        // Dropping the returned function lets go of the watch just as calling it does, so a caller
        // must keep it for as long as it wants to be told. Each copy holds its own share; the
        // watch goes with the last one.
        return [watch]() mutable { watch.reset(); };
    };
    // Presence is tested before the value is read, so a row that leaves the role out takes the
    // second branch, as does one with a role such as "MANAGER".
    ports.upsertOwner = [c](const MembersCompanion& member) {
        // The one owner of the shop comes to be through the set-up's own write; a manager who
        // signed in is written as the staff the set-up was given.
        if (member.roleKey.present() && member.roleKey.value() == QStringLiteral("OWNER"))
            c->read(storeRepositoryProvider)->upsertOwnerAtSetup(member);
        else
            c->read(storeRepositoryProvider)->upsertMember(member, SetupAuthority::actor());
    };
    // Nobody is signed in yet: the PIN step may write the signed-in person's own PIN alone.
    const auto asSetUpOwner = [c](const QString& userId, const std::function<void(StoreRepository&)>& write) {
        const std::shared_ptr<SessionActor> actor = c->read(sessionActorProvider);
        // The owner is named before the write, since the repository call inside is what needs the
        // permission.
        actor->setOnboardingOwner(userId);
        try {
            write(*c->read(storeRepositoryProvider));
        } catch (...) {
            // The permission must not outlast a failed write: it is withdrawn first, then the
            // error goes on to the caller unchanged.
            actor->setOnboardingOwner(std::nullopt);
            throw;
        }
        // Goes back to no owner rather than to an earlier one, so these calls must not be nested:
        // an inner call would take the outer one's permission away.
        actor->setOnboardingOwner(std::nullopt);
    };
    ports.setMemberPin = [asSetUpOwner](const QString& userId, const QString& hash) {
        // Capturing by reference is sound because asSetUpOwner runs the write before it returns; a
        // write put off until later would need copies.
        asSetUpOwner(userId, [&](StoreRepository& stores) { stores.setMemberPin(userId, hash); });
    };
    ports.skipPin = [asSetUpOwner](const QString& userId) {
        asSetUpOwner(userId, [&](StoreRepository& stores) { stores.skipPinAtSetup(userId); });
    };
    ports.openSession = [c](const QString& storeId, const app_state::SessionUser& user) {
        app_state::SessionController& session = c->notifier(app_state::sessionProvider);
        // Mode and store come first, so the user is unlocked in a session that already knows its
        // shop.
        session.configure(QStringLiteral("cloud"), storeId);
        session.unlock(user);
    };
    ports.setEntry = [c](CloudEntry entry) { c->notifier(cloudEntryProvider).set(entry); };
    ports.after = [c](std::chrono::milliseconds delay, std::function<void()> fire) -> std::function<void()> {
        // The closure returned below shares the timer and so keeps it alive after this function
        // has ended. A caller that throws the closure away gives up that share.
        std::shared_ptr<app_state::AppTimer> timer = c->read(app_state::timerFactoryProvider)->createTimer();
        timer->start(delay, false, std::move(fire));
        return [timer]() mutable {
            // A second call of the same stop function finds the pointer empty and does nothing.
            // The timer is stopped explicitly because a copy of the function may still hold it.
            if (timer)
                timer->stop();
            timer.reset();
        };
    };
    ports.defer = [](std::function<void()> work) {
        // A queued call is posted to the application object and run by its thread's event loop,
        // even when the caller is on that thread. The application object must exist by then.
        QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(work), Qt::QueuedConnection);
    };
    // Read once, here: an override of the provider has to be in place before the ports are made,
    // and a later change does not reach this struct.
    ports.firstSyncTimeout = c->read(firstSyncTimeoutProvider);
    ports.debugLog = [](const QString& line) { qDebug().noquote() << line; };
}

void addStartGuidePorts(OnboardingPorts& ports, state::ProviderContainer* c)
{
    ports.cloudMode = [c] { return c->read(app_state::sessionProvider).appMode == QStringLiteral("cloud"); };
    ports.saveGuideSettings = [c](const std::map<GuideField, bool>& changes, bool cloud) {
        // The companion carries just the changed columns, so switches that were not touched are
        // left out of the update.
        return c->read(storeRepositoryProvider)->updateStoreSettings(guideCompanion(changes), cloud);
    };
    ports.syncNow = [c] {
        if (const std::shared_ptr<SyncService> sync = c->read(syncServiceProvider))
            sync->syncNow();
    };
    ports.finishGuide = [c] { finishStartGuide(*c->read(kvRepositoryProvider), c->read(appClockProvider)->now()); };
}

void addLocalSetupPorts(OnboardingPorts& ports, state::ProviderContainer* c)
{
    ports.storeExists = [c] { return c->read(storeRepositoryProvider)->currentStore().has_value(); };
    ports.createOfflineStore = [c](const OfflineStoreDraft& draft) {
        // Whatever the reads return lives until this statement ends. That covers the call, which
        // hands back its result directly, so the references must not be kept beyond it.
        return tarlex::createOfflineStore(*c->read(appDatabaseProvider), draft, *c->read(categoryRepositoryProvider),
            *c->read(kvRepositoryProvider), *c->read(storeRepositoryProvider), *c->read(currencyRepositoryProvider),
            *c->read(outboxDaoProvider));
    };
    ports.signIn = [c](const MemberRow& member) { app_state::unlockMember(*c, member); };
    ports.configureSession = [c](const QString& appMode, const QString& storeId) {
        c->notifier(app_state::sessionProvider).configure(appMode, storeId);
    };
    ports.resetSession = [c] { c->notifier(app_state::sessionProvider).reset(); };
    // Opens the welcome screen past its language step, which is where the provider starts.
    ports.showStartChoices = [c] { c->notifier(welcomeStepProvider).set(WelcomeStep::mode); };
}

void addDemoPorts(OnboardingPorts& ports, state::ProviderContainer* c)
{
    ports.setAppMode
        = [c](const QString& appMode) { c->read(kvRepositoryProvider)->identity().appMode().set(appMode); };
    // Hands over the list of what to keep; the wipeLocalData port passes none.
    ports.wipeKeepingDemoKeys = [c] { tarlex::wipeLocalData(*c->read(appDatabaseProvider), demoWipeKeep()); };
    ports.seedDemo = [c](const QString& businessType, std::function<void(std::optional<DemoSeeded>)> done) {
        c->read(demoSeederProvider)(businessType, std::move(done));
    };
    ports.registerDemo = [c] { c->read(services::demoRegisterServiceProvider)->run(); };
    ports.dropDemoIdentity = [c] { c->read(services::demoRegisterServiceProvider)->dropIdentity(); };
    ports.inTransaction = [c](const std::function<void()>& work) {
        // The work is captured by reference and so has to run before transaction() returns.
        c->read(appDatabaseProvider)->db().transaction([&work] { work(); });
    };
}

} // namespace

// The helpers set separate fields, so their order does not matter; a new port belongs in exactly
// one of them.
OnboardingPorts onboardingPorts(state::ProviderContainer& container)
{
    OnboardingPorts ports;
    addDevicePorts(ports, &container);
    addCloudSetupPorts(ports, &container);
    addStartGuidePorts(ports, &container);
    addLocalSetupPorts(ports, &container);
    addDemoPorts(ports, &container);
    return ports;
}

} // namespace tarlex::onboarding
