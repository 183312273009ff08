#include "ui/frame_clock.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QWidget>

namespace tarlex::ui {

namespace {

// Notes when the window begins each frame: the window's update request is the event in which
// Qt paints its widgets.
class FrameWatch final : public QObject {
public:
    explicit FrameWatch(QWidget& window)
        : QObject(&window)
    {
        setObjectName(QStringLiteral("frame-watch"));
        window.installEventFilter(this);
    }

    std::chrono::nanoseconds intoFrame() const
    {
        if (!m_started.isValid())
            return std::chrono::nanoseconds(0);
        const std::chrono::nanoseconds into(m_started.nsecsElapsed());
        // Longer than any frame: the paint asking is not part of the frame that was begun last.
        return into < kLongestFrame ? into : std::chrono::nanoseconds(0);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == parent() && event->type() == QEvent::UpdateRequest)
            m_started.start();
        return false;
    }

private:
    static constexpr std::chrono::milliseconds kLongestFrame { 100 };
    QElapsedTimer m_started;
};

FrameWatch* watchOf(const QWidget& window)
{
    return window.findChild<FrameWatch*>(QStringLiteral("frame-watch"), Qt::FindDirectChildrenOnly);
}

} // namespace

void watchFrames(QWidget& widget)
{
    QWidget* window = widget.window();
    if (window != nullptr && watchOf(*window) == nullptr)
        new FrameWatch(*window);
}

std::chrono::nanoseconds timeIntoFrame(const QWidget& widget)
{
    const QWidget* window = widget.window();
    const FrameWatch* watch = window != nullptr ? watchOf(*window) : nullptr;
    return watch != nullptr ? watch->intoFrame() : std::chrono::nanoseconds(0);
}

} // namespace tarlex::ui
