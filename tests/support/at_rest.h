#pragma once

// Waiting for the program to come to rest rather than for a length of time: a busy machine
// takes longer, an idle one is done at once, and a wait that never ends fails loudly.

#include <QAbstractAnimation>
#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGraphicsEffect>
#include <QRect>
#include <QThread>
#include <QThreadPool>
#include <QWidget>

#include <cstdint>
#include <utility>
#include <vector>

namespace tarlex::test {

// One frame of the screen: the unit the program's own paint and layout work comes in.
inline constexpr int kFrameMs = 16;

// Runs the event loop for about a frame, with whatever is posted or falls due meanwhile.
inline void runForAFrame()
{
    const QDeadlineTimer frame(kFrameMs);
    do {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::usleep(200);
    } while (!frame.hasExpired());
}

// Where the program stands as a user sees it: the widget with the keys, and every visible
// widget of every visible window with its place there. A page built anew, a widget gone or
// moved, a sheet sliding, or the keys handed on all read differently; so does every look while
// an animation of a set length runs on a window (a fade changes no place, and what it fades
// out is removed when it ends).
struct Scene {
    const QWidget* keys = nullptr;
    std::vector<std::pair<const QWidget*, QRect>> shown;
    std::uint64_t moving = 0; // a new number at each look while something moves, else 0

    friend bool operator==(const Scene&, const Scene&) = default;
};

// Whether an animation that ends by itself runs under `owner` (an endless one, a spinner's,
// never comes to rest and is left out).
inline bool animating(const QObject& owner)
{
    for (const QAbstractAnimation* animation : owner.findChildren<QAbstractAnimation*>()) {
        if (animation->state() == QAbstractAnimation::Running && animation->totalDuration() >= 0)
            return true;
    }
    return false;
}

inline Scene scene()
{
    static std::uint64_t looks = 0;
    Scene now;
    now.keys = QApplication::focusWidget();
    bool moving = false;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (!top->isVisible())
            continue;
        now.shown.emplace_back(top, top->geometry());
        moving = moving || animating(*top);
        for (QWidget* child : top->findChildren<QWidget*>()) {
            if (!child->isVisible())
                continue;
            now.shown.emplace_back(child, QRect(child->mapTo(top, QPoint(0, 0)), child->size()));
            // An effect's fade belongs to the effect, which need not be the widget's child.
            if (const QGraphicsEffect* effect = child->graphicsEffect())
                moving = moving || animating(*effect);
        }
    }
    if (moving)
        now.moving = ++looks;
    return now;
}

// Whether a job of Qt's pool (a picture decoded, a preview drawn) keeps the program from rest.
enum class PoolJobs { wait, ignore };

// Runs events until `look()` reads the same at `frames` frame ticks in a row after the first,
// with what was queued meanwhile run (and, unless told to ignore it, no job of Qt's pool under
// way); false when that did not come within `ms`.
template <class Look> bool atRest(Look look, int ms = 10000, int frames = 3, PoolJobs pool = PoolJobs::wait)
{
    const QDeadlineTimer deadline(ms);
    auto last = look();
    int still = 0;
    while (!deadline.hasExpired()) {
        runForAFrame();
        auto now = look();
        const bool idle = pool == PoolJobs::ignore || QThreadPool::globalInstance()->activeThreadCount() == 0;
        if (idle && now == last) {
            if (++still >= frames)
                return true;
        } else {
            still = 0;
            last = std::move(now);
        }
    }
    return false;
}

// The windows at rest: the keys and every shown widget in the same place over a few frames.
inline bool sceneAtRest(int ms = 10000)
{
    return atRest([] { return scene(); }, ms);
}

// A screen test's step done, as a running loop would finish it: what was queued run, what was
// put aside with deleteLater deleted (so that a widget found by name is the live one), and the
// windows the same at two frame ticks in a row. A job held on purpose on Qt's pool does not
// hold this up.
inline bool stepDone(int ms = 5000)
{
    const auto look = [] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return scene();
    };
    return atRest(look, ms, 1, PoolJobs::ignore);
}

} // namespace tarlex::test
