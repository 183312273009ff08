#pragma once

// Where the user may be: the redirect the router asks before every navigation and after
// every change of the session, the store's profile or features, the pending start guide and
// the pending demo contact; and the access check of one location, which the shell and the
// dashboards also use to hide what a member cannot open. Pure functions of their inputs.

#include "app_state/router/location.h"
#include "app_state/session/app_session.h"
#include "core/profiles/business_profile.h"
#include "core/rbac/store_features.h"

#include <QString>

#include <optional>

namespace tarlex::app_state {

struct RedirectInput {
    AppSession session;
    Location location;
    bool demoContactPending = false;
    StoreFeatures features {};
    bool startGuidePending = false;
    // The store's business profile; none: the supermarket profile.
    const BusinessProfile* profile = nullptr;
};

// The location to go to instead, or none to stay.
std::optional<Location> tarlexRedirect(const RedirectInput& input);

// "/pos" for "CASHIER", "/home" for every other role.
QString landingFor(const QString& role);
// "/start", "/welcome", "/lock" and every path below "/setup/".
bool isGateLocation(const QString& path);
// A path that is neither "/" nor a gate location.
bool isPageLocation(const QString& path);
// A from value starts with "/" but not "//" and its path is a page.
bool isUsableFrom(const QString& from);

// The store navigation item a path belongs to by the first access rule that covers it
// ("/labels" belongs to "products"); none when that rule names none or no rule covers it.
std::optional<QString> navigationKeyOf(const QString& path);

// Whether a member with the role may open the path (rules checked in order, the first that
// matches decides; a path no rule covers is open).
bool canOpenLocation(const QString& path, const BusinessProfile& profile, const std::optional<QString>& role,
    const StoreFeatures& features = {});

} // namespace tarlex::app_state
