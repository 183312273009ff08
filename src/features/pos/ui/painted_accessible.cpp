/*
 * Lets content that a scroll area paints itself appear as accessible items placed in window,
 * parent and screen coordinates. The registry builds an interface on the first lookup of a key and
 * finds it again by its registered id.
 */
#include "features/pos/ui/painted_accessible.h"

#include <QAbstractScrollArea>
#include <QRect>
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
    // `box` is in viewport coordinates. A half scrolled item reports just its visible part, and
    // one scrolled out an empty rectangle.
    const QRect visible = box.intersected(m_owner->viewport()->rect());
    if (visible.isEmpty())
        return {};
    return QRect(m_owner->viewport()->mapToGlobal(visible.topLeft()), visible.size());
}

PaintedItemRegistry::~PaintedItemRegistry()
{
    for (const QAccessible::Id id : std::as_const(m_ids))
        QAccessible::deleteAccessibleInterface(id);
}

QAccessibleInterface* PaintedItemRegistry::find(const QString& key, const std::function<QAccessibleInterface*()>& make)
{
    const auto found = m_ids.constFind(key);
    if (found != m_ids.constEnd()) {
        // An id may outlive its interface; then a new one is made and its id replaces the old
        // entry.
        if (QAccessibleInterface* known = QAccessible::accessibleInterface(*found))
            return known;
    }
    QAccessibleInterface* made = make();
    // Registering hands the interface to Qt's cache, so the destructor deletes by id.
    m_ids.insert(key, QAccessible::registerAccessibleInterface(made));
    return made;
}

QAccessibleInterface* paintedChildAt(const QAccessibleInterface& parent, int x, int y)
{
    for (int i = 0; i < parent.childCount(); ++i) {
        QAccessibleInterface* candidate = parent.child(i);
        if (candidate && candidate->rect().contains(x, y))
            return candidate;
    }
    return nullptr;
}

} // namespace tarlex::pos
