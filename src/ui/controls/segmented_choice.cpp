/*
 * Draws a row of equal segments in one pill-shaped outline and turns clicks and arrow keys into
 * requests to select. Painting, label shortening and hit testing take their boxes from
 * segmentRect, so they agree on where a segment lies. Input goes through choose, which calls the
 * owner's callback but leaves m_selected alone; the fill moves when the owner answers with
 * setSelected.
 */
#include "ui/controls/segmented_choice.h"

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
constexpr int kIconGap = 6;
constexpr int kCountGap = 6;
// Shaped Arabic text can draw a little wider than its measured advance.
constexpr int kTextSlack = 6;

QFont segmentFont(const QWidget* widget)
{
    return themeOf(widget).text().labelLarge.withWeight(600).font();
}

QFont countFont(const QWidget* widget)
{
    return themeOf(widget).text().bodySmall.font();
}

} // namespace

SegmentedChoice::SegmentedChoice(std::vector<SegmentedChoiceItem> items, QString selected,
    std::function<void(const QString&)> onSelect, QWidget* parent)
    : QWidget(parent)
    , m_items(std::move(items))
    , m_selected(std::move(selected))
    , m_onSelect(std::move(onSelect))
{
    // Strong focus takes both Tab and clicks, which the arrow keys need to reach this widget.
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAccessibleName(m_selected);
}

// Does not call the callback, so the owner can call this from inside it without a loop.
void SegmentedChoice::setSelected(const QString& key)
{
    if (key == m_selected)
        return;
    m_selected = key;
    update();
}

int SegmentedChoice::iconWidth(int index) const
{
    return item(index).icon ? kIconSize + kIconGap : 0;
}

// Includes the gap before the digits and 2 spare pixels: digits 14 wide take 6 + 14 + 2 = 22.
int SegmentedChoice::countWidth(int index) const
{
    const std::optional<int64_t>& count = item(index).count;
    return count ? kCountGap + QFontMetrics(countFont(this)).horizontalAdvance(QString::number(*count)) + 2 : 0;
}

// With an icon, a label of 50 and a count taking 22, this is 28 + 56 + 24 + 22 = 130.
int SegmentedChoice::naturalWidth(int index) const
{
    const int text = QFontMetrics(segmentFont(this)).horizontalAdvance(item(index).label) + kTextSlack;
    return kSidePadding * 2 + text + iconWidth(index) + countWidth(index);
}

// Segments share one width, so the widest sets it for all: natural widths of 90 and 130 ask for
// 260, not 220.
QSize SegmentedChoice::sizeHint() const
{
    int widest = 0;
    for (int i = 0; i < count(); ++i)
        widest = std::max(widest, naturalWidth(i));
    return { widest * count(), kHeight };
}

// Below their natural width segments still work, because shownLabel shortens the text.
QSize SegmentedChoice::minimumSizeHint() const
{
    return { 48 * count(), kHeight };
}

QRect SegmentedChoice::segmentRect(int index) const
{
    // Guards the division below when there are no items.
    if (count() == 0)
        return {};
    // Whole-pixel division leaves a remainder, which the last segment takes: left to right, 200
    // over three segments gives 66, 66 and 68.
    const int w = width() / count();
    const int x = layoutDirection() == Qt::RightToLeft ? width() - (index + 1) * w : index * w;
    return { x, 0, index == count() - 1 ? width() - w * (count() - 1) : w, height() };
}

QString SegmentedChoice::shownLabel(int index) const
{
    const QString& label = item(index).label;
    const int room = segmentRect(index).width() - kSidePadding * 2 - iconWidth(index) - countWidth(index);
    const QFontMetrics metrics(segmentFont(this));
    // The slack counts both in the test and in the cut. A plain segment of 100 has a room of 72,
    // so a label measuring 70 needs 76 and is elided to 66.
    if (metrics.horizontalAdvance(label) + kTextSlack <= room)
        return label;
    return metrics.elidedText(label, Qt::ElideRight, std::max(0, room - kTextSlack));
}

void SegmentedChoice::paintEvent(QPaintEvent*)
{
    const TarlexPalette& palette = paletteOf(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset centres the one-pixel outline on whole pixels at the widget's edge.
    const QRectF outline = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(outline, height() / 2.0, height() / 2.0);
    painter.save();
    // Segment fills are plain rectangles; the clip gives the end ones their round corners.
    painter.setClipPath(shape);
    for (int i = 0; i < count(); ++i) {
        const SegmentedChoiceItem& entry = item(i);
        const QRect box = segmentRect(i);
        const bool on = entry.key == m_selected;
        if (on)
            painter.fillRect(box, palette.secondary);
        if (i > 0) {
            painter.setPen(palette.border);
            // The divider stands on the side of the previous segment, which is the right side in
            // right-to-left order; QRect::right() is the last pixel inside, hence the added 1.
            const int edge = layoutDirection() == Qt::RightToLeft ? box.right() + 1 : box.left();
            painter.drawLine(edge, 0, edge, height());
        }
        const QColor ink = on ? palette.secondaryForeground : palette.foreground;
        const QString label = shownLabel(i);
        const QFont font = segmentFont(this);
        const int icon = iconWidth(i);
        const int digits = countWidth(i);
        const int textWidth = std::min(
            QFontMetrics(font).horizontalAdvance(label) + kTextSlack, box.width() - kSidePadding * 2 - icon - digits);
        const int content = icon + textWidth + digits;
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        // In reading order: the icon, the label, then the count; mirrored right to left.
        const int start = box.x() + (box.width() - content) / 2;
        if (entry.icon) {
            const QRect iconBox(rtl ? start + content - kIconSize : start, box.y(), kIconSize, box.height());
            painter.setPen(ink);
            painter.setFont(iconFont(kIconSize));
            painter.drawText(iconBox, Qt::AlignCenter, iconText(*entry.icon));
        }
        painter.setPen(ink);
        painter.setFont(font);
        painter.drawText(
            QRect(rtl ? start + digits : start + icon, box.y(), textWidth, box.height()), Qt::AlignCenter, label);
        if (entry.count) {
            // The digits are drawn on their own, so they keep their order in right-to-left text.
            const QRect countBox(
                rtl ? start : start + icon + textWidth + kCountGap, box.y(), digits - kCountGap, box.height());
            painter.setFont(countFont(this));
            painter.setPen(on ? withAlpha(palette.secondaryForeground, 0.75) : palette.mutedForeground);
            painter.drawText(countBox, Qt::AlignCenter, QString::number(*entry.count));
        }
    }
    // The clip must go before the outline is drawn, or it would cut away the outer half of the
    // stroke.
    painter.restore();
    painter.setPen(QPen(hasFocus() ? palette.ring : palette.border, 1));
    painter.drawPath(shape);
}

void SegmentedChoice::choose(int index)
{
    // The range check also stops the arrow keys at both ends, since keyPressEvent passes an index
    // one past them without wrapping.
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
    // When no key matches the selection, movement counts from the first segment.
    int current = 0;
    for (int i = 0; i < count(); ++i) {
        if (m_items.at(static_cast<std::size_t>(i)).key == m_selected)
            current = i;
    }
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // Arrows follow the screen, not the index: right to left, Left goes from segment 0 to segment
    // 1.
    if (event->key() == Qt::Key_Right)
        choose(current + (rtl ? -1 : 1));
    else if (event->key() == Qt::Key_Left)
        choose(current + (rtl ? 1 : -1));
    else
        QWidget::keyPressEvent(event);
}

} // namespace tarlex::ui
