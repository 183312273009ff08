#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>

class QGraphicsOpacityEffect;

namespace tarlex::ui {
class MotionValue;
}

namespace tarlex::onboarding {

// The step dots: the current one wide in the accent colour, earlier ones dimmed accent,
// later ones faint. Made for a step change from `from` to `index`, they ease their widths
// and colours from the old step's look to the new one's.
class GuideDots final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GuideDots)

public:
    GuideDots(int from, int index, int count, QWidget* parent);

    const ui::MotionValue& motion() const { return *m_motion; }
    // Dot `i` as it is drawn now.
    double dotWidth(int i) const;
    QColor dotColor(int i) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_from;
    int m_index;
    int m_count;
    ui::MotionValue* m_motion;
};

// A step card coming in: it fades in while it slides from the reading end (the right in
// left-to-right layouts, the left in right-to-left ones) by 6 % of its width.
class GuideSlideIn final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GuideSlideIn)

public:
    GuideSlideIn(QWidget* card, QWidget* parent);

    const ui::MotionValue& motion() const { return *m_motion; }
    // The card's shift from its resting place now, in pixels (positive to the right).
    int offset() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();

    QWidget* m_card;
    ui::MotionValue* m_motion;
    // The card's own effect while it fades; gone once another replaces it.
    QPointer<QGraphicsOpacityEffect> m_fade;
};

// A row that opens or closes: its height eases between none and the row's own, the row
// anchored at the top; a closed one is hidden.
class GuideGrow final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GuideGrow)

public:
    GuideGrow(QWidget* child, bool wasOpen, bool open, QWidget* parent);

    const ui::MotionValue& motion() const { return *m_motion; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    int childHeight(int width) const;

    QWidget* m_child;
    ui::MotionValue* m_motion;
};

} // namespace tarlex::onboarding
