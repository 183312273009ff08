#pragma once

// The three moves between the sales screens: back (to a fallback location when there is no
// page to close), to the till, and to a shift's detail page on top of the current one.

#include <QString>

#include <functional>

namespace tarlex::app_state {
class Router;
}

namespace tarlex::shifts::SalesNav {

// Closes the top page when the router can, else goes to `fallback`; nothing without a router.
void back(app_state::Router* router, const QString& fallback);
// Goes to "/pos" (replacing the location); nothing without a router.
void openPos(app_state::Router* router);
// Stacks "/shifts/<id>"; `closed` runs when that page is closed. False without a router.
bool openShift(app_state::Router* router, const QString& shiftId, std::function<void()> closed = {});

} // namespace tarlex::shifts::SalesNav
