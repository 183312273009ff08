/*
 * Fills the branch switch's parts from the provider container. The repositories are read at once,
 * while the callbacks keep only a pointer to the container and look up the sync service, session
 * and cart when they are called. The container therefore has to outlive every copy of the parts.
 */
#include "features/settings/state/branches/branch_switch_ports.h"

#include "app_state/session/app_session.h"
#include "core/state/provider_container.h"
#include "core/time/clock.h"
#include "data/cloud/device_api.h"
#include "data/cloud/device_registration_store.h"
#include "data/db/app_database.h"
#include "data/device/device_info.h"
#include "data/providers/data_providers.h"
#include "data/providers/kv_repository_provider.h"
#include "data/repositories/device_wipe.h"
#include "data/repositories/kv_repository.h"
#include "data/repositories/store_repository.h"
#include "data/sync/outbox_dao.h"
#include "data/sync/session_actor.h"
#include "features/pos/state/pos_cart.h"
#include "features/pos/state/pos_cart_controller.h"
#include "features/settings/flow/branches/branch_switch_service.h"
#include "features/settings/flow/device/device_reset.h"
#include "features/settings/state/settings_ports.h"
#include "services/sync/sync_wiring.h"

#include <QTimer>

namespace tarlex::settings_branches {

BranchSwitchParts branchSwitchParts(state::ProviderContainer& container)
{
    BranchSwitchParts parts;
    // A bare pointer: unlike the shared pointers below, it does not keep the database alive.
    parts.database = container.read(appDatabaseProvider).get();
    parts.kv = container.read(kvRepositoryProvider);
    parts.outbox = container.read(outboxDaoProvider);
    parts.api = container.read(deviceApiProvider);
    parts.registrations = container.read(deviceRegistrationStoreProvider);
    state::ProviderContainer* owner = &container;
    parts.pushAndHalt = [owner](std::function<void(BranchSwitchPush)> done) {
        const std::shared_ptr<CloudSyncService> sync = owner->read(cloudSyncServiceProvider);
        if (!sync) {
            // Without a sync service nothing can be pushed, so the answer is a failure; settle
            // below answers at once instead, as there is no work to wait for.
            done(BranchSwitchPush::failed);
            return;
        }
        sync->push().pushAndHaltForBranchSwitch(std::move(done));
    };
    parts.settle = [owner](std::function<void()> done) {
        const std::shared_ptr<CloudSyncService> sync = owner->read(cloudSyncServiceProvider);
        if (!sync) {
            done();
            return;
        }
        sync->stopAndSettle(std::move(done));
    };
    parts.restart = [owner] {
        if (const std::shared_ptr<CloudSyncService> sync = owner->read(cloudSyncServiceProvider))
            sync->start();
    };
    parts.fingerprint = [owner](std::function<void(QString)> use) {
        const state::AsyncValue<DeviceInfo> info = owner->read(deviceInfoProvider);
        // A fingerprint already known is handed over before this call returns; otherwise `use`
        // runs on the first state that has a value.
        if (const DeviceInfo* known = info.valueOrNull()) {
            use(known->fingerprint);
            return;
        }
        // The listener shares ownership of its own subscription, which keeps it listening after
        // this function returns. Resetting the optional ends that cycle.
        auto subscription = std::make_shared<std::optional<state::Subscription>>();
        auto used = std::make_shared<bool>(false);
        *subscription = owner->listen(deviceInfoProvider,
            [use, used, subscription](const state::AsyncValue<DeviceInfo>*, const state::AsyncValue<DeviceInfo>& next) {
                // Further values can arrive before the queued reset runs; the flag keeps `use` to
                // one call.
                if (*used || !next.hasValue())
                    return;
                *used = true;
                use(next.value().fingerprint);
                // Put off to the event loop because the listener can fire inside listen(), before
                // the subscription is assigned. A reset made then would be undone by the
                // assignment.
                QTimer::singleShot(0, [subscription] { subscription->reset(); });
            },
            { .fireImmediately = true });
    };
    parts.replaceData
        = [owner](const Registration& registration, bool cartOpen, std::function<void(std::exception_ptr)> done) {
              // The time is taken before the work is handed over, and the worker's function copies
              // all it needs, since the caller's references may be gone when it runs.
              const QDateTime now = systemClock().now();
              runOnWorkerConnection(
                  *owner->read(appDatabaseProvider),
                  [registration, cartOpen, now](AppDatabase& database) {
                      // The worker's own repositories over its own connection.
                      SessionActor actor;
                      KvRepository kv(database);
                      StoreRepository stores(database, nullptr, &actor);
                      OutboxDao outbox(database, actor, systemClock());
                      DeviceRegistrationStore(database, kv, stores, outbox)
                          .switchStore(registration, branchSwitchKeepKv(), now,
                              [&](bool asked) { return asked || cartOpen || openItemsIn(database, kv); });
                  },
                  std::move(done));
          };
    parts.copyWipe = [owner] { settings_device::deleteDeviceCopies(store_settings::settingsPorts(*owner)); };
    parts.switched = [owner](const Registration& registration) {
        auto& session = owner->notifier(app_state::sessionProvider);
        // Sync starts last, when the session already names the new store and the old cart has been
        // invalidated.
        session.lock();
        session.configure(QStringLiteral("cloud"), registration.storeId);
        owner->invalidate(pos::posCartProvider);
        if (const std::shared_ptr<CloudSyncService> sync = owner->read(cloudSyncServiceProvider))
            sync->start();
    };
    parts.cartCheck = [owner] {
        // Asked first so that a mere check does not create a cart.
        if (!owner->exists(pos::posCartProvider))
            return false;
        const pos::PosCartPtr cart = owner->read(pos::posCartProvider);
        return cart && pos::cartWorthSaving(*cart);
    };
    return parts;
}

} // namespace tarlex::settings_branches
