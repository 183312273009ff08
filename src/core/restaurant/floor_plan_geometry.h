#pragma once

// The rules for where tables and fixtures stand on an area's floor plan. Every plan is
// 1000 x 1000 units whatever its drawn shape: x and w count thousandths of its width from
// the left, y and h thousandths of its height from the top. A table is 120 to 500 units
// wide and high, a fixture 10 to 1000; both snap to a grid of 10.

#include <QString>

#include <cstdint>
#include <optional>

namespace tarlex::tables {

inline constexpr int64_t kPlanSize = 1000;
inline constexpr int64_t kGrid = 10;
inline constexpr int64_t kMinTableSize = 120;
inline constexpr int64_t kMaxTableSize = 500;
inline constexpr int64_t kMinFixtureSize = 10;
inline constexpr int64_t kMaxFixtureSize = kPlanSize;

struct PlanRect {
    // The top-left corner. Fractional only while a drag is computed; a fitted rectangle
    // holds whole units inside the plan, which is what the database stores.
    double x = 0;
    double y = 0;
    int64_t w = 0;
    int64_t h = 0;

    // "PlanRect(x: 880, y: 0, w: 120, h: 500)"
    QString toString() const;
    friend bool operator==(const PlanRect&, const PlanRect&) = default;
};

// The nearest multiple of 10, halves towards positive infinity (-5 -> 0, 5 -> 10,
// -15 -> -10); 0 for NaN and the infinities.
int64_t snapToGrid(double value);

// A table's rectangle snapped, w and h within 120 to 500, then its position kept inside
// the plan; the sizes are limited first, so the position limits use the final sizes.
PlanRect clampToPlan(const PlanRect& rect);
// The same for a fixture, with w and h within 10 to 1000.
PlanRect fitFixtureRect(const PlanRect& rect);

// Four new tables per row, 140 x 140; not clamped.
PlanRect initialPlacement(int64_t index);
// Where a new table goes when its area already has `liveTables` live tables: the initial
// placement kept inside the plan.
PlanRect newTableRect(int64_t liveTables);

// One of "bar", "wall", "door", "plant", "stairs"; any other kind becomes "bar".
QString newFixtureKind(const QString& requested);
bool isFixtureKind(const QString& kind);
// A bar or a wall starts at 300 x 60, every other kind at 120 x 120, placed by the
// number of live fixtures of the area like a new table and kept inside the plan.
PlanRect newFixtureRect(const QString& kind, int64_t liveFixtures);

// The requested rotation reduced to 0..359; only 0, 90, 180 and 270 are kept, any other
// angle is stored as 0.
int64_t storedRotation(int64_t requested);

// "rect" or "circle"; another shape becomes "rect" for a new table and leaves the stored
// shape of an edited table unchanged.
QString newTableShape(const QString& requested);
QString editedTableShape(const QString& requested, const QString& stored);

// Seats kept within 1 to 99.
int64_t clampSeats(int64_t seats);

// The sort order of a new area: 10 above the highest of its store's areas (deleted ones
// counted), 10 for the first.
int64_t nextAreaSortOrder(std::optional<int64_t> highest);

} // namespace tarlex::tables
