/*
 * Turns pointer positions into a sheet's height, kept as a share of the space between a least and
 * a most, plus the pixels it is pulled below that least. A drag runs from beginDrag to endDrag,
 * and moves outside it are ignored. Every move is sampled for the release speed, then moveSheet
 * applies the distance that a list does not take first. endDrag weighs the pull and the speed and
 * may emit dismissed.
 */
#include "ui/controls/sheet_extent.h"

#include <algorithm>
#include <cmath>

namespace tarlex::ui {

namespace {

// The span of the pointer's last positions that gives its speed at the release, and how long
// it may rest before the release for that speed to count.
constexpr quint64 kSheetVelocitySpan = 100;
constexpr quint64 kSheetRestBeforeRelease = 50;

} // namespace

SheetExtentController::SheetExtentController(double least, double most, double initial, QObject* parent)
    : QObject(parent)
    , m_least(least)
    , m_most(std::max(least, most))
    , m_extent(std::clamp(initial, m_least, m_most))
{
}

void SheetExtentController::setSpace(double space)
{
    // A NaN, infinite or negative space counts as 0.
    const double next = std::isfinite(space) ? std::max(0.0, space) : 0.0;
    if (next == m_space)
        return;
    m_space = next;
    Q_EMIT changed();
}

void SheetExtentController::setRange(double least, double most)
{
    m_least = least;
    m_most = std::max(least, most);
    const double extent = std::clamp(m_extent, m_least, m_most);
    m_extent = extent;
    Q_EMIT changed();
}

void SheetExtentController::setExtent(double extent)
{
    const double next = std::clamp(extent, m_least, m_most);
    if (next == m_extent)
        return;
    m_extent = next;
    Q_EMIT changed();
}

void SheetExtentController::beginDrag(double globalY, quint64 time)
{
    m_dragging = true;
    m_lastY = globalY;
    m_samples.clear();
    track(globalY, time);
}

void SheetExtentController::dragTo(double globalY, quint64 time)
{
    if (!m_dragging)
        return;
    const double dy = globalY - m_lastY;
    m_lastY = globalY;
    track(globalY, time);
    moveSheet(dy);
}

double SheetExtentController::dragListTo(double globalY, quint64 time, double scrolled)
{
    if (!m_dragging)
        return 0;
    const double dy = globalY - m_lastY;
    m_lastY = globalY;
    track(globalY, time);
    if (dy < 0)
        return moveSheet(dy);
    // Down: the list goes back to its top first, then the sheet shrinks.
    const double back = std::min(dy, std::max(0.0, scrolled));
    // With dy 30 and scrolled 20, the list takes 20, the sheet moves 10 and the result is -20.
    moveSheet(dy - back);
    return -back;
}

void SheetExtentController::endDrag(quint64 time, double scrolled)
{
    if (!m_dragging)
        return;
    m_dragging = false;
    const double velocity = releaseVelocity(time);
    m_samples.clear();
    const bool belowLeast = m_pulled > 0;
    const bool flungFromLeast = m_extent <= m_least && scrolled <= 0 && velocity > kFlingVelocity;
    if (belowLeast || flungFromLeast)
        Q_EMIT dismissed();
}

double SheetExtentController::moveSheet(double dy)
{
    if (dy == 0)
        return 0;
    // Dividing by 1 until a space is set keeps the shares finite.
    const double space = m_space > 0 ? m_space : 1.0;
    double leftover = 0;
    if (dy > 0) {
        const double room = (m_extent - m_least) * space;
        // With a space of 800, extent 0.5 and least 0.25 there is room for 200 pixels: a move of
        // 250 sets the extent to 0.25 and adds 50 to the pull.
        if (dy >= room) {
            m_extent = m_least;
            m_pulled += dy - room;
        } else {
            m_extent -= dy / space;
        }
    } else {
        double up = -dy;
        // The pull is undone before the sheet grows: 80 up against a pull of 50 leaves 30 for the
        // extent.
        const double back = std::min(up, m_pulled);
        m_pulled -= back;
        up -= back;
        const double room = (m_most - m_extent) * space;
        if (up >= room) {
            m_extent = m_most;
            leftover = up - room;
        } else {
            m_extent += up / space;
        }
    }
    Q_EMIT changed();
    return leftover;
}

void SheetExtentController::track(double globalY, quint64 time)
{
    m_samples.emplace_back(time, globalY);
    // The times are unsigned, so they are compared before subtracting, or an earlier time would
    // wrap to a huge span. Two samples stay however old, since a speed needs both.
    while (
        m_samples.size() > 2 && time > m_samples.front().first && time - m_samples.front().first > kSheetVelocitySpan)
        m_samples.pop_front();
}

double SheetExtentController::releaseVelocity(quint64 time) const
{
    if (m_samples.size() < 2)
        return 0;
    const auto& [lastTime, lastY] = m_samples.back();
    if (time > lastTime && time - lastTime > kSheetRestBeforeRelease)
        return 0;
    const auto& [firstTime, firstY] = m_samples.front();
    if (lastTime <= firstTime)
        return 0;
    // Milliseconds to seconds: 80 pixels in 100 ms give 800, above the fling limit of 700.
    return (lastY - firstY) * 1000.0 / static_cast<double>(lastTime - firstTime);
}

} // namespace tarlex::ui
