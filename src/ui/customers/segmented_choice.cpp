/*
 * Draws a pill-shaped row of segments in a single widget and reports clicks and arrow keys through
 * a callback. Painting, eliding and hit testing all take their geometry from segmentRect, so they
 * agree on where a segment lies. A choice does not move the highlight by itself: choose hands the
 * key to the callback, and m_selected changes when setSelected is called.
 */
#include "ui/customers/segmented_choice.h"

#include "ui/fonts.h"
#include "ui/theme_scope.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace tarlex::ui {

namespace {

constexpr int kHeight = 40;
constexpr int kSidePadding = 14;
constexpr int kIconSize = 18;
// Shaped Arabic text can draw a little wider than its measured advance.
constexpr int kTextSlack = 6;

QFont segmentFont(const QWidget* widget)
{
    return themeOf(widget).text().labelLarge.withWeight(600).font();
}

} // namespace

SegmentedChoice::SegmentedChoice(std::vector<SegmentedChoiceItem> items, QString selected,
    std::function<void(const QString&)> onSelect, QWidget* parent)
    : QWidget(parent)
    , m_items(std::move(items))
    , m_selected(std::move(selected))
    , m_onSelect(std::move(onSelect))
{
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAccessibleName(m_selected);
}

// Does not call m_onSelect, so the owner can call this from that callback without a loop.
void SegmentedChoice::setSelected(const QString& key)
{
    if (key == m_selected)
        return;
    m_selected = key;
    update();
}

// A label 50 pixels wide with an icon needs 28 for the sides, 56 with the slack and 24 for the
// icon and its gap, 108 in all.
int SegmentedChoice::naturalWidth(int index) const
{
    const SegmentedChoiceItem& item = m_items.at(static_cast<std::size_t>(index));
    const int text = QFontMetrics(segmentFont(this)).horizontalAdvance(item.label) + kTextSlack;
    return kSidePadding * 2 + text + (item.icon ? kIconSize + 6 : 0);
}

QSize SegmentedChoice::sizeHint() const
{
    // Segments share one width, so the widest sets it for all: natural widths of 80, 108 and 90
    // ask for 3 * 108 = 324.
    int widest = 0;
    for (int i = 0; i < count(); ++i)
        widest = std::max(widest, naturalWidth(i));
    return { widest * count(), kHeight };
}

QSize SegmentedChoice::minimumSizeHint() const
{
    return { 48 * count(), kHeight };
}

QRect SegmentedChoice::segmentRect(int index) const
{
    // Returns before the division below, which would otherwise be by zero.
    if (count() == 0)
        return {};
    const int w = width() / count();
    const int x = layoutDirection() == Qt::RightToLeft ? width() - (index + 1) * w : index * w;
    // The last segment takes what the integer division leaves over: left to right, 100 pixels for
    // three segments give 33, 33 and 34.
    return { x, 0, index == count() - 1 ? width() - w * (count() - 1) : w, height() };
}

QString SegmentedChoice::shownLabel(int index) const
{
    const SegmentedChoiceItem& item = m_items.at(static_cast<std::size_t>(index));
    const int room = segmentRect(index).width() - kSidePadding * 2 - (item.icon ? kIconSize + 6 : 0);
    const QFontMetrics metrics(segmentFont(this));
    if (metrics.horizontalAdvance(item.label) + kTextSlack <= room)
        return item.label;
    // The slack is kept out of the elided width because paintEvent adds it again. A very narrow
    // segment can make the room negative, hence the floor of 0.
    return metrics.elidedText(item.label, Qt::ElideRight, std::max(0, room - kTextSlack));
}

void SegmentedChoice::paintEvent(QPaintEvent*)
{
    const TarlexPalette& palette = paletteOf(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel inwards, so the one-pixel outline is not cut off at the widget's edge.
    const QRectF outline = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(outline, height() / 2.0, height() / 2.0);
    painter.save();
    // Clipping rounds the fill of a selected end segment; it is lifted before the outline is
    // drawn.
    painter.setClipPath(shape);
    for (int i = 0; i < count(); ++i) {
        const SegmentedChoiceItem& item = m_items.at(static_cast<std::size_t>(i));
        const QRect box = segmentRect(i);
        const bool on = item.key == m_selected;
        if (on)
            painter.fillRect(box, palette.secondary);
        if (i > 0) {
            painter.setPen(palette.border);
            // QRect::right() is x + width - 1, so the + 1 gives the true right edge.
            const int edge = layoutDirection() == Qt::RightToLeft ? box.right() + 1 : box.left();
            painter.drawLine(edge, 0, edge, height());
        }
        const QColor ink = on ? palette.secondaryForeground : palette.foreground;
        const QString label = shownLabel(i);
        const QFont font = segmentFont(this);
        const int textWidth = std::min(QFontMetrics(font).horizontalAdvance(label) + kTextSlack,
            box.width() - kSidePadding * 2 - (item.icon ? kIconSize + 6 : 0));
        const int content = textWidth + (item.icon ? kIconSize + 6 : 0);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        // Icon and text are centred as one block: 84 pixels of content in a box of 120 start 18
        // pixels in.
        int x = box.x() + (box.width() - content) / 2;
        if (item.icon) {
            const QRect icon(rtl ? x + content - kIconSize : x, box.y(), kIconSize, box.height());
            painter.setPen(ink);
            painter.setFont(iconFont(kIconSize));
            painter.drawText(icon, Qt::AlignCenter, iconText(*item.icon));
            if (!rtl)
                x += kIconSize + 6;
        }
        painter.setPen(ink);
        painter.setFont(font);
        painter.drawText(QRect(x, box.y(), textWidth, box.height()), Qt::AlignCenter, label);
    }
    painter.restore();
    painter.setPen(QPen(hasFocus() ? palette.ring : palette.border, 1));
    painter.drawPath(shape);
}

void SegmentedChoice::choose(int index)
{
    // This check also stops the arrow keys at both ends, since they pass -1 or count() there.
    if (index < 0 || index >= count())
        return;
    const QString& key = m_items.at(static_cast<std::size_t>(index)).key;
    if (key != m_selected && m_onSelect)
        m_onSelect(key);
}

void SegmentedChoice::mouseReleaseEvent(QMouseEvent* event)
{
    for (int i = 0; i < count(); ++i) {
        if (segmentRect(i).contains(event->position().toPoint())) {
            choose(i);
            return;
        }
    }
}

void SegmentedChoice::keyPressEvent(QKeyEvent* event)
{
    // A selection that matches no item counts as the first one.
    int current = 0;
    for (int i = 0; i < count(); ++i) {
        if (m_items.at(static_cast<std::size_t>(i)).key == m_selected)
            current = i;
    }
    // The keys follow the screen: right to left, the next item lies to the left, so Left adds one.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    if (event->key() == Qt::Key_Right)
        choose(current + (rtl ? -1 : 1));
    else if (event->key() == Qt::Key_Left)
        choose(current + (rtl ? 1 : -1));
    else
        QWidget::keyPressEvent(event);
}

} // namespace tarlex::ui
