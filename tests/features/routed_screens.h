#pragma once

// The program's screen table behind a router, for a screen test's window: the test opens its
// screen by location and the moves the screen makes land on the pages the program builds for
// them, stacked and popped as the program does. The frame around them (splash, shell) is
// left out unless asked for: the pages fill the view.

#include "app_state/router/router.h"
#include "app_state/router/router_view.h"
#include "app_state/router/screen_registry.h"
#include "host/app_root.h"
#include "host/screen_table.h"

#include <QPointer>
#include <QString>
#include <QWidget>

namespace tarlex::test {

// Which of the program's screens the router reaches: the families' pages alone, or the whole
// table the program's root registers (its frame's pages too: the style guide, the not-found
// page, the shell around the family pages).
enum class ScreenTable { families, program };

class RoutedScreens {
public:
    explicit RoutedScreens(const QString& start, ScreenTable table = ScreenTable::families)
        : router({}, app_state::Location::parse(start))
    {
        if (table == ScreenTable::program)
            host::registerFrameScreens(screens);
        else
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
