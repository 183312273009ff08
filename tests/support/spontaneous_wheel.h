#pragma once

#include "support/event_loop.h"

#include <QApplication>
#include <QWheelEvent>
#include <QWidget>
#include <QtTest/qtestspontaneevent.h>

namespace tarlex::test {

// `notches` of a spontaneous wheel down over the middle of `widget`, as the platform delivers
// them: an item view that leaves the wheel hands it on to the page around it, which a wheel
// sent by a test alone would not show.
inline void turnWheel(QWidget& widget, int notches)
{
    const QPoint at = widget.rect().center();
    for (int i = 0; i < notches; ++i) {
        QWheelEvent event(QPointF(at), QPointF(widget.mapToGlobal(at)), QPoint(), QPoint(0, -120), Qt::NoButton,
            Qt::NoModifier, Qt::NoScrollPhase, false);
        QSpontaneKeyEvent::setSpontaneous(&event);
        qApp->notify(&widget, &event);
        drainEvents();
    }
}

} // namespace tarlex::test
