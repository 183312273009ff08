/*
 * Registers a factory for each of two screen names, so that the router can build the label print
 * and label settings screens on request; both get the request's container and router, the print
 * screen also the chosen products read from the page's extra.
 */
#include "features/labels/view/label_routes.h"

#include "app_state/router/router.h"
#include "app_state/router/screen_registry.h"
#include "features/labels/state/label_choice.h"
#include "features/labels/view/label_print_screen.h"
#include "features/labels/view/label_settings_screen.h"

namespace tarlex::labels {

void registerLabelScreens(app_state::ScreenRegistry& registry)
{
    registry.add(QStringLiteral("LabelPrintScreen"), [](const app_state::ScreenRequest& request, QWidget& parent) {
        return new LabelPrintScreen(request.container, &request.router, chosenProductsOf(request.page.extra), &parent);
    });
    registry.add(QStringLiteral("LabelSettingsScreen"), [](const app_state::ScreenRequest& request, QWidget& parent) {
        return new LabelSettingsScreen(request.container, &request.router, &parent);
    });
}

} // namespace tarlex::labels
