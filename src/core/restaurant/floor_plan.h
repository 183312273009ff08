#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

// Floor-plan geometry and the till's view of tables. The plan is 1000 x 1000 units with
// a grid of 10; a table is 120 to 500 units wide and high.
namespace tarlex::tables {

inline constexpr int64_t kPlanSize = 1000;
inline constexpr int64_t kGrid = 10;
inline constexpr int64_t kMinTableSize = 120;
inline constexpr int64_t kMaxTableSize = 500;

struct PlanRect {
    double x = 0; // top-left corner; fractional only while a move is computed
    double y = 0;
    int64_t w = 0;
    int64_t h = 0;

    // "PlanRect(x: 880, y: 0, w: 120, h: 500)"
    QString toString() const;
    friend bool operator==(const PlanRect&, const PlanRect&) = default;
};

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

// The nearest multiple of 10, halves towards positive infinity (-5 -> 0, 5 -> 10);
// 0 for NaN and the infinities.
int64_t snapToGrid(double value);
// Sizes snapped and limited first, then the position kept inside the plan.
PlanRect clampToPlan(const PlanRect& rect);
// Four new tables per row, 140 x 140; not clamped.
PlanRect initialPlacement(int64_t index);

// Free without a bill; occupied with one, with the whole minutes since it was opened
// (never below 0; none when a time cannot be read).
TableView viewTable(const TableInfo& info, const QString& nowIso);

// The booked or seated reservation with the earliest start that has not ended yet.
std::optional<Reservation> nextReservation(const std::vector<Reservation>& reservations, const QString& nowIso);

} // namespace tarlex::tables
