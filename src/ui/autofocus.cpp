#include "ui/autofocus.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QVariant>
#include <QWidget>

namespace tarlex::ui {

namespace {

// A widget that takes typed text: the user may be typing into it.
bool takesText(const QWidget& widget)
{
    return widget.testAttribute(Qt::WA_InputMethodEnabled) && widget.inputMethodQuery(Qt::ImEnabled).toBool()
        && !widget.inputMethodQuery(Qt::ImReadOnly).toBool();
}

} // namespace

void autofocusSoon(QWidget& target)
{
    const QPointer<QWidget> before(QApplication::focusWidget());
    QTimer::singleShot(0, &target, [target = &target, before] {
        // Another text field took the focus meanwhile (the user clicked into it, or the screen
        // rebuilt itself and put the focus back where the user was typing): it keeps it.
        QWidget* now = QApplication::focusWidget();
        if (now && now != before.data() && now != target && takesText(*now))
            return;
        target->setFocus(Qt::OtherFocusReason);
    });
}

} // namespace tarlex::ui
