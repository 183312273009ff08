#include "features/catalog/view/catalog_routes.h"

#include "app_state/router/screen_registry.h"
#include "features/catalog/view/categories_screen.h"

namespace tarlex::catalog {

void registerCatalogScreens(app_state::ScreenRegistry& registry)
{
    registry.add(QStringLiteral("CategoriesScreen"), [](const app_state::ScreenRequest& request, QWidget& parent) {
        return new CategoriesScreen(request.container, &request.router, &parent);
    });
}

} // namespace tarlex::catalog
