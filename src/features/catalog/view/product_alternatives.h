#pragma once

// The other products with the same active ingredient (and strength, when one is set), as the
// till's substitute list chooses and orders them, each with its stock and price and a way to
// its own overview. Without an ingredient it invites the editor to add one.

#include "data/db/generated/catalog_tables.g.h"
#include "features/pos/state/substitutes.h"

#include <QPointer>
#include <QWidget>

#include <optional>

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::app_state {
class Router;
}

namespace tarlex::ui {
class ProviderSubscriber;
}

namespace tarlex::catalog {

class ProductAlternatives final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProductAlternatives)

public:
    ProductAlternatives(state::ProviderContainer& container, app_state::Router* router, const ProductRow& product,
        QString currencyCode, bool mayEdit, QWidget* parent = nullptr);

    // The substitutes shown now, in order; empty without an ingredient or while loading.
    const std::vector<pos::PosSubstitute>& shown() const { return m_shown; }

private:
    enum class State { noIngredient, loading, failed, empty, list };
    void refresh();
    void build(State state);
    QWidget* substituteRow(const pos::PosSubstitute& substitute, QWidget& parent);

    state::ProviderContainer& m_container;
    QPointer<app_state::Router> m_router;
    QString m_productId;
    std::optional<pos::SubstituteKey> m_key;
    QString m_currency;
    bool m_mayEdit;
    std::vector<pos::PosSubstitute> m_shown;
    std::optional<State> m_builtState;
    std::optional<std::vector<pos::PosSubstitute>> m_builtList;
    QWidget* m_body = nullptr;
    ui::ProviderSubscriber* m_subscriber = nullptr;
};

} // namespace tarlex::catalog
