/*
 * Draws a button whose open state and chevron change only through setOpen. A click is reported but
 * leaves the checked state alone, so the owner must answer it with setOpen. The animated turn is
 * read at each paint, and painting and sizeHint use the same widths and gaps.
 */
#include "ui/controls/expand_header.h"

#include "ui/fonts.h"
#include "ui/kit_icons.h"
#include "ui/motion.h"
#include "ui/tarlex_palette.h"
#include "ui/tarlex_theme.h"
#include "ui/theme_scope.h"

#include <QFontMetrics>
#include <QPainter>

namespace tarlex::ui {

namespace {

constexpr int kExpandIconSize = 20;
constexpr int kExpandGap = 8;
constexpr int kExpandPadding = 8;

} // namespace

ExpandHeader::ExpandHeader(
    std::optional<char32_t> icon, const QString& title, bool open, std::chrono::milliseconds turnTime, QWidget* parent)
    : QAbstractButton(parent)
    , m_icon(icon)
{
    setText(title);
    setAccessibleName(title);
    setCheckable(true);
    setChecked(open);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    m_turn = new MotionValue(*this, turnTime, QEasingCurve::InOutCubic, open ? 1.0 : 0.0);
}

void ExpandHeader::setOpen(bool open)
{
    setChecked(open);
    m_turn->setTarget(open ? 1.0 : 0.0);
}

double ExpandHeader::turn() const
{
    return m_turn->value();
}

// Adds up what paintEvent lays out: a title 100 wide takes 16 + 100 + 8 + 20 = 144, and 172 with
// an icon.
QSize ExpandHeader::sizeHint() const
{
    const QFontMetrics metrics(themeOf(this).text().labelLarge.font());
    int width = kExpandPadding * 2 + metrics.horizontalAdvance(text()) + kExpandGap + kExpandIconSize;
    if (m_icon)
        width += kExpandIconSize + kExpandGap;
    return { width, std::max(48, metrics.height() + 2 * kExpandPadding) };
}

void ExpandHeader::paintEvent(QPaintEvent*)
{
    const TarlexTheme& theme = themeOf(this);
    const QColor colour = isEnabled() ? theme.palette().primary : theme.palette().mutedForeground;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // Lays the pieces out from the reading side.
    int x = kExpandPadding;
    // Each call moves x on, so the order of calls is the reading order. In a header 300 wide the
    // icon's box starts at 8, or at 300 - 8 - 20 = 272 from right to left.
    const auto place = [&](int width) {
        const QRect box(rtl ? this->width() - x - width : x, 0, width, height());
        x += width + kExpandGap;
        return box;
    };
    p.setPen(colour);
    if (m_icon) {
        p.setFont(iconFont(kExpandIconSize));
        p.drawText(place(kExpandIconSize), Qt::AlignCenter, iconText(*m_icon));
    }
    const QFont font = theme.text().labelLarge.font();
    p.setFont(font);
    const int textWidth = QFontMetrics(font).horizontalAdvance(text());
    // The side is already chosen for the direction; AlignAbsolute keeps Qt from mirroring it
    // again.
    p.drawText(place(textWidth), Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute, text());
    const QRect chevron = place(kExpandIconSize);
    p.save();
    // With the origin at the chevron's centre it turns in place; restore undoes this before the
    // ring is drawn.
    p.translate(QRectF(chevron).center());
    p.rotate(180.0 * turn());
    p.setFont(iconFont(kExpandIconSize));
    p.drawText(QRectF(-kExpandIconSize / 2.0, -kExpandIconSize / 2.0, kExpandIconSize, kExpandIconSize),
        Qt::AlignCenter, iconText(icons::chevronDown.codePoint));
    p.restore();
    if (hasFocus()) {
        p.setPen(QPen(theme.palette().ring, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 8, 8);
    }
}

} // namespace tarlex::ui
