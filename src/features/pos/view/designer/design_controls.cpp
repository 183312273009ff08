/*
 * Draws and wires the controls of the design page: preset cards with a small sketch, a segmented
 * choice, step buttons, switch rows and a row of size dots. A tap is handed to the callback given
 * by the owner, and the owner passes the resulting state back through setters such as setSelected,
 * setValue, setAction and setSize. Those setters do not run the callbacks, so pushing state in
 * cannot loop back out. Colors and fonts come from the theme of the widget, mostly at paint time,
 * and the painting follows the layout direction where a leading side matters.
 */
#include "features/pos/view/designer/design_controls.h"

#include "ui/controls/switch.h"
#include "ui/focus_ring.h"
#include "ui/fonts.h"
#include "ui/responsive.h"
#include "ui/styled_label.h"
#include "ui/theme_scope.h"

#include <QEnterEvent>
#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace tarlex::pos::designer {

namespace {

constexpr int kCardPad = 8;
constexpr int kSketchHeight = 52;
constexpr int kSketchGap = 6;
constexpr int kSegmentHeight = 44;
// Used both as the margin around the segments and as the gap between them. A segment is therefore
// 44 - 2 * 3 = 38 high inside the 44 high row.
constexpr int kSegmentInset = 3;
constexpr int kRadius = 8;

// One segment of a row: raised while selected, quiet otherwise.
class SegmentButton final : public QAbstractButton {
public:
    // The item is copied, so the button does not depend on the lifetime of the list it was built
    // from.
    SegmentButton(const SegmentItem& item, QWidget* parent)
        : QAbstractButton(parent)
        , m_item(item)
    {
        setObjectName(QStringLiteral("seg-") + item.key);
        setCheckable(true);
        setAccessibleName(item.label);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        ui::setFocusRingShape(*this, ui::RingBase::rounded(kRadius - 2));
        setMinimumHeight(kSegmentHeight - 2 * kSegmentInset);
        // The width hint is ignored, and Segments adds each button with stretch 1, so the segments
        // share the row equally whatever their label lengths.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    }

    QSize sizeHint() const override
    {
        const QFontMetrics metrics(ui::themeOf(this).text().labelLarge.font());
        return { metrics.horizontalAdvance(m_item.label) + (m_item.icon ? 24 : 0) + 16,
            kSegmentHeight - 2 * kSegmentInset };
    }

protected:
    // Left empty so that a click does not toggle the button. The checked state changes only
    // through setChecked, which Segments::setSelected calls; until then the raised look stays
    // where it was. With the default behaviour a tap would raise a second segment next to the
    // chosen one.
    void nextCheckState() override { }

    void paintEvent(QPaintEvent*) override
    {
        const ui::TarlexTheme& theme = ui::themeOf(this);
        const ui::TarlexPalette& p = theme.palette();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (!isEnabled())
            painter.setOpacity(0.5);
        // The half-pixel inset centers the 1 wide border on whole pixels and keeps it inside the
        // widget; without it the outer half of the line would be clipped.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        if (isChecked()) {
            painter.setPen(QPen(p.border, 1));
            painter.setBrush(p.background);
            painter.drawRoundedRect(box, kRadius - 2, kRadius - 2);
        }
        const QColor ink = isChecked() ? p.foreground : p.mutedForeground;
        painter.setPen(ink);
        const QFont font = theme.text().labelLarge.font();
        const QFontMetrics metrics(font);
        // An 18 wide icon plus a gap of 6 before the text; the same 24 is counted in sizeHint.
        const int iconWidth = m_item.icon ? 24 : 0;
        // Cut at the end of the text, which is its left side in right-to-left labels.
        const QString label = metrics.elidedText(m_item.label, Qt::ElideRight, std::max(0, width() - 12 - iconWidth));
        // Icon and text are centered as one group. With a width of 100, a label of 40 and an icon,
        // total is 64 and start is 18. Left to right, the icon sits at 18 and the text at 42;
        // right to left, the text sits at 18 and the icon at 18 + 64 - 18 = 64.
        const int total = metrics.horizontalAdvance(label) + iconWidth;
        const int start = (width() - total) / 2;
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        int textX = start;
        if (m_item.icon) {
            // The icon leads: on the left in left-to-right rows, on the right otherwise.
            const int iconX = rtl ? start + total - 18 : start;
            painter.setFont(ui::iconFont(18));
            painter.drawText(QRect(iconX, 0, 18, height()), Qt::AlignCenter, ui::iconText(*m_item.icon));
            textX = rtl ? start : start + iconWidth;
        }
        // Set again because drawing the icon leaves the icon font on the painter.
        painter.setFont(font);
        painter.drawText(QRect(textX, 0, total - iconWidth + 1, height()), Qt::AlignCenter, label);
    }

private:
    SegmentItem m_item;
};

// Up to two lines of `text` in `width`; the second ends in an ellipsis when the text needs more.
QStringList twoLines(const QString& text, const QFont& font, int width)
{
    QStringList lines;
    // No room or no text gives an empty list, so callers that loop over the lines draw nothing.
    if (width <= 0 || text.isEmpty())
        return lines;
    QTextLayout layout(text, font);
    layout.beginLayout();
    int secondStart = -1;
    for (int n = 0; n < 2; ++n) {
        // createLine returns an invalid line once the text is used up, so a text that fits on one
        // line leaves secondStart at -1 and yields a single entry.
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        if (n == 0)
            lines << text.mid(line.textStart(), line.textLength()).trimmed();
        else
            secondStart = line.textStart();
    }
    layout.endLayout();
    if (secondStart >= 0) {
        const QFontMetrics metrics(font);
        // The second entry is cut from the whole rest of the text, not just from what the layout
        // put on line two. That is what makes the ellipsis appear when a third line would have
        // been needed.
        lines << metrics.elidedText(text.mid(secondStart).trimmed(), Qt::ElideRight, width);
    }
    return lines;
}

} // namespace

