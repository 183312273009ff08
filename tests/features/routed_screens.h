#pragma once

// The program's screen table behind a router, for a screen test's window: the test opens its
// screen by location and the moves the screen makes land on the pages the program builds for
// them, stacked and popped as the program does. The frame around them (splash, shell) is
// left out: the pages fill the view.

#include "app_state/router/router.h"
#include "app_state/router/router_view.h"
#include "app_state/router/screen_registry.h"
#include "host/screen_table.h"

#include <QPointer>
#include <QString>
#include <QWidget>

namespace tarlex::test {

class RoutedScreens {
public:
    explicit RoutedScreens(const QString& start)
        : router({}, app_state::Location::parse(start))
    {
        host::registerFamilyScreens(screens);
    }
    // The view and its screens go first: they read the router and the registry.
    ~RoutedScreens() { delete view.data(); }
    RoutedScreens(const RoutedScreens&) = delete;
    RoutedScreens& operator=(const RoutedScreens&) = delete;

    // The router's view, as a child of `window`; the window's test helper shows it.
    app_state::RouterView* makeView(state::ProviderContainer& container, QWidget& window)
    {
        view = new app_state::RouterView(router, screens, container, &window);
        return view;
    }

    // The screen of the page on top, when it is a T.
    template <class T> T* top() const { return view ? dynamic_cast<T*>(view->currentScreen()) : nullptr; }
    QString location() const { return router.currentLocation().toString(); }

    app_state::ScreenRegistry screens;
    app_state::Router router;
    QPointer<app_state::RouterView> view;
};

} // namespace tarlex::test
