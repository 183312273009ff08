#pragma once

// The rules the floor-plan writers keep for positions, sizes, rotations and kinds. Every
// area's plan is 1000 x 1000 units whatever its drawn shape: x and w count thousandths
// of its width from the left, y and h thousandths of its height from the top.

#include <QString>

#include <cstdint>
#include <optional>

namespace tarlex::floor_plan {

constexpr int64_t kPlanSize = 1000;
constexpr int64_t kGrid = 10;

struct PlanRect {
    int64_t x = 0;
    int64_t y = 0;
    int64_t w = 0;
    int64_t h = 0;
    bool operator==(const PlanRect&) const = default;
};

// The nearest multiple of the grid, halves upward (5 -> 10, -5 -> 0, -15 -> -10).
int64_t snapToGrid(int64_t value);

// Snapped, w and h within 120 to 500, and the whole rectangle inside the plan.
PlanRect fitTableRect(const PlanRect& requested);
// Snapped, w and h within 10 to 1000, and the whole rectangle inside the plan.
PlanRect fitFixtureRect(const PlanRect& requested);

// Where a new table goes when its area already has `liveTables` live tables: four per
// row, 140 x 140, then fitted like any table.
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

} // namespace tarlex::floor_plan
