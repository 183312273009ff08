#pragma once

// The per-screen buffer of recent printable keys that decides at Enter whether they were a
// keyboard-wedge scanner's burst, and the delay of a shortcut that a scan could have
// started. Time comes from an injected monotonic clock and key timestamps, so that a test
// tells a burst from typing by synthesized events.

#include <QHash>
#include <QString>
#include <QStringList>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tarlex::app_state {
class AppTimer;
}

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::pos {

using KeyTime = std::chrono::microseconds;

// The key gap of the scanner's normal speed, for screens built before the scanner settings
// reach them.
inline constexpr KeyTime kNormalScanKeyGap { std::chrono::milliseconds(30) };
// The key gap of the speed in the scanner settings in force, read anew at every call (the
// speed may change while the till is open); the container must outlive the function.
std::function<KeyTime()> scannerKeyGap(state::ProviderContainer& container);

// At most this many keys are buffered; a scanner that never sends Enter or a key held down
// cannot grow the buffer further.
inline constexpr int kKeyBurstCapacity = 4096;

// The elapsed time of one process-wide stopwatch, started on first use.
KeyTime monotonicKeyTime();

// A scan taken out of the key stream: the search text as it was before the scan's first
// key (with the keys a person typed before it), and the scanned characters.
struct KeyScan {
    QString before;
    QString code;
    friend bool operator==(const KeyScan&, const KeyScan&) = default;
};

class KeyBurst {
public:
    // `clock` stands in for a missing event timestamp; `gap` is read anew at every use (the
    // scanner's speed can change while the till is open).
    explicit KeyBurst(
        std::function<KeyTime()> gap = [] { return kNormalScanKeyGap; },
        std::function<KeyTime()> clock = monotonicKeyTime);

    // A printable key: `textBefore` is the search text just before it, `timestamp` the
    // event's time (below 1 µs means none: the clock is read).
    void add(const QString& textBefore, const QString& character, KeyTime timestamp);
    // Enter: the scan the buffered keys were, or none; the buffer is emptied either way.
    std::optional<KeyScan> endScan(KeyTime timestamp);
    // A key that breaks a burst; the generation stays.
    void reset();

    // Consecutive printable keys each at most the gap after the one before (1 after a slower key).
    int fastRun() const { return m_fastRun; }
    // Changes with every add and every endScan, never with reset.
    int64_t generation() const { return m_generation; }
    bool overflow() const { return m_overflow; }
    int buffered() const { return static_cast<int>(m_chars.size()); }
    KeyTime gap() const { return m_gap(); }

private:
    KeyTime timeOf(KeyTime timestamp) const;
    void clearBuffer();

    std::function<KeyTime()> m_gap;
    std::function<KeyTime()> m_clock;
    std::optional<KeyTime> m_lastKeyAt;
    int m_fastRun = 0;
    QStringList m_chars;
    std::vector<KeyTime> m_times;
    QHash<int, QString> m_textBefore;
    bool m_overflow = false;
    int64_t m_generation = 0;
};

// Holds back a shortcut that a scanner's key could have started (a "+" or "?" typed as the
// first key of a burst) until the key gap has passed; the shortcut runs only when no key
// was added to the burst and no scan ended meanwhile. Only the newest deferred shortcut
// can run.
class ShortcutSettle {
public:
    // The till builds it with `mark` = the burst's generation and `wait` = the burst's gap.
    ShortcutSettle(
        std::function<int64_t()> mark, std::function<KeyTime()> wait, std::unique_ptr<app_state::AppTimer> timer);
    ~ShortcutSettle();
    ShortcutSettle(const ShortcutSettle&) = delete;
    ShortcutSettle& operator=(const ShortcutSettle&) = delete;

    void defer(std::function<void()> action);
    // Cancels a pending shortcut; later defers do nothing.
    void dispose();
    bool pending() const;

private:
    std::function<int64_t()> m_mark;
    std::function<KeyTime()> m_wait;
    std::unique_ptr<app_state::AppTimer> m_timer;
    bool m_disposed = false;
};

} // namespace tarlex::pos
