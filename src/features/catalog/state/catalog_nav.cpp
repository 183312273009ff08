/*
 * Turns the catalog's moves into router calls. Opening a page pushes it, so that the page beneath
 * is there to return to; leaving the editor pops when it can and otherwise goes to a fixed path.
 */
#include "features/catalog/state/catalog_nav.h"

#include "app_state/router/router.h"
#include "app_state/router/routes.h"

namespace tarlex::catalog::CatalogNav {

void openProductEditor(
    app_state::Router* router, const std::optional<QString>& ingredient, const std::optional<QString>& productId)
{
    if (!router)
        return;
    // The product id wins: an ingredient given along with it is ignored.
    if (productId) {
        router->push(app_state::Routes::product(*productId));
        return;
    }
    // No ingredient and one of blanks only both end up empty here and open the plain new-product
    // page.
    const QString trimmed = ingredient.value_or(QString()).trimmed();
    router->push(trimmed.isEmpty() ? app_state::Location::parse(QStringLiteral("/products/new"))
                                   : app_state::Routes::productNewWithIngredient(trimmed));
}

void openProductEdit(app_state::Router* router, const QString& productId, const std::optional<QString>& focus)
{
    if (router)
        router->push(app_state::Routes::productEdit(productId, focus));
}

void openProductHistory(app_state::Router* router, const QString& productId)
{
    if (router)
        router->push(app_state::Routes::productHistory(productId));
}

void leaveProductEditor(app_state::Router* router, const std::optional<QString>& fallback)
{
    if (!router)
        return;
    // `fallback` counts only when there is nothing to pop; with a page beneath, it is ignored.
    if (router->canPop()) {
        router->pop();
        return;
    }
    router->go(fallback.value_or(QStringLiteral("/products")));
}

void leaveToProductList(app_state::Router* router)
{
    // Goes there instead of popping, since the page beneath may be another one, such as the
    // product's overview under its edit form.
    if (router)
        router->go(QStringLiteral("/products"));
}

void openCategories(app_state::Router* router)
{
    if (router)
        router->push(app_state::Location::parse(QStringLiteral("/categories")));
}

} // namespace tarlex::catalog::CatalogNav

namespace tarlex::catalog::OfferNav {

void openOfferForm(
    app_state::Router* router, const std::optional<QString>& offerId, const std::vector<QString>& productIds)
{
    // With an offer id, `productIds` is not used.
    if (router)
        router->push(
            offerId ? app_state::Routes::productOffer(*offerId) : app_state::Routes::productOfferNew(productIds));
}

void openCouponCodes(app_state::Router* router, const QString& offerId)
{
    if (router)
        router->push(app_state::Routes::productOfferCodes(offerId));
}

} // namespace tarlex::catalog::OfferNav
