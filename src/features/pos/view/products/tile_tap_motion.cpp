/*
 * Keeps a linear scale change and a rising "+1" per product id, both worked out from clock times
 * rather than stepped frame by frame. press, releaseAll and tap write start times into m_tiles and
 * call wake, which repaints and starts the ticker; painting reads scale and rise at its own
 * moment. tick drops entries at rest and stops the ticker once nothing moves.
 */
#include "features/pos/view/products/tile_tap_motion.h"

#include "ui/motion.h"

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QRectF>
#include <QWidget>

#include <algorithm>

namespace tarlex::pos {

TileTapMotion::TileTapMotion(QWidget& owner, std::function<void()> repaint)
    : QObject(&owner)
    , m_owner(owner)
    , m_repaint(std::move(repaint))
{
    m_clock.start();
    m_ticker.setInterval(16);
    connect(&m_ticker, &QTimer::timeout, this, [this] { tick(); });
}

void TileTapMotion::setClock(std::function<int64_t()> now)
{
    m_now = std::move(now);
}

int64_t TileTapMotion::now() const
{
    return m_now ? m_now() : m_clock.elapsed();
}

bool TileTapMotion::allowed(bool enabled) const
{
    return enabled && !ui::reduceMotion(&m_owner);
}

double TileTapMotion::scaleAt(const Tile& tile, int64_t at) const
{
    // With a dip from 1 to 0.96 started at 1000, time 1040 gives t = 0.5 and a scale of 0.98;
    // after 80 ms the clamp holds it at the target.
    const double t = std::clamp(static_cast<double>(at - tile.dipStart) / static_cast<double>(kDipMs), 0.0, 1.0);
    return tile.from + (tile.to - tile.from) * t;
}

void TileTapMotion::dipTo(Tile& tile, double target, int64_t at) const
{
    // From wherever the tile stands, so that a quick release turns the dip around smoothly.
    tile.from = scaleAt(tile, at);
    tile.to = target;
    tile.dipStart = at;
}

void TileTapMotion::press(const QString& id, bool enabled)
{
    // Only the start is gated: releaseAll does not ask, so a tile pressed before the motion was
    // turned off still comes back.
    if (!allowed(enabled))
        return;
    Tile& tile = m_tiles[id];
    tile.pressed = true;
    dipTo(tile, kDipScale, now());
    wake();
}

void TileTapMotion::releaseAll()
{
    const int64_t at = now();
    bool moved = false;
    for (Tile& tile : m_tiles) {
        if (!tile.pressed)
            continue;
        tile.pressed = false;
        dipTo(tile, 1, at);
        moved = true;
    }
    if (moved)
        wake();
}

void TileTapMotion::tap(const QString& id, bool enabled, bool plusOne)
{
    if (!allowed(enabled) || !plusOne)
        return;
    Tile& tile = m_tiles[id];
    ++tile.taps;
    // A second tap during a rise starts it again from the bottom, while the count goes on.
    tile.riseStart = now();
    wake();
}

double TileTapMotion::scale(const QString& id) const
{
    if (m_tiles.isEmpty())
        return 1;
    const auto found = m_tiles.constFind(id);
    return found == m_tiles.constEnd() ? 1 : scaleAt(*found, now());
}

std::optional<double> TileTapMotion::rise(const QString& id) const
{
    if (m_tiles.isEmpty())
        return std::nullopt;
    const auto found = m_tiles.constFind(id);
    if (found == m_tiles.constEnd() || !found->riseStart)
        return std::nullopt;
    const double v = static_cast<double>(now() - *found->riseStart) / static_cast<double>(kRiseMs);
    // An old entry can still be here, kept by a pressed tile or waiting for the next tick, so its
    // age decides.
    if (v >= 1)
        return std::nullopt;
    return std::max(0.0, v);
}

int TileTapMotion::taps(const QString& id) const
{
    const auto found = m_tiles.constFind(id);
    return found == m_tiles.constEnd() ? 0 : found->taps;
}

void TileTapMotion::paintRise(
    QPainter& painter, const QRectF& tile, const QString& id, const QColor& color, const QFont& font) const
{
    const std::optional<double> v = rise(id);
    if (!v)
        return;
    const QFontMetricsF metrics(font);
    // The box starts 4 below the tile's top and climbs 20: at v = 0.5 its top is 6 above the tile.
    const QRectF box(tile.left(), tile.top() + 4 - kRiseDistance * *v, tile.width(), metrics.height());
    painter.save();
    painter.setClipping(false);
    painter.setOpacity(painter.opacity() * (1 - *v));
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(box, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, QStringLiteral("+1"));
    painter.restore();
}

void TileTapMotion::wake()
{
    m_repaint();
    if (!m_ticker.isActive())
        m_ticker.start();
}

void TileTapMotion::tick()
{
    const int64_t at = now();
    bool moving = false;
    for (auto it = m_tiles.begin(); it != m_tiles.end();) {
        // A tile that was only tapped has dipStart 0 and equal ends; without the second test it
        // would count as dipping during the clock's first 80 ms.
        const bool dipping = at - it->dipStart < kDipMs && it->from != it->to;
        const bool rising = it->riseStart && at - *it->riseStart < kRiseMs;
        moving = moving || dipping || rising;
        // A pressed tile holds its dip without frames; a released one that has come back and
        // shows no "+1" is at rest and forgotten.
        if (!it->pressed && !dipping && !rising)
            it = m_tiles.erase(it);
        else
            ++it;
    }
    // Also runs when nothing moves any more, so that the last frame shows the resting state.
    m_repaint();
    if (!moving)
        m_ticker.stop();
}

} // namespace tarlex::pos
