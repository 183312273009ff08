#pragma once

// The moves between the catalog's pages and to the offer pages under "/products". Screens
// never build these paths themselves: they push or replace the router's locations, which
// build the screens of whichever family owns them. Without a router a move does nothing.

#include <QString>

#include <optional>
#include <vector>

namespace tarlex::app_state {
class Router;
}

namespace tarlex::catalog::CatalogNav {

// Without a product id: a new product ("/products/new", with "?wirkstoff=" the trimmed
// ingredient when it is not blank); with one: that product's overview.
void openProductEditor(app_state::Router* router, const std::optional<QString>& ingredient = {},
    const std::optional<QString>& productId = {});
// The form of an existing product, on one field when `focus` is given.
void openProductEdit(app_state::Router* router, const QString& productId, const std::optional<QString>& focus = {});
void openProductHistory(app_state::Router* router, const QString& productId);
// Back one page; a page opened by a deep link goes to `fallback`, else to "/products".
void leaveProductEditor(app_state::Router* router, const std::optional<QString>& fallback = {});
// Always ends on the product list.
void leaveToProductList(app_state::Router* router);
// The categories and brands screen.
void openCategories(app_state::Router* router);

} // namespace tarlex::catalog::CatalogNav

namespace tarlex::catalog::OfferNav {

// The offer form: of an existing offer when `offerId` is given, else a new offer on the
// products of `productIds` (none chosen when it is empty).
void openOfferForm(
    app_state::Router* router, const std::optional<QString>& offerId = {}, const std::vector<QString>& productIds = {});
void openCouponCodes(app_state::Router* router, const QString& offerId);

} // namespace tarlex::catalog::OfferNav
