#include "core/restaurant/floor_plan_geometry.h"

#include <QString>

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace tarlex {
namespace floor_plan_geometry_test {
namespace {

TEST(FloorPlanGeometry, RectanglesSnapAndStayInsideThePlan)
{
    using namespace tables;
    const std::vector<std::pair<double, int64_t>> snaps = {
        { 0, 0 },
        { 4, 0 },
        { 5, 10 },
        { 14, 10 },
        { 15, 20 },
        { -4, 0 },
        { -5, 0 },
        { -6, -10 },
        { -15, -10 },
        { 995, 1000 },
        // The ends of int64 stay defined; the rectangles clamp them anyway.
        { static_cast<double>(INT64_MAX), 9'000'000'000'000'000 },
        { static_cast<double>(INT64_MIN), -9'000'000'000'000'000 },
    };
    for (const auto& [value, snapped] : snaps)
        EXPECT_EQ(snapToGrid(value), snapped) << value;

    struct Case {
        PlanRect requested;
        PlanRect table;
        PlanRect fixture;
    };
    const std::vector<Case> cases = {
        { { 63, 77, 144, 146 }, { 60, 80, 140, 150 }, { 60, 80, 140, 150 } },
        { { -30, -1, 5, 5 }, { 0, 0, 120, 120 }, { 0, 0, 10, 10 } },
        { { 990, 990, 600, 2000 }, { 500, 500, 500, 500 }, { 400, 0, 600, 1000 } },
        { { static_cast<double>(INT64_MAX), static_cast<double>(INT64_MIN), INT64_MAX, INT64_MIN },
            { 500, 0, 500, 120 }, { 0, 0, 1000, 10 } },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(clampToPlan(c.requested), c.table);
        EXPECT_EQ(fitFixtureRect(c.requested), c.fixture);
    }

    EXPECT_EQ(newTableRect(0), (PlanRect { 60, 80, 140, 140 }));
    EXPECT_EQ(newTableRect(3), (PlanRect { 720, 80, 140, 140 }));
    EXPECT_EQ(newTableRect(5), (PlanRect { 280, 280, 140, 140 }));
    EXPECT_EQ(newTableRect(40), (PlanRect { 60, 860, 140, 140 })); // kept inside the plan
    EXPECT_EQ(newFixtureRect(QStringLiteral("bar"), 0), (PlanRect { 60, 80, 300, 60 }));
    EXPECT_EQ(newFixtureRect(QStringLiteral("wall"), 3), (PlanRect { 700, 80, 300, 60 }));
    EXPECT_EQ(newFixtureRect(QStringLiteral("plant"), 1), (PlanRect { 280, 80, 120, 120 }));
    EXPECT_EQ(newFixtureKind(QStringLiteral("stairs")), QStringLiteral("stairs"));
    EXPECT_EQ(newFixtureKind(QStringLiteral("aquarium")), QStringLiteral("bar"));
}

TEST(FloorPlanGeometry, RotationsShapesSeatsAndAreaOrder)
{
    using namespace tables;
    const std::vector<std::pair<int64_t, int64_t>> rotations = {
        { 0, 0 },
        { 90, 90 },
        { 270, 270 },
        { 360, 0 },
        { 450, 90 },
        { -90, 270 },
        { 45, 0 },
        { -720, 0 },
        { INT64_MIN, 0 },
    };
    for (const auto& [requested, kept] : rotations)
        EXPECT_EQ(storedRotation(requested), kept) << requested;
    EXPECT_EQ(storedRotation(INT64_MAX), INT64_MAX % 360 % 90 == 0 ? INT64_MAX % 360 : 0);

    EXPECT_EQ(newTableShape(QStringLiteral("circle")), QStringLiteral("circle"));
    EXPECT_EQ(newTableShape(QStringLiteral("hexagon")), QStringLiteral("rect"));
    EXPECT_EQ(editedTableShape(QStringLiteral("hexagon"), QStringLiteral("circle")), QStringLiteral("circle"));
    EXPECT_EQ(editedTableShape(QStringLiteral("rect"), QStringLiteral("circle")), QStringLiteral("rect"));
    EXPECT_EQ(clampSeats(0), 1);
    EXPECT_EQ(clampSeats(120), 99);
    EXPECT_EQ(nextAreaSortOrder(std::nullopt), 10);
    EXPECT_EQ(nextAreaSortOrder(100), 110);
    EXPECT_EQ(nextAreaSortOrder(-40), -30);
}

} // namespace
} // namespace floor_plan_geometry_test
} // namespace tarlex
