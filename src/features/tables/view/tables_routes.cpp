/*
 * Ties the two restaurant screen names to factories that build a new screen at each call, so
 * registering them creates no widget.
 */
#include "features/tables/view/tables_routes.h"

#include "app_state/router/route_table.h"
#include "app_state/router/screen_registry.h"
#include "features/tables/reservations/view/reservations_screen.h"
#include "features/tables/view/floor_plan_screen.h"

namespace tarlex::tables_screens {

void registerTableScreens(app_state::ScreenRegistry& registry)
{
    // The lambda captures nothing: container and router come from the request at call time, so the
    // entry holds no reference that could outlive them.
    registry.add(QStringLiteral("FloorPlanScreen"), [](const app_state::ScreenRequest& request, QWidget& parent) {
        return new FloorPlanScreen(request.container, &request.router, &parent);
    });
    registry.add(QStringLiteral("ReservationsScreen"), [](const app_state::ScreenRequest& request, QWidget& parent) {
        return new ReservationsScreen(request.container, &request.router, &parent);
    });
}

} // namespace tarlex::tables_screens
