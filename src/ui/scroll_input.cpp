#include "ui/scroll_input.h"

#include "ui/focus_ring.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextEdit>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>

namespace tarlex::ui {

namespace {

// A control whose value the wheel changes: it takes the wheel only while it has the focus.
QWidget* valueControlOf(QWidget* widget)
{
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        if (qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSpinBox*>(w))
            return w;
        if (qobject_cast<QAbstractSlider*>(w) && !qobject_cast<QScrollBar*>(w))
            return w;
        // A scroll area between the widget and any control scrolls by itself.
        if (w->isWindow() || qobject_cast<QAbstractScrollArea*>(w))
            return nullptr;
    }
    return nullptr;
}

bool holdsFocus(const QWidget& control)
{
    const QWidget* focused = QApplication::focusWidget();
    return focused && (focused == &control || control.isAncestorOf(focused));
}

QAbstractScrollArea* scrollAreaAbove(QWidget* widget)
{
    for (QWidget* w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget()) {
        if (auto* area = qobject_cast<QAbstractScrollArea*>(w))
            return area;
        if (w->isWindow())
            return nullptr;
    }
    return nullptr;
}

bool scrollsVertically(const QAbstractScrollArea& area)
{
    return area.isVisible() && area.verticalScrollBar()->maximum() > area.verticalScrollBar()->minimum();
}

// The page a page key moves when the focus is outside every page: the one under the pointer,
// else the largest one the window shows.
QAbstractScrollArea* pageOfWindow(QWidget& window)
{
    QAbstractScrollArea* underPointer = nullptr;
    QAbstractScrollArea* largest = nullptr;
    int largestSize = 0;
    const QPoint pointer = QCursor::pos();
    for (QAbstractScrollArea* area : window.findChildren<QAbstractScrollArea*>()) {
        if (area->window() != &window || !area->isVisibleTo(&window) || !scrollsVertically(*area))
            continue;
        if (QRect(area->mapToGlobal(QPoint(0, 0)), area->size()).contains(pointer)
            && (!underPointer || underPointer->isAncestorOf(area)))
            underPointer = area;
        if (const int size = area->width() * area->height(); size > largestSize) {
            largest = area;
            largestSize = size;
        }
    }
    return underPointer ? underPointer : largest;
}

bool isPageKey(const QKeyEvent& event)
{
    return event.matches(QKeySequence::MoveToNextPage) || event.matches(QKeySequence::MoveToPreviousPage);
}

// Widgets that use the page keys themselves.
bool usesPageKeys(const QWidget* widget)
{
    return qobject_cast<const QAbstractSpinBox*>(widget) || qobject_cast<const QTextEdit*>(widget)
        || qobject_cast<const QPlainTextEdit*>(widget) || qobject_cast<const QAbstractItemView*>(widget);
}

// The keys moved to a control out of sight in a scrolled area (Return to the next field, a
// screen that put them there): the area scrolls to it, as Qt's areas already do on Tab. With the
// pointer the user clicks only what is in sight.
void keepInSight(QWidget* now)
{
    if (!now || !FocusHighlight::keyboardMode() || qobject_cast<QAbstractItemView*>(now))
        return;
    for (QWidget* w = now->parentWidget(); w && !w->isWindow(); w = w->parentWidget()) {
        auto* area = qobject_cast<QScrollArea*>(w);
        if (area && area->widget() && area->widget()->isAncestorOf(now) && now->height() <= area->viewport()->height())
            area->ensureWidgetVisible(now, 16, 24);
    }
}

class ScrollInput final : public QObject {
public:
    explicit ScrollInput(QObject* parent)
        : QObject(parent)
    {
        setObjectName(QStringLiteral("tarlex-scroll-input"));
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!watched->isWidgetType())
            return false;
        if (event->type() == QEvent::Polish) {
            noWheelFocus(*static_cast<QWidget*>(watched));
            noTabStop(*static_cast<QWidget*>(watched));
        } else if (event->type() == QEvent::Wheel) {
            hoverAfterScroll(*static_cast<QWidget*>(watched));
            return wheel(*static_cast<QWidget*>(watched), *static_cast<QWheelEvent*>(event));
        } else if (event->type() == QEvent::FocusIn) {
            followFocus(*static_cast<QWidget*>(watched), static_cast<QFocusEvent*>(event)->reason());
        } else if (event->type() == QEvent::MouseButtonPress) {
            pressed(*static_cast<QWidget*>(watched));
        } else if (event->type() == QEvent::KeyPress)
            return pageKey(*static_cast<QWidget*>(watched), *static_cast<QKeyEvent*>(event));
        return false;
    }

private:
    // Qt gives a drop-down or spin box the focus when the wheel turns over it, and with it the
    // wheel: such controls take the focus by click and key only.
    static void noWheelFocus(QWidget& widget)
    {
        if (widget.focusPolicy() == Qt::WheelFocus && valueControlOf(&widget) == &widget)
            widget.setFocusPolicy(Qt::StrongFocus);
    }