Sketch::Sketch(PosPreset preset, QWidget* parent)
    : QWidget(parent)
    , m_preset(preset)
{
    setObjectName(QStringLiteral("pos-preset-sketch"));
    // Mouse events pass through to the widget beneath, so a tap on the sketch counts as a tap on
    // the card that holds it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedHeight(kSketchHeight);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    // A drawing of no meaning of its own: the card's label says what it is.
    setAccessibleName(QString());
    setFocusPolicy(Qt::NoFocus);
}

void Sketch::paintEvent(QPaintEvent*)
{
    const ui::TarlexPalette& p = ui::paletteOf(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area = QRectF(rect());
    painter.setPen(Qt::NoPen);
    painter.setBrush(p.background);
    painter.drawRoundedRect(area, 6, 6);
    const QColor block = p.muted;
    const QColor bar = p.mutedForeground;
    const QRectF inner = area.adjusted(6, 6, -6, -6);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // Reflects a rectangle across the middle of inner, for right-to-left layouts. With inner from
    // 6 to 94, the name bar from 9 to 57.4 moves to 100 - 57.4 = 42.6 and ends at 91, still 3 from
    // the edge. This relies on QRectF, whose right() is exactly left plus width, unlike that of
    // QRect.
    auto mirrored = [&](const QRectF& r) {
        return rtl ? QRectF(inner.left() + inner.right() - r.right(), r.top(), r.width(), r.height()) : r;
    };
    switch (m_preset) {
    case PosPreset::list: {
        // Three rows: a long name bar and a short price bar at the end, 4 apart.
        const double rowHeight = (inner.height() - 2 * 4) / 3;
        for (int row = 0; row < 3; ++row) {
            const double y = inner.top() + row * (rowHeight + 4);
            painter.setBrush(block);
            painter.drawRoundedRect(QRectF(inner.left(), y, inner.width(), rowHeight), 2, 2);
            painter.setBrush(bar);
            const double barHeight = std::max(2.0, rowHeight * 0.4);
            const double barY = y + (rowHeight - barHeight) / 2;
            painter.drawRoundedRect(mirrored(QRectF(inner.left() + 3, barY, inner.width() * 0.55, barHeight)), 1, 1);
            painter.drawRoundedRect(
                mirrored(QRectF(inner.right() - 3 - inner.width() * 0.18, barY, inner.width() * 0.18, barHeight)), 1,
                1);
        }
        break;
    }
    case PosPreset::standard: {
        // Two rows of three small tiles, 3 apart: a picture block over a thin name bar.
        const double tileWidth = (inner.width() - 2 * 3) / 3;
        // Gives 18.5 at the fixed height: a block of 14.5, a gap of 1.5 and a bar of 2.5.
        const double tileHeight = (inner.height() - 3) / 2;
        for (int row = 0; row < 2; ++row) {
            for (int column = 0; column < 3; ++column) {
                const QRectF tile(inner.left() + column * (tileWidth + 3), inner.top() + row * (tileHeight + 3),
                    tileWidth, tileHeight);
                painter.setBrush(block);
                painter.drawRoundedRect(tile.adjusted(0, 0, 0, -4), 2, 2);
                painter.setBrush(bar);
                painter.drawRoundedRect(QRectF(tile.left(), tile.bottom() - 2.5, tile.width() * 0.8, 2.5), 1, 1);
            }
        }
        break;
    }
    case PosPreset::pictures: {
        // Two large tiles side by side, 4 apart.
        const double tileWidth = (inner.width() - 4) / 2;
        for (int column = 0; column < 2; ++column) {
            // A tile takes the full inner height of 40: a block of 34, a gap of 2.5 and a bar of
            // 3.5.
            const QRectF tile(inner.left() + column * (tileWidth + 4), inner.top(), tileWidth, inner.height());
            painter.setBrush(block);
            painter.drawRoundedRect(tile.adjusted(0, 0, 0, -6), 3, 3);
            painter.setBrush(bar);
            painter.drawRoundedRect(QRectF(tile.left(), tile.bottom() - 3.5, tile.width() * 0.7, 3.5), 1, 1);
        }
        break;
    }
    }
}

PresetCard::PresetCard(PosPreset preset, const QString& label, std::function<void()> onTap, QWidget* parent)
    : QAbstractButton(parent)
    , m_preset(preset)
    , m_label(label)
    , m_sketch(new Sketch(preset, this))
{
    setObjectName(QStringLiteral("pos-preset-") + posPresetName(preset));
    setCheckable(true);
    setAccessibleName(label);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    ui::setFocusRingShape(*this, ui::RingBase::rounded(10));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, [onTap = std::move(onTap)] {
        if (onTap)
            onTap();
    });
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kCardPad, kCardPad, kCardPad, kCardPad);
    column->setSpacing(0);
    column->addWidget(m_sketch);
    // The stretch holds the sketch at the top. The label is not in the layout; paintEvent draws it
    // in the space that is left below.
    column->addStretch(1);
}

