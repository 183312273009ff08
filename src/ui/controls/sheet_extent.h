#pragma once

// How far a sheet of a set height stands out of the bottom of its space, and the drags that
// change it: a drag on the sheet itself, or on a scrolling list inside it that hands its drag
// over. Dragging the list down while it is at its top shrinks the sheet; dragging it up grows
// the sheet to its most before the list scrolls. Below its least the sheet follows the pointer
// down; let go there, or flung down fast from its least, it asks to be dismissed. It stays
// wherever else a drag leaves it.

#include <QObject>

#include <deque>
#include <utility>

namespace tarlex::ui {

class SheetExtentController final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SheetExtentController)

public:
    // How fast a downward flick from the least dismisses the sheet, in pixels a second.
    static constexpr double kFlingVelocity = 700;

    // Shares of the space; `initial` is kept within least … most.
    SheetExtentController(double least, double most, double initial, QObject* parent = nullptr);

    // The height in pixels that the shares refer to.
    void setSpace(double space);
    double space() const { return m_space; }
    // New bounds (most is at least least); the extent is kept within them.
    void setRange(double least, double most);
    double least() const { return m_least; }
    double most() const { return m_most; }

    // The share of the space the sheet takes.
    double extent() const { return m_extent; }
    // Clamped to least … most.
    void setExtent(double extent);
    // How far the sheet is pulled down below its least, in pixels.
    double pulled() const { return m_pulled; }
    bool dragging() const { return m_dragging; }

    // A drag of the sheet itself. Positions are global (the sheet moves under the pointer),
    // times are the events' timestamps in milliseconds.
    void beginDrag(double globalY, quint64 time);
    void dragTo(double globalY, quint64 time);
    // The same drag from a list that is `scrolled` pixels from its top. Returns how far the
    // list scrolls for this move (positive towards its end).
    double dragListTo(double globalY, quint64 time, double scrolled);
    // The pointer is let go; `scrolled` is the list's distance from its top (0 for the sheet
    // itself): a flick down from the least dismisses only a list that stands at its top.
    void endDrag(quint64 time, double scrolled = 0);

Q_SIGNALS:
    void changed();
    void dismissed();

private:
    // Moves the sheet by `dy` pixels (down is positive); returns the part of an upward move
    // that the sheet did not take.
    double moveSheet(double dy);
    void track(double globalY, quint64 time);
    double releaseVelocity(quint64 time) const;

    double m_space = 0;
    double m_least;
    double m_most;
    double m_extent;
    double m_pulled = 0;
    bool m_dragging = false;
    double m_lastY = 0;
    // The pointer's recent positions (time, y), for the speed at the release.
    std::deque<std::pair<quint64, double>> m_samples;
};

} // namespace tarlex::ui
