#pragma once

// The time a reservation holds its table: [start, start + duration). Two active
// reservations (tables::isActiveReservationStatus) of one table may not overlap; windows
// that only touch do not.

#include <QDateTime>

#include <cstdint>

namespace tarlex {

// Whether [startA, startA + minutesA) and [startB, startB + minutesB) share an instant.
// A window of no or negative length holds nothing.
bool reservationWindowsOverlap(const QDateTime& startA, int64_t minutesA, const QDateTime& startB, int64_t minutesB);

} // namespace tarlex
