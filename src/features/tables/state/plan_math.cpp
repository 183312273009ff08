/*
 * Converts between plan units, where 1000 spans the full width and the full height of an area
 * whatever its shape, and pixels on the drawn surface, and works out the rectangles that edits
 * lead to. surfaceSizeFor() gives the surface that planPixels() and movedRect() measure against.
 * The functions keep no state.
 */
#include "features/tables/state/plan_math.h"

#include <QHashFunctions>

#include <algorithm>
#include <cmath>

namespace tarlex::tables_screens {

// Mixes in isFixture, so a table and a fixture with equal ids hash differently as a rule.
size_t qHash(const PlanSelection& selection, size_t seed) noexcept
{
    return qHashMulti(seed, selection.id, selection.isFixture);
}

// A height below 1 counts as 1, which avoids dividing by zero.
double planRatio(int64_t aspectW, int64_t aspectH)
{
    return static_cast<double>(aspectW) / static_cast<double>(std::max<int64_t>(aspectH, 1));
}

QSizeF surfaceSizeFor(double availableWidth, double availableHeight, double ratio)
{
    // An area without a usable width ratio is drawn square rather than infinitely tall.
    const double r = ratio > 0 && std::isfinite(ratio) ? ratio : 1.0;
    // Takes the largest size that fits, less 4 pixels of height: 1200 × 604 at ratio 1.5 gives 900
    // × 600. The minimum of 576 comes afterwards, so a narrow space gets a surface wider than
    // itself.
    double width = std::min(availableWidth, (availableHeight - 4) * r);
    width = std::max(width, 576.0);
    return { width, width / r };
}

QRectF planPixels(const tables::PlanRect& rect, const QSizeF& surface)
{
    // On a surface 900 wide, x 250 with w 100 runs from 225 to 315.
    const double left = rect.x / 1000.0 * surface.width();
    const double top = rect.y / 1000.0 * surface.height();
    const double right = left + static_cast<double>(rect.w) / 1000.0 * surface.width();
    const double bottom = top + static_cast<double>(rect.h) / 1000.0 * surface.height();
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

int64_t normalRotation(int64_t rotation)
{
    // In C++ the remainder keeps the sign, so 360 is added before the second one: -90 becomes 270.
    return ((rotation % 360) + 360) % 360;
}

// Swaps width and height around the same centre for quarter turns; at other angles the rectangle
// is returned unturned.
QRectF turnedRect(const QRectF& rect, int64_t rotation)
{
    const int64_t b = normalRotation(rotation);
    if (b != 90 && b != 270)
        return rect;
    const QPointF centre = rect.center();
    QRectF turned(0, 0, rect.height(), rect.width());
    turned.moveCenter(centre);
    return turned;
}

// Half the step comes off the origin, so the centre stays: x 200, w 100 and step 5 give 197.5 and
// 105.
tables::PlanRect scaleFromCenter(const tables::PlanRect& rect, int64_t step)
{
    const double half = static_cast<double>(step) / 2.0;
    return { rect.x - half, rect.y - half, rect.w + step, rect.h + step };
}

tables::PlanRect growFixture(const tables::PlanRect& rect, int64_t step)
{
    const double half = static_cast<double>(step) / 2.0;
    // Sizes stay within 40 to 1000, so 990 plus 20 ends at 1000.
    return { rect.x - half, rect.y - half, std::clamp<int64_t>(rect.w + step, 40, 1000),
        std::clamp<int64_t>(rect.h + step, 40, 1000) };
}

// Turns a drag in pixels into plan units: 90 pixels on a 900 wide surface are 100 units. The
// result may lie outside the plan.
tables::PlanRect movedRect(const tables::PlanRect& rect, double dx, double dy, const QSizeF& surface)
{
    const double sw = surface.width() > 0 ? surface.width() : 1;
    const double sh = surface.height() > 0 ? surface.height() : 1;
    return { rect.x + dx / sw * 1000.0, rect.y + dy / sh * 1000.0, rect.w, rect.h };
}

tables::PlanRect predictedRect(const tables::PlanRect& moved, bool isFixture)
{
    if (!isFixture)
        return tables::clampToPlan(moved);
    // Snaps first and then bounds, so near the far edge the position may leave the grid to keep
    // the fixture inside.
    const auto place = [](double value, int64_t size) {
        const int64_t snapped = tables::snapToGrid(value);
        return static_cast<double>(std::min(std::max<int64_t>(snapped, 0), tables::kPlanSize - size));
    };
    return { place(moved.x, moved.w), place(moved.y, moved.h), moved.w, moved.h };
}

} // namespace tarlex::tables_screens
