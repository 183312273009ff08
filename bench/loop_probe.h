#pragma once

// The longest stretch the event loop was held: a zero-interval timer notes each turn it gets,
// so work that keeps the loop from turning shows as a gap between two of its runs.

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <algorithm>

namespace tarlex::bench {

class LoopGapProbe {
public:
    LoopGapProbe()
    {
        m_clock.start();
        m_last = m_clock.nsecsElapsed();
        m_timer.setInterval(0);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            m_longestMs = std::max(m_longestMs, static_cast<double>(now - m_last) / 1e6);
            m_last = now;
        });
        m_timer.start();
    }

    // Starts a new stretch to measure from now.
    void restart()
    {
        m_longestMs = 0;
        m_last = m_clock.nsecsElapsed();
    }
    // The longest gap since the last restart, in milliseconds.
    double longestMs() const { return m_longestMs; }
    void stop() { m_timer.stop(); }

private:
    QElapsedTimer m_clock;
    QTimer m_timer;
    qint64 m_last = 0;
    double m_longestMs = 0;
};

} // namespace tarlex::bench
