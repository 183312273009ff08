/*
 * Finds a button by name, scrolls its nearest scroll area to it and clicks it, letting events run
 * before and after the click.
 */
#include "support/screen_walk.h"

#include <QAbstractButton>
#include <QPointer>
#include <QScrollArea>
#include <QTest>

namespace tarlex::test {

bool clickVisible(const std::function<QWidget*()>& root, const QString& name)
{
    // A screen rebuilt during drainEvents() may delete the button; the QPointer then turns null
    // instead of dangling, and the name is looked up again.
    QPointer<QAbstractButton> button = findVisible<QAbstractButton>(root, name);
    if (!button)
        return false;
    for (QWidget* up = button->parentWidget(); up; up = up->parentWidget()) {
        if (auto* scroll = qobject_cast<QScrollArea*>(up)) {
            scroll->ensureWidgetVisible(button);
            break;
        }
    }
    drainEvents();
    if (!button)
        button = findVisible<QAbstractButton>(root, name);
    if (!button)
        return false;
    QTest::mouseClick(button, Qt::LeftButton);
    drainEvents();
    return true;
}

} // namespace tarlex::test
