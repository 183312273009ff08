/*
 * Registers a factory that makes a new till screen for each request, owned by the given parent.
 * The request supplies the container, the router and the "table" query value; the screen itself
 * opens that table and clears the parameter, so nothing more is done with it here.
 */
#include "features/pos/view/screen/pos_route.h"

#include "app_state/router/route_table.h"
#include "app_state/router/router_view.h"
#include "app_state/router/screen_registry.h"
#include "features/pos/view/screen/pos_screen.h"

namespace tarlex::pos {

void registerPosScreen(app_state::ScreenRegistry& registry)
{
    registry.add(QString::fromLatin1(app_state::Screens::pos),
        [](const app_state::ScreenRequest& request, QWidget& parent) -> QWidget* {
            PosScreen::Options options;
            options.tableId = request.page.location.queryValue(QStringLiteral("table"));
            options.router = &request.router;
            auto* screen = new PosScreen(request.container, std::move(options), &parent);
            // The till re-texts itself when the language changes, keeping what is typed in it.
            screen->setProperty(app_state::kKeptOnLanguageChange, true);
            return screen;
        });
}

} // namespace tarlex::pos