void PresetCard::setSelected(bool selected)
{
    setChecked(selected);
    update();
}

QStringList PresetCard::linesFor(int width) const
{
    // The label gets the card's width without its padding, the same width paintEvent gives each
    // line. The two must stay equal, or lines would be broken for a different width than they are
    // drawn in.
    return twoLines(m_label, ui::themeOf(this).text().labelMedium.font(), width - 2 * kCardPad);
}

QStringList PresetCard::shownLines() const
{
    return linesFor(width());
}

QSize PresetCard::sizeHint() const
{
    const QFontMetrics metrics(ui::themeOf(this).text().labelMedium.font());
    // Room for two label lines is always reserved, even when the label needs one, so cards using
    // the same font have equal heights. That is 74 plus two line spacings, and the parts must
    // match the offsets used in paintEvent.
    return { 96, kCardPad + kSketchHeight + kSketchGap + 2 * metrics.lineSpacing() + kCardPad };
}

QSize PresetCard::minimumSizeHint() const
{
    return { 64, sizeHint().height() };
}

void PresetCard::paintEvent(QPaintEvent*)
{
    const ui::TarlexTheme& theme = ui::themeOf(this);
    const ui::TarlexPalette& p = theme.palette();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool on = isChecked();
    const double border = on ? 2 : 1;
    // Insetting by half the pen width keeps the whole stroke inside the card: 1 for the selected
    // border of 2, 0.5 for the plain one. The outer edge thus stays put when the selection
    // changes.
    const QRectF box = QRectF(rect()).adjusted(border / 2, border / 2, -border / 2, -border / 2);
    painter.setPen(QPen(on ? p.primary : p.border, border));
    painter.setBrush(on ? p.tint(p.primary, 0.16) : p.card);
    painter.drawRoundedRect(box, 10, 10);
    const QFont font = theme.text().labelMedium.font();
    const QFontMetrics metrics(font);
    painter.setFont(font);
    painter.setPen(on ? p.foreground : p.cardForeground);
    // The first line starts at 8 + 52 + 6 = 66, just under the sketch placed by the layout.
    int y = kCardPad + kSketchHeight + kSketchGap;
    for (const QString& line : shownLines()) {
        painter.drawText(QRect(kCardPad, y, width() - 2 * kCardPad, metrics.lineSpacing()), Qt::AlignCenter, line);
        y += metrics.lineSpacing();
    }
}

