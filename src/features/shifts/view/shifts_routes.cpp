/*
 * Registers a factory for each of the two shift screens, which takes the container and router from
 * the request and makes the screen a child of the given parent.
 */
#include "features/shifts/view/shifts_routes.h"

#include "app_state/router/route_table.h"
#include "app_state/router/screen_registry.h"
#include "features/shifts/view/shift_detail_screen.h"
#include "features/shifts/view/shifts_screen.h"

namespace tarlex::shifts {

void registerShiftScreens(app_state::ScreenRegistry& registry)
{
    registry.add(QStringLiteral("ShiftsScreen"), [](const app_state::ScreenRequest& request, QWidget& parent) {
        return new ShiftsScreen(request.container, &request.router, &parent);
    });
    registry.add(QStringLiteral("ShiftDetailScreen"), [](const app_state::ScreenRequest& request, QWidget& parent) {
        // A request without a route match, or a match without an id, yields a null QString, so the
        // match is not dereferenced when absent.
        const QString id
            = request.page.match ? request.page.match->param(QStringLiteral("id")).value_or(QString()) : QString();
        return new ShiftDetailScreen(request.container, &request.router, id, &parent);
    });
}

} // namespace tarlex::shifts
