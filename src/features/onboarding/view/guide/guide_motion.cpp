/*
 * Three widgets that animate one change each, all driven by a progress value that runs between 0
 * and 1. The dots mix two resting looks by that value, the slide-in turns it into a card's opacity
 * and sideways shift, and the growing row turns it into a share of its child's height. Each is
 * built for a single change and sets its target in its constructor, so a new change needs a new
 * widget.
 */
#include "features/onboarding/view/guide/guide_motion.h"

#include "ui/motion.h"
#include "ui/tarlex_palette.h"
#include "ui/theme_scope.h"

#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QResizeEvent>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace tarlex::onboarding {

namespace {

constexpr int kDotHeight = 8;
constexpr int kDotGap = 6;
constexpr int kDotWide = 24;

// A dot's look while step `current` is shown.
double restingWidth(int i, int current)
{
    return i == current ? kDotWide : kDotHeight;
}

QColor restingColor(const ui::TarlexPalette& p, int i, int current)
{
    if (i == current)
        return p.primary;
    return i < current ? ui::withAlpha(p.primary, 0.55) : ui::withAlpha(p.mutedForeground, 0.25);
}

} // namespace

GuideDots::GuideDots(int from, int index, int count, QWidget* parent)
    : QWidget(parent)
    , m_from(from)
    , m_index(index)
    , m_count(count)
    , m_motion(new ui::MotionValue(
          *this, std::chrono::milliseconds(220), QEasingCurve::InOutCubic, from == index ? 1.0 : 0.0))
{
    setObjectName(QStringLiteral("start-guide-dots"));
    // Room for one wide dot and count - 1 small ones with their gaps, plus one spare gap: 5 dots
    // give 4 * 14 + 24 + 6 = 86 pixels. The width can be fixed because one dot shrinks by as much
    // as the other grows.
    setFixedSize((count - 1) * (kDotHeight + kDotGap) + kDotWide + kDotGap, kDotHeight);
    m_motion->setTarget(1.0);
}

double GuideDots::dotWidth(int i) const
{
    const double t = m_motion->value();
    // Going from dot 1 to dot 2, a quarter of the way along, dot 1 is 24 - 16 * 0.25 = 20 wide and
    // dot 2 is 12.
    return restingWidth(i, m_from) + (restingWidth(i, m_index) - restingWidth(i, m_from)) * t;
}

QColor GuideDots::dotColor(int i) const
{
    const ui::TarlexPalette& p = ui::paletteOf(this);
    return ui::mixColors(restingColor(p, i, m_from), restingColor(p, i, m_index), m_motion->value());
}

void GuideDots::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    double x = 0;
    for (int i = 0; i < m_count; ++i) {
        const double w = dotWidth(i);
        painter.setBrush(dotColor(i));
        // x counts from the reading start, so right-to-left layouts mirror it and dot 0 touches
        // the right edge.
        const double left = rtl ? width() - x - w : x;
        painter.drawRoundedRect(QRectF(left, 0, w, kDotHeight), kDotHeight / 2.0, kDotHeight / 2.0);
        x += w + kDotGap;
    }
}

GuideSlideIn::GuideSlideIn(QWidget* card, QWidget* parent)
    : QWidget(parent)
    , m_card(card)
    , m_motion(new ui::MotionValue(*this, std::chrono::milliseconds(180), QEasingCurve::OutCubic, 0.0))
{
    m_card->setParent(this);
    m_fade = new QGraphicsOpacityEffect(m_card);
    m_fade->setOpacity(0.0);
    m_card->setGraphicsEffect(m_fade);
    connect(m_motion, &ui::MotionValue::changed, this, [this](double t) {
        if (t >= 1.0 && m_fade) {
            // At rest the card draws without the effect's extra pass.
            m_card->setGraphicsEffect(nullptr);
            m_fade = nullptr;
        } else if (m_fade) {
            m_fade->setOpacity(t);
        }
        place();
    });
    m_motion->setTarget(1.0);
    // Covers a value that already stands at 1 after setTarget. m_fade is a QPointer, so an effect
    // that was removed or replaced is not touched again.
    if (m_motion->value() >= 1.0 && m_fade) {
        m_card->setGraphicsEffect(nullptr);
        m_fade = nullptr;
    }
    m_card->show();
}

int GuideSlideIn::offset() const
{
    // A card 500 wide starts 30 pixels off and is 15 off at half way.
    const double shift = 0.06 * width() * (1.0 - m_motion->value());
    const int pixels = int(std::lround(shift));
    return layoutDirection() == Qt::RightToLeft ? -pixels : pixels;
}

QSize GuideSlideIn::sizeHint() const
{
    return m_card->sizeHint();
}

QSize GuideSlideIn::minimumSizeHint() const
{
    return m_card->minimumSizeHint();
}

int GuideSlideIn::heightForWidth(int width) const
{
    return m_card->hasHeightForWidth() ? m_card->heightForWidth(width) : m_card->sizeHint().height();
}

void GuideSlideIn::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place();
}

void GuideSlideIn::place()
{
    // The card keeps its full size while it is shifted; this widget clips what sticks out.
    m_card->setGeometry(offset(), 0, width(), height());
}

GuideGrow::GuideGrow(QWidget* child, bool wasOpen, bool open, QWidget* parent)
    : QWidget(parent)
    , m_child(child)
    , m_motion(
          new ui::MotionValue(*this, std::chrono::milliseconds(180), QEasingCurve::InOutCubic, wasOpen ? 1.0 : 0.0))
{
    m_child->setParent(this);
    m_child->show();
    connect(m_motion, &ui::MotionValue::changed, this, [this](double t) {
        // At exactly 0 the row is hidden, so the layout gives it neither height nor spacing;
        // updateGeometry makes the layout ask for the new height.
        setVisible(t > 0.0);
        updateGeometry();
    });
    m_motion->setTarget(open ? 1.0 : 0.0);
    setVisible(m_motion->value() > 0.0);
}

int GuideGrow::childHeight(int width) const
{
    const int natural = m_child->hasHeightForWidth() ? m_child->heightForWidth(width) : m_child->sizeHint().height();
    // The child's minimum height is not part of its hint: a hint of 30 with a minimum of 40 gives
    // 40, and a quarter open the row takes 10.
    return std::max(natural, m_child->minimumHeight());
}

QSize GuideGrow::sizeHint() const
{
    const QSize full = m_child->sizeHint();
    return { full.width(), int(std::lround(std::max(full.height(), m_child->minimumHeight()) * m_motion->value())) };
}

QSize GuideGrow::minimumSizeHint() const
{
    // A height of 0 lets the layout squeeze the row below its child's own minimum while it moves.
    return { m_child->minimumSizeHint().width(), 0 };
}

int GuideGrow::heightForWidth(int width) const
{
    return int(std::lround(childHeight(width) * m_motion->value()));
}

void GuideGrow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Anchored at the top: the row keeps its own height and this box shows what fits.
    m_child->setGeometry(0, 0, width(), childHeight(width()));
}

} // namespace tarlex::onboarding
