#pragma once

#include "core/time/clock.h"
#include "core/time/monotonic_clock.h"

#include <functional>
#include <memory>
#include <optional>

namespace tarlex {

// The device's wall clock corrected by the offset to the cloud service's clock: the one
// time source of everything the application stamps or compares. The offset is forgotten as
// soon as the wall clock has moved apart from a monotonic stopwatch by more than two
// minutes since it was adopted, because it was measured against the wall clock as it was.
// The check runs lazily on every read; there is no timer. One event loop, no lock.
class AppClock final : public Clock {
public:
    // The system clock and a stopwatch started now.
    AppClock();
    // Both sources must outlive the clock.
    AppClock(const Clock& wall, const MonotonicClock& elapsed);
    AppClock(const AppClock&) = delete;
    AppClock& operator=(const AppClock&) = delete;

    // The wall time plus the offset (after the jump check).
    int64_t nowMillis() const override;

    // Server time minus device time; positive when the server is ahead.
    int64_t offsetMs() const;
    // True when the offset was measured from the server in this run of the program.
    bool hasServerTime() const;

    // An offset the sync engine has just measured.
    void adoptServerOffset(int64_t offsetMs);
    // An offset read back from storage at start-up; none clears the offset.
    void adoptStoredOffset(std::optional<int64_t> offsetMs);
    // Offset 0, no server time; does not run onOffsetDropped.
    void clearOffset();

    // Run after a wall-clock jump made the clock forget its offset (the key-value store
    // deletes its stored copy then).
    void setOnOffsetDropped(std::function<void()> callback) { m_onOffsetDropped = std::move(callback); }

    // A stored offset counts while it is at most a day old, or up to two minutes ahead of the
    // device clock: now - measured within [-120 s, +24 h], both ends included.
    static bool storedOffsetUsable(int64_t nowMillis, int64_t measuredMillis);
    static bool storedOffsetUsable(const QDateTime& now, const QDateTime& measured);

    static constexpr int64_t maxJumpMs = 120000;

private:
    struct Reference {
        int64_t monotonicMs;
        int64_t wallMs;
    };
    void adopt(int64_t offsetMs, bool fromServer);
    void dropIfWallClockJumped() const;
    int64_t monotonicMs() const { return m_elapsed->elapsedMicros() / 1000; }

    std::unique_ptr<Stopwatch> m_ownStopwatch;
    const Clock* m_wall;
    const MonotonicClock* m_elapsed;
    mutable int64_t m_offsetMs = 0;
    mutable bool m_hasServerTime = false;
    mutable std::optional<Reference> m_reference;
    std::function<void()> m_onOffsetDropped;
};

} // namespace tarlex
