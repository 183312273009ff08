#pragma once

// What screen readers see of a list or grid that paints its items itself: there is no widget
// per item, so each item in view gets an accessible object of its own that finds its item by
// a key (a line id, a product id) and stops being valid once the item has gone. Shared by the
// cart's lines and the till's product grid.

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>
#include <QPointer>
#include <QString>

#include <functional>

class QAbstractScrollArea;
class QRect;
class QWidget;

namespace tarlex::pos {

// One painted item of a scroll area: no object of its own, the scroll area as its parent and
// no children.
class PaintedItemAccessible : public QAccessibleInterface {
public:
    explicit PaintedItemAccessible(QAbstractScrollArea* owner);

    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int) const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    void setText(QAccessible::Text, const QString&) override { }
    // The key its item is found by.
    virtual QString itemKey() const = 0;

protected:
    QAbstractScrollArea* owner() const { return m_owner.data(); }
    // A box in viewport coordinates, cut to the viewport, in screen coordinates (empty once
    // the item is out of view or the owner is gone).
    QRect screenRect(const QRect& box) const;

private:
    QPointer<QAbstractScrollArea> m_owner;
};

// The registered objects of one owner's items: each key keeps one object while the owner
// lives, so that a reader that holds on to an item finds the same object again.
class PaintedItemRegistry {
public:
    PaintedItemRegistry() = default;
    ~PaintedItemRegistry();
    PaintedItemRegistry(const PaintedItemRegistry&) = delete;
    PaintedItemRegistry& operator=(const PaintedItemRegistry&) = delete;

    // The object of `key`, made by `make` the first time.
    QAccessibleInterface* find(const QString& key, const std::function<QAccessibleInterface*()>& make);

private:
    QHash<QString, QAccessible::Id> m_ids;
};

// The painting widget: the widget shown before its items when there is one (a strip, a
// state view), then one child per item in view, each kept for its key.
class PaintedListAccessible : public QAccessibleWidget {
public:
    PaintedListAccessible(QWidget* owner, QAccessible::Role role);

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;

protected:
    // The visible widget before the items, or none.
    virtual QWidget* leading() const = 0;
    // The keys of the items in view, in order.
    virtual QStringList keysInView() const = 0;
    // A new object for the item with `key`, the `position`th in view.
    virtual PaintedItemAccessible* makeItem(const QString& key, int position) const = 0;

private:
    mutable PaintedItemRegistry m_items;
};

// Gives every widget of class `Owner` the accessible object `Accessible` (made from the
// widget); installed once, however often it is called.
template <class Owner, class Accessible> void installPaintedAccessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory([](const QString& className, QObject* object) -> QAccessibleInterface* {
            if (className != QLatin1String(Owner::staticMetaObject.className()))
                return nullptr;
            auto* owner = qobject_cast<Owner*>(object);
            return owner ? new Accessible(owner) : nullptr;
        });
        return true;
    }();
    (void)installed;
}

} // namespace tarlex::pos
