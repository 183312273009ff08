#pragma once

// The records that cross the reservation repository: the form's draft of a booking, a booking
// with its table and area as the calendar lists it, and the repository's refusals.

#include "data/db/generated/restaurant_tables.g.h"
#include "data/repositories/repo_support.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace tarlex {

// What the reservation form hands over; `id` none for a new booking.
struct ReservationDraft {
    std::optional<QString> id;
    QString tableId;
    QString guestName;
    int64_t partySize = 2;
    QDateTime startsAt;
    int64_t durationMin = 90;
    std::optional<QString> phone;
    std::optional<QString> note;
};

struct ReservationView {
    ReservationRow reservation;
    std::optional<RestaurantTableRow> table; // none when the table row is unknown
    std::optional<ServiceAreaRow> area;
    bool operator==(const ReservationView&) const = default;
};

// Reservations are switched off for the store (or its trade has no tables).
class ReservationsOffException : public TarlexError {
public:
    ReservationsOffException()
        : TarlexError(QStringLiteral("ReservationsOffException"))
    {
    }
};
// The table is booked already at that time.
class ReservationOverlapException : public TarlexError {
public:
    ReservationOverlapException()
        : TarlexError(QStringLiteral("ReservationOverlapException"))
    {
    }
};
// A refusal with one code: "forbidden" (the acting member may not book), "reservationClosed"
// (a cancelled or no-show booking keeps its status).
class ReservationException : public RepositoryException {
public:
    explicit ReservationException(QString code)
        : RepositoryException(QStringLiteral("ReservationException"), std::move(code))
    {
    }
};

} // namespace tarlex
