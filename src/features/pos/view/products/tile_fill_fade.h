#pragma once

// The 200 ms fade of a painted product cell's colours when its in-cart state or tint
// changes. The grid has no widget per cell, so the fade is kept here per product id: a cell
// painted with other colours the frame before fades to its new ones; a cell that comes into
// view shows its colours at once. A timer runs only while a cell fades.

#include "features/pos/view/products/product_tile.h"

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <functional>

class QWidget;

namespace tarlex::pos {

// `from` at t = 0, `to` at t = 1; a transparent end keeps the colour of the other.
TileColors mixTileColors(const TileColors& from, const TileColors& to, double t);

// Without Q_OBJECT: moc cannot read the C++20 headers that product_tile.h includes, and
// nothing here needs signals.
class TileFillFade final : public QObject {
    Q_DISABLE_COPY_MOVE(TileFillFade)

public:
    static constexpr int64_t kFadeMs = 200;

    // `repaint` runs on every frame while a cell fades; `owner` tells whether the system asks
    // for reduced motion (then colours change at once).
    TileFillFade(QWidget& owner, std::function<void()> repaint);

    // The colours the cell of `id` shows now, given those of its present state; called for
    // every cell a paint draws.
    TileColors shown(const QString& id, const TileColors& target);
    // Ends a paint: cells it did not draw have left the view and start afresh.
    void endFrame();

    bool fading(const QString& id) const { return m_fades.contains(id); }
    bool ticking() const { return m_ticker.isActive(); }
    // Tests move time themselves; the default is a monotonic clock.
    void setClock(std::function<int64_t()> now);

private:
    struct Fade {
        TileColors from;
        TileColors to;
        int64_t start = 0;
        int64_t length = kFadeMs;
    };

    int64_t now() const;
    static double progress(const Fade& fade, int64_t at);

    QWidget& m_owner;
    std::function<void()> m_repaint;
    QHash<QString, TileColors> m_last;
    QHash<QString, TileColors> m_painted;
    QHash<QString, Fade> m_fades;
    QElapsedTimer m_clock;
    std::function<int64_t()> m_now;
    QTimer m_ticker;
};

} // namespace tarlex::pos
