#pragma once

// The tap motion of the till's product tiles: a pressed tile dips to 0.96 and comes back on
// release, and a tap that adds one whole piece sends a "+1" up from the tile's top that fades
// out. The grid paints its tiles itself, so the motion is kept here per product id, and only
// while a tile moves: a timer runs only then, and a tile at rest leaves no trace.

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <optional>

class QColor;
class QFont;
class QPainter;
class QRectF;
class QWidget;

namespace tarlex::pos {

class TileTapMotion final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TileTapMotion)

public:
    static constexpr double kDipScale = 0.96;
    static constexpr int64_t kDipMs = 80;
    static constexpr int64_t kRiseMs = 400;
    static constexpr double kRiseDistance = 20;

    // `repaint` runs on every frame while a tile moves; `owner` tells whether the system asks
    // for reduced motion.
    TileTapMotion(QWidget& owner, std::function<void()> repaint);

    // `enabled` is the design's cartMotion; with it off, or with reduced motion asked for,
    // the tile neither dips nor shows "+1".
    void press(const QString& id, bool enabled);
    // A pointer up or cancel: every pressed tile comes back (one pointer presses at a time).
    void releaseAll();
    // Runs before the tile's action; `plusOne` when the tap adds one whole piece.
    void tap(const QString& id, bool enabled, bool plusOne);

    // The tile's scale now (1 at rest).
    double scale(const QString& id) const;
    // How far the "+1" has risen, 0 … 1, or none when it does not show.
    std::optional<double> rise(const QString& id) const;
    // The taps that showed a "+1" since the tile was last at rest.
    int taps(const QString& id) const;
    // Paints the "+1" of `id` above `tile` when it shows; it is not clipped to the tile.
    void paintRise(
        QPainter& painter, const QRectF& tile, const QString& id, const QColor& color, const QFont& font) const;

    bool ticking() const { return m_ticker.isActive(); }
    // No tile is pressed or moving.
    bool atRest() const { return m_tiles.isEmpty(); }
    // Tests move time themselves; the default is a monotonic clock.
    void setClock(std::function<int64_t()> now);
    // One frame's work at once (tests; the timer does it otherwise).
    void tick();

private:
    struct Tile {
        bool pressed = false;
        double from = 1;
        double to = 1;
        int64_t dipStart = 0;
        int taps = 0;
        std::optional<int64_t> riseStart {};
    };

    bool allowed(bool enabled) const;
    int64_t now() const;
    double scaleAt(const Tile& tile, int64_t at) const;
    void dipTo(Tile& tile, double target, int64_t at) const;
    void wake();

    QWidget& m_owner;
    std::function<void()> m_repaint;
    QHash<QString, Tile> m_tiles;
    QElapsedTimer m_clock;
    std::function<int64_t()> m_now;
    QTimer m_ticker;
};

} // namespace tarlex::pos
