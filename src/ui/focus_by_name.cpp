#include "ui/focus_by_name.h"

#include "ui/focus_return.h"

#include <QApplication>
#include <QWidget>

namespace tarlex::ui {

FocusByName::FocusByName(const QWidget& area)
{
    if (const QWidget* owner = area.focusWidget())
        m_name = owner->objectName();
}

void FocusByName::restoreIn(QWidget& body) const
{
    if (m_name.isEmpty())
        return;
    if (auto* again = body.findChild<QWidget*>(m_name); again && again->isEnabled())
        again->setFocus();
}

QString keysNameIn(const QWidget& area)
{
    const QWidget* now = QApplication::focusWidget();
    if (now == nullptr || now == &area || !area.isAncestorOf(now))
        return {};
    // A control without a name still counts: the keys then go to the new body's first control.
    return now->objectName().isEmpty() ? QStringLiteral("?") : now->objectName();
}

void keysBackByName(QWidget& body, const QString& name)
{
    if (name.isEmpty())
        return;
    // A body just put into a shown layout shows on the layout's next turn, and a control that does
    // not show yet takes no keys: it shows now.
    const bool hiddenOnPurpose = body.isHidden() && body.testAttribute(Qt::WA_WState_ExplicitShowHide);
    if (!body.isVisible() && !hiddenOnPurpose && body.parentWidget() && body.parentWidget()->isVisible())
        body.show();
    // The body that went may still be a child, hidden until it is deleted: the control of that
    // name is the one that shows.
    for (QWidget* again : body.findChildren<QWidget*>(name)) {
        if (again->isVisible() && again->isEnabled()) {
            again->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    givePageTheKeys(body);
}

} // namespace tarlex::ui
