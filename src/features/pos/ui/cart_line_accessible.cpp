#include "features/pos/ui/cart_line_accessible.h"

#include "features/pos/ui/cart_line_list.h"

#include <QAccessibleWidget>
#include <QHash>
#include <QPointer>

#include <utility>

namespace tarlex::pos {

namespace {

class CartLineListAccessible;

// One painted line. It has no object of its own: it finds its row in the list by line id,
// and stops being valid once the line has left the list.
class CartLineRowAccessible final : public QAccessibleInterface {
public:
    CartLineRowAccessible(CartLineList* list, QString lineId)
        : m_list(list)
        , m_lineId(std::move(lineId))
    {
    }

    bool isValid() const override { return m_list && index() >= 0; }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_list ? m_list->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override
    {
        return m_list ? QAccessible::queryAccessibleInterface(m_list.data()) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessible::Role role() const override { return QAccessible::ListItem; }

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
    void setText(QAccessible::Text, const QString&) override { }

    QRect rect() const override
    {
        if (!m_list)
            return {};
        const std::optional<QRect> box = m_list->rowRect(m_lineId);
        if (!box)
            return {};
        const QRect visible = box->intersected(m_list->viewport()->rect());
        return QRect(m_list->viewport()->mapToGlobal(visible.topLeft()), visible.size());
    }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.selectable = true;
        if (!isValid() || rect().isEmpty())
            state.invisible = true;
        if (m_list && m_list->isCurrent(m_lineId))
            state.selected = true;
        return state;
    }

    const QString& lineId() const { return m_lineId; }

private:
    int index() const
    {
        const std::vector<CartRow>& rows = m_list->rows();
        for (size_t i = 0; i < rows.size(); ++i) {
            if (!rows[i].ghost && rows[i].line.id == m_lineId)
                return static_cast<int>(i);
        }
        return -1;
    }
    const CartLineModel* model() const { return m_list ? m_list->modelAt(index()) : nullptr; }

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

    QPointer<CartLineList> m_list;
    QString m_lineId;
};

// The list: one child per live line in view, after the widget that scrolls above the lines.
class CartLineListAccessible final : public QAccessibleWidget {
public:
    explicit CartLineListAccessible(CartLineList* list)
        : QAccessibleWidget(list, QAccessible::List)
    {
    }

    ~CartLineListAccessible() override
    {
        for (const QAccessible::Id id : std::as_const(m_rows))
            QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override { return static_cast<int>(list()->rowsInView().size()) + (leading() ? 1 : 0); }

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

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        if (!child)
            return -1;
        const int offset = leading() ? 1 : 0;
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

    QAccessibleInterface* childAt(int x, int y) const override
    {
        for (int i = 0; i < childCount(); ++i) {
            QAccessibleInterface* candidate = child(i);
            if (candidate && candidate->rect().contains(x, y))
                return candidate;
        }
        return nullptr;
    }

private:
    CartLineList* list() const { return static_cast<CartLineList*>(widget()); }
    QWidget* leading() const
    {
        QWidget* lead = list()->leading();
        return lead && lead->isVisible() ? lead : nullptr;
    }

    // Each line keeps one registered interface while the list lives, so that a reader that
    // holds on to a line finds the same object again.
    QAccessibleInterface* rowInterface(const QString& lineId) const
    {
        const auto found = m_rows.constFind(lineId);
        if (found != m_rows.constEnd()) {
            if (QAccessibleInterface* known = QAccessible::accessibleInterface(*found))
                return known;
        }
        auto* row = new CartLineRowAccessible(list(), lineId);
        m_rows.insert(lineId, QAccessible::registerAccessibleInterface(row));
        return row;
    }

    mutable QHash<QString, QAccessible::Id> m_rows;
};

QAccessibleInterface* cartLineListFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String(CartLineList::staticMetaObject.className())) {
        if (auto* list = qobject_cast<CartLineList*>(object))
            return new CartLineListAccessible(list);
    }
    return nullptr;
}

} // namespace

void installCartLineAccessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory(cartLineListFactory);
        return true;
    }();
    (void)installed;
}

} // namespace tarlex::pos
