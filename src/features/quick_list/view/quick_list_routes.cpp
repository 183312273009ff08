/*
 * Ties the screen to the router: one function registers a factory that builds it with the
 * request's container and router under the given parent, the other lets quickListOnExit() answer
 * the route's leave guard.
 */
#include "features/quick_list/view/quick_list_routes.h"

#include "app_state/router/router.h"
#include "app_state/router/routes.h"
#include "app_state/router/screen_registry.h"
#include "features/quick_list/view/quick_list_screen.h"

namespace tarlex::quick_list {

void registerQuickListScreen(app_state::ScreenRegistry& registry)
{
    registry.add(QStringLiteral("QuickListScreen"), [](const app_state::ScreenRequest& request, QWidget& parent) {
        return new QuickListScreen(request.container, &request.router, &parent);
    });
}

void guardQuickListExit(app_state::Router& router)
{
    router.addLeaveGuard(app_state::Routes::quickList().path(), [] { return quickListOnExit(); });
}

} // namespace tarlex::quick_list
