/*
 * Takes widgets out of a built screen and puts new ones in, with retireWidget as the one place
 * that hides and deletes them. The layout functions free the widget's place first and then pass it
 * on.
 */
#include "ui/body_swap.h"

#include <QLayout>
#include <QLayoutItem>
#include <QWidget>

namespace tarlex::ui {

void retireWidget(QWidget* widget, Retire how)
{
    if (!widget)
        return;
    if (how == Retire::immediately) {
        delete widget;
        return;
    }
    widget->hide();
    if (how == Retire::nameless) {
        widget->setObjectName(QString());
        // findChildren searches recursively, so names deep inside the old part go too.
        for (QObject* child : widget->findChildren<QObject*>())
            child->setObjectName(QString());
    } else if (how == Retire::detached) {
        // Without a parent no other object deletes the widget; the deleteLater below does.
        widget->setParent(nullptr);
    }
    widget->deleteLater();
}

void retireFromLayout(QLayout& layout, QWidget* widget, Retire how)
{
    if (!widget)
        return;
    layout.removeWidget(widget);
    retireWidget(widget, how);
}

void clearLayout(QLayout& layout, Retire how, const QWidget* keep)
{
    // takeAt hands the item to the caller, hence the delete at the end of each pass.
    while (QLayoutItem* item = layout.takeAt(0)) {
        if (QWidget* widget = item->widget(); widget && widget != keep)
            retireWidget(widget, how);
        else if (QLayout* nested = item->layout())
            clearLayout(*nested, how, keep);
        // A nested layout is its own item: deleting it deletes the emptied layout.
        delete item;
    }
}

void retireChildren(QWidget& holder, Retire how)
{
    for (QWidget* child : holder.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        retireWidget(child, how);
}

void replaceBody(QLayout& layout, QWidget*& current, QWidget* next, Retire how)
{
    QWidget* old = current;
    // Passing the current widget again must not retire it, or `current` would point at a widget
    // about to be deleted.
    if (old != next) {
        if (old && next) {
            // replaceWidget returns the old item, now owned here, or null when `old` is not in the
            // layout.
            if (QLayoutItem* item = layout.replaceWidget(old, next))
                delete item;
            else
                layout.addWidget(next);
        } else if (old) {
            layout.removeWidget(old);
        } else {
            layout.addWidget(next);
        }
        retireWidget(old, how);
    }
    current = next;
    if (next)
        next->show();
}

} // namespace tarlex::ui
