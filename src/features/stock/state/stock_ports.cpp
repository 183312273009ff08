/*
 * Fills the ports with closures that read the provider container at each call, so they follow a
 * change of database, member or profile. They hold only the container's address: it must outlive
 * the ports and their copies.
 */
#include "features/stock/state/stock_ports.h"

#include "app_state/session/app_session.h"
#include "app_state/session/store_context.h"
#include "app_state/timer/store_day.h"
#include "core/state/provider_container.h"
#include "data/providers/stock_repository_provider.h"

namespace tarlex::stock {

StockPorts stockPorts(state::ProviderContainer& container)
{
    state::ProviderContainer* c = &container;
    StockPorts ports;
    ports.stock = [c] { return c->read(stockRepositoryProvider); };
    ports.actor = [c]() -> std::optional<QString> {
        const std::optional<app_state::SessionUser> user = c->read(app_state::currentUserProvider);
        if (user && !user->userId.isEmpty())
            return user->userId;
        return std::nullopt;
    };
    ports.lotsModule = [c] {
        const BusinessProfile* profile = c->read(app_state::storeProfileProvider);
        // While no profile is available the pointer is null, and lot numbers count as not kept.
        return profile && profile->modules.lots;
    };
    ports.storeToday = [c] { return app_state::storeToday(*c); };
    return ports;
}

} // namespace tarlex::stock
