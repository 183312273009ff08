/*
 * Turns requested positions, sizes, angles and names into values the floor plan may store.
 * Rectangles for new and moved items run through fit, which bounds, snaps and clamps them, while
 * placed proposes the spot of a new item from a running count. The functions share no state and
 * never fail: a bad input becomes a nearby or default value.
 */
#include "data/db/table_rules/floor_plan_geometry.h"

#include "core/money/checked_math.h"

#include <algorithm>
#include <array>

namespace tarlex::floor_plan {

namespace {

constexpr int64_t kTableMin = 120;
constexpr int64_t kTableMax = 500;
constexpr int64_t kFixtureMin = 10;
constexpr int64_t kFixtureMax = kPlanSize;
constexpr int64_t kNewTableSize = 140;

// Values far outside the plan end up at its edge either way; bounding them first keeps
// the arithmetic below away from the int64 limits.
int64_t bounded(int64_t value)
{
    // With a plan of 1000 the bounds are -100,000 and 100,000.
    return std::clamp<int64_t>(value, -100 * kPlanSize, 100 * kPlanSize);
}

PlanRect fit(const PlanRect& r, int64_t minSize, int64_t maxSize)
{
    PlanRect out;
    // The size must be settled before the position, because the highest x and y depend on it: x
    // 950 with w 140 becomes 860. Both size limits are multiples of the grid and at most
    // kPlanSize, so clamping keeps the snap and the upper bound never falls below 0.
    out.w = std::clamp(snapToGrid(bounded(r.w)), minSize, maxSize);
    out.h = std::clamp(snapToGrid(bounded(r.h)), minSize, maxSize);
    out.x = std::clamp<int64_t>(snapToGrid(bounded(r.x)), 0, kPlanSize - out.w);
    out.y = std::clamp<int64_t>(snapToGrid(bounded(r.y)), 0, kPlanSize - out.h);
    return out;
}

PlanRect placed(int64_t count, int64_t w, int64_t h)
{
    // Count 5 is column 1 of row 1, so x 280 and y 280. For a 140-unit table, rows from count 16
    // on start below the plan's last fitting y, and fit pulls them all to 860.
    const int64_t n = std::clamp<int64_t>(count, 0, 1000);
    return { (n % 4) * 220 + 60, (n / 4) * 200 + 80, w, h };
}

const std::array<const char*, 5> kFixtureKinds = { "bar", "wall", "door", "plant", "stairs" };

} // namespace

int64_t snapToGrid(int64_t value)
{
    const Int128 v = value;
    Int128 quotient = v / kGrid;
    // Division in C++ rounds toward zero, so a negative rest is shifted into 0..9 first. For -15
    // the quotient -1 and rest -5 become -2 and 5, and the half then rounds up to -10.
    Int128 rest = v % kGrid;
    if (rest < 0) {
        rest += kGrid;
        quotient -= 1;
    }
    if (rest * 2 >= kGrid)
        quotient += 1;
    Int128 snapped = quotient * kGrid;
    // At the ends of int64 the nearest multiple inside the range.
    if (snapped > INT64_MAX)
        snapped -= kGrid;
    if (snapped < INT64_MIN)
        snapped += kGrid;
    return static_cast<int64_t>(snapped);
}

PlanRect fitTableRect(const PlanRect& requested)
{
    return fit(requested, kTableMin, kTableMax);
}

PlanRect fitFixtureRect(const PlanRect& requested)
{
    return fit(requested, kFixtureMin, kFixtureMax);
}

PlanRect newTableRect(int64_t liveTables)
{
    return fitTableRect(placed(liveTables, kNewTableSize, kNewTableSize));
}

bool isFixtureKind(const QString& kind)
{
    return std::any_of(
        kFixtureKinds.begin(), kFixtureKinds.end(), [&](const char* k) { return kind == QLatin1String(k); });
}

QString newFixtureKind(const QString& requested)
{
    return isFixtureKind(requested) ? requested : QStringLiteral("bar");
}

PlanRect newFixtureRect(const QString& kind, int64_t liveFixtures)
{
    const bool longShape = kind == QLatin1String("bar") || kind == QLatin1String("wall");
    // The fourth bar is proposed at x 720 and moved to 700, since it is 300 wide.
    return fitFixtureRect(placed(liveFixtures, longShape ? 300 : 120, longShape ? 60 : 120));
}

int64_t storedRotation(int64_t requested)
{
    // The remainder keeps the sign of its input: -90 gives -90, then 270. The second reduction
    // brings 360 back to 0.
    const int64_t reduced = ((requested % 360) + 360) % 360;
    return reduced % 90 == 0 ? reduced : 0;
}

QString newTableShape(const QString& requested)
{
    return requested == QLatin1String("circle") ? requested : QStringLiteral("rect");
}

QString editedTableShape(const QString& requested, const QString& stored)
{
    return requested == QLatin1String("rect") || requested == QLatin1String("circle") ? requested : stored;
}

int64_t clampSeats(int64_t seats)
{
    return std::clamp<int64_t>(seats, 1, 99);
}

int64_t nextAreaSortOrder(std::optional<int64_t> highest)
{
    if (!highest)
        return 10;
    // Compared before adding, because signed overflow is undefined.
    return *highest > INT64_MAX - 10 ? INT64_MAX : *highest + 10;
}

} // namespace tarlex::floor_plan
