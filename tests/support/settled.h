#pragma once

// Waits for the program to come to rest rather than for a length of time: a pause that was
// long enough on an idle machine is too short on a loaded one and too long on both. The
// program is at rest when nothing is left on Qt's global pool, the watched reads started so
// far (when a connection's hub is named) have handed their results over, and what the test
// watches (the windows' widgets and their places, the keys, a page's scroll) reads the same at
// two checks a frame apart, with the events posted meanwhile run.
//
// A program timer that has not fired yet (a search's debounce) is no unrest here: wait for
// what it does instead.

#include "data/db/watch_hub.h"
#include "support/at_rest.h"

#include <QAbstractAnimation>
#include <QApplication>
#include <QDeadlineTimer>
#include <QHashFunctions>
#include <QString>
#include <QThread>
#include <QThreadPool>
#include <QWidget>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace tarlex::test {

// What the program's windows show, as far as a wait needs to tell a change: each visible
// window and widget with its place and size, which widget has the keys, and the time of each
// animation that runs (a fade changes no place, but its time moves on while it runs). A page
// scrolled, laid out again, built anew or given another text of another width reads otherwise.
inline QString windowsShape()
{
    size_t seed = qHashMulti(0, reinterpret_cast<quintptr>(QApplication::focusWidget()));
    int shown = 0;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (!top->isVisible())
            continue;
        for (const QAbstractAnimation* animation : top->findChildren<QAbstractAnimation*>())
            if (animation->state() == QAbstractAnimation::Running)
                seed = qHashMulti(seed, reinterpret_cast<quintptr>(animation), animation->currentTime());
        const auto add = [&](const QWidget* widget) {
            const QRect box = widget->geometry();
            seed = qHashMulti(seed, reinterpret_cast<quintptr>(widget), box.x(), box.y(), box.width(), box.height());
            ++shown;
        };
        add(top);
        for (const QWidget* widget : top->findChildren<QWidget*>())
            if (widget->isVisible())
                add(widget);
    }
    return QStringLiteral("%1 widgets, %2").arg(shown).arg(quint64(seed), 0, 16);
}

namespace settled_detail {

// The read workers a hub runs heavy reads on (watch_hub.cpp): a barrier holds them all.
inline constexpr int kReadWorkers = 2;

struct Meeting {
    std::mutex mutex;
    std::condition_variable arrived;
    int count = 0;
};

// One read of a barrier: it holds its worker until every worker holds one of them, so that
// no read started before the barrier still runs once they have all met.
class BarrierRead final : public detail::WatchEntry {
public:
    BarrierRead(std::shared_ptr<Meeting> meeting, int timeoutMs)
        : WatchEntry({}, ReadWeight::heavy)
        , m_meeting(std::move(meeting))
        , m_timeoutMs(timeoutMs)
    {
    }
    void runOn(Database&) noexcept override
    {
        std::unique_lock lock(m_meeting->mutex);
        ++m_meeting->count;
        m_meeting->arrived.notify_all();
        m_met = m_meeting->arrived.wait_for(
            lock, std::chrono::milliseconds(m_timeoutMs), [this] { return m_meeting->count >= kReadWorkers; });
    }
    void failWith(std::exception_ptr) noexcept override { }
    void deliver() override { m_delivered = true; }

    bool met() const { return m_met; }
    bool delivered() const { return m_delivered; }

private:
    std::shared_ptr<Meeting> m_meeting;
    int m_timeoutMs;
    bool m_met = false; // written on the worker before the result is posted back
    bool m_delivered = false;
};

} // namespace settled_detail

// Whether every watched read that `hub` started before this call has run and handed its
// result over, within `timeoutMs`. A read's result comes back as a posted call, in the order
// the reads ended; the barrier's reads end after all of those and are handed over after them.
inline bool readsHandedOver(WatchHub& hub, int timeoutMs = 5000)
{
    if (!hub.readsOffThread())
        return true; // heavy reads run at once on this thread
    auto meeting = std::make_shared<settled_detail::Meeting>();
    std::vector<std::shared_ptr<settled_detail::BarrierRead>> reads;
    for (int i = 0; i < settled_detail::kReadWorkers; ++i) {
        reads.push_back(std::make_shared<settled_detail::BarrierRead>(meeting, timeoutMs));
        hub.request(reads.back());
    }
    const QDeadlineTimer deadline(timeoutMs);
    const auto handedOver = [&] {
        for (const auto& read : reads)
            if (!read->delivered())
                return false;
        return true;
    };
    while (!handedOver()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::usleep(200);
    }
    for (const auto& read : reads)
        if (!read->met())
            return false;
    return true;
}

// Runs events until the program is at rest (see above): `state` reads the same at two checks
// a frame apart, with Qt's global pool idle and, when `reads` is given, its watched reads
// handed over at each check. False when it does not come to rest within `timeoutMs`: a bound
// for a window that never rests, which a page that rests at once on an idle machine can take
// a good part of on two cores shared by six tests.
inline bool waitUntilSettled(
    const std::function<QString()>& state = windowsShape, WatchHub* reads = nullptr, int timeoutMs = 20000)
{
    const QDeadlineTimer deadline(timeoutMs);
    QString before;
    bool first = true;
    for (;;) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        bool busy = QThreadPool::globalInstance()->activeThreadCount() > 0;
        if (reads && !readsHandedOver(*reads, int(std::max<qint64>(1, deadline.remainingTime()))))
            busy = true;
        const QString now = state();
        if (!busy && !first && now == before)
            return true;
        if (deadline.hasExpired())
            return false;
        first = false;
        before = now;
        runForAFrame();
    }
}

} // namespace tarlex::test
