/*
 * Lets a screen reader read and press the painted result cells, which are not widgets of their
 * own. The grid's object reports the ids of the products in view and makes one item for each key
 * it is asked for. An item keeps its product id and a last known index, and looks up its place
 * again on each request, so a name, rectangle or press follows the product when the results move.
 * The install function at the end ties these types to the results widget.
 */
#include "features/pos/view/products/product_results_accessible.h"

#include "features/pos/view/paint/painted_accessible.h"
#include "features/pos/view/products/product_results.h"
#include "features/pos/view/products/product_tile.h"
#include "ui/catalogue.h"

#include <QAccessibleWidget>

#include <utility>

namespace tarlex::pos {

namespace {

// One painted cell, found in the grid by product id.
class ProductCellAccessible final : public PaintedItemAccessible, public QAccessibleActionInterface {
public:
    ProductCellAccessible(ProductResults* results, QString productId, int64_t index)
        : PaintedItemAccessible(results)
        , m_productId(std::move(productId))
        , m_hint(index)
    {
    }

    // The order matters, as index() uses the grid without a null check; the other callers test
    // results() first too.
    bool isValid() const override { return results() && index() >= 0; }
    QAccessible::Role role() const override { return QAccessible::Button; }

    QString text(QAccessible::Text t) const override
    {
        if (t != QAccessible::Name || !results())
            return {};
        // When the product is gone, index() gives -1, for which productAt has no product, so the
        // name is empty.
        const PosProduct* product = results()->productAt(index());
        if (!product)
            return {};
        const AppLocalizations texts = ui::catalogueOf(results());
        return tileAccessibleLabel(texts, *product, texts.localeName(), results()->inCartMilli(m_productId));
    }

    QRect rect() const override
    {
        const int64_t at = results() ? index() : -1;
        // The cell's edges can be fractional; toAlignedRect rounds outwards so that the whole cell
        // is covered.
        return at < 0 ? QRect() : screenRect(results()->cellRect(at).toAlignedRect());
    }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid() || rect().isEmpty())
            state.invisible = true;
        return state;
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // The cast is needed because the action interface is a second base at its own offset, and
        // a void pointer to the object itself would be read wrongly.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }

    QStringList actionNames() const override { return { pressAction() }; }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
    void doAction(const QString& name) override
    {
        if (name != pressAction() || !results())
            return;
        // Looked up at the time of the press, so the tap goes to this product and not to whatever
        // now stands at the old index.
        const int64_t at = index();
        if (at >= 0)
            results()->tapCell(at);
    }

    QString itemKey() const override { return m_productId; }

private:
    ProductResults* results() const { return static_cast<ProductResults*>(owner()); }

    // The cell's index now: where it was last, else among the cells in view, else anywhere
    // in the list (a reader may hold on to a cell that was scrolled away).
    int64_t index() const
    {
        const ProductResults* grid = results();
        const auto matches = [&](int64_t i) {
            const PosProduct* product = grid->productAt(i);
            return product && product->id == m_productId;
        };
        if (matches(m_hint))
            return m_hint;
        const auto [first, count] = grid->cellsInView();
        for (int64_t i = first; i < first + count; ++i) {
            if (matches(i))
                return m_hint = i;
        }
        const int64_t size = grid->resultCount();
        for (int64_t i = 0; i < size; ++i) {
            if (matches(i))
                return m_hint = i;
        }
        // The old hint stays, so a product that comes back at that place is found at once.
        return -1;
    }

    QString m_productId;
    mutable int64_t m_hint;
};

// The grid: the quick strip or the state view when one shows, then one child per cell in
// view.
class ProductResultsAccessible final : public PaintedListAccessible {
public:
    explicit ProductResultsAccessible(ProductResults* results)
        : PaintedListAccessible(results, QAccessible::Grouping)
    {
    }

protected:
    QWidget* leading() const override
    {
        for (QWidget* candidate :
            { static_cast<QWidget*>(results()->stateView()), static_cast<QWidget*>(results()->quickStrip()) }) {
            if (candidate && candidate->isVisible())
                return candidate;
        }
        return nullptr;
    }
    QStringList keysInView() const override
    {
        QStringList keys;
        const auto [first, count] = results()->cellsInView();
        for (int64_t i = first; i < first + count; ++i) {
            // A cell on a parked page has no product to name and is skipped, so the keys can be
            // fewer than the cells in view.
            if (const PosProduct* product = results()->productAt(i))
                keys.push_back(product->id);
        }
        return keys;
    }
    PaintedItemAccessible* makeItem(const QString& key, int position) const override
    {
        // The index is only a first guess, which index() checks against the id. With first 20 and
        // cell 21 skipped, the second key belongs to 22 while 20 + 1 gives 21; the search in view
        // then corrects it.
        return new ProductCellAccessible(results(), key, results()->cellsInView().first + position);
    }

private:
    ProductResults* results() const { return static_cast<ProductResults*>(widget()); }
};

} // namespace

void installProductResultsAccessibility()
{
    installPaintedAccessibility<ProductResults, ProductResultsAccessible>();
}

} // namespace tarlex::pos
