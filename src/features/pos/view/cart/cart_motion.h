#pragma once

// How the till's cart moves: a scope flag set on the cart panel and the summary bar (full
// motion, or the reduced form of short highlights), read by everything painted below them,
// and the rolling number (RollValue) that their totals and counts use. Outside such a scope
// numbers do not animate at all.

#include <QColor>
#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

class QPainter;
class QVariantAnimation;

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::ui {
class ProviderSubscriber;
}

namespace tarlex::pos {

// The motion scope: full motion when `enabled`, the reduced form otherwise.
void setCartMotion(QWidget& scope, bool enabled);
// The nearest scope's flag at or above `widget`, or none outside every scope.
std::optional<bool> cartMotionOf(const QWidget* widget);
// The design's cartMotion and not the system's request for reduced motion.
bool cartMotionWanted(state::ProviderContainer& container, const QWidget* context);
// Keeps `scope` in step with the design's cartMotion flag; the subscriber belongs to `scope`.
ui::ProviderSubscriber* followCartMotion(QWidget& scope, state::ProviderContainer& container);

// Big mode of the cart, set by the cart panel for everything below it.
void setCartBig(QWidget& scope, bool big);
bool cartBigOf(const QWidget* widget);

// A number that rolls in when it changes: the new value slides in from below when it grew
// (from above when it fell) and fades in, with an optional pulse; with reduced motion it
// sits on a fading highlight instead. It runs only inside a motion scope.
class RollValue final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RollValue)

public:
    struct Options {
        bool roll = true;
        std::optional<double> pulse {};
        std::chrono::milliseconds duration { 180 };
        std::optional<QColor> flashColor {};
    };
    RollValue(QWidget& owner, Options options);

    int64_t value() const { return m_value; }
    // A change starts the run (again from 0 when one runs); the first value never animates.
    void setValue(int64_t value);
    // 0 … 1; 1 at rest.
    double progress() const;
    int direction() const { return m_direction; }
    bool full() const { return m_full; }
    bool running() const { return progress() < 1; }
    // The scale of the pulse now (1 without one or at rest).
    double scale() const;
    // Paints `draw` into `box` as the run stands now.
    void paint(QPainter& painter, const QRectF& box, const std::function<void(const QRectF&)>& draw) const;
    // Moves the run to `ms` after its start (tests).
    void seek(std::chrono::milliseconds ms);

private:
    QWidget& m_owner;
    Options m_options;
    std::optional<int64_t> m_hasValue;
    int64_t m_value = 0;
    int m_direction = 0;
    bool m_full = false;
    bool m_active = false;
    qint64 m_start = 0;
    qint64 m_length = 0;
    QElapsedTimer m_clock;
    QTimer m_ticker;
};

// The till head's fold in the hidden-products layout: the header and the search row fold
// upwards while the cashier moves down a long cart, and come back at its top.
class HeadCollapse final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HeadCollapse)

public:
    explicit HeadCollapse(QObject* parent = nullptr);

    bool collapsed() const { return m_collapsed; }
    bool animate() const { return m_animate; }
    // Notifies only when the value changes.
    void set(bool collapsed, bool animate = false);
    // Neither notifies.
    void report(const QString& id, double height);
    void forget(const QString& id);
    // What folding shortens the head by.
    double range() const;

Q_SIGNALS:
    void changed();

private:
    bool m_collapsed = false;
    bool m_animate = false;
    QHash<QString, double> m_heights;
};

// The fold decision for one scroll notification of the cart list: `position` p, the largest
// position `extent`, the update's `delta` (towards the end; 0 for other notifications) and
// the head's range. Folds only while moving down a list 24 longer than what folding gains.
bool headCollapsedAfter(bool collapsed, double position, double extent, double delta, double range);

// Wraps one head part and shows only the unfolded share of its natural height.
class HeadCollapseBox final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HeadCollapseBox)

public:
    HeadCollapseBox(HeadCollapse* collapse, QString id, QWidget* child, QWidget* parent = nullptr);
    ~HeadCollapseBox() override;

    void setCollapse(HeadCollapse* collapse);
    // 0 shown … 1 folded.
    double fold() const { return m_t; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void follow(bool animate);
    void place();
    void measure();

    QPointer<HeadCollapse> m_collapse;
    QString m_id;
    QWidget* m_child;
    double m_t = 0;
    double m_lastHeight = -1;
    QPointer<QVariantAnimation> m_animation;
};

} // namespace tarlex::pos
