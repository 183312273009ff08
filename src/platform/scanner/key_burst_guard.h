#pragma once

// Keeps a keyboard-wedge scanner's burst out of a field that a person types into: each key
// is judged by how fast it follows the one before, so that the field can undo a burst once
// its third fast key shows it is one. The till's amount and name fields use it; the till's
// own burst detector (pos::KeyBurst) is a different thing with rules of its own.

#include <QString>

#include <chrono>
#include <functional>
#include <optional>

class QKeyEvent;

namespace tarlex::scanner {

// What a key is, seen from the guard: the first printable key of a run, the second one
// following fast, the third (a scan), every further fast one, Enter closing a fast run, any
// other Enter, and keys that type nothing.
enum class KeyBurst { start, fast, scan, drop, enter, scanEnter, other };

// Monotonic time, counted from any fixed start.
using BurstClock = std::function<std::chrono::microseconds()>;
// The longest gap between two keys of a scanner: the speed of the scanner settings in force,
// read at every key.
using BurstGap = std::function<std::chrono::microseconds()>;

class KeyBurstGuard {
public:
    // A scanner at normal speed leaves at most this much between two keys.
    static constexpr std::chrono::microseconds kNormalMaxGap { 30'000 };

    // Without a clock the program's monotonic stopwatch is used; without a gap, normal speed.
    explicit KeyBurstGuard(BurstClock clock = {}, BurstGap maxGap = {});

    KeyBurst feed(const QKeyEvent& event);
    void reset();

private:
    BurstClock m_clock;
    BurstGap m_maxGap;
    int m_count = 0;
    std::optional<std::chrono::microseconds> m_previous;
};

// The elapsed time of one stopwatch shared by the whole program, started at its first use.
std::chrono::microseconds monotonicKeyTime();

} // namespace tarlex::scanner