Segments::Segments(std::vector<SegmentItem> items, std::function<void(int)> onChange, QWidget* parent)
    : QWidget(parent)
    , m_items(std::move(items))
    , m_onChange(std::move(onChange))
{
    setFixedHeight(kSegmentHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(kSegmentInset, kSegmentInset, kSegmentInset, kSegmentInset);
    row->setSpacing(kSegmentInset);
    // m_buttons is filled in the order of m_items, and setSelected and segment pair the two by
    // index. Neither list may be changed without the other.
    for (const SegmentItem& item : m_items) {
        auto* button = new SegmentButton(item, this);
        // The value is captured by copy, and a tap only reports it. m_selected and the raised
        // segment move when the owner answers with setSelected.
        connect(button, &QAbstractButton::clicked, this, [this, value = item.value] {
            // The chosen segment and a disabled row take no taps.
            if (!isEnabled() || value == m_selected || !m_onChange)
                return;
            m_onChange(value);
        });
        row->addWidget(button, 1);
        m_buttons.push_back(button);
    }
}

// A value that no item carries leaves every segment unchecked. Since setChecked does not emit
// clicked, m_onChange is not called from here.
void Segments::setSelected(int value)
{
    m_selected = value;
    for (size_t i = 0; i < m_items.size(); ++i)
        m_buttons[i]->setChecked(m_items[i].value == value);
    update();
}

// Returns the first button whose item has this value, or null when there is none, so callers must
// check the result.
QAbstractButton* Segments::segment(int value) const
{
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].value == value)
            return m_buttons[i];
    return nullptr;
}

void Segments::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange)
        update();
    QWidget::changeEvent(event);
}

void Segments::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(opacity());
    painter.setPen(Qt::NoPen);
    painter.setBrush(ui::paletteOf(this).muted);
    painter.drawRoundedRect(QRectF(rect()), kRadius, kRadius);
}

StepButton::StepButton(char32_t icon, const QString& tooltip, QWidget* parent)
    : QAbstractButton(parent)
    , m_icon(icon)
{
    setToolTip(tooltip);
    setAccessibleName(tooltip);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    ui::setFocusRingShape(*this, ui::RingBase::rounded(kRadius));
    setFixedSize(48, 48);
    // Starts disabled because there is no action yet; setAction enables it.
    setEnabled(false);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_action)
            m_action();
    });
}

// The enabled state follows the action: an empty function disables the button, which is how an
// owner marks the end of a range. Calling setEnabled from elsewhere would be overwritten by the
// next setAction.
void StepButton::setAction(std::function<void()> action)
{
    m_action = std::move(action);
    setEnabled(static_cast<bool>(m_action));
    update();
}

void StepButton::enterEvent(QEnterEvent* event)
{
    // Hover is tracked here because paintEvent needs it to choose the colors, and the repaint
    // makes the change visible.
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void StepButton::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void StepButton::paintEvent(QPaintEvent*)
{
    const ui::TarlexTheme& theme = ui::themeOf(this);
    const ui::TarlexComponentThemes parts = theme.components();
    const ui::ButtonStyle style = parts.button(ui::ButtonKind::outlined);
    const ui::ButtonColors colors = parts.buttonColors(
        style, { .disabled = !isEnabled(), .pressed = isDown(), .hovered = m_hovered, .focused = hasFocus() });
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(colors.borderSide ? QPen(*colors.borderSide, 1) : QPen(Qt::NoPen));
    painter.setBrush(colors.fill);
    painter.drawRoundedRect(box, style.radius, style.radius);
    // The overlay is a second pass in the same shape, laid over the fill but under the icon, so it
    // tints the button without dulling the icon drawn last.
    if (colors.overlay.alpha() > 0) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(colors.overlay);
        painter.drawRoundedRect(box, style.radius, style.radius);
    }
    painter.setPen(colors.content);
    painter.setFont(ui::iconFont(style.iconSize));
    painter.drawText(rect(), Qt::AlignCenter, ui::iconText(m_icon));
}

