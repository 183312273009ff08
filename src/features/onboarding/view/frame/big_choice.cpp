/*
 * Draws a large tile by hand and lays two child labels over it for the title and the hint. The
 * constructor fixes texts, colours and click handling; place() positions the labels on each
 * resize, and paintEvent() draws the background, icon circle and end mark around them. Both work
 * from the same measurements and mirror them for right-to-left layouts. Since the texts wrap, the
 * height depends on the width, so a resize also makes the layout ask for the size hint again.
 */
#include "features/onboarding/view/frame/big_choice.h"

#include "ui/focus_ring.h"
#include "ui/fonts.h"
#include "ui/icons.h"
#include "ui/styled_label.h"
#include "ui/theme_scope.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace tarlex::onboarding {

namespace {

// Along the width the tile spends 20 + 48 + 16 before the text and 8 + 20 + 20 after it, 132 in
// all. A tile 360 wide leaves 228 for the text. The gaps of 16 and 8 are written out in sizeHint()
// and place(), so change them in both.
constexpr int kCircle = 48;
constexpr int kInsetX = 20;
constexpr int kInsetY = 16;
constexpr int kEnd = 20;

} // namespace

BigChoice::BigChoice(BigChoiceOptions options, QWidget* parent)
    : QAbstractButton(parent)
    , m_options(std::move(options))
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // The window's ring, outside the tile: painted inside, in the focus colour, it vanished into
    // the filled look of the first choice.
    ui::setFocusRingShape(*this, ui::RingBase::rounded(12));
    setAccessibleName(m_options.title);
    setAccessibleDescription(m_options.subtitle);
    const ui::TarlexTheme& theme = ui::themeOf(this);
    const ui::TarlexPalette& p = theme.palette();
    const QColor titleColor = m_options.primary ? p.primaryForeground : p.foreground;
    const QColor subColor = m_options.primary ? ui::withAlpha(p.primaryForeground, 0.85) : p.mutedForeground;
    m_title = ui::plainTextLabel(m_options.title, theme.text().titleMedium.withWeight(600).withColor(titleColor), this);
    m_title->setWordWrap(true);
    m_subtitle = ui::plainTextLabel(m_options.subtitle, theme.text().bodySmall.withColor(subColor), this);
    m_subtitle->setWordWrap(true);
    // Mouse events over the texts go to the tile itself, so the whole area hovers and clicks as
    // one button.
    for (QLabel* label : { m_title, m_subtitle })
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(this, &QAbstractButton::clicked, this, [this] {
        // The tile stays enabled while busy and still emits clicked; it is this test that holds
        // back onTap.
        if (!m_options.busy && m_options.onTap)
            m_options.onTap();
    });
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
}

void BigChoice::setBusy(bool busy)
{
    // The flag changes only the end mark and the click test, not the size, so a repaint is enough.
    m_options.busy = busy;
    update();
}

QSize BigChoice::sizeHint() const
{
    // Uses the current width, because the wrapped height depends on it.
    const int textWidth = std::max(120, width() - kInsetX * 2 - kCircle - 16 - 8 - kEnd);
    const int textHeight = m_title->heightForWidth(textWidth) + 2 + m_subtitle->heightForWidth(textWidth);
    // A title of 24 and a hint of 16 need 24 + 2 + 16 + 32 = 74, so the floor of 88 applies. A
    // hint wrapped to 32 needs 90 and makes the tile grow.
    return { 360, std::max(88, textHeight + kInsetY * 2) };
}

QSize BigChoice::minimumSizeHint() const
{
    return { 200, sizeHint().height() };
}

void BigChoice::resizeEvent(QResizeEvent* event)
{
    QAbstractButton::resizeEvent(event);
    place();
    // The new width may wrap the texts differently, so the parent layout has to fetch the height
    // again.
    updateGeometry();
}

void BigChoice::place()
{
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const int textWidth = std::max(40, width() - kInsetX * 2 - kCircle - 16 - 8 - kEnd);
    const int titleHeight = m_title->heightForWidth(textWidth);
    const int subHeight = m_subtitle->heightForWidth(textWidth);
    // Centres the two labels as one block: at height 88 with 24 and 16 for the texts, the title
    // starts at 23 and the hint at 49.
    const int top = (height() - titleHeight - 2 - subHeight) / 2;
    const int start = kInsetX + kCircle + 16;
    // Right to left, the text block is measured from the right edge, which keeps it beside the
    // mirrored circle.
    const int x = rtl ? width() - start - textWidth : start;
    m_title->setGeometry(x, top, textWidth, titleHeight);
    m_subtitle->setGeometry(x, top + titleHeight + 2, textWidth, subHeight);
    const Qt::Alignment align = Qt::AlignLeading | Qt::AlignVCenter;
    m_title->setAlignment(align);
    m_subtitle->setAlignment(align);
}

void BigChoice::paintEvent(QPaintEvent*)
{
    const ui::TarlexTheme& theme = ui::themeOf(this);
    const ui::TarlexPalette& p = theme.palette();
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // The half-pixel inset centres the 1-pixel border on whole pixels and keeps it inside the
    // widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    shape.addRoundedRect(box, 12, 12);
    painter.fillPath(shape, m_options.primary ? p.primary : p.card);
    // A faint layer over the fill shows the state; pressed (0.10) takes precedence over hovered
    // (0.04).
    if (isDown() || underMouse())
        painter.fillPath(
            shape, ui::withAlpha(m_options.primary ? p.primaryForeground : p.foreground, isDown() ? 0.10 : 0.04));
    if (!m_options.primary) {
        painter.setPen(QPen(p.border, 1));
        painter.drawPath(shape);
    }
    const QColor iconColor = m_options.primary ? p.primaryForeground : p.primary;
    const QColor circleColor
        = m_options.primary ? ui::withAlpha(p.primaryForeground, 0.16) : p.tint(p.primary, theme.isDark() ? 0.2 : 0.1);
    const int circleX = rtl ? width() - kInsetX - kCircle : kInsetX;
    const QRectF circle(circleX, (height() - kCircle) / 2.0, kCircle, kCircle);
    painter.setPen(Qt::NoPen);
    painter.setBrush(circleColor);
    painter.drawEllipse(circle);
    // The circle was drawn without a pen, but drawText() paints with the pen, so one is set again.
    painter.setPen(iconColor);
    painter.setFont(ui::iconFont(24));
    painter.drawText(circle, Qt::AlignCenter, ui::iconText(m_options.icon));
    const int endX = rtl ? kInsetX : width() - kInsetX - kEnd;
    const QRectF end(endX, (height() - kEnd) / 2.0, kEnd, kEnd);
    const QColor endColor = m_options.primary ? p.primaryForeground : p.mutedForeground;
    if (m_options.busy) {
        painter.setPen(QPen(endColor, 2, Qt::SolidLine, Qt::RoundCap));
        painter.setBrush(Qt::NoBrush);
        // Qt counts arcs in sixteenths of a degree, anticlockwise from three o'clock: this one
        // starts at the top and runs 270 degrees, leaving the upper right quarter open. The inset
        // of 2 keeps the thick stroke inside the slot.
        painter.drawArc(end.adjusted(2, 2, -2, -2), 90 * 16, 270 * 16);
    } else {
        painter.setFont(ui::iconFont(20));
        painter.drawText(end, Qt::AlignCenter,
            ui::iconText(rtl ? ui::icons::chevronLeft.codePoint : ui::icons::chevronRight.codePoint));
    }
}

} // namespace tarlex::onboarding
