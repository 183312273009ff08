/*
 * Ties screen names to factories that build the onboarding widgets. A factory receives a request
 * with the state container and the router, plus a parent widget; the new screen gets the
 * container, a navigation callback made by goWith and that parent. Registering builds no widget,
 * as the lambdas run only when called.
 */
#include "features/onboarding/onboarding_routes.h"

#include "app_state/router/route_table.h"
#include "app_state/router/router.h"
#include "app_state/router/screen_registry.h"
#include "features/onboarding/view/cloud/setup_cloud_screen.h"
#include "features/onboarding/view/demo/demo_contact_screen.h"
#include "features/onboarding/view/demo/demo_start_screen.h"
#include "features/onboarding/view/guide/start_guide_screen.h"
#include "features/onboarding/view/store/setup_store_screen.h"
#include "features/onboarding/view/welcome/welcome_screen.h"

namespace tarlex::onboarding {

namespace {

// Captures the router by reference, so the router must outlive every copy of the callback a screen
// keeps. The screens see just a function taking a location.
std::function<void(const QString&)> goWith(app_state::Router& router)
{
    return [&router](const QString& location) { router.go(location); };
}

} // namespace

void registerOnboardingScreens(app_state::ScreenRegistry& registry)
{
    registry.add(
        QString::fromLatin1(app_state::Screens::welcome), [](const app_state::ScreenRequest& request, QWidget& parent) {
            return new WelcomeScreen(request.container, goWith(request.router), &parent);
        });
    // The string is the key the factory is filed under, so it must match the name used to look the
    // screen up.
    registry.add(QStringLiteral("SetupStoreScreen"), [](const app_state::ScreenRequest& request, QWidget& parent) {
        return new SetupStoreScreen(request.container, goWith(request.router), &parent);
    });
    registry.add(QStringLiteral("SetupCloudScreen"), [](const app_state::ScreenRequest& request, QWidget& parent) {
        return new SetupCloudScreen(request.container, goWith(request.router), &parent);
    });
    registry.add(QStringLiteral("DemoStartScreen"), [](const app_state::ScreenRequest& request, QWidget& parent) {
        return new DemoStartScreen(request.container, goWith(request.router), &parent);
    });
    registry.add(QStringLiteral("DemoContactScreen"), [](const app_state::ScreenRequest& request, QWidget& parent) {
        return new DemoContactScreen(request.container, goWith(request.router), &parent);
    });
    registry.add(QStringLiteral("StartGuideScreen"), [](const app_state::ScreenRequest& request, QWidget& parent) {
        return new StartGuideScreen(request.container, goWith(request.router), &parent);
    });
}

} // namespace tarlex::onboarding
