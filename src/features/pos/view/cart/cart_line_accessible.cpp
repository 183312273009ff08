/*
 * Exposes the cart's self-painted lines to assistive technology as a list with items, since the
 * lines are no widgets of their own. The list object reports the ids of the lines in view and
 * makes an item for an id. Each item stores that id and looks up the row again on every query, so
 * it follows a line that moves and turns invalid once the line is gone.
 */
#include "features/pos/view/cart/cart_line_accessible.h"

#include "features/pos/view/cart/cart_line_list.h"
#include "features/pos/view/paint/painted_accessible.h"

#include <QAccessibleWidget>

#include <utility>

namespace tarlex::pos {

namespace {

// One painted line, found in the list by line id.
class CartLineRowAccessible final : public PaintedItemAccessible {
public:
    CartLineRowAccessible(CartLineList* list, QString lineId)
        : PaintedItemAccessible(list)
        , m_lineId(std::move(lineId))
    {
    }

    // The list is checked first because index() uses it without a test of its own.
    bool isValid() const override { return list() && index() >= 0; }
    QAccessible::Role role() const override { return QAccessible::ListItem; }

    QString text(QAccessible::Text t) const override
    {
        // The model is fetched anew for each query; without one the text is empty, so a removed
        // line reads as nothing.
        const CartLineModel* model = this->model();
        if (!model)
            return {};
        switch (t) {
        case QAccessible::Name:
            return model->name;
        case QAccessible::Value:
            return quantityOf(*model);
        case QAccessible::Description:
            return model->priceColumn;
        default:
            return {};
        }
    }

    QRect rect() const override
    {
        if (!list())
            return {};
        const std::optional<QRect> box = list()->rowRect(m_lineId);
        // A line without a rectangle gives an empty one, which state() then reports as invisible.
        // The row's box is converted to screen coordinates, as QAccessible expects.
        return box ? screenRect(*box) : QRect();
    }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.selectable = true;
        // A line can be valid and still have no area on screen, so both tests are needed.
        if (!isValid() || rect().isEmpty())
            state.invisible = true;
        if (list() && list()->isCurrent(m_lineId))
            state.selected = true;
        return state;
    }

    QString itemKey() const override { return m_lineId; }

private:
    CartLineList* list() const { return static_cast<CartLineList*>(owner()); }
    int index() const
    {
        const std::vector<CartRow>& rows = list()->rows();
        for (size_t i = 0; i < rows.size(); ++i) {
            // Ghost rows are passed over even when they carry the same id, so an item stands for a
            // live line or for none.
            if (!rows[i].ghost && rows[i].line.id == m_lineId)
                return static_cast<int>(i);
        }
        return -1;
    }
    const CartLineModel* model() const { return list() ? list()->modelAt(index()) : nullptr; }

    // The quantity as the line's control shows it, with its unit where the line writes one.
    static QString quantityOf(const CartLineModel& model)
    {
        switch (model.control) {
        case CartLineModel::Control::stepper:
            return model.unitWritten ? model.quantityText + u' ' + model.shortUnit : model.quantityText;
        case CartLineModel::Control::decimal:
        case CartLineModel::Control::weigh:
            return model.controlText + u' ' + model.controlUnit;
        }
        return model.quantityText;
    }

    QString m_lineId;
};

// The list: one child per live line in view, after the widget that scrolls above the lines.
class CartLineListAccessible final : public PaintedListAccessible {
public:
    explicit CartLineListAccessible(CartLineList* list)
        : PaintedListAccessible(list, QAccessible::List)
    {
    }

protected:
    QWidget* leading() const override
    {
        QWidget* lead = list()->leading();
        // A hidden leading widget is reported as absent, so it is not offered as a child.
        return lead && lead->isVisible() ? lead : nullptr;
    }
    QStringList keysInView() const override
    {
        QStringList keys;
        // rowsInView gives positions in rows(), which are turned into ids here because positions
        // shift when lines are added or removed.
        for (const int row : list()->rowsInView())
            keys.push_back(list()->rows()[static_cast<size_t>(row)].line.id);
        return keys;
    }
    PaintedItemAccessible* makeItem(const QString& key, int) const override
    {
        return new CartLineRowAccessible(list(), key);
    }

private:
    CartLineList* list() const { return static_cast<CartLineList*>(widget()); }
};

} // namespace

// The one way into this file: the classes above are local to it and take effect through this call.
void installCartLineAccessibility()
{
    installPaintedAccessibility<CartLineList, CartLineListAccessible>();
}

} // namespace tarlex::pos
