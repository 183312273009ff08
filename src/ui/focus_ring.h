#pragma once

#include <QColor>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <optional>

class QPainter;

namespace tarlex::ui {

// A control's own outline: a rounded rectangle, a stadium (fully rounded ends) or a circle.
struct RingBase {
    enum class Kind { roundedRect, stadium, circle };
    Kind kind = Kind::roundedRect;
    // Corner radii of a rounded rectangle, at the start and end sides (resolved for the
    // text direction when painted).
    double topStart = 6;
    double topEnd = 6;
    double bottomStart = 6;
    double bottomEnd = 6;

    static RingBase rounded(double radius) { return { Kind::roundedRect, radius, radius, radius, radius }; }
    static RingBase stadium() { return { .kind = Kind::stadium }; }
    static RingBase circle() { return { .kind = Kind::circle }; }

    RingBase scaled(double t) const;
    // The outline for `rect`, grown by `offset` on every side (its radii by the same).
    QPainterPath path(const QRectF& rect, Qt::LayoutDirection direction, double offset = 0) const;

    bool operator==(const RingBase&) const = default;
};

// A control's shape with a keyboard focus ring: a stroke outside the control's outline,
// `gap` away from it, that takes no layout space and changes no hit area.
struct RingedBorder {
    RingBase base {};
    QColor color {};
    double width = 3;
    double gap = 2;

    // Paints only the ring: the base itself is the control's own painting.
    void paintRing(QPainter& painter, const QRectF& rect, Qt::LayoutDirection direction) const;
    // How far the ring reaches outside the control's rectangle.
    double reach() const { return gap + width; }
    RingedBorder scaled(double t) const;
    // From an unringed shape the ring fades in (alpha × t); towards one it fades out.
    static RingedBorder fadeIn(const RingBase& from, const RingedBorder& to, double t);
    static RingedBorder fadeOut(const RingedBorder& from, const RingBase& to, double t);

    bool operator==(const RingedBorder&) const = default;
};

// The shape every button uses: its base alone, or with the ring in `ringColor` while it
// has the focus and the user works with the keyboard.
std::optional<RingedBorder> ringedShape(
    const QColor& ringColor, bool focused, bool keyboardMode, const RingBase& base = RingBase::rounded(6));

// The outline of a focused text field: a soft 3 px band in `ringColor` from the outline
// outwards, under a 1.5 px outline in `side`.
struct RingedOutlineInputBorder {
    QColor side {};
    double sideWidth = 1.5;
    double radius = 6;
    QColor ringColor {};
    double ringWidth = 3;

    static RingedOutlineInputBorder fieldRing(const QColor& color, double radius, double alpha);
    // The band grows 3 px outside `rect`, so the field leaves room for it.
    void paint(QPainter& painter, const QRectF& rect) const;

    bool operator==(const RingedOutlineInputBorder& other) const
    {
        return side == other.side && sideWidth == other.sideWidth && radius == other.radius
            && ringColor == other.ringColor;
    }
};

// Whether the user works with the keyboard: a key press switches to keyboard mode, a mouse
// press or a touch back to pointer mode. One per application; rings read it.
class FocusHighlight final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FocusHighlight)

public:
    // Installs the application-wide watcher (once); later calls return the same one.
    static FocusHighlight& install();
    static bool keyboardMode();

Q_SIGNALS:
    void modeChanged(bool keyboard);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    FocusHighlight();
    void setKeyboard(bool keyboard);

    bool m_keyboard = false;
};

// Marks `control` as drawing a focus ring of `base` (in the theme's `ring` colour).
void setFocusRingShape(QWidget& control, const RingBase& base);
std::optional<RingBase> focusRingShapeOf(const QWidget& control);

// Draws the ring of the focused control around it while the highlight mode is the
// keyboard's. A control cannot paint outside its own rectangle, so the ring is a
// transparent widget beside it in its parent, as large as the control plus the ring's
// reach and stacked just above it; it takes no input. One per window.
class FocusRingOverlay final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FocusRingOverlay)

public:
    explicit FocusRingOverlay(QWidget& window);
    // The control that the ring surrounds now, or none.
    QWidget* target() const { return m_target; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void follow();
    // The widget the ring stands in: the target's parent, or the nearest ancestor with room for
    // the whole ring where the parent is as tight as the control (a row of pills), without
    // passing a scrolled viewport or the window, which clip it as they clip the control.
    QWidget* hostFor(const QWidget& target, int reach) const;
    // Watches the target and the widgets between it and the host: any of them moving (the
    // page scrolling) moves the control within the host.
    void watch(QWidget* host);

    QPointer<QWidget> m_window;
    QPointer<QWidget> m_target;
    // The control with the keys that could not have its ring yet (not shown or not polished).
    QPointer<QWidget> m_pending;
    QList<QPointer<QWidget>> m_watched;
};

} // namespace tarlex::ui
