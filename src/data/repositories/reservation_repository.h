#pragma once

// Table reservations of a restaurant store: booked from the reservation form, moved on from
// the reservation cards (seated, no-show, cancelled), read for the calendar, the upcoming
// list and the next booking of a table. No two active bookings of one table overlap on this
// device; the writes refuse while the store has reservations switched off.

#include "data/repositories/repo_support.h"
#include "data/repositories/reservation_models.h"

#include <QDateTime>

#include <functional>
#include <memory>
#include <optional>

namespace tarlex {

class ReservationRepository final {
public:
    // The writes act for the session's member, who must hold "pos.checkout"; nobody signed
    // in, or a member unknown or deactivated, is refused with "forbidden".
    explicit ReservationRepository(
        AppDatabase& database, AppClock* clock = nullptr, const SessionActor* session = nullptr);

    // The store has reservations on and its trade has the tables module.
    bool enabled();
    // Creates or changes a booking; saving never changes its status.
    ReservationRow save(const ReservationDraft& draft, const std::optional<QString>& userId);
    // "seated", "noshow" or "cancelled". A booking is never set back to "booked", and one
    // that was cancelled or not shown up for stays so.
    void setStatus(const QString& reservationId, const QString& statusKey);

    // Starting in [from, to), by start then id; those of deleted tables left out.
    std::vector<ReservationView> inRange(
        const QDateTime& from, const QDateTime& to, const std::optional<std::vector<QString>>& statuses = std::nullopt);
    Watch<std::vector<ReservationView>> watchRange(
        const QDateTime& from, const QDateTime& to, WatchListener<std::vector<ReservationView>> listener);
    // Booked or seated only.
    std::vector<ReservationView> upcoming(const QDateTime& from, const QDateTime& to);
    Watch<std::vector<ReservationView>> watchUpcoming(
        const QDateTime& from, const QDateTime& to, WatchListener<std::vector<ReservationView>> listener);
    // The table's next active booking that has not ended, at the time of each change.
    Watch<std::optional<ReservationRow>> watchNextFor(
        const QString& tableId, WatchListener<std::optional<ReservationRow>> listener);

    // Of the booked or seated rows not ended at `time`, the one starting first.
    static std::optional<ReservationRow> nextOf(const std::vector<ReservationRow>& rows, const QDateTime& time);

private:
    void requireRight() const;
    void requireFree(const QString& id, const QString& tableId, const QDateTime& start, int64_t durationMin);
    std::optional<ReservationRow> byId(const QString& id);

    RepoContext m_ctx;
    AppDatabase& m_app;
};

} // namespace tarlex