SwitchRow::SwitchRow(const QString& title, std::function<void(bool)> onChange, QWidget* parent)
    : QAbstractButton(parent)
    , m_onChange(std::move(onChange))
{
    // The parent's theme is preferred while the row is being built. The label colors are taken
    // from it once, here, and are not looked up again when painting.
    const ui::TarlexTheme& theme = ui::themeOf(parent ? parent : this);
    setCheckable(true);
    setAccessibleName(title);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    ui::setFocusRingShape(*this, ui::RingBase::rounded(6));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 4, 0, 4);
    row->setSpacing(12);
    auto* texts = new QVBoxLayout();
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(2);
    m_title = ui::plainTextLabel(title, theme.text().bodyLarge.withColor(theme.palette().foreground), this);
    m_title->setWordWrap(true);
    // Labels let the mouse through, so a tap on the text reaches the row itself.
    m_title->setAttribute(Qt::WA_TransparentForMouseEvents);
    texts->addWidget(m_title);
    m_subtitle = ui::plainTextLabel(QString(), theme.text().bodySmall.withColor(theme.palette().mutedForeground), this);
    m_subtitle->setWordWrap(true);
    m_subtitle->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_subtitle->hide();
    texts->addWidget(m_subtitle);
    row->addLayout(texts, 1);
    m_switch = new ui::KSwitch(this);
    // The row is the one target: the switch only shows the value.
    m_switch->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_switch->setFocusPolicy(Qt::NoFocus);
    row->addWidget(m_switch, 0, Qt::AlignVCenter);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_onChange)
            m_onChange(!isChecked());
    });
}

// The row and its switch each hold a checked state, and both must be set together: the row's is
// the one the click handler reads, the switch's is the one on screen.
void SwitchRow::setValue(bool value)
{
    setChecked(value);
    m_switch->setChecked(value);
}

// No value hides the line, and the layout then gives it no space. A present but empty string still
// shows the label. The geometry is announced as changed because the row's height depends on it.
void SwitchRow::setSubtitle(const std::optional<QString>& subtitle)
{
    m_subtitle->setText(subtitle.value_or(QString()));
    m_subtitle->setVisible(subtitle.has_value());
    setAccessibleDescription(subtitle.value_or(QString()));
    updateGeometry();
}

bool SwitchRow::subtitleShown() const
{
    // isHidden reflects the label's own flag, so the answer is right even before the window is
    // shown, when isVisible would still be false.
    return !m_subtitle->isHidden();
}

QSize SwitchRow::sizeHint() const
{
    QSize hint = layout()->sizeHint();
    // Keeps the row at least 48 high as a touch target, even with a single short title.
    // minimumSizeHint and heightForWidth apply the same floor.
    hint.setHeight(std::max(hint.height(), 48));
    return hint;
}

QSize SwitchRow::minimumSizeHint() const
{
    QSize hint = layout()->minimumSize();
    hint.setHeight(std::max(hint.height(), 48));
    return hint;
}

int SwitchRow::heightForWidth(int width) const
{
    // Both texts wrap, so a narrower row can need more lines and more height.
    return std::max(layout()->heightForWidth(width), 48);
}

void SwitchRow::paintEvent(QPaintEvent*)
{
    // The row is all its children; the keys' place is the window's ring around it.
}

SizeDots::SizeDots(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("pos-design-size-dots"));
    setMinimumHeight(48);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// Sizes from 0 to 5 fill that many dots; a smaller value fills none and a larger one fills all
// five, as paintEvent only compares against the index.
void SizeDots::setSize(int size, const QString& accessibleLabel)
{
    m_size = size;
    setAccessibleName(accessibleLabel);
    update();
}

void SizeDots::paintEvent(QPaintEvent*)
{
    const ui::TarlexPalette& p = ui::paletteOf(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    constexpr double dot = 12;
    constexpr double gap = 8;
    // Five dots and four gaps make 92, so in a width of 200 the row starts at 54.
    const double total = 5 * dot + 4 * gap;
    const double start = (width() - total) / 2;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    for (int i = 0; i < 5; ++i) {
        // The filled dots start at the start side, as the size grows with reading direction.
        const int slot = rtl ? 4 - i : i;
        painter.setBrush(i < m_size ? p.primary : p.muted);
        painter.drawEllipse(QRectF(start + slot * (dot + gap), (height() - dot) / 2, dot, dot));
    }
}

} // namespace tarlex::pos::designer