    // A plain scrolled area only carries its content, whose controls take the keys (and leave it
    // the arrows and page keys): as a Tab stop of its own it would be one that shows nothing.
    static void noTabStop(QWidget& widget)
    {
        if (widget.metaObject() == &QScrollArea::staticMetaObject)
            widget.setFocusPolicy(Qt::NoFocus);
    }

    // The drop-down or spin box the user put the keys on: a click on it, or Tab with the ring
    // showing. Keys that arrive by any other way (a control that went and handed them on, a
    // page that placed them) leave the wheel to the page, as no ring shows where they are.
    void followFocus(QWidget& widget, Qt::FocusReason reason)
    {
        // Back from the control's own list or from another window: it keeps what it had.
        if (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason
            || widget.window()->windowType() == Qt::Popup)
            return;
        QWidget* control = valueControlOf(&widget);
        const bool chosen = reason == Qt::MouseFocusReason
            || ((reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) && FocusHighlight::keyboardMode());
        m_wheelOwner = control && chosen ? control : nullptr;
    }

    // A press elsewhere in the control's window (a switch that takes no keys) ends its hold on
    // the wheel: the user has moved on, though the keys stayed where they were.
    void pressed(QWidget& receiver)
    {
        QWidget* owner = m_wheelOwner.data();
        if (owner && &receiver != owner && !owner->isAncestorOf(&receiver) && receiver.window() == owner->window())
            m_wheelOwner = nullptr;
    }

    bool wheel(QWidget& widget, QWheelEvent& event)
    {
        QWidget* control = valueControlOf(&widget);
        if (!control || (holdsFocus(*control) && control == m_wheelOwner.data()))
            return false;
        // The page under the pointer scrolls on; the control's value stays as the user left it.
        if (QAbstractScrollArea* area = scrollAreaAbove(control)) {
            QWidget* viewport = area->viewport();
            QWheelEvent forwarded(widget.mapTo(viewport, event.position().toPoint()), event.globalPosition(),
                event.pixelDelta(), event.angleDelta(), event.buttons(), event.modifiers(), event.phase(),
                event.inverted(), event.source(), event.pointingDevice());
            QCoreApplication::sendEvent(viewport, &forwarded);
        }
        return true;
    }

    // The wheel moves the rows under a pointer that stays where it is, and Qt tells a widget that
    // the pointer came or went only when the pointer moves: the hover tint would stay on the row
    // that was under it before. Once the scroll has been done, a move to where the pointer is
    // gives the tint to the row under it now, as the smallest nudge of the mouse would.
    void hoverAfterScroll(QWidget& receiver)
    {
        m_scrolledWindow = receiver.window();
        if (m_hoverQueued)
            return;
        m_hoverQueued = true;
        QTimer::singleShot(0, this, [this] {
            m_hoverQueued = false;
            hoverAgain(m_scrolledWindow.data());
        });
    }

    static void hoverAgain(QWidget* window)
    {
        // A press holds the pointer's widget (a dragged scroll bar) until it is let go.
        if (!window || !window->isVisible() || QGuiApplication::mouseButtons() != Qt::NoButton)
            return;
        QWindow* handle = window->windowHandle();
        const QPoint global = QCursor::pos();
        const QPoint local = window->mapFromGlobal(global);
        if (!handle || !window->rect().contains(local))
            return;
        QMouseEvent move(QEvent::MouseMove, QPointF(local), QPointF(local), QPointF(global), Qt::NoButton, Qt::NoButton,
            QGuiApplication::keyboardModifiers(), QPointingDevice::primaryPointingDevice());
        QCoreApplication::sendEvent(handle, &move);
    }

    static bool pageKey(QWidget& receiver, QKeyEvent& event)
    {
        if (!isPageKey(event))
            return false;
        // Key events pass the filter again at every parent they travel to: only their first
        // receiver, the focus (or the window without one), counts.
        QWidget* window = receiver.window();
        QWidget* focused = window->focusWidget();
        if (focused ? &receiver != focused : &receiver != window)
            return false;
        if (usesPageKeys(&receiver))
            return false;
        for (QWidget* w = &receiver; w && !w->isWindow(); w = w->parentWidget()) {
            // Inside a page: the key travels up to it on its own.
            if (auto* area = qobject_cast<QAbstractScrollArea*>(w); area && scrollsVertically(*area))
                return false;
        }
        QAbstractScrollArea* page = pageOfWindow(*window);
        if (!page)
            return false;
        page->verticalScrollBar()->triggerAction(event.matches(QKeySequence::MoveToNextPage)
                ? QAbstractSlider::SliderPageStepAdd
                : QAbstractSlider::SliderPageStepSub);
        return true;
    }

    QPointer<QWidget> m_scrolledWindow;
    bool m_hoverQueued = false;
    QPointer<QWidget> m_wheelOwner;
};

} // namespace

void installScrollInput(QApplication& application)
{
    if (application.findChild<ScrollInput*>(QStringLiteral("tarlex-scroll-input"), Qt::FindDirectChildrenOnly))
        return;
    auto* input = new ScrollInput(&application);
    application.installEventFilter(input);
    QObject::connect(
        &application, &QApplication::focusChanged, input, [](QWidget*, QWidget* now) { keepInSight(now); });
}

} // namespace tarlex::ui
