/*
 * Builds and paints the round icon button and makes plain coloured labels. The button's
 * constructor takes size, toggle state and enabled state from its options, and paintEvent later
 * reads the same options for colours and icon size. Nothing here changes the options after
 * construction, so another look takes a new button.
 */
#include "platform/scanner/camera/camera_widgets.h"

#include "ui/fonts.h"

#include <QLabel>
#include <QPainter>

#include <utility>

namespace tarlex::scanner {

RoundIconButton::RoundIconButton(RoundButtonOptions options, QWidget* parent)
    : QAbstractButton(parent)
    , m_options(std::move(options))
{
    setToolTip(m_options.label);
    setAccessibleName(m_options.label);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    if (m_options.toggle) {
        setCheckable(true);
        setChecked(m_options.active);
    }
    // An empty onPressed leaves the button disabled and unconnected, so the lambda below never
    // calls an empty std::function, which would throw.
    setEnabled(static_cast<bool>(m_options.onPressed));
    if (m_options.onPressed)
        connect(this, &QAbstractButton::clicked, this, [this] { m_options.onPressed(); });
    setFixedSize(sizeHint());
}

QSize RoundIconButton::sizeHint() const
{
    return { m_options.diameter, m_options.diameter };
}

void RoundIconButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF circle = QRectF(rect()).adjusted(1, 1, -1, -1);
    QColor icon = m_options.foreground;
    if (m_options.onDark) {
        painter.setPen(Qt::NoPen);
        // The fill follows the active option, not isChecked(), so a click alone does not change
        // it.
        painter.setBrush(m_options.active ? QColor(Qt::white) : QColor(0, 0, 0, 102));
        painter.drawEllipse(circle);
        icon = m_options.active ? QColor(0x0F, 0x17, 0x2A) : QColor(Qt::white);
    } else {
        painter.setPen(QPen(m_options.outline, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(circle);
    }
    if (hasFocus()) {
        painter.setPen(QPen(QColor(0x3B, 0x82, 0xF6), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(circle.adjusted(1, 1, -1, -1));
    }
    if (!isEnabled())
        icon.setAlphaF(icon.alphaF() * 0.5);
    painter.setPen(icon);
    // Multiplying before dividing matters in integers: a diameter of 56 gives 560 / 24 = 23, while
    // 10 / 24 alone would be 0.
    painter.setFont(ui::iconFont(m_options.diameter * 10 / 24));
    painter.drawText(rect(), Qt::AlignCenter, QString::fromUcs4(&m_options.icon, 1));
}

QLabel* makeCameraText(const QString& text, QColor color, int pixelSize, int weight, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setWeight(static_cast<QFont::Weight>(weight));
    label->setFont(font);
    return label;
}

} // namespace tarlex::scanner
