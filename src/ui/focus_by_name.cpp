#include "ui/focus_by_name.h"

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

} // namespace tarlex::ui
