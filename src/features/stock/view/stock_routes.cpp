#include "features/stock/view/stock_routes.h"

#include "app_state/router/screen_registry.h"
#include "features/stock/view/expiry_screen.h"

namespace tarlex::stock {

void registerStockScreens(app_state::ScreenRegistry& registry)
{
    registry.add(QStringLiteral("ExpiryScreen"), [](const app_state::ScreenRequest& request, QWidget& parent) {
        return new ExpiryScreen(request.container, &request.router, &parent);
    });
}

} // namespace tarlex::stock
