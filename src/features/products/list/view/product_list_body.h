#pragma once

// The content of the products screen under its header: the error view with a retry, the
// loading view, the page's rows with the pager (the table on wide screens, list rows on
// compact ones and in the selection mode, each built while it is in view), or the empty state
// that fits: an empty catalogue, a narrowing without products, or a search without hits that
// offers to create the product.

#include "core/catalog/unit_text.h"
#include "features/products/list/state/product_row_facts.h"
#include "features/products/list/state/products_screen_rules.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::product_list {

struct ProductListBodyState {
    ProductsScreenView view {};
    std::optional<ProductPage> page {};
    ProductFilter filter {};
    std::vector<ProductRowFacts> rows {};
    // The chosen category's name when the context knows it.
    std::optional<QString> categoryName {};
    QString errorText {};
    bool compact = false;
    bool selecting = false;
    std::vector<QString> selected {};
    bool canWrite = false;
    bool canImport = false;
    bool showCost = false;

    // Whether the two show the same thing: the same rows, page and pager, states and actions.
    bool sameAs(const ProductListBodyState& other) const;
};

struct ProductListBodyActions {
    std::function<void(const QString&)> open {};
    std::function<void(const QString&)> toggle {};
    std::function<void(int64_t)> page {};
    std::function<void(const std::optional<QString>&, const std::optional<QString>&)> create {};
    std::function<void()> clearNarrowing {};
    std::function<void()> clearSearch {};
    std::function<void()> import {};
    std::function<void()> retry {};
};

class ProductListBody final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProductListBody)

public:
    ProductListBody(state::ProviderContainer& container, ProductListBodyActions actions, QWidget* parent = nullptr);

    // Builds the content for the state (the rows of the page, lazily).
    void display(ProductListBodyState state, const UnitText& units);
    const ProductListBodyState& state() const { return m_state; }
    // The widget shown now.
    QWidget* content() const { return m_content; }

private:
    QWidget* rows(const UnitText& units);
    QWidget* table(const UnitText& units);
    QWidget* empty();

    state::ProviderContainer& m_container;
    ProductListBodyActions m_actions;
    ProductListBodyState m_state;
    UnitText m_units;
    QWidget* m_content = nullptr;
};

} // namespace tarlex::product_list
