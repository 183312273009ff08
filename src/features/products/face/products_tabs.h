#pragma once

// The tabs between the product list and the offers list, above both: a tap changes the
// location.

#include <QPointer>
#include <QString>
#include <QWidget>

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::app_state {
class Router;
}

namespace tarlex::product_list {

// The tabs between "items" (the product list, "/products") and "offers" ("/products/offers"),
// key "products-tabs"; not shown to a member who may not write promotions.
class ProductsTabs final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProductsTabs)

public:
    ProductsTabs(
        state::ProviderContainer& container, app_state::Router* router, QString current, QWidget* parent = nullptr);

private:
    QString m_current;
    QPointer<app_state::Router> m_router;
};

// The location of a tab: "/products/offers" for "offers", else "/products".
QString productsTabPath(const QString& tab);

} // namespace tarlex::product_list
