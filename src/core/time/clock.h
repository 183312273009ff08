#pragma once

#include <QDateTime>

#include <cstdint>

class QTimeZone;

namespace tarlex {

// The wall clock that rules read the time from. Rules take it as a parameter or at
// construction, never from the system: the application hands in its corrected clock,
// tests a settable one.
class Clock {
public:
    virtual ~Clock() = default;

    // Unix time in milliseconds.
    virtual int64_t nowMillis() const = 0;
    // The same moment as a UTC date and time.
    QDateTime now() const;
};

// The device's own clock, uncorrected.
class SystemClock final : public Clock {
public:
    int64_t nowMillis() const override;
};

// A clock that stands at one moment until it is set again. Work handed to another thread
// reads the time its poster read, so that every stamp of one piece of work is one moment.
class PostedClock final : public Clock {
public:
    explicit PostedClock(int64_t now = 0)
        : m_now(now)
    {
    }
    int64_t nowMillis() const override { return m_now; }
    void set(int64_t now) { m_now = now; }

private:
    int64_t m_now;
};

// One shared device clock, for the edges that open the application's parts before the
// application's clock exists.
const Clock& systemClock();

// The machine's own zone, for the few readings that mean this device's clock rather than
// the store's (a store time goes through the store's own zone rules). A machine without a
// usable zone database (no tzdata, no /etc/localtime, or a TZ that names no zone) has an
// invalid system zone; it then reads as UTC, never as a refusal.
QTimeZone machineTimeZone();

} // namespace tarlex
