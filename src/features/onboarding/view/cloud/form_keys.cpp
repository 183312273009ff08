/*
 * Parks the keyboard focus during a form's check and request: letGo remembers a place in m_back,
 * and toFirstError or giveBack settles where the focus goes next.
 */
#include "features/onboarding/view/cloud/form_keys.h"

#include "ui/controls/text_field.h"

#include <QApplication>

namespace tarlex::onboarding {

void FormKeys::letGo(QWidget& form, QWidget& last)
{
    QWidget* typing = QApplication::focusWidget();
    if (typing && !form.isAncestorOf(typing))
        typing = nullptr;
    m_back = typing ? typing : &last;
    if (typing)
        typing->clearFocus();
}

bool FormKeys::toFirstError(std::span<ui::KTextField* const> fields)
{
    for (ui::KTextField* field : fields) {
        if (field && !field->errorShown().isEmpty()) {
            // Forgotten so that a later giveBack cannot pull the focus off this field.
            m_back = nullptr;
            field->setFocus(Qt::OtherFocusReason);
            return true;
        }
    }
    return false;
}

void FormKeys::giveBack(bool busy)
{
    if (busy || !m_back)
        return;
    QWidget* back = m_back;
    // Cleared even if the focus is not moved, so each place is tried once.
    m_back = nullptr;
    if (!QApplication::focusWidget() && back->isVisible() && back->isEnabled())
        back->setFocus(Qt::OtherFocusReason);
}

} // namespace tarlex::onboarding
