#pragma once

#include <QWidget>

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::app_state {
class Router;
class ScreenRegistry;
} // namespace tarlex::app_state

namespace tarlex::ui {
class ProviderSubscriber;
}

namespace tarlex::home {

class HomeScreen;

// The dashboard over the session side: the signed-in member, the store and the app mode,
// followed as they change; its links go through the router and are offered only where the
// route access rules let the member in.
class HomeRoute final : public QWidget {
public:
    HomeRoute(state::ProviderContainer& container, app_state::Router& router, QWidget* parent = nullptr);

    HomeScreen* screen() const { return m_screen; }

private:
    void makeScreen();
    void refresh();

    state::ProviderContainer& m_container;
    app_state::Router& m_router;
    QString m_locale;
    ui::ProviderSubscriber* m_subscriber = nullptr;
    HomeScreen* m_screen = nullptr;
};

// Registers the dashboard for the route "/home".
void registerHomeScreen(app_state::ScreenRegistry& registry);

} // namespace tarlex::home
