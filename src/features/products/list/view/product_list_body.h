#pragma once

// The content of the products screen under its header: the error view with a retry, the
// loading view, the page's rows with the pager (the table on wide screens, list rows on
// compact ones and in the selection mode, each row's widgets built while it is in view), or
// the empty state that fits: an empty catalogue, a narrowing without products, or a search
// without hits that offers to create the product. A change of the rows in the same form
// changes the list standing, so that its current row and the keys stay where they were.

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

namespace tarlex::ui {
struct TableColumn;
class WidgetItemView;
template <class T> class ListModel;
}

namespace tarlex::product_list {

// One row of the list as the list shows it.
struct ProductListRow {
    ProductRowFacts facts {};
    bool selecting = false;
    bool selected = false;
    // The table's last line draws no divider under it.
    bool last = false;

    friend bool operator==(const ProductListRow&, const ProductListRow&) = default;
};
using ProductRowsModel = ui::ListModel<ProductListRow>;

// Where the keys were in a list of rows: the current row's product, and whether the list had
// the focus. A list built again in place of another starts there.
struct ProductListKeys {
    QString currentId {};
    bool focused = false;
};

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
    // The list of the page's rows and its model, while the content is the rows or the table.
    ui::WidgetItemView* rowsView() const { return m_rowsView; }
    const ProductRowsModel* rowsModel() const { return m_rowsModel; }
    ProductListKeys keys() const;
    // The next list built starts on the row of `keys`, with the focus when the old one had it.
    void startAt(ProductListKeys keys) { m_startAt = std::move(keys); }

private:
    enum class Form { none, rows, table };
    Form formOf(const ProductListBodyState& state) const;
    QWidget* rows();
    QWidget* table();
    QWidget* empty();
    // The list and its model inside `box`, rows `gap` apart.
    ui::WidgetItemView* makeList(QWidget& box, int gap);
    QWidget* rowWidget(QWidget* parent, int row) const;
    void activate(int row) const;
    // The table's columns: product, price, the cost when it is shown, stock.
    std::vector<ui::TableColumn> tableColumns() const;
    std::vector<ProductListRow> listRows() const;
    void keepPager();
    void applyStart();

    state::ProviderContainer& m_container;
    ProductListBodyActions m_actions;
    ProductListBodyState m_state;
    UnitText m_units;
    QWidget* m_content = nullptr;
    Form m_form = Form::none;
    ProductRowsModel* m_rowsModel = nullptr;
    ui::WidgetItemView* m_rowsView = nullptr;
    QWidget* m_pager = nullptr;
    ProductListKeys m_startAt {};
};

} // namespace tarlex::product_list
