#pragma once

#include "core/restaurant/floor_plan_geometry.h" // the plan the tables stand on

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

// The till's view of tables and their next reservations.
namespace tarlex::tables {

// The open bill of a table.
struct OpenBill {
    QString openedAt; // ISO 8601, UTC
    int64_t totalMinor = 0;

    friend bool operator==(const OpenBill&, const OpenBill&) = default;
};

struct TableInfo {
    QString id;
    QString name;
    int64_t seats = 0;
    QString areaId;
    std::optional<OpenBill> openBill;

    friend bool operator==(const TableInfo&, const TableInfo&) = default;
};

// viewTable gives only free and occupied; reserved is for screens that mark a table
// held for a reservation.
enum class TableState { free, occupied, reserved };

struct TableView : TableInfo {
    TableState state = TableState::free;
    std::optional<int64_t> minutesOpen;

    friend bool operator==(const TableView&, const TableView&) = default;
};

// The minimal reservation for choosing a table's next one.
struct Reservation {
    QString id;
    QString startsAt; // ISO 8601, UTC
    int64_t durationMin = 0;
    QString status;

    friend bool operator==(const Reservation&, const Reservation&) = default;
};

// Free without a bill; occupied with one, with the whole minutes since it was opened
// (never below 0; none when a time cannot be read).
TableView viewTable(const TableInfo& info, const QString& nowIso);

// A reservation holds its table while it is "booked" or "seated".
bool isActiveReservationStatus(const QString& status);

// The booked or seated reservation with the earliest start that has not ended yet.
std::optional<Reservation> nextReservation(const std::vector<Reservation>& reservations, const QString& nowIso);

} // namespace tarlex::tables
