/*
 * Provides the small controls of the staff screens: a row with a switch, a segment of a two-part
 * selector, a card for choosing a role, and a coloured note. The first three are QAbstractButtons,
 * so clicking, checking and keyboard activation come from Qt, and the code here adds layout and
 * drawing. Child labels in the row and the card let the mouse through, which makes the whole
 * surface one target. Custom painting reads the theme at paint time and takes the checked state
 * from the button itself.
 */
#include "ui/staff/staff_widgets.h"

#include "ui/body_swap.h"
#include "ui/focus_ring.h"
#include "ui/fonts.h"
#include "ui/styled_label.h"
#include "ui/theme_scope.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

#include <QVBoxLayout>
#include <algorithm>

namespace tarlex::staff {

ToggleRow::ToggleRow(const QString& title, QWidget* parent)
    : QAbstractButton(parent)
{
    const ui::TarlexTheme& theme = ui::themeOf(parent ? parent : this);
    setAccessibleName(title);
    setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    QLabel* label = ui::plainTextLabel(title, theme.text().bodyLarge.withColor(theme.palette().foreground), this);
    // Presses on the text are delivered to the row itself, not to the label.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->setWordWrap(true);
    row->addWidget(label, 1);
    m_switch = new ui::KSwitch(this);
    // The row is the one element the keys reach; a second stop on its switch took the next Tab,
    // showed nothing and swallowed what was typed for the field after it.
    m_switch->setFocusPolicy(Qt::NoFocus);
    row->addWidget(m_switch);
    setMinimumHeight(48);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The row has the keys for its switch and draws nothing itself: the ring around the row
    // tells where they are.
    ui::setFocusRingShape(*this, ui::RingBase::rounded(8));
}

// The vertical policy is Fixed, so this hint sets the row's height. A one-line title is raised to
// 48, while a taller layout keeps its own height.
QSize ToggleRow::sizeHint() const
{
    QSize hint = layout()->sizeHint();
    hint.setHeight(std::max(hint.height(), 48));
    return hint;
}

// The flag for the first segment only decides which side is rounded. Two segments are meant to
// stand side by side, one with the flag and one without it.
SegmentButton::SegmentButton(const QString& label, std::optional<char32_t> icon, bool first, QWidget* parent)
    : QAbstractButton(parent)
    , m_icon(icon)
    , m_first(first)
{
    // The label is the button's text, so that whatever re-texts the button (a language switch
    // under an open sheet) changes what is drawn.
    setText(label);
    setCheckable(true);
    setAccessibleName(label);
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(48);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize SegmentButton::sizeHint() const
{
    const ui::TarlexTheme& theme = ui::themeOf(this);
    const QFontMetrics metrics(theme.text().labelLarge.font());
    // The 26 is the 18 pixel icon and a gap of 8, and the 32 leaves 16 on either side. A label 60
    // wide with an icon asks for 60 + 26 + 32 = 118. paintEvent uses the same 26, so the two must
    // change together.
    return { metrics.horizontalAdvance(text()) + (m_icon ? 26 : 0) + 32, 48 };
}

void SegmentButton::paintEvent(QPaintEvent*)
{
    const ui::TarlexTheme& theme = ui::themeOf(this);
    const ui::TarlexPalette& p = theme.palette();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The first segment is rounded on its start side, the second on its end side.
    const bool roundLeft = m_first != (layoutDirection() == Qt::RightToLeft);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    const double radius = 10;
    shape.addRoundedRect(box, radius, radius);
    QPainterPath square;
    // The square covers the half that is not to be rounded. United with the rounded box it fills
    // in that half's two corners, and the result is a single outline that can be filled and
    // stroked without a seam.
    square.addRect(roundLeft ? box.adjusted(box.width() / 2, 0, 0, 0) : box.adjusted(0, 0, -box.width() / 2, 0));
    shape = shape.united(square);
    painter.fillPath(shape, isChecked() ? p.tint(p.primary, p.isLight() ? 0.12 : 0.24) : p.card);
    painter.setPen(QPen(isChecked() ? p.primary : p.border, 1));
    painter.drawPath(shape);
    const QColor ink = isChecked() ? (p.isLight() ? p.primary : p.foreground) : p.foreground;
    painter.setPen(ink);
    const QFont font = theme.text().labelLarge.font();
    const QFontMetrics metrics(font);
    const int textWidth = metrics.horizontalAdvance(text());
    const int total = textWidth + (m_icon ? 26 : 0);
    // Icon and text are centred as one block. At a width of 118 with a label of 60 the block is 86
    // wide and starts at 16. Left to right, the icon is at 16 and the text at 42; right to left,
    // the text is at 16 and the icon at 16 + 60 + 8 = 84.
    int x = (width() - total) / 2;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    if (m_icon) {
        painter.setFont(ui::iconFont(18));
        const QRect iconBox(rtl ? x + textWidth + 8 : x, 0, 18, height());
        painter.drawText(iconBox, Qt::AlignCenter, ui::iconText(*m_icon));
        if (!rtl) {
            x += 26;
        }
    }
    painter.setFont(font);
    painter.drawText(QRect(x, 0, textWidth + 1, height()), Qt::AlignCenter, text());
}

namespace {

// The radio mark of a role card: a ring, filled while the card is chosen.
class RadioMark final : public QWidget {
public:
    // The mark keeps no state of its own and asks the card when it paints. It is the card's child,
    // so toggling the card, which updates the card's area, repaints the mark as well.
    explicit RadioMark(QAbstractButton& card)
        : QWidget(&card)
        , m_card(card)
    {
        setFixedSize(20, 20);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ui::TarlexPalette& p = ui::paletteOf(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF mark(0, 0, 20, 20);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(m_card.isChecked() ? p.primary : p.mutedForeground, 2));
        // The 2 pixel stroke is centred on its path, so an inset of 1 keeps it inside the widget.
        // It covers 0 to 2 on the left, and the dot starts at 5, leaving a gap of 3.
        painter.drawEllipse(mark.adjusted(1, 1, -1, -1));
        if (m_card.isChecked()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(p.primary);
            painter.drawEllipse(mark.adjusted(5, 5, -5, -5));
        }
    }

private:
    QAbstractButton& m_card;
};

} // namespace

// Title and hint are labels and not the button's text, so they are also given as accessible name
// and description. The initial state is set here, before a caller can connect to the toggled
// signal.
RoleOptionCard::RoleOptionCard(const QString& title, const QString& hint, bool selected, QWidget* parent)
    : QAbstractButton(parent)
{
    setCheckable(true);
    setChecked(selected);
    setAccessibleName(title);
    setAccessibleDescription(hint);
    setCursor(Qt::PointingHandCursor);
    const ui::TarlexTheme& theme = ui::themeOf(parent ? parent : this);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(12);
    // The radio mark is a widget the row places, so that it stands on the start side in
    // either direction and the title never runs under it.
    auto* mark = new RadioMark(*this);
    mark->setObjectName(QStringLiteral("role-radio"));
    row->addWidget(mark, 0, Qt::AlignTop);
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    QLabel* name = ui::plainTextLabel(title, theme.text().titleSmall.withColor(theme.palette().foreground), this);
    name->setAttribute(Qt::WA_TransparentForMouseEvents);
    column->addWidget(name);
    QLabel* note = ui::plainTextLabel(hint, theme.text().bodySmall.withColor(theme.palette().mutedForeground), this);
    note->setWordWrap(true);
    note->setAttribute(Qt::WA_TransparentForMouseEvents);
    column->addWidget(note);
    row->addLayout(column, 1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

QSize RoleOptionCard::sizeHint() const
{
    // The base button knows nothing of the title and hint, so the size comes from the layout that
    // holds them.
    return layout()->sizeHint();
}

// A chosen card gets a tint and an outline, an unchosen one only a flat fill. The tint is stronger
// in dark themes, 0.22 against 0.08, and the outline there uses the foreground colour instead of
// the primary one.
void RoleOptionCard::paintEvent(QPaintEvent*)
{
    const ui::TarlexPalette& p = ui::paletteOf(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    if (isChecked()) {
        painter.fillPath(shape, p.tint(p.primary, p.isLight() ? 0.08 : 0.22));
        painter.setPen(QPen(p.isLight() ? p.primary : p.foreground, 1.5));
        painter.drawPath(shape);
    } else {
        painter.fillPath(shape, p.muted);
    }
}

// The tone gives icon and text their colour here and is kept for paintEvent, which takes the
// matching background from the same set of colours.
InfoNote::InfoNote(ui::StatusTone tone, char32_t icon, const QString& text, QWidget* parent)
    : QWidget(parent)
    , m_tone(tone)
{
    const ui::TarlexTheme& theme = ui::themeOf(parent ? parent : this);
    const ui::StatusColors colors = ui::statusColors(theme.palette(), tone);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(10);
    QLabel* mark = ui::plainTextLabel(ui::iconText(icon), theme.text().bodyMedium.withColor(colors.foreground), this);
    // Set after the label is made, because plainTextLabel was given the body text style and the
    // glyph needs the icon font.
    mark->setFont(ui::iconFont(18));
    row->addWidget(mark, 0, Qt::AlignTop);
    m_text = ui::plainTextLabel(text, theme.text().bodySmall.withColor(colors.foreground), this);
    m_text->setWordWrap(true);
    m_text->setObjectName(QStringLiteral("info-note-text"));
    row->addWidget(m_text, 1);
}

// Read back from the label, which holds the only copy of the text.
QString InfoNote::text() const
{
    return m_text->text();
}

void InfoNote::paintEvent(QPaintEvent*)
{
    const ui::StatusColors colors = ui::statusColors(ui::paletteOf(this), m_tone);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 10, 10);
    painter.fillPath(shape, colors.background);
}

} // namespace tarlex::staff
