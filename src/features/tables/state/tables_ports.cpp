/*
 * Binds the functions of TablesPorts to one provider container.
 */
#include "features/tables/state/tables_ports.h"

#include "app_state/session/app_session.h"
#include "core/state/provider_container.h"
#include "data/providers/floor_plan_repository_provider.h"
#include "data/providers/reservation_repository_provider.h"
#include "services/sync/sync_status.h"

namespace tarlex::tables_screens {

TablesPorts tablesPorts(state::ProviderContainer& container)
{
    // The closures keep this bare pointer and no share in the container, so the container must
    // outlive every copy of the returned ports.
    state::ProviderContainer* c = &container;
    TablesPorts ports;
    ports.floorPlan = [c] { return c->read(floorPlanRepositoryProvider); };
    ports.reservations = [c] { return c->read(reservationRepositoryProvider); };
    ports.userId = [c]() -> std::optional<QString> {
        const app_state::AppSession session = c->read(app_state::sessionProvider);
        return session.user ? std::optional<QString>(session.user->userId) : std::nullopt;
    };
    ports.nudgeSync = [c] {
        // In any other mode the sync service is not even read; in cloud mode a null service simply
        // means no push.
        if (c->read(app_state::sessionProvider).appMode != QStringLiteral("cloud"))
            return;
        if (const std::shared_ptr<SyncService> sync = c->read(syncServiceProvider))
            sync->nudge();
    };
    return ports;
}

} // namespace tarlex::tables_screens
