/*
 * Keeps tables and fixtures on the grid and inside the plan, and reduces requested kinds, shapes,
 * angles and seat counts to values the plan accepts. New items get a slot from initialPlacement,
 * which may lie outside the plan, and then pass through the same fitting as edited rectangles.
 * That fitting settles the size before the position.
 */
#include "core/restaurant/floor_plan_geometry.h"

#include "core/js_string.h"
#include "core/money/js_math.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace tarlex::tables {

namespace {

constexpr int64_t kNewTableSize = 140;

const std::array<const char*, 5> kFixtureKinds = { "bar", "wall", "door", "plant", "stairs" };

// Needs a size of at most kPlanSize, or the upper limit would turn negative. With x 950 and width
// 140 the result is 860.
double clampPosition(int64_t v, int64_t size)
{
    return static_cast<double>(std::min(std::max<int64_t>(v, 0), kPlanSize - size));
}

PlanRect fit(const PlanRect& rect, int64_t minSize, int64_t maxSize)
{
    PlanRect out;
    // The size limits are multiples of the grid step, as is the plan size, so clamping never moves
    // a snapped value off the grid.
    out.w = std::clamp(snapToGrid(static_cast<double>(rect.w)), minSize, maxSize);
    out.h = std::clamp(snapToGrid(static_cast<double>(rect.h)), minSize, maxSize);
    out.x = clampPosition(snapToGrid(rect.x), out.w);
    out.y = clampPosition(snapToGrid(rect.y), out.h);
    return out;
}

} // namespace

QString PlanRect::toString() const
{
    return QStringLiteral("PlanRect(x: %1, y: %2, w: %3, h: %4)")
        .arg(jsNumberText(x), jsNumberText(y), QString::number(w), QString::number(h));
}

int64_t snapToGrid(double value)
{
    const double snapped = jsRoundDouble(value / kGrid) * kGrid;
    if (!std::isfinite(snapped))
        return 0;
    // Far outside the plan any value is clamped later; keep the conversion defined.
    constexpr double kLimit = 9.0e15;
    return static_cast<int64_t>(std::clamp(snapped, -kLimit, kLimit));
}

PlanRect clampToPlan(const PlanRect& rect)
{
    return fit(rect, kMinTableSize, kMaxTableSize);
}

PlanRect fitFixtureRect(const PlanRect& rect)
{
    return fit(rect, kMinFixtureSize, kMaxFixtureSize);
}

PlanRect initialPlacement(int64_t index)
{
    // Floor division, so that the column stays in 0..3 for any index; the row's offset
    // is computed as a number, so no index overflows.
    const int64_t column = ((index % 4) + 4) % 4;
    // The difference is an exact multiple of 4, so the division is right for negative indexes too:
    // -1 gives column 3, row -1.
    const int64_t row = (index - column) / 4;
    return { static_cast<double>(column * 220 + 60), static_cast<double>(row) * 200 + 80, kNewTableSize,
        kNewTableSize };
}

PlanRect newTableRect(int64_t liveTables)
{
    // From index 16 on, the row lies too low and is pulled up to y 860, so indexes 16 and 20 share
    // the same spot.
    return clampToPlan(initialPlacement(liveTables));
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
    PlanRect rect = initialPlacement(liveFixtures);
    // The size must be set before fitting: a bar at index 3 starts at x 720 and moves to 700 to
    // leave room for its 300 units.
    rect.w = longShape ? 300 : 120;
    rect.h = longShape ? 60 : 120;
    return fitFixtureRect(rect);
}

int64_t storedRotation(int64_t requested)
{
    // Adding 360 lifts the negative remainder, so -90 becomes 270.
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
    // Stops at the largest value instead of overflowing.
    return *highest > INT64_MAX - 10 ? INT64_MAX : *highest + 10;
}

} // namespace tarlex::tables
