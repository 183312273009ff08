#pragma once

// The location table: every location the program can show, which screen builds it, and
// whether it lives inside the navigation shell (as a tab page, swapped in place, or as a
// page pushed on the shell's stack). Matching is by whole segments; a location that matches
// no entry shows the not-found screen.

#include "app_state/router/location.h"

#include <QString>

#include <map>
#include <optional>
#include <vector>

namespace tarlex::app_state {

enum class RouteKind {
    root, // a page of the root navigator, outside the shell
    shellTab, // a first-level page inside the shell: no transition, swapped in place
    shellPage, // a deeper page inside the shell, shown on top of its parent
};

struct RouteEntry {
    // The screen's name ("OrdersScreen"); screens are registered under these names.
    QString screen;
    // The full pattern, e.g. "/products/:id/edit"; ":name" segments are parameters.
    QString pattern;
    RouteKind kind = RouteKind::root;
    // The pattern of the page it is shown on top of (empty for none).
    QString parent;
};

struct RouteMatch {
    const RouteEntry* entry = nullptr;
    Location location;
    // Path parameters by name, decoded ("id" -> "a/b").
    std::map<QString, QString> params;

    std::optional<QString> param(const QString& name) const;
    std::optional<QString> query(const QString& key) const { return location.queryValue(key); }
    bool inShell() const { return entry && entry->kind != RouteKind::root; }
};

// The table in matching order (fixed children before ":id").
const std::vector<RouteEntry>& routeTable();
// The first entry that matches the location's path, or none.
std::optional<RouteMatch> matchLocation(const Location& location);
// The patterns of the entries that show the screen, in table order (a leaving guard of a
// screen covers each of them).
std::vector<QString> screenPatterns(const QString& screen);
// The location of the page a match is shown on top of (its parent pattern filled in with the
// same parameters), or none for a first-level page.
std::optional<Location> parentLocation(const RouteMatch& match);

// Screen names of the table, for the registry and tests.
namespace Screens {
inline constexpr auto splash = "SplashScreen";
inline constexpr auto lock = "LockScreen";
inline constexpr auto welcome = "WelcomeScreen";
inline constexpr auto pos = "PosScreen";
inline constexpr auto home = "HomeScreen";
inline constexpr auto styleguide = "StyleguideScreen";
inline constexpr auto notFound = "NotFoundScreen";
} // namespace Screens

// The till is open at "/pos" and below it.
bool isTillPath(const QString& path);

} // namespace tarlex::app_state
