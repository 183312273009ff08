/*
 * Registers the five settings screens under the names the router asks for them by. Each factory
 * makes a new widget with the given parent, which thereby owns it, and hands over the request's
 * container; the index, account and branch screens also get the router.
 */
#include "features/settings/view/hub/settings_hub_routes.h"

#include "app_state/router/router.h"
#include "app_state/router/screen_registry.h"
#include "features/settings/view/about/about_screen.h"
#include "features/settings/view/account/account_screen.h"
#include "features/settings/view/branches/branch_switch_screen.h"
#include "features/settings/view/hub/language_screen.h"
#include "features/settings/view/hub/settings_screen.h"

namespace tarlex::settings_hub {

// The names are plain string keys, so renaming one here has to be matched wherever it is
// requested. The index and language screens keep the container by reference, and the index keeps
// the router's address, so both must outlive them.
void registerSettingsHubScreens(app_state::ScreenRegistry& registry)
{
    registry.add(QStringLiteral("SettingsScreen"), [](const app_state::ScreenRequest& request, QWidget& parent) {
        return new SettingsScreen(request.container, &request.router, &parent);
    });
    registry.add(QStringLiteral("LanguageScreen"), [](const app_state::ScreenRequest& request, QWidget& parent) {
        return new LanguageScreen(request.container, &parent);
    });
    registry.add(QStringLiteral("AboutScreen"), [](const app_state::ScreenRequest& request, QWidget& parent) {
        return new settings_about::AboutScreen(request.container, &parent);
    });
    registry.add(QStringLiteral("AccountScreen"), [](const app_state::ScreenRequest& request, QWidget& parent) {
        return new settings_account::AccountScreen(request.container, &request.router, &parent);
    });
    registry.add(QStringLiteral("BranchSwitchScreen"), [](const app_state::ScreenRequest& request, QWidget& parent) {
        return new settings_branches::BranchSwitchScreen(request.container, &request.router, &parent);
    });
}

} // namespace tarlex::settings_hub
