/*
 * Ties two screen names to builders that make the screen from a request's container and router, as
 * a child of the given parent.
 */
#include "features/catalog/view/catalog_routes.h"

#include "app_state/router/screen_registry.h"
#include "features/catalog/view/categories_screen.h"
#include "features/catalog/view/product_overview_screen.h"

namespace tarlex::catalog {

void registerCatalogScreens(app_state::ScreenRegistry& registry)
{
    registry.add(QStringLiteral("CategoriesScreen"), [](const app_state::ScreenRequest& request, QWidget& parent) {
        return new CategoriesScreen(request.container, &request.router, &parent);
    });
    registry.add(QStringLiteral("ProductOverviewScreen"), [](const app_state::ScreenRequest& request, QWidget& parent) {
        // A request without a match, or a match without "id", opens the overview with an empty id
        // instead of failing here.
        const QString id
            = request.page.match ? request.page.match->param(QStringLiteral("id")).value_or(QString()) : QString();
        return new ProductOverviewScreen(request.container, &request.router, id, &parent);
    });
}

} // namespace tarlex::catalog
