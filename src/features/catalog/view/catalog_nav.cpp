/*
 * Each move looks at the router pointer first and takes one of two ways: a location on the router,
 * or a screen built by hand in a plain page. Screens built here get a null router, so a move they
 * make with that pointer takes the plain way as well. The builders handed to pushPlainPage() own
 * copies of the ids and requests they need and take the container they are called with.
 */
#include "features/catalog/view/catalog_nav.h"

#include "app_state/router/router.h"
#include "app_state/router/routes.h"
#include "features/catalog/view/categories_screen.h"
#include "features/catalog/view/product_overview_screen.h"
#include "features/products/editor/view/product_edit_screen.h"
#include "features/stock/view/product_history_screen.h"
#include "ui/catalog/plain_page.h"
#include "ui/catalogue.h"
#include "ui/controls/state_views.h"

namespace tarlex::catalog::CatalogNav {

namespace {

constexpr char32_t kNotFoundIcon = 0xE4AD; // search-x

// A page the program does not have: it says what the router's not-found page says, and
// closes again.
QWidget* missingPage(QWidget& parent)
{
    const AppLocalizations t = ui::catalogueOf(&parent);
    // The action holds `parent` by reference, which works because the view is its child and goes
    // down with it.
    auto* empty = new ui::EmptyState({ .icon = kNotFoundIcon,
                                         .title = t.shellNotFoundTitle(),
                                         .message = t.shellNotFoundHint(),
                                         .actionLabel = t.commonBack(),
                                         .onAction = [&parent] { closePlainPage(&parent); } },
        &parent);
    empty->setObjectName(QStringLiteral("catalog-missing-page"));
    return empty;
}

void pushEditor(QWidget& context, product_editor::ProductEditRequest request)
{
    // The request is captured by value, so the builder does not depend on the caller's local
    // whenever the page is made.
    pushPlainPage(&context, [request](state::ProviderContainer& container, QWidget& parent) -> QWidget* {
        return new product_editor::ProductEditScreen(container, nullptr, request, &parent);
    });
}

} // namespace

void openMissingPage(QWidget& context)
{
    pushPlainPage(&context, [](state::ProviderContainer&, QWidget& parent) { return missingPage(parent); });
}

void openProductEditor(QWidget& context, app_state::Router* router, const std::optional<QString>& ingredient,
    const std::optional<QString>& productId)
{
    // A product id wins over an ingredient on both ways; `ingredient` is not looked at once an id
    // is given.
    if (!router && productId) {
        // Copied out of the caller's optional, because the builder must not hold a reference to
        // it.
        const QString id = *productId;
        pushPlainPage(&context, [id](state::ProviderContainer& container, QWidget& parent) -> QWidget* {
            return new ProductOverviewScreen(container, nullptr, id, &parent);
        });
        return;
    }
    if (!router) {
        product_editor::ProductEditRequest request;
        request.prefillIngredient = ingredient.value_or(QString()).trimmed();
        pushEditor(context, std::move(request));
        return;
    }
    if (productId) {
        router->push(app_state::Routes::product(*productId));
        return;
    }
    // A missing ingredient and one of blanks both end as an empty string: "  " opens plain
    // "/products/new", while " Zink " is passed on as "Zink".
    const QString trimmed = ingredient.value_or(QString()).trimmed();
    router->push(trimmed.isEmpty() ? app_state::Location::parse(QStringLiteral("/products/new"))
                                   : app_state::Routes::productNewWithIngredient(trimmed));
}

void openProductEdit(
    QWidget& context, app_state::Router* router, const QString& productId, const std::optional<QString>& focus)
{
    if (!router) {
        // The request the route makes of "/products/<id>/edit?feld=<focus>".
        std::vector<std::pair<QString, QString>> query;
        // With focus "name" the query is the single pair ("feld", "name"); without a focus it
        // stays empty.
        if (focus)
            query.emplace_back(QStringLiteral("feld"), *focus);
        pushEditor(context, product_editor::editRequestFor(productId, query));
        return;
    }
    router->push(app_state::Routes::productEdit(productId, focus));
}

void openProductHistory(QWidget& context, app_state::Router* router, const QString& productId)
{
    if (!router) {
        pushPlainPage(&context, [productId](state::ProviderContainer& container, QWidget& parent) -> QWidget* {
            return new stock::ProductHistoryScreen(container, nullptr, productId, &parent);
        });
        return;
    }
    router->push(app_state::Routes::productHistory(productId));
}

void leaveProductEditor(QWidget& context, app_state::Router* router, const std::optional<QString>& fallback)
{
    if (!router) {
        closePlainPage(&context);
        return;
    }
    // Popping keeps the page the user came from; the fallback counts only when there is nothing to
    // pop, and without a router it is not used at all.
    if (router->canPop()) {
        router->pop();
        return;
    }
    // Only a missing fallback becomes "/products"; an empty string that is set is passed on as it
    // is.
    router->go(fallback.value_or(QStringLiteral("/products")));
}

void leaveToProductList(QWidget& context, app_state::Router* router)
{
    if (!router) {
        closePlainPage(&context);
        return;
    }
    // canPop() is not asked here, unlike in leaveProductEditor(): the page below may be one of the
    // product just left.
    router->go(QStringLiteral("/products"));
}

void openCategories(QWidget& context, app_state::Router* router)
{
    if (router) {
        router->push(app_state::Location::parse(QStringLiteral("/categories")));
        return;
    }
    pushPlainPage(&context, [](state::ProviderContainer& container, QWidget& parent) -> QWidget* {
        return new CategoriesScreen(container, nullptr, &parent);
    });
}

} // namespace tarlex::catalog::CatalogNav
