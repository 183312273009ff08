#pragma once

// The kitchen settings at "/settings/kitchen" ("Kitchen & orders"): loads the store, its
// categories and the products with a station of their own, and shows the kitchen form for
// stores whose business has tables or a kitchen.

#include "data/db/generated/catalog_tables.g.h"
#include "features/settings/view/kitchen/kitchen_form.h"

#include <QPointer>
#include <QWidget>

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::store_settings {

class KitchenSettingsScreen final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(KitchenSettingsScreen)

public:
    KitchenSettingsScreen(state::ProviderContainer& container, app_state::Router* router, QWidget* parent = nullptr);

    KitchenForm* form() const { return m_form; }

private:
    void rebuild();
    void showContent(QWidget* next);

    state::ProviderContainer& m_container;
    QPointer<app_state::Router> m_router;
    QPointer<QWidget> m_content;
    QPointer<KitchenForm> m_form;
    QString m_formStore;
};

} // namespace tarlex::store_settings
