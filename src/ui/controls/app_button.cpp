/*
 * Paints a push button by hand, with colours chosen from its variant, its busy flag and the live
 * widget state. Changes to the busy flag or the action go through refresh, which derives the
 * enabled state and runs the spinner's timer. sizeHint, shownLabel and paintEvent share the same
 * padding, leading width and label measure; if one of them changes alone, a label can be cut at
 * the very width the button asked for.
 */
#include "ui/controls/app_button.h"

#include "ui/autofocus.h"
#include "ui/focus_ring.h"
#include "ui/fonts.h"
#include "ui/text_direction.h"
#include "ui/theme_scope.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionButton>
#include <QTextLayout>
#include <QTimer>

#include <cmath>
#include <utility>

namespace tarlex::ui {

namespace {

constexpr int kIconSize = 20;
constexpr int kLeadingGap = 8;

ButtonKind kindOf(AppButtonVariant variant)
{
    switch (variant) {
    case AppButtonVariant::secondary:
        return ButtonKind::outlined;
    case AppButtonVariant::tertiary:
        return ButtonKind::text;
    case AppButtonVariant::primary:
    // For danger the kind selects no colour, because appButtonColors answers that variant before
    // the theme's button style is used.
    case AppButtonVariant::danger:
        break;
    }
    return ButtonKind::filled;
}

double dangerAmount(const TarlexPalette& p)
{
    return p.isLight() ? 0.1 : 0.2;
}

// The width the label takes on one line, as the painter lays it out: rounded up, and with
// the room a glyph may reach past its advance, which the line breaker counts too.
int labelWidth(const QString& text, const QFont& font)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid()) {
        // Wide enough that the line breaker has no reason to wrap, so the natural width covers the
        // whole label.
        line.setLineWidth(1e6);
    }
    layout.endLayout();
    if (!line.isValid()) {
        return 0;
    }
    // A natural width of 60.2 with a minimum right bearing of -2 gives 61 + 2 = 63. A positive
    // bearing adds nothing.
    return int(std::ceil(line.naturalTextWidth())) + std::max(0, -QFontMetrics(font).minRightBearing());
}

// A symbol in a label (the caret after "More") is drawn by the icon face: the label as drawn and
// the font that draws it. A label without one keeps the button's own font.
std::pair<QString, QFont> drawnLabel(const QString& label, const QFont& font)
{
    QString drawn = withIconSymbols(label);
    if (drawn == label)
        return { label, font };
    return { std::move(drawn), withIconGlyphs(font) };
}

} // namespace

int appButtonHeight(AppButtonSize size)
{
    return size == AppButtonSize::pos ? 56 : 48;
}

int appButtonPadding(AppButtonSize size)
{
    return size == AppButtonSize::pos ? 24 : 20;
}

ButtonColors appButtonColors(const TarlexTheme& theme, AppButtonVariant variant, bool busy, const ButtonState& state)
{
    const TarlexPalette& p = theme.palette();
    const ButtonStyle style = theme.components().button(kindOf(variant));
    const QColor dangerFill = p.tint(p.destructive, dangerAmount(p));
    // Tested before the state is looked at, so hover, press, focus and even a missing action
    // change nothing while the button is busy. Each variant returns from this switch.
    if (busy) {
        switch (variant) {
        case AppButtonVariant::primary:
            return { .fill = p.primary, .content = p.primaryForeground, .overlay = Qt::transparent };
        case AppButtonVariant::secondary:
            return { .fill = Qt::transparent,
                .content = p.foreground,
                .overlay = Qt::transparent,
                .borderSide = style.borderSide };
        case AppButtonVariant::tertiary:
            return {
                .fill = Qt::transparent, .content = p.isLight() ? p.primary : p.foreground, .overlay = Qt::transparent
            };
        case AppButtonVariant::danger:
            return { .fill = dangerFill, .content = p.dangerForeground, .overlay = Qt::transparent };
        }
    }
    if (variant == AppButtonVariant::danger) {
        // Disabled wins over the other states and drops the destructive tint altogether.
        if (state.disabled) {
            return { .fill = p.muted, .content = withAlpha(p.mutedForeground, 0.75), .overlay = Qt::transparent };
        }
        QColor overlay = Qt::transparent;
        // Pressed is tested before hovered, since a button held down by the mouse is normally both
        // and should get the stronger overlay.
        if (state.pressed) {
            overlay = withAlpha(p.destructive, 0.16);
        } else if (state.hovered || state.focused) {
            overlay = withAlpha(p.destructive, 0.08);
        }
        return { .fill = dangerFill, .content = p.dangerForeground, .overlay = overlay };
    }
    return theme.components().buttonColors(style, state);
}

