/*
 * Gathers what StaffActions is built from. The repositories, database, outbox, clock, hasher and
 * nudge are watched, so replacing one yields a new struct, while the session and the sync service
 * are looked up through the container when the stored functions run. Those functions hold a plain
 * pointer to the container and must not be called once it is gone.
 */
#include "features/staff/state/staff_ports.h"

#include "app_state/session/app_session.h"
#include "core/state/provider_container.h"
#include "data/providers/data_providers.h"
#include "data/providers/kv_repository_provider.h"
#include "data/providers/store_repository_provider.h"
#include "data/repositories/kv_repository.h"
#include "data/repositories/store_repository.h"
#include "data/sync/outbox_dao.h"
#include "data/sync/session_actor.h"
#include "services/sync/sync_status.h"

namespace tarlex::staff {

const state::Provider<PinHasher> staffPinHasherProvider(
    [](state::Ref&) -> PinHasher { return &app_state::hashPinInBackground; }, { .name = "staffPinHasherProvider" });

// Asked when the nudge runs: the sync service may start after the actions were made.
const state::Provider<SyncNudge> staffSyncNudgeProvider(
    [](state::Ref& ref) -> SyncNudge {
        state::ProviderContainer* container = &ref.container();
        return [container] {
            if (const std::shared_ptr<SyncService> sync = container->read(syncServiceProvider))
                sync->nudge();
        };
    },
    { .name = "staffSyncNudgeProvider" });

StaffCollaborators staffCollaborators(state::Ref& ref)
{
    state::ProviderContainer* container = &ref.container();
    StaffCollaborators with;
    with.store = ref.watch(storeRepositoryProvider);
    with.kv = ref.watch(kvRepositoryProvider);
    with.hasher = ref.watch(staffPinHasherProvider);
    with.nudge = ref.watch(staffSyncNudgeProvider);
    with.database = ref.watch(appDatabaseProvider);
    with.outbox = ref.watch(outboxDaoProvider);
    with.clock = ref.watch(appClockProvider);
    with.sessionActor = ref.watch(sessionActorProvider);
    // Reads the session instead of watching it: a lock or a change of user does not rebuild the
    // collaborators, yet the next call sees the new state. Caching the id here would let actions
    // run under a former user.
    with.signedInUser = [container]() -> std::optional<QString> {
        const std::optional<app_state::SessionUser> user = container->read(app_state::sessionProvider).user;
        return user ? std::optional<QString>(user->userId) : std::nullopt;
    };
    with.demoMode = [container] { return container->read(app_state::sessionProvider).isDemo(); };
    return with;
}

} // namespace tarlex::staff
