/*
 * Draws a bordered card by hand, with child labels for the title and an optional subtitle.
 * textWidth() is the common measure: sizeHint() uses it to work out the wrapped height and
 * resizeEvent() to place the labels, so both wrap alike. paintEvent() fills in the frame, the icon
 * box and the end mark, mirrored for right-to-left layouts. Being busy swaps the end mark and
 * makes the click handler ignore taps.
 */
#include "features/onboarding/view/frame/choice_card.h"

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

// Shared by measuring, placing and painting, so that the labels stay clear of the painted box and
// end mark.
constexpr int kCardInset = 16;
constexpr int kCardBox = 44;
constexpr int kCardEnd = 20;

} // namespace

ChoiceCard::ChoiceCard(ChoiceCardOptions options, QWidget* parent)
    : QAbstractButton(parent)
    , m_options(std::move(options))
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // The same radius of 12 as the frame in paintEvent(), so the ring follows the card's corners.
    ui::setFocusRingShape(*this, ui::RingBase::rounded(12));
    setAccessibleName(m_options.title);
    setAccessibleDescription(m_options.subtitle);
    const ui::TarlexTheme& theme = ui::themeOf(this);
    m_title = ui::plainTextLabel(m_options.title, theme.text().titleMedium.withWeight(600), this);
    m_title->setWordWrap(true);
    m_title->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Without a subtitle no label is made and m_subtitle stays null; sizeHint() and resizeEvent()
    // test for that and leave out its gap too.
    if (!m_options.subtitle.isEmpty()) {
        m_subtitle = ui::plainTextLabel(
            m_options.subtitle, theme.text().bodySmall.withColor(theme.palette().mutedForeground), this);
        m_subtitle->setWordWrap(true);
        m_subtitle->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    connect(this, &QAbstractButton::clicked, this, [this] {
        // Busy does not disable the button, so the state is checked at each click.
        if (!m_options.busy && m_options.onTap)
            m_options.onTap();
    });
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
}

void ChoiceCard::setBusy(bool busy)
{
    m_options.busy = busy;
    update();
}

int ChoiceCard::textWidth() const
{
    // A card 320 wide leaves 320 - 32 - 44 - 12 - 8 - 20 = 204 for the text. The lower bound of 40
    // keeps the width positive on very narrow cards.
    return std::max(40, width() - kCardInset * 2 - kCardBox - 12 - 8 - kCardEnd);
}

QSize ChoiceCard::sizeHint() const
{
    const int text = textWidth();
    int height = m_title->heightForWidth(text);
    if (m_subtitle)
        height += 4 + m_subtitle->heightForWidth(text);
    // The icon box with its insets needs 44 + 32 = 76, so a card is never lower than that. A title
    // of 24 with a subtitle of 32 gives 60 + 32 = 92 and makes it taller.
    return { 320, std::max({ 56, height + kCardInset * 2, kCardBox + kCardInset * 2 }) };
}

void ChoiceCard::resizeEvent(QResizeEvent* event)
{
    QAbstractButton::resizeEvent(event);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const int text = textWidth();
    const int titleHeight = m_title->heightForWidth(text);
    // Includes the gap of 4 above the subtitle, which is why 4 is taken off again when its label
    // is placed. At height 76 with texts of 24 and 16 this is 20, the title starts at 16 and the
    // subtitle at 44.
    const int subHeight = m_subtitle ? 4 + m_subtitle->heightForWidth(text) : 0;
    const int top = (height() - titleHeight - subHeight) / 2;
    const int start = kCardInset + kCardBox + 12;
    const int x = rtl ? width() - start - text : start;
    m_title->setGeometry(x, top, text, titleHeight);
    if (m_subtitle)
        m_subtitle->setGeometry(x, top + titleHeight + 4, text, subHeight - 4);
    // sizeHint() depends on the width just set, so the parent layout is told to ask again.
    updateGeometry();
}

void ChoiceCard::paintEvent(QPaintEvent*)
{
    const ui::TarlexTheme& theme = ui::themeOf(this);
    const ui::TarlexPalette& p = theme.palette();
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    shape.addRoundedRect(frame, 12, 12);
    painter.fillPath(shape, p.card);
    painter.setPen(QPen(p.border, 1));
    painter.drawPath(shape);
    // The icon box sits at the leading edge: x is 16 left to right, and 260 right to left on a
    // card 320 wide.
    const QRectF box(
        rtl ? width() - kCardInset - kCardBox : kCardInset, (height() - kCardBox) / 2.0, kCardBox, kCardBox);
    painter.setPen(Qt::NoPen);
    painter.setBrush(p.tint(p.primary, theme.isDark() ? 0.2 : 0.1));
    painter.drawRoundedRect(box, 6, 6);
    // Sets the pen for the glyph, since the box was filled without one; dark themes use the
    // foreground colour instead of the accent.
    painter.setPen(theme.isDark() ? p.foreground : p.primary);
    painter.setFont(ui::iconFont(24));
    painter.drawText(box, Qt::AlignCenter, ui::iconText(m_options.icon));
    const QRectF end(
        rtl ? kCardInset : width() - kCardInset - kCardEnd, (height() - kCardEnd) / 2.0, kCardEnd, kCardEnd);
    if (m_options.busy) {
        painter.setPen(QPen(p.mutedForeground, 2, Qt::SolidLine, Qt::RoundCap));
        painter.setBrush(Qt::NoBrush);
        // Three quarters of a circle, from the top anticlockwise to three o'clock, in Qt's
        // sixteenths of a degree.
        painter.drawArc(end.adjusted(2, 2, -2, -2), 90 * 16, 270 * 16);
    } else {
        painter.setPen(p.mutedForeground);
        painter.setFont(ui::iconFont(20));
        painter.drawText(end, Qt::AlignCenter,
            ui::iconText(rtl ? ui::icons::chevronLeft.codePoint : ui::icons::chevronRight.codePoint));
    }
}

} // namespace tarlex::onboarding
