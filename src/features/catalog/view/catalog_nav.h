#pragma once

// The moves between the catalog's pages. Screens never build these paths themselves: with
// a router they push or replace its locations; without one the page is pushed over the
// window as a plain page that reads the caller's providers, and leaving closes it.

#include <QString>

#include <optional>

class QWidget;

namespace tarlex::app_state {
class Router;
}

namespace tarlex::catalog::CatalogNav {

// Without a product id: a new product ("/products/new", with "?wirkstoff=" the trimmed
// ingredient when it is not blank); with one: that product's overview.
void openProductEditor(QWidget& context, app_state::Router* router, const std::optional<QString>& ingredient = {},
    const std::optional<QString>& productId = {});
// The form of an existing product, on one field when `focus` is given.
void openProductEdit(
    QWidget& context, app_state::Router* router, const QString& productId, const std::optional<QString>& focus = {});
void openProductHistory(QWidget& context, app_state::Router* router, const QString& productId);
// Back one page; a page opened by a deep link goes to `fallback`, else to "/products".
void leaveProductEditor(QWidget& context, app_state::Router* router, const std::optional<QString>& fallback = {});
// Always ends on the product list.
void leaveToProductList(QWidget& context, app_state::Router* router);
// The categories and brands screen.
void openCategories(QWidget& context, app_state::Router* router);
// A page the program does not have, pushed without a router: it says what the router's
// not-found page says and closes again.
void openMissingPage(QWidget& context);

} // namespace tarlex::catalog::CatalogNav
