/*
 * Serves screen readers the items of a self-painting list. The list translates between child
 * indexes and item keys, and its registry hands back the object already registered for a key or
 * has one made. Items hold their scroll area weakly and answer with null or an empty rectangle
 * once it has gone.
 */
#include "features/pos/view/paint/painted_accessible.h"

#include <QAbstractScrollArea>
#include <QRect>
#include <QStringList>
#include <QWidget>

#include <utility>

namespace tarlex::pos {

PaintedItemAccessible::PaintedItemAccessible(QAbstractScrollArea* owner)
    : m_owner(owner)
{
}

QWindow* PaintedItemAccessible::window() const
{
    return m_owner ? m_owner->window()->windowHandle() : nullptr;
}

QAccessibleInterface* PaintedItemAccessible::parent() const
{
    return m_owner ? QAccessible::queryAccessibleInterface(m_owner.data()) : nullptr;
}

QRect PaintedItemAccessible::screenRect(const QRect& box) const
{
    if (!m_owner)
        return {};
    const QRect visible = box.intersected(m_owner->viewport()->rect());
    if (visible.isEmpty())
        return {};
    return QRect(m_owner->viewport()->mapToGlobal(visible.topLeft()), visible.size());
}

PaintedItemRegistry::~PaintedItemRegistry()
{
    // The items have no QObject whose end would remove them from Qt's cache, so they are deleted
    // here by id.
    for (const QAccessible::Id id : std::as_const(m_ids))
        QAccessible::deleteAccessibleInterface(id);
}

QAccessibleInterface* PaintedItemRegistry::find(const QString& key, const std::function<QAccessibleInterface*()>& make)
{
    const auto found = m_ids.constFind(key);
    if (found != m_ids.constEnd()) {
        // Ids are stored instead of pointers: if Qt has already deleted the object, the lookup
        // gives null and a new one replaces the old id.
        if (QAccessibleInterface* known = QAccessible::accessibleInterface(*found))
            return known;
    }
    QAccessibleInterface* made = make();
    m_ids.insert(key, QAccessible::registerAccessibleInterface(made));
    return made;
}

PaintedListAccessible::PaintedListAccessible(QWidget* owner, QAccessible::Role role)
    : QAccessibleWidget(owner, role)
{
}

int PaintedListAccessible::childCount() const
{
    return static_cast<int>(keysInView().size()) + (leading() ? 1 : 0);
}

QAccessibleInterface* PaintedListAccessible::child(int index) const
{
    if (index < 0)
        return nullptr;
    if (QWidget* lead = leading()) {
        if (index == 0)
            return QAccessible::queryAccessibleInterface(lead);
        // With a leading widget, child 3 is the item at position 2; indexOfChild adds the one
        // back.
        --index;
    }
    const QStringList keys = keysInView();
    if (index >= keys.size())
        return nullptr;
    const QString& key = keys[index];
    // An object is made only if the key has no live one, so the position it receives may be
    // outdated after scrolling; the key is what identifies the item.
    return m_items.find(key, [&] { return makeItem(key, index); });
}

int PaintedListAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    if (!child)
        return -1;
    QWidget* lead = leading();
    if (lead && child->object() == lead)
        return 0;
    const auto* item = dynamic_cast<const PaintedItemAccessible*>(child);
    if (!item)
        return -1;
    const int position = static_cast<int>(keysInView().indexOf(item->itemKey()));
    return position < 0 ? -1 : position + (lead ? 1 : 0);
}

QAccessibleInterface* PaintedListAccessible::childAt(int x, int y) const
{
    for (int i = 0; i < childCount(); ++i) {
        QAccessibleInterface* candidate = child(i);
        if (candidate && candidate->rect().contains(x, y))
            return candidate;
    }
    return nullptr;
}

} // namespace tarlex::pos
