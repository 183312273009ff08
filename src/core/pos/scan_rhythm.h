#pragma once

// The timing rules that tell a keyboard-wedge scanner's burst from a person typing. A
// scanner sends its keys at most `gap` apart (its speed setting's key gap); a person is
// slower and irregular.

#include <QStringList>
#include <QStringView>

#include <chrono>
#include <optional>
#include <vector>

namespace tarlex {

struct ScanRhythm {
    using Time = std::chrono::microseconds;

    // The pause after which buffered keys no longer belong to the same burst:
    // max(10 × gap, 400 ms).
    static Time restartGap(Time gap);
    // True when there is no previous key, the time runs backwards or the pause exceeds the
    // restart gap.
    static bool restarts(std::optional<Time> previous, Time time, Time gap);
    // The end key (Enter) came at most the restart gap after the last key, and not before it.
    static bool endInTime(Time last, Time time, Time gap);
    // Where a scan starts in the buffered keys (one character per key, with its time), or
    // none when the keys were no scan. Fewer than four keys are never a scan; keys after the
    // last long pause (above 3 × gap) are the scan when at least four of them came with a
    // mean interval of at most 1.5 × gap; slow first keys stay in the code when the whole
    // buffer is a retail code at that mean interval.
    static std::optional<int> scanStart(const std::vector<Time>& times, const QStringList& chars, Time gap);
    // The same with one character per key in one text.
    static std::optional<int> scanStart(const std::vector<Time>& times, QStringView chars, Time gap);
};

} // namespace tarlex
