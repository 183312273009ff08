#pragma once

// The arithmetic between the 1000 x 1000 plan and the pixels of the drawn surface, and the
// rectangles the arranging tools and a drop hand to the floor plan repository.

#include "core/restaurant/floor_plan_geometry.h"

#include <QRectF>
#include <QSizeF>
#include <QString>

#include <cstddef>
#include <cstdint>

namespace tarlex::tables_screens {

// The selected table or fixture of the plan.
struct PlanSelection {
    bool isFixture = false;
    QString id;
    friend bool operator==(const PlanSelection&, const PlanSelection&) = default;
};
size_t qHash(const PlanSelection& selection, size_t seed = 0) noexcept;

// Width over height of an area, a height of 0 or less counting as 1.
double planRatio(int64_t aspectW, int64_t aspectH);
// The surface for the room the canvas has: as wide as fits (4 pixels kept above), at least
// 576 wide, its height from the ratio.
QSizeF surfaceSizeFor(double availableWidth, double availableHeight, double ratio);
// The plan rectangle on a surface of `surface` pixels.
QRectF planPixels(const tables::PlanRect& rect, const QSizeF& surface);
// The rectangle a piece turned by `rotation` degrees takes on screen: width and height
// exchanged about the centre for a quarter or three quarters, unchanged otherwise.
QRectF turnedRect(const QRectF& rect, int64_t rotation);
// The rotation in 0..359.
int64_t normalRotation(int64_t rotation);
// The rectangle `step` plan units bigger on each side, about the same centre; no limits.
tables::PlanRect scaleFromCenter(const tables::PlanRect& rect, int64_t step);
// A fixture grown by `step` about its centre, its sides kept within 40 and 1000.
tables::PlanRect growFixture(const tables::PlanRect& rect, int64_t step);
// A dropped piece moved by (dx, dy) pixels on a surface of `surface` pixels.
tables::PlanRect movedRect(const tables::PlanRect& rect, double dx, double dy, const QSizeF& surface);
// Where the repository will store the dropped piece: a table through clampToPlan, a fixture
// snapped in place with its size kept.
tables::PlanRect predictedRect(const tables::PlanRect& moved, bool isFixture);
// The drag distance from which a release moves the piece, in pixels.
inline constexpr double kPlanMoveThreshold = 5;

} // namespace tarlex::tables_screens
