#include "features/products/editor/view/product_edit_routes.h"

#include "app_state/router/screen_registry.h"
#include "features/products/editor/view/product_edit_screen.h"

namespace tarlex::product_editor {

void registerProductEditScreen(app_state::ScreenRegistry& registry)
{
    registry.add(
        QStringLiteral("ProductEditScreen"), [&registry](const app_state::ScreenRequest& request, QWidget& parent) {
            std::optional<QString> id;
            if (request.page.match)
                id = request.page.match->param(QStringLiteral("id"));
            std::vector<std::pair<QString, QString>> query;
            for (const app_state::QueryItem& item : request.page.location.query())
                query.emplace_back(item.key, item.value);
            // A member who may not write sees the product's overview in place, under the edit
            // location: the overview's own entry of the screen table builds it for this page.
            app_state::RouterPage page;
            page.location = request.page.location;
            page.match = request.page.match;
            page.key = request.page.key;
            ReadOnlyProductView overview = [&registry, page = std::move(page), &router = request.router,
                                               &container = request.container](QWidget& host) {
                return registry.builderOf(QStringLiteral("ProductOverviewScreen"))({ page, router, container }, host);
            };
            return new ProductEditScreen(request.container, &request.router, editRequestFor(id, query), &parent,
                defaultProductFormPlugins(), std::move(overview));
        });
}

} // namespace tarlex::product_editor
