#pragma once

// "/products/new" and "/products/<id>/edit": decides what the route shows (the error or
// loading view, the message for members who may not add products, the not-found page, the
// read-only overview, or the form) and builds the form once per product, so that the
// product's own updates after a save never replace what the user is typing.

#include "features/products/editor/state/product_form_state.h"
#include "features/products/editor/view/product_form.h"

#include <QPointer>
#include <QWidget>

#include <functional>

namespace tarlex::state {
class ProviderContainer;
}
namespace tarlex::app_state {
class Router;
}
namespace tarlex::ui {
class ProviderSubscriber;
}

namespace tarlex::product_editor {

// The medicine card and the more details panel the form shows.
ProductFormPlugins defaultProductFormPlugins();

// Builds the read-only page of the product in `parent` (the product overview, which another
// family owns); none shows nothing there.
using ReadOnlyProductView = std::function<QWidget*(QWidget& parent)>;

class ProductEditScreen final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProductEditScreen)
    // A form with unsaved changes stays over a language switch and re-texts itself.
    Q_PROPERTY(bool keptOnLanguageChange READ keptOnLanguageChange)

public:
    ProductEditScreen(state::ProviderContainer& container, app_state::Router* router, ProductEditRequest request,
        QWidget* parent = nullptr, ProductFormPlugins plugins = defaultProductFormPlugins(),
        ReadOnlyProductView readOnlyView = {});

    // The form while it is shown; none on the other pages.
    ProductForm* form() const { return m_form.data(); }
    EditRoutePage page() const { return m_page; }
    bool keptOnLanguageChange() const;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void refresh();
    // Whether the product is still being read: the loading page stands.
    bool loading() const;
    // The keys held while the product loaded, typed into the field the form gave the keys.
    void typeHeldKeys();
    QWidget* frame(EditRoutePage page);
    ProductFormSetup formSetup();

    state::ProviderContainer& m_container;
    QPointer<app_state::Router> m_router;
    ProductEditRequest m_request;
    ProductFormPlugins m_plugins;
    ReadOnlyProductView m_readOnlyView;
    ui::ProviderSubscriber* m_subscriber = nullptr;
    QWidget* m_shown = nullptr;
    QPointer<ProductForm> m_form;
    EditRoutePage m_page = EditRoutePage::loading;
    bool m_built = false;
    // The page holds the keys from its loading page until its form's field has them, and
    // what the user typed meanwhile.
    bool m_holdingKeys = false;
    QString m_heldKeys;
};

} // namespace tarlex::product_editor
