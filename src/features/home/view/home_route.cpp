#include "features/home/view/home_route.h"

#include "app_state/preferences/preferences.h"
#include "app_state/router/redirect.h"
#include "app_state/router/route_table.h"
#include "app_state/router/router.h"
#include "app_state/router/router_view.h"
#include "app_state/router/screen_registry.h"
#include "app_state/session/app_session.h"
#include "app_state/session/store_context.h"
#include "core/state/provider_container.h"
#include "features/home/state/home_session.h"
#include "features/home/view/home_screen.h"
#include "ui/catalogue.h"
#include "ui/provider_subscriber.h"

#include <QVBoxLayout>

namespace tarlex::home {

HomeRoute::HomeRoute(state::ProviderContainer& container, app_state::Router& router, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_router(router)
{
    setObjectName(QStringLiteral("home-route"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_subscriber = new ui::ProviderSubscriber(
        container, [this] { refresh(); }, this);
    m_subscriber->watch(app_state::sessionProvider);
    m_subscriber->watch(app_state::currentStoreProvider);
    m_subscriber->watch(app_state::localePreferenceProvider);
    makeScreen();
}

void HomeRoute::makeScreen()
{
    // The page's texts are those of the language it was built in.
    m_locale = ui::catalogueOf(this).localeName();
    delete m_screen;
    HomeScreen::Options options;
    options.session = homeSessionOf(m_container);
    options.go = [&router = m_router](const QString& location) { router.go(location); };
    options.push = [&router = m_router](const QString& location) { router.push(app_state::Location::parse(location)); };
    // Asked at the moment a card is built, so that it follows the member, profile and switches.
    options.canOpen = [&container = m_container](const QString& path) {
        const auto user = container.read(app_state::currentUserProvider);
        if (!user) {
            return false;
        }
        return app_state::canOpenLocation(path, *container.read(app_state::storeProfileProvider),
            std::optional<QString>(user->role), container.read(app_state::storeFeaturesProvider));
    };
    m_screen = new HomeScreen(m_container, std::move(options), this);
    layout()->addWidget(m_screen);
}

void HomeRoute::refresh()
{
    if (ui::catalogueOf(this).localeName() != m_locale) {
        makeScreen();
        return;
    }
    // The store row carries the profile and the switches, so a change of what the member may
    // open is a change of the session the page is given, which rebuilds it.
    m_screen->setSession(homeSessionOf(m_container));
}

void registerHomeScreen(app_state::ScreenRegistry& registry)
{
    registry.add(QString::fromLatin1(app_state::Screens::home),
        [](const app_state::ScreenRequest& request, QWidget& parent) -> QWidget* {
            auto* route = new HomeRoute(request.container, request.router, &parent);
            // The dashboard re-texts itself when the language changes: it stays the same page.
            route->setProperty(app_state::kKeptOnLanguageChange, true);
            return route;
        });
}

} // namespace tarlex::home
