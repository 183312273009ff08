/*
 * Gives assistive tools a tree for the cart's painted lines, which are not widgets of their own.
 * The list's interface answers for its children by asking the widget which rows are in view, and
 * it hands out a row interface per line id. A row interface stores just that id and looks its line
 * up again on each query, so it follows the line when rows move and turns invalid when the line
 * goes. Child numbers count the visible leading widget first, and childCount(), child() and
 * indexOfChild() have to agree on that shift.
 */
#include "features/pos/ui/cart_line_accessible.h"

#include "features/pos/ui/cart_line_list.h"
#include "features/pos/ui/painted_accessible.h"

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

    bool isValid() const override { return list() && index() >= 0; }
    QAccessible::Role role() const override { return QAccessible::ListItem; }

    // A line that has gone gives empty text, since a tool may still hold its interface after the
    // cart has changed.
    QString text(QAccessible::Text t) const override
    {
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
        return box ? screenRect(*box) : QRect();
    }

    // A line with no rectangle on screen is reported invisible, not invalid. isValid() is tested
    // first, so a vanished line is not measured.
    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.selectable = true;
        if (!isValid() || rect().isEmpty())
            state.invisible = true;
        if (list() && list()->isCurrent(m_lineId))
            state.selected = true;
        return state;
    }

    const QString& lineId() const { return m_lineId; }

private:
    CartLineList* list() const { return static_cast<CartLineList*>(owner()); }
    // Expects list() to be non-null; callers check that first. Ghost rows are skipped, so a ghost
    // with the same id does not keep the line valid. The search is linear and runs anew each time.
    int index() const
    {
        const std::vector<CartRow>& rows = list()->rows();
        for (size_t i = 0; i < rows.size(); ++i) {
            if (!rows[i].ghost && rows[i].line.id == m_lineId)
                return static_cast<int>(i);
        }
        return -1;
    }
    const CartLineModel* model() const { return list() ? list()->modelAt(index()) : nullptr; }

    // The quantity as the line's control shows it, with its unit where the line writes one.
    static QString quantityOf(const CartLineModel& model)
    {
        // A stepper with quantity "3" and short unit "kg" reads "3 kg" if the unit is written and
        // "3" if not; the decimal and weighing controls read their own text and unit.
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
class CartLineListAccessible final : public QAccessibleWidget {
public:
    explicit CartLineListAccessible(CartLineList* list)
        : QAccessibleWidget(list, QAccessible::List)
    {
    }

    int childCount() const override { return static_cast<int>(list()->rowsInView().size()) + (leading() ? 1 : 0); }

    // With a leading widget and rows 4, 5 and 6 in view, child 0 is that widget and child 2
    // becomes index 1, which is row 5. Numbers out of range give null.
    QAccessibleInterface* child(int index) const override
    {
        if (index < 0)
            return nullptr;
        if (QWidget* lead = leading()) {
            if (index == 0)
                return QAccessible::queryAccessibleInterface(lead);
            --index;
        }
        const std::vector<int> inView = list()->rowsInView();
        if (index >= static_cast<int>(inView.size()))
            return nullptr;
        return rowInterface(list()->rows()[static_cast<size_t>(inView[static_cast<size_t>(index)])].line.id);
    }

    // The inverse of child(). Rows are matched by line id, and a line scrolled out of view gives
    // -1.
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        if (!child)
            return -1;
        const int offset = leading() ? 1 : 0;
        // The offset is tested first because leading() is null without such a widget, and a child
        // without an object would then compare equal to it.
        if (offset && child->object() == leading())
            return 0;
        const auto* row = dynamic_cast<const CartLineRowAccessible*>(child);
        if (!row)
            return -1;
        const std::vector<int> inView = list()->rowsInView();
        for (size_t i = 0; i < inView.size(); ++i) {
            if (list()->rows()[static_cast<size_t>(inView[i])].line.id == row->lineId())
                return static_cast<int>(i) + offset;
        }
        return -1;
    }

    QAccessibleInterface* childAt(int x, int y) const override { return paintedChildAt(*this, x, y); }

private:
    CartLineList* list() const { return static_cast<CartLineList*>(widget()); }
    // A hidden widget counts as absent. Qt also reports it hidden while an ancestor is, which
    // drops it from the child count as well.
    QWidget* leading() const
    {
        QWidget* lead = list()->leading();
        return lead && lead->isVisible() ? lead : nullptr;
    }

    QAccessibleInterface* rowInterface(const QString& lineId) const
    {
        return m_rows.find(lineId, [&] { return new CartLineRowAccessible(list(), lineId); });
    }

    // Mutable because the const child() reaches the row interfaces through it.
    mutable PaintedItemRegistry m_rows;
};

} // namespace

// Pairs the list widget with its interface type; the static_cast in CartLineListAccessible::list()
// relies on that pairing.
void installCartLineAccessibility()
{
    installPaintedAccessibility<CartLineList, CartLineListAccessible>();
}

} // namespace tarlex::pos
