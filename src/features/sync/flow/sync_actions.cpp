#include "features/sync/flow/sync_actions.h"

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

SyncIssueActions::SyncIssueActions(state::ProviderContainer& container)
    : m_container(container)
{
}

void SyncIssueActions::retry(int64_t outboxId)
{
    m_container.read(outboxDaoProvider)->retryRejected(outboxId);
    nudge();
}

int64_t SyncIssueActions::retryAll()
{
    const int64_t cleared = retryRetryableRejected(*m_container.read(appDatabaseProvider));
    nudge();
    return cleared;
}

void SyncIssueActions::dismiss(int64_t outboxId)
{
    m_container.read(outboxDaoProvider)->dismissRejected(outboxId);
}

void SyncIssueActions::nudge()
{
    if (const std::shared_ptr<SyncService> sync = m_container.read(syncServiceProvider))
        sync->nudge();
}

} // namespace tarlex::sync_screen
