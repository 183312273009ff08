#include "ui/return_key.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QKeyEvent>
#include <QPointer>
#include <QRadioButton>

namespace tarlex::ui {

namespace {

bool isReturn(const QKeyEvent& event)
{
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
    return (event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter) && modifiers == Qt::NoModifier
        && !event.isAutoRepeat();
}

// The focused button a Return that reached `receiver` was meant for, if the key went all the
// way up to its window untaken.
QAbstractButton* pressedBy(QObject& receiver)
{
    auto* window = qobject_cast<QWidget*>(&receiver);
    if (!window || !window->isWindow() || qobject_cast<QDialog*>(window))
        return nullptr;
    auto* button = qobject_cast<QAbstractButton*>(QApplication::focusWidget());
    if (!button || button->window() != window || !button->isEnabled() || !button->isVisible())
        return nullptr;
    // A check box or a radio button toggles with Space; Return there is the form's own.
    if (qobject_cast<QCheckBox*>(button) || qobject_cast<QRadioButton*>(button))
        return nullptr;
    return button;
}

class ReturnPressesButtons final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress && isReturn(*static_cast<QKeyEvent*>(event))) {
            if (QAbstractButton* button = pressedBy(*watched)) {
                button->click();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void installReturnPressesButtons(QApplication& application)
{
    static QPointer<ReturnPressesButtons> installed;
    if (installed)
        return;
    installed = new ReturnPressesButtons(&application);
    application.installEventFilter(installed);
}

} // namespace tarlex::ui
