/*
 * Connects the sync screen's actions to the program's services. The lambdas keep a pointer to the
 * container and read the service or data object when they run, so they use whatever it provides at
 * that moment. The container must therefore outlive the ports and the runner.
 */
#include "features/sync/state/sync_ports.h"

#include "core/state/provider_container.h"
#include "data/providers/data_providers.h"
#include "data/sync/sync_issues.h"
#include "services/sync/cloud_sync_service.h"
#include "services/sync/sync_status.h"

namespace tarlex::sync_screen {

const state::Provider<SyncRunner> syncRunnerProvider(
    [](state::Ref& ref) {
        state::ProviderContainer* container = &ref.container();
        const auto service = [container] { return container->read(syncServiceProvider); };
        SyncRunner runner;
        // A cloud service takes `done` over and returns early. Another service offers no
        // completion callback here, so `done` runs as soon as syncNow returns; with no service it
        // runs at once, so that a caller waiting for it is not left hanging.
        runner.syncNow = [service](std::function<void()> done) {
            const std::shared_ptr<SyncService> sync = service();
            if (auto cloud = std::dynamic_pointer_cast<CloudSyncService>(sync)) {
                cloud->syncNowThen(std::move(done));
                return;
            }
            if (sync)
                sync->syncNow();
            if (done)
                done();
        };
        // Without a cloud service there is nothing to resume: no cycle starts and only `done` is
        // called.
        runner.resume = [service](std::function<void()> done) {
            if (auto cloud = std::dynamic_pointer_cast<CloudSyncService>(service())) {
                cloud->resumeAfterReRegistration(std::move(done));
                return;
            }
            if (done)
                done();
        };
        return runner;
    },
    { .name = "syncRunnerProvider" });

SyncPorts syncPorts(state::ProviderContainer& container)
{
    state::ProviderContainer* c = &container;
    SyncPorts ports;
    ports.retryRejected = [c](int64_t outboxId) { c->read(outboxDaoProvider)->retryRejected(outboxId); };
    ports.retryAllRetryable = [c] { return retryRetryableRejected(*c->read(appDatabaseProvider)); };
    ports.dismissRejected = [c](int64_t outboxId) { c->read(outboxDaoProvider)->dismissRejected(outboxId); };
    ports.nudgeSync = [c] {
        if (const std::shared_ptr<SyncService> sync = c->read(syncServiceProvider))
            sync->nudge();
    };
    return ports;
}

} // namespace tarlex::sync_screen
