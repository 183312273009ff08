/*
 * Classifies key presses by their distance in time from the previous one. feed keeps a count of
 * the current fast run and the time of its last key; a slow key starts the count again at 1, and
 * Enter ends the run.
 */
#include "platform/scanner/key_burst_guard.h"

#include <QElapsedTimer>
#include <QKeyEvent>

namespace tarlex::scanner {

std::chrono::microseconds monotonicKeyTime()
{
    static QElapsedTimer watch = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return std::chrono::microseconds(watch.nsecsElapsed() / 1000);
}

KeyBurstGuard::KeyBurstGuard(BurstClock clock, BurstGap maxGap)
    : m_clock(clock ? std::move(clock) : BurstClock(&monotonicKeyTime))
    , m_maxGap(maxGap)
{
}

KeyBurst KeyBurstGuard::feed(const QKeyEvent& event)
{
    if (event.type() != QEvent::KeyPress) {
        return KeyBurst::other;
    }
    const bool enter = event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter;
    const QString text = event.text();
    // Texts that start with a control character, such as Tab or Escape, do not count as printable.
    const bool printable = !enter && !text.isEmpty() && text.at(0).unicode() > 31;
    if (!enter && !printable) {
        // Shift and the lock keys are part of typing a character; a repeat is no new key.
        const bool keeps = event.key() == Qt::Key_Shift || event.key() == Qt::Key_CapsLock
            || event.key() == Qt::Key_NumLock || event.isAutoRepeat();
        if (!keeps) {
            reset();
        }
        return KeyBurst::other;
    }
    bool fast = false;
    if (event.isAutoRepeat()) {
        // A held key counts as a new start, and without a previous time the key after it cannot be
        // fast either.
        m_previous.reset();
    } else {
        const std::chrono::microseconds now = m_clock();
        if (m_previous) {
            const std::chrono::microseconds gap = now - *m_previous;
            // A gap equal to the limit is still fast; a clock running backwards is not.
            fast = gap.count() >= 0 && gap <= (m_maxGap ? m_maxGap() : kNormalMaxGap);
        }
        m_previous = now;
    }
    // At the normal limit, characters at 0, 10, 20 and 30 ms give start, fast, scan and drop, and
    // Enter at 40 ms gives scanEnter.
    m_count = fast ? m_count + 1 : 1;
    if (enter) {
        const KeyBurst verdict = fast && m_count > 1 ? KeyBurst::scanEnter : KeyBurst::enter;
        reset();
        return verdict;
    }
    switch (m_count) {
    case 1:
        return KeyBurst::start;
    case 2:
        return KeyBurst::fast;
    case 3:
        return KeyBurst::scan;
    default:
        return KeyBurst::drop;
    }
}

void KeyBurstGuard::reset()
{
    m_count = 0;
    m_previous.reset();
}

} // namespace tarlex::scanner
