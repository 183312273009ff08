#pragma once

// The keys a keyboard-wedge listener has collected since the last pause, and the decision at
// the end key (or at the end pause) whether they were a scanner's burst. The key gap is fixed
// when the buffer is made; a listener makes a fresh buffer when the speed changes.

#include "core/pos/scan_rhythm.h"

#include <QString>

#include <chrono>
#include <optional>
#include <vector>

namespace tarlex::scanner {

class WedgeBuffer {
public:
    using Time = ScanRhythm::Time;
    // A burst longer than this is no code; collection starts again after a pause or an end key.
    static constexpr int kCapacity = 4096;

    explicit WedgeBuffer(Time maxGap);

    Time maxGap() const { return m_maxGap; }
    // Adds one character typed at `time`; true when the key looks like the start of a new
    // burst (a restart or a slow gap before it). An empty character changes nothing.
    bool addChar(const QString& character, Time time);
    // The same for one character; takes constant time and, once the buffer has grown to a
    // burst's length, allocates nothing.
    bool addChar(QChar character, Time time);
    // The end key at `time`: the code when it came in time after the last key, else none
    // (the buffer is emptied either way).
    std::optional<QString> enter(Time time);
    // What enter(time) would answer, without changing the buffer.
    std::optional<QString> peekEnter(Time time) const;
    // The code of the buffered keys, or none; the buffer is emptied.
    std::optional<QString> flush();
    void reset();

    int buffered() const { return static_cast<int>(m_chars.size()); }
    bool overflow() const { return m_overflow; }

private:
    std::optional<QString> codeOfBuffer() const;

    Time m_maxGap;
    // One character per key, beside the key times.
    QString m_chars;
    std::vector<Time> m_times;
    std::optional<Time> m_last;
    bool m_overflow = false;
};

} // namespace tarlex::scanner
