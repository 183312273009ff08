#include "features/onboarding/onboarding_routes.h"

#include "app_state/router/route_table.h"
#include "app_state/router/router.h"
#include "app_state/router/screen_registry.h"
#include "features/onboarding/demo/demo_contact_screen.h"
#include "features/onboarding/demo/demo_start_screen.h"
#include "features/onboarding/guide/start_guide_screen.h"
#include "features/onboarding/store/setup_store_screen.h"
#include "features/onboarding/welcome/welcome_screen.h"

namespace tarlex::onboarding {

namespace {

std::function<void(const QString&)> goWith(app::Router& router)
{
    return [&router](const QString& location) { router.go(location); };
}

} // namespace

void registerOnboardingScreens(app::ScreenRegistry& registry)
{
    registry.add(QString::fromLatin1(app::Screens::welcome), [](const app::ScreenRequest& request, QWidget& parent) {
        return new WelcomeScreen(request.container, goWith(request.router), &parent);
    });
    registry.add(QStringLiteral("SetupStoreScreen"), [](const app::ScreenRequest& request, QWidget& parent) {
        return new SetupStoreScreen(request.container, goWith(request.router), &parent);
    });
    registry.add(QStringLiteral("DemoStartScreen"), [](const app::ScreenRequest& request, QWidget& parent) {
        return new DemoStartScreen(request.container, goWith(request.router), &parent);
    });
    registry.add(QStringLiteral("DemoContactScreen"), [](const app::ScreenRequest& request, QWidget& parent) {
        return new DemoContactScreen(request.container, goWith(request.router), &parent);
    });
    registry.add(QStringLiteral("StartGuideScreen"), [](const app::ScreenRequest& request, QWidget& parent) {
        return new StartGuideScreen(request.container, goWith(request.router), &parent);
    });
}

} // namespace tarlex::onboarding
