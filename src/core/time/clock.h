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

// One shared device clock, for the edges that open the application's parts before the
// application's clock exists.
const Clock& systemClock();

// The machine's own zone, for the few readings that mean this device's clock rather than
// the store's (a store time goes through the store's own zone rules). A machine without a
// usable zone database (no tzdata, no /etc/localtime, or a TZ that names no zone) has an
// invalid system zone; it then reads as UTC, never as a refusal.
QTimeZone machineTimeZone();

} // namespace tarlex
