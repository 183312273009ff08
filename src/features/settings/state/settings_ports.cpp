/*
 * Fills a SettingsPorts with lambdas that hold a raw pointer to the provider container and look
 * their service up at the moment of the call. `settingsPorts` hands one empty struct through five
 * helpers, which set separate groups of fields and call none of them. Ports without a callback
 * answer directly; those with `done` or `use` may answer later, or before they return, for
 * instance when there is no cloud sync service. The device wipe and the store replacement are
 * handed to a worker.
 */
#include "features/settings/state/settings_ports.h"

#include "app_state/session/app_session.h"
#include "core/state/provider_container.h"
#include "core/time/clock.h"
#include "data/backup/backup_files.h"
#include "data/backup/database_backup.h"
#include "data/cloud/device_api.h"
#include "data/cloud/device_registration_store.h"
#include "data/db/app_database.h"
#include "data/device/device_info.h"
#include "data/providers/business_type_repository_provider.h"
#include "data/providers/catalog_query_repository_provider.h"
#include "data/providers/category_repository_provider.h"
#include "data/providers/currency_repository_provider.h"
#include "data/providers/data_providers.h"
#include "data/providers/kv_repository_provider.h"
#include "data/providers/store_repository_provider.h"
#include "data/providers/store_unit_repository_provider.h"
#include "data/providers/unit_providers.h"
#include "data/repositories/business_type_repository.h"
#include "data/repositories/catalog_query_repository.h"
#include "data/repositories/category_repository.h"
#include "data/repositories/currency_repository.h"
#include "data/repositories/device_identity.h"
#include "data/repositories/kv_repository.h"
#include "data/repositories/store_repository.h"
#include "data/repositories/store_unit_repository.h"
#include "data/sync/outbox_dao.h"
#include "data/sync/session_actor.h"
#include "features/onboarding/flow/demo_mode.h"
#include "features/onboarding/state/onboarding_state.h"
#include "features/pos/state/pos_cart.h"
#include "features/pos/state/pos_cart_controller.h"
#include "features/settings/flow/branches/branch_switch_service.h"
#include "platform/autostart/autostart.h"
#include "services/sync/cloud_sync_push.h"
#include "services/sync/cloud_sync_service.h"
#include "services/sync/sync_status.h"
#include "services/sync/sync_wiring.h"
#include "services/update/update_service_wiring.h"

#include <QTimer>