AppButton::AppButton(AppButtonOptions options, QWidget* parent)
    : QPushButton(options.label, parent)
    , m_options(std::move(options))
{
    setFocusPolicy(Qt::StrongFocus);
    setFocusRingShape(*this, RingBase::rounded(6));
    // Makes Qt repaint the button when the pointer enters or leaves; the hover overlay in
    // currentColors depends on that.
    setAttribute(Qt::WA_Hover);
    setFont(themeOf(parent).text().labelLarge.font());
    // Maximum lets a layout make the button narrower than its hint but not wider, and that squeeze
    // is what shownLabel handles. The height is fixed either way.
    setSizePolicy(m_options.expand ? QSizePolicy::Expanding : QSizePolicy::Maximum, QSizePolicy::Fixed);
    // The handler reads m_options at the time of the click, so setOnPressed needs no new
    // connection. The busy test belongs here because a busy button is still enabled and still
    // emits clicked.
    connect(this, &QPushButton::clicked, this, [this] {
        if (!m_options.busy && m_options.onPressed) {
            m_options.onPressed();
        }
    });
    refresh();
}

void AppButton::setBusy(bool busy)
{
    m_options.busy = busy;
    refresh();
}

void AppButton::setOnPressed(std::function<void()> onPressed)
{
    m_options.onPressed = std::move(onPressed);
    refresh();
}

void AppButton::setLabel(const QString& label)
{
    // Painting and measuring read this copy; the base class gets the same text so that its own
    // text() agrees. The hint depends on the label, hence updateGeometry as well as a repaint.
    m_options.label = label;
    setText(label);
    updateGeometry();
    update();
}

void AppButton::refresh()
{
    // A busy button stays enabled, shows its spinner and ignores presses (see the clicked
    // handler): disabled, it would hand the keys to the next control in the window's chain
    // (after a page's save, the sidebar's first entry), and they would not come back.
    setEnabled(static_cast<bool>(m_options.onPressed));
    // The timer is made the first time the button is busy and then kept, so a button that never
    // gets busy has none.
    if (m_options.busy && !m_spin) {
        m_spin = new QTimer(this);
        m_spin->setInterval(40);
        connect(m_spin, &QTimer::timeout, this, [this] {
            // 15 steps of 24 degrees make a full turn, which at 40 ms a step takes 600 ms. The
            // angle is not reset, so a later spin goes on from where the last one stopped.
            m_spinAngle = (m_spinAngle + 24) % 360;
            update();
        });
    }
    if (m_spin) {
        m_options.busy ? m_spin->start() : m_spin->stop();
    }
    update();
}

ButtonColors AppButton::currentColors() const
{
    const ButtonState state { .disabled = !isEnabled(),
        .pressed = isDown(),
        .hovered = underMouse(),
        .focused = hasFocus() && FocusHighlight::keyboardMode() };
    return appButtonColors(themeOf(this), m_options.variant, m_options.busy, state);
}

int AppButton::leadingWidth() const
{
    // Spinner and icon share one slot of 20 + 8 = 28 pixels, so a button with an icon keeps its
    // width when it turns busy.
    return (m_options.busy || m_options.icon) ? kIconSize + kLeadingGap : 0;
}

QSize AppButton::sizeHint() const
{
    const int h = appButtonHeight(m_options.size);
    const int pad = appButtonPadding(m_options.size);
    const auto [drawn, face] = drawnLabel(m_options.label, font());
    // With normal size, an icon and a label 63 wide this gives 40 + 28 + 63 + 1 = 132. The lower
    // bound of h keeps a very short label from making the button narrower than it is high.
    return { std::max(h, pad * 2 + leadingWidth() + labelWidth(drawn, face) + 1), h };
}

