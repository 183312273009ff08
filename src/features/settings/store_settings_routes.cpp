/*
 * Ties each settings screen's name to a function that builds it. Registration creates no widget: a
 * builder makes its screen when it is called with a request, taking the container from that
 * request and the parent from its second argument. The store, tax and kitchen screens also receive
 * the router.
 */
#include "features/settings/store_settings_routes.h"

#include "app_state/router/router.h"
#include "app_state/router/screen_registry.h"
#include "features/settings/currency_settings_screen.h"
#include "features/settings/features/features_screen.h"
#include "features/settings/kitchen_settings_screen.h"
#include "features/settings/payments/payment_settings_screen.h"
#include "features/settings/store_settings_frame.h"
#include "features/settings/store_settings_screen.h"
#include "features/settings/tax_settings_screen.h"
#include "features/settings/units/units_screen.h"

namespace tarlex::store_settings {

void registerStoreSettingsScreens(app_state::ScreenRegistry& registry)
{
    // The builders capture nothing, so they stay valid after this function returns; what a screen
    // needs comes in with the request.
    registry.add(QStringLiteral("StoreSettingsScreen"), [](const app_state::ScreenRequest& request, QWidget& parent) {
        // The router is passed on by address, so it must live for as long as the screen uses it.
        return makeStoreSettingsScreen(request.container, &request.router, &parent);
    });
    registry.add(QStringLiteral("PaymentSettingsScreen"), [](const app_state::ScreenRequest& request, QWidget& parent) {
        return makePaymentSettingsScreen(request.container, &parent);
    });
    registry.add(QStringLiteral("FeaturesScreen"), [](const app_state::ScreenRequest& request, QWidget& parent) {
        return new FeaturesScreen(request.container, &parent);
    });
    registry.add(QStringLiteral("TaxSettingsScreen"), [](const app_state::ScreenRequest& request, QWidget& parent) {
        return makeTaxSettingsScreen(request.container, &request.router, &parent);
    });
    // The name is the lookup key, so renaming it here means renaming it wherever this screen is
    // requested.
    registry.add(
        QStringLiteral("CurrencySettingsScreen"), [](const app_state::ScreenRequest& request, QWidget& parent) {
            return new CurrencySettingsScreen(request.container, &parent);
        });
    registry.add(QStringLiteral("KitchenSettingsScreen"), [](const app_state::ScreenRequest& request, QWidget& parent) {
        return new KitchenSettingsScreen(request.container, &request.router, &parent);
    });
    registry.add(QStringLiteral("UnitsScreen"), [](const app_state::ScreenRequest& request, QWidget& parent) {
        return new UnitsScreen(request.container, &parent);
    });
}

} // namespace tarlex::store_settings