namespace tarlex::store_settings {

namespace {

// The container comes as a pointer so that `[c]` copies its address. The lambdas live on after
// this function returns, so a reference to a local would dangle.
void addSessionPorts(SettingsPorts& ports, state::ProviderContainer* c)
{
    ports.cloudMode = [c] { return c->read(app_state::sessionProvider).appMode == QStringLiteral("cloud"); };
    ports.nudgeSync = [c] {
        // Without a sync service the pointer is null and the nudge does nothing. The local shared
        // pointer keeps the service alive for the length of the call.
        if (const std::shared_ptr<SyncService> sync = c->read(syncServiceProvider))
            sync->nudge();
    };
    ports.userId = [c]() -> std::optional<QString> {
        const std::optional<app_state::SessionUser> user = c->read(app_state::currentUserProvider);
        return user ? std::optional<QString>(user->userId) : std::nullopt;
    };
    ports.member = [c](const QString& userId) { return c->read(storeRepositoryProvider)->member(userId); };
    // The answer of `work` is passed through as the transaction's own. Capturing `work` by
    // reference is enough because the transaction has its result before this lambda returns.
    ports.inTransaction = [c](const std::function<bool()>& work) {
        return c->read(appDatabaseProvider)->db().transaction([&work] { return work(); });
    };
    ports.setDeviceProfile
        = [c](const QString& userId, bool costsOnDevice, std::function<void(DeviceProfileChange)> done) {
              const std::shared_ptr<CloudSyncService> sync = c->read(cloudSyncServiceProvider);
              if (!sync) {
                  // Here `done` runs inside the call, so a caller must have its own state ready
                  // before asking and cannot count on the answer coming later.
                  done(DeviceProfileChange::offline);
                  return;
              }
              sync->push().setDeviceProfile(userId, costsOnDevice, std::move(done));
          };
}

void addStorePorts(SettingsPorts& ports, state::ProviderContainer* c)
{
    // The `cloud` flag is the caller's in this and the other ports that take one; none of them
    // asks `cloudMode` itself. A caller has to pass the value that fits the session.
    ports.updateStoreSettings = [c](const StoresCompanion& patch, bool cloud) {
        return c->read(storeRepositoryProvider)->updateStoreSettings(patch, cloud);
    };
    ports.assignPrintStation = [c](const std::optional<QString>& stationId, const std::vector<QString>& categoryIds,
                                   const std::vector<QString>& productIds) {
        return c->read(categoryRepositoryProvider)->assignPrintStation(stationId, categoryIds, productIds);
    };
    ports.searchProducts = [c](const QString& query, int limit) {
        // One read, answered here: a watched search of a large catalogue without its search
        // index answers later on a worker, after a watch let go at once has delivered nothing.
        std::vector<ProductRow> hits;
        // Only the product row of each hit is kept; whatever else the list item carries is
        // dropped.
        for (const ProductListItem& item : c->read(catalogQueryRepositoryProvider)
                                               ->products({ .query = query, .includeInactive = true, .limit = limit }))
            hits.push_back(item.product);
        return hits;
    };
    ports.businessTypeFacts = [c](bool cloud) { return c->read(businessTypeRepositoryProvider)->facts(cloud); };
    ports.storeHasProducts = [c] { return c->read(businessTypeRepositoryProvider)->hasProducts(); };
    ports.changeBusinessType = [c](const QString& to, bool addCategories, const QString& languageCode, bool cloud) {
        c->read(businessTypeRepositoryProvider)->change(to, addCategories, languageCode, cloud);
    };
}

void addCurrencyAndUnitPorts(SettingsPorts& ports, state::ProviderContainer* c)
{
    ports.currencyUsage = [c](const QString& code) { return c->read(currencyRepositoryProvider)->currencyUsage(code); };
    ports.setStoreCurrencyActive
        = [c](const QString& code, bool active, const std::optional<CurrenciesCompanion>& row, bool cloud) {
              return c->read(currencyRepositoryProvider)->setStoreCurrencyActive(code, active, row, cloud);
          };
    // Reduces the optional rate to whether there is one, so callers can test for a missing rate
    // without handling its value.
    ports.hasCurrentRate = [c](const QString& code, const QString& primaryCode) {
        return c->read(currencyRepositoryProvider)->currentRate(code, primaryCode).has_value();
    };
    ports.setRate = [c](const QString& baseCode, const QString& quoteCode, int64_t rateMicros,
                        const std::optional<QString>& userId) {
        c->read(currencyRepositoryProvider)->setRate(baseCode, quoteCode, rateMicros, userId);
    };
    ports.setUnitActive = [c](const QString& keyOrId, bool active) {
        c->read(storeUnitRepositoryProvider)->setUnitActive(keyOrId, active);
    };
}

void addDeviceResetPorts(SettingsPorts& ports, state::ProviderContainer* c)
{
    // Reads the mode from the stored identity, whereas `cloudMode` asks the running session. The
    // two come from different places, so one is no substitute for the other.
    ports.appMode = [c] { return c->read(kvRepositoryProvider)->identity().appMode().get(); };
    ports.resetDemo = [c] { onboarding::resetDemoWith(onboarding::onboardingPorts(*c)); };
    ports.stopSync = [c](std::function<void()> done) {
        const std::shared_ptr<CloudSyncService> cloud = c->read(cloudSyncServiceProvider);
        if (!cloud) {
            // With no cloud service there is nothing to settle, and `done` runs before this port
            // returns. The return keeps the null pointer from being used below.
            done();
            return;
        }
        cloud->stopAndSettle(std::move(done));
    };
    ports.invoiceSequence = [c] { return c->read(kvRepositoryProvider)->read(QStringLiteral("invoiceSeq")); };
    ports.wipeOnWorker = [c](DeviceWipe wipe, std::function<void(std::exception_ptr)> done) {
        // Declared outside the try so that the block covers the opening alone. The start of the
        // wipe stays out of it, which keeps this catch from calling `done` for anything but a
        // failed opening.
        std::shared_ptr<AppDatabase> database;
        try {
            database = c->read(appDatabaseProvider);
        } catch (...) {
            // A database that cannot be opened is the reset's error like the wipe's own.
            done(std::current_exception());
            return;
        }
        runDeviceWipeOnWorker(*database, std::move(wipe), std::move(done));
    };
    ports.deleteBackupFiles = [c] { c->read(backup::backupFilesProvider)->deleteAll(); };
    ports.deleteUpdateCopies = [c] { backup::deleteUpdateBackups(c->read(updateBackupsDirectoryProvider)); };
    ports.stopStartAtLogin = [c] {
        // Start at login is switched off without waiting: the status callback is empty, so the
        // outcome is not reported to the caller. A null entry means there is nothing to switch
        // off.
        if (const std::shared_ptr<autostart::Autostart> entry = c->read(autostart::autostartProvider))
            entry->setEnabled(false, [](const autostart::AutostartStatus&) {});
    };
    ports.backToWelcome = [c] {
        c->notifier(app_state::sessionProvider).reset();
        c->notifier(onboarding::welcomeStepProvider).set(onboarding::WelcomeStep::mode);
    };
    ports.sayAccountDeleted
        = [c] { c->notifier(onboarding::welcomeNoticeProvider).set(onboarding::WelcomeNotice::accountDeleted); };
}

// The ports of a switch pass their results on: the ticket from `fetchBranchTicket` goes into
// `switchStoreOnServer`, and the registration that returns goes into `replaceStoreData` and then
// `branchSwitched`.
void addBranchSwitchPorts(SettingsPorts& ports, state::ProviderContainer* c)
{
    ports.openWorkStored
        = [c] { return settings_branches::openItemsIn(*c->read(appDatabaseProvider), *c->read(kvRepositoryProvider)); };
    ports.pendingUploads = [c] { return c->read(outboxDaoProvider)->countPending(); };
    ports.rejectedUploads = [c] { return c->read(outboxDaoProvider)->countRejected(); };
    ports.cloudReachable = [c](std::function<void(bool)> done) { c->read(deviceApiProvider)->health(std::move(done)); };
    ports.fetchBranchTicket = [c](const QString& secret, const QString& userId, DeviceApiCallback<BranchTicket> done) {
        c->read(deviceApiProvider)->branches(secret, userId, std::move(done));
    };
    ports.switchStoreOnServer = [c](const QString& fingerprint, const QString& storeId, const QString& ticket,
                                    DeviceApiCallback<Registration> done) {
        c->read(deviceApiProvider)->switchStore(fingerprint, storeId, ticket, std::move(done));
    };
    ports.pushAndHalt = [c](std::function<void(BranchSwitchPush)> done) {
        const std::shared_ptr<CloudSyncService> sync = c->read(cloudSyncServiceProvider);
        if (!sync) {
            // Nothing has been pushed or halted in this case; `failed` is the answer at once.
            done(BranchSwitchPush::failed);
            return;
        }
        sync->push().pushAndHaltForBranchSwitch(std::move(done));
    };
    ports.restartSync = [c] {
        if (const std::shared_ptr<CloudSyncService> sync = c->read(cloudSyncServiceProvider))
            sync->start();
    };
    ports.deviceFingerprint = [c](std::function<void(QString)> use) {
        const state::AsyncValue<DeviceInfo> info = c->read(deviceInfoProvider);
        // Device info that is already loaded is used directly, within the call. Only when it has
        // no value yet does the port subscribe and answer later.
        if (const DeviceInfo* known = info.valueOrNull()) {
            use(known->fingerprint);
            return;
        }
        // The listener holds the shared subscription that keeps it alive, so listening goes on
        // after this port has returned. The cycle ends when the optional is reset.
        auto subscription = std::make_shared<std::optional<state::Subscription>>();
        auto used = std::make_shared<bool>(false);
        *subscription = c->listen(deviceInfoProvider,
            [use, used, subscription](const state::AsyncValue<DeviceInfo>*, const state::AsyncValue<DeviceInfo>& next) {
                // States without a value are passed over and listening goes on. `used` makes sure
                // that a second value arriving before the subscription is dropped does not call
                // `use` again.
                if (*used || !next.hasValue())
                    return;
                *used = true;
                use(next.value().fingerprint);
                // Dropping the subscription waits for the next event loop turn. With
                // `fireImmediately` the listener can run inside `listen`, before `*subscription`
                // is assigned; a reset at that point would clear an empty optional and the
                // assignment would then fill it. The delay also avoids destroying the listener
                // while it runs.
                QTimer::singleShot(0, [subscription] { subscription->reset(); });
            },
            { .fireImmediately = true });
    };
    ports.replaceStoreData = [c](const Registration& registration, bool cartOpen,
                                 std::function<void(std::exception_ptr)> done) {
        // The time is taken before the work is handed over, so it marks the request and not the
        // moment the worker gets to it. The work captures copies, since it can outlast this call.
        const QDateTime now = systemClock().now();
        runOnWorkerConnection(
            *c->read(appDatabaseProvider),
            [registration, cartOpen, now](AppDatabase& database) {
                // The worker's own repositories over its own connection.
                SessionActor actor;
                // `actor` stands before the repositories because `stores` is given its address and
                // `outbox` is given the same object; locals are destroyed in reverse, so it
                // outlasts both.
                KvRepository kv(database);
                StoreRepository stores(database, nullptr, &actor);
                OutboxDao outbox(database, actor, systemClock());
                DeviceRegistrationStore(database, kv, stores, outbox)
                    .switchStore(registration, settings_branches::branchSwitchKeepKv(), now,
                        [&](bool asked) { return asked || cartOpen || settings_branches::openItemsIn(database, kv); });
            },
            std::move(done));
    };
    ports.branchSwitched = [c](const Registration& registration) {
        auto& session = c->notifier(app_state::sessionProvider);
        // The order matters: the session is locked before it takes the new store id, and the old
        // cart is invalidated before sync starts, so sync begins with the session already on the
        // new store.
        session.lock();
        session.configure(QStringLiteral("cloud"), registration.storeId);
        c->invalidate(pos::posCartProvider);
        if (const std::shared_ptr<CloudSyncService> sync = c->read(cloudSyncServiceProvider))
            sync->start();
    };
    ports.cartHoldsSale = [c] {
        // Checked first so that asking does not itself bring a cart into being. A cart that does
        // not exist, or is null, holds no sale.
        if (!c->exists(pos::posCartProvider))
            return false;
        const pos::PosCartPtr cart = c->read(pos::posCartProvider);
        return cart && pos::cartWorthSaving(*cart);
    };
}

} // namespace

// The container must outlive the returned struct and its copies, since each lambda keeps its
// address.
SettingsPorts settingsPorts(state::ProviderContainer& container)
{
    SettingsPorts ports;
    addSessionPorts(ports, &container);
    addStorePorts(ports, &container);
    addCurrencyAndUnitPorts(ports, &container);
    addDeviceResetPorts(ports, &container);
    addBranchSwitchPorts(ports, &container);
    return ports;
}

std::optional<MemberRow> signedInMember(state::ProviderContainer& container)
{
    // Building the whole set for two calls costs little, as no provider is read until a port runs.
    // Without a user id the member lookup is skipped.
    const SettingsPorts ports = settingsPorts(container);
    const std::optional<QString> userId = ports.userId();
    return userId ? ports.member(*userId) : std::nullopt;
}

} // namespace tarlex::store_settings