QString AppButton::shownLabel() const
{
    const int room = std::max(0, width() - 2 * appButtonPadding(m_options.size));
    // The leading slot is served first and the label gets the rest: at a width of 100 with normal
    // padding, 60 remain, the icon takes 28 and the label 32. Both steps stop at 0 for a very
    // narrow button.
    const int textRoom = std::max(0, room - std::min(leadingWidth(), room));
    // The measure is taken on the label as drawn, but the plain one is returned, because
    // paintEvent passes the result through drawnLabel itself.
    const auto [drawn, face] = drawnLabel(m_options.label, font());
    if (labelWidth(drawn, face) <= textRoom) {
        return m_options.label;
    }
    return QFontMetrics(font()).elidedText(m_options.label, Qt::ElideRight, textRoom);
}

QSize AppButton::minimumSizeHint() const
{
    const int h = appButtonHeight(m_options.size);
    // Far below the hint on purpose: a layout may shrink the button down to a square, and the
    // label is then elided.
    return { h, h };
}

void AppButton::showEvent(QShowEvent* event)
{
    QPushButton::showEvent(event);
    // The flag makes this happen on the first show only, so hiding and showing the button again
    // does not pull the focus back to it.
    if (m_options.autofocus && !m_autofocusDone) {
        m_autofocusDone = true;
        autofocusSoon(*this);
    }
}

void AppButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ButtonColors colors = currentColors();
    // The half-pixel inset puts the 1-pixel border on pixel centres, which keeps it sharp and
    // inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(box, 6, 6);
    painter.fillPath(shape, colors.fill);
    if (colors.overlay.alpha() > 0) {
        painter.fillPath(shape, colors.overlay);
    }
    if (colors.borderSide) {
        painter.setPen(QPen(*colors.borderSide, 1));
        painter.drawPath(shape);
    }
    const int pad = appButtonPadding(m_options.size);
    const int room = std::max(0, width() - 2 * pad);
    const int lead = std::min(leadingWidth(), room);
    const auto [label, face] = drawnLabel(shownLabel(), font());
    const int contentWidth = std::min(room, lead + labelWidth(label, face));
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // Slot and label are centred as one group. In a width of 132 with a slot of 28 and a label of
    // 63, the group is 91 wide and starts at 20; the label starts at 48, or at 20 in a
    // right-to-left layout, where the icon moves to 91.
    const int startX = (width() - contentWidth) / 2;
    const QRect leadRect = rtl
        ? QRect(startX + contentWidth - kIconSize, (height() - kIconSize) / 2, kIconSize, kIconSize)
        : QRect(startX, (height() - kIconSize) / 2, kIconSize, kIconSize);
    painter.setPen(colors.content);
    if (m_options.busy) {
        painter.setPen(QPen(colors.content, 2, Qt::SolidLine, Qt::RoundCap));
        // Qt counts arc angles in sixteenths of a degree, anticlockwise, so the negated start
        // turns the three-quarter arc clockwise. The 1-pixel inset keeps the 2-pixel pen inside
        // the icon's square.
        painter.drawArc(QRectF(leadRect).adjusted(1, 1, -1, -1), -m_spinAngle * 16, 270 * 16);
    } else if (m_options.icon) {
        painter.setFont(iconFont(kIconSize));
        painter.drawText(leadRect, Qt::AlignCenter, iconText(*m_options.icon));
    }
    painter.setPen(colors.content);
    painter.setFont(fontForText(face, label));
    const int textX = rtl ? startX : startX + lead;
    // The label reads in the language's direction, whatever its first letter ("تخطي — بدون PIN",
    // "PINەکەت لەبیر چوو؟").
    const int direction = lineDirection(label, layoutDirection()) == Qt::RightToLeft ? Qt::TextForceRightToLeft
                                                                                     : Qt::TextForceLeftToRight;
    painter.drawText(
        QRect(textX, 0, contentWidth - lead, height()), Qt::AlignCenter | Qt::TextSingleLine | direction, label);
}

} // namespace tarlex::ui
