#include "features/products/editor/view/product_edit_routes.h"

#include "app_state/router/screen_registry.h"
#include "features/products/editor/view/product_edit_screen.h"

namespace tarlex::product_editor {

void registerProductEditScreen(app_state::ScreenRegistry& registry)
{
    registry.add(QStringLiteral("ProductEditScreen"), [](const app_state::ScreenRequest& request, QWidget& parent) {
        std::optional<QString> id;
        if (request.page.match)
            id = request.page.match->param(QStringLiteral("id"));
        std::vector<std::pair<QString, QString>> query;
        for (const app_state::QueryItem& item : request.page.location.query())
            query.emplace_back(item.key, item.value);
        return new ProductEditScreen(
            request.container, &request.router, editRequestFor(id, query), &parent, defaultProductFormPlugins());
    });
}

} // namespace tarlex::product_editor
