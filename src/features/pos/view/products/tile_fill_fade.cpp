/*
 * Fades cell colours for a grid that paints its cells itself. During a paint, shown() is asked for
 * each drawn cell and compares its target with the colours of the previous frame; endFrame() must
 * then close the paint, making this frame the one to compare with. While fades remain, a timer
 * requests further paints.
 */
#include "features/pos/view/products/tile_fill_fade.h"

#include "ui/motion.h"
#include "ui/tarlex_palette.h"

#include <QWidget>

#include <algorithm>
#include <chrono>

namespace tarlex::pos {

namespace {

// A transparent border takes the other end's colour at no opacity, so that it fades in
// rather than passing through dark grey.
QColor fadeColor(QColor from, QColor to, double t)
{
    if (from.alpha() == 0)
        from = ui::withAlpha(to, 0);
    if (to.alpha() == 0)
        to = ui::withAlpha(from, 0);
    return ui::mixColors(from, to, t);
}

} // namespace

TileColors mixTileColors(const TileColors& from, const TileColors& to, double t)
{
    if (t <= 0)
        return from;
    if (t >= 1)
        return to;
    // Everything but the two colours and the border width jumps to the target at once. A width
    // going from 1 to 2 is 1.25 at t = 0.25.
    TileColors mixed = to;
    mixed.background = fadeColor(from.background, to.background, t);
    mixed.border = fadeColor(from.border, to.border, t);
    mixed.borderWidth = from.borderWidth + (to.borderWidth - from.borderWidth) * t;
    return mixed;
}

TileFillFade::TileFillFade(QWidget& owner, std::function<void()> repaint)
    : QObject(&owner)
    , m_owner(owner)
    , m_repaint(std::move(repaint))
{
    m_clock.start();
    m_ticker.setInterval(16);
    connect(&m_ticker, &QTimer::timeout, this, [this] {
        // Finished fades go here too, so that a grid that is not painted stops the timer.
        const int64_t at = now();
        for (auto it = m_fades.begin(); it != m_fades.end();) {
            if (progress(*it, at) >= 1)
                it = m_fades.erase(it);
            else
                ++it;
        }
        // Runs before the timer may stop, so that the final colours are painted too.
        m_repaint();
        if (m_fades.isEmpty())
            m_ticker.stop();
    });
}

// Fade starts are stored as readings of the clock, so changing it during a fade would mix two time
// scales.
void TileFillFade::setClock(std::function<int64_t()> now)
{
    m_now = std::move(now);
}

int64_t TileFillFade::now() const
{
    return m_now ? m_now() : m_clock.elapsed();
}

double TileFillFade::progress(const Fade& fade, int64_t at)
{
    // With a length of 200, a fade begun at 1000 stands at 0.25 at 1050.
    return std::clamp(static_cast<double>(at - fade.start) / static_cast<double>(fade.length), 0.0, 1.0);
}

TileColors TileFillFade::shown(const QString& id, const TileColors& target)
{
    m_painted.insert(id, target);
    if (!m_fades.isEmpty()) {
        if (const auto fade = m_fades.find(id); fade != m_fades.end()) {
            const int64_t at = now();
            if (fade->to != target) {
                // Changed again mid-fade: on from where it stands.
                fade->from = mixTileColors(fade->from, fade->to, progress(*fade, at));
                fade->to = target;
                fade->start = at;
            }
            const double t = progress(*fade, at);
            if (t >= 1) {
                m_fades.erase(fade);
                return target;
            }
            return mixTileColors(fade->from, fade->to, t);
        }
    }
    const auto last = m_last.constFind(id);
    if (last == m_last.constEnd() || *last == target)
        return target;
    // A zero length changes the colours at once and also keeps progress() from dividing by zero.
    const std::chrono::milliseconds length = ui::motion(&m_owner, std::chrono::milliseconds(kFadeMs));
    if (length.count() == 0)
        return target;
    const TileColors from = *last;
    m_fades.insert(id, { from, target, now(), length.count() });
    if (!m_ticker.isActive())
        m_ticker.start();
    return from;
}

void TileFillFade::endFrame()
{
    // A cell not drawn in this frame drops out of the comparison, and its running fade is removed
    // below.
    m_last.swap(m_painted);
    m_painted.clear();
    for (auto it = m_fades.begin(); it != m_fades.end();) {
        if (m_last.contains(it.key()))
            ++it;
        else
            it = m_fades.erase(it);
    }
    if (m_fades.isEmpty())
        m_ticker.stop();
}

} // namespace tarlex::pos
