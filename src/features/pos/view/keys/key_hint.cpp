/*
 * Paints a key name in a thin rounded frame, with colours and font taken from the current theme
 * each time they are needed. Text, frame and measured size share the same two helpers for colour
 * and font, so they change together with the theme.
 */
#include "features/pos/view/keys/key_hint.h"

#include "ui/tarlex_palette.h"
#include "ui/theme_scope.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace tarlex::pos {

namespace {

constexpr double kHintRadius = 4;
constexpr double kHintPadX = 5;
constexpr double kHintPadY = 1;

} // namespace

KeyHint::KeyHint(const QString& text, bool onAccent, QWidget* parent)
    : QWidget(parent)
    , m_text(text)
    , m_onAccent(onAccent)
{
    // Key caps read left to right in every language.
    setLayoutDirection(Qt::LeftToRight);
    // The hint takes neither focus nor mouse events, so a click on it reaches the control
    // underneath.
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void KeyHint::setOnAccent(bool onAccent)
{
    if (m_onAccent == onAccent)
        return;
    m_onAccent = onAccent;
    // A repaint is enough, since the accent changes the colour and not the size.
    update();
}

QColor KeyHint::textColor() const
{
    const ui::TarlexPalette& palette = ui::paletteOf(this);
    return m_onAccent ? ui::withAlpha(palette.primaryForeground, 0.85) : palette.mutedForeground;
}

QFont KeyHint::hintFont() const
{
    ui::TarlexTextStyle style = ui::tarlexOf(this).mono;
    style.size = 11;
    style.weight = 500;
    style.height = 1.3;
    return style.font();
}

QSize KeyHint::sizeHint() const
{
    const QFontMetricsF metrics(hintFont());
    const double width = metrics.horizontalAdvance(m_text) + 2 * kHintPadX;
    // Font size times line height plus padding: 14.3 + 2 = 16.3, rounded up to 17.
    const double height = 11 * 1.3 + 2 * kHintPadY;
    return QSize(static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(height)));
}

void KeyHint::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor color = textColor();
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // Halves the alpha the text colour already has: 0.85 on an accent gives 0.425 for the border.
    painter.setPen(QPen(ui::withAlpha(color, color.alphaF() * 0.5), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(box, kHintRadius, kHintRadius);
    painter.setPen(color);
    painter.setFont(hintFont());
    painter.drawText(rect(), Qt::AlignCenter, m_text);
}

void KeyHint::changeEvent(QEvent* event)
{
    // The font comes from the theme, so a new style may change the width; this makes the parent
    // layout ask for the size again.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        updateGeometry();
    QWidget::changeEvent(event);
}

} // namespace tarlex::pos
