#pragma once

// One product of the product list, drawn from its row facts: as the two-line list row of
// compact screens and the selection mode (`ProductRow`, no relation to the products table's
// row type), and as the cells of the wide table (the name cell, the price, the cost and the
// stock). Both show the picture, the name, one mark (expired, expiring or hidden) or else the
// running offer, the medicine facts, the category, the price (the offer price beside the
// struck-through regular one) and the stock with its warning.

#include "features/products/list/state/product_row_facts.h"

#include <QWidget>

#include <functional>

namespace tarlex {
class UnitText;
}

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::ui {
class StatusBadge;
}

namespace tarlex::product_list {

// The price ("row-price"), or the cost ("row-cost") with `cost`; "-" when there is none
// ("price-unknown", "cost-unknown"); with an offer (never for the cost) the regular price
// struck through and the offer price beside it ("row-offer-price").
QWidget* makeRowPrice(const ProductRowFacts& facts, bool cost, QWidget* parent);
// "-" for untracked stock ("stock-untracked"), the amount ("stock-ok"), the amount and "low"
// ("stock-low"), or "empty" ("stock-empty").
QWidget* makeRowStock(const ProductRowFacts& facts, const UnitText& units, QWidget* parent);
// "expiry-badge-expired", "expiry-badge-week", "expiry-badge-soon" or "row-badge-hidden".
ui::StatusBadge* makeRowMarkBadge(const RowMark& mark, QWidget* parent);
// The mark, or else the offer badge; none without either.
QWidget* makeRowBadge(const ProductRowFacts& facts, QWidget* parent);
// The table's first cell: the picture, the name with its badge, and the category, barcode and
// medicine line under it ("name-<id>").
QWidget* makeNameCell(const ProductRowFacts& facts, state::ProviderContainer* container, QWidget* parent);

// The list-row element: at least 64 high, the whole of it a tap target; a row of an inactive
// product shows its name muted.
class ProductRow final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProductRow)

public:
    ProductRow(const ProductRowFacts& facts, const UnitText& units, std::function<void()> onTap,
        state::ProviderContainer* container, QWidget* parent = nullptr);
    const ProductRowFacts& facts() const { return m_facts; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    ProductRowFacts m_facts;
    std::function<void()> m_onTap;
    bool m_pressed = false;
    bool m_hovered = false;
};

// The product row tile of the list ("row-<id>"): the list row for the facts; in the selection
// mode with the check box before it ("select-<id>").
struct ProductRowTileOptions {
    std::function<void()> onTap {};
    bool selecting = false;
    bool selected = false;
    std::function<void()> onToggle {};
};
QWidget* makeProductRowTile(const ProductRowFacts& facts, const UnitText& units, ProductRowTileOptions options,
    state::ProviderContainer* container, QWidget* parent);

} // namespace tarlex::product_list
