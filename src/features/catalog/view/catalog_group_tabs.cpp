/*
 * A row of segments is drawn by hand and operated by mouse or arrow keys. Drawing and hit testing
 * both take their boxes from segmentRect, and both kinds of input end in choose, which reports the
 * new index to the callback. m_selected is set in the constructor and not changed afterwards, so a
 * choice alone does not move the highlight.
 */
#include "features/catalog/view/catalog_group_tabs.h"

#include "ui/tarlex_palette.h"
#include "ui/tarlex_theme.h"
#include "ui/theme_scope.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace tarlex::catalog {

namespace {

constexpr int kHeight = 40;
constexpr int kSidePadding = 14;
constexpr int kCountGap = 6;
// Shaped Arabic text can draw a little wider than its measured advance.
constexpr int kTextSlack = 6;

QFont labelFont(const QWidget* widget)
{
    return ui::themeOf(widget).text().labelLarge.withWeight(600).font();
}

QFont countFont(const QWidget* widget)
{
    return ui::themeOf(widget).text().bodySmall.font();
}

} // namespace

CatalogGroupTabs::CatalogGroupTabs(
    std::vector<CatalogGroupTab> tabs, int selected, std::function<void(int)> onSelect, QWidget* parent)
    : QWidget(parent)
    , m_tabs(std::move(tabs))
    , m_selected(selected)
    , m_onSelect(std::move(onSelect))
{
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // A selection outside the list is tolerated: no accessible name is set and no segment is
    // highlighted.
    if (m_selected >= 0 && m_selected < count())
        setAccessibleName(tab(m_selected).label);
}

// The widest tab sets the width for each of them. A label of 60 with digits of 20 needs 28 + 60 +
// 6 + 6 + 20 = 120, which makes 360 for three tabs.
QSize CatalogGroupTabs::sizeHint() const
{
    int widest = 0;
    const QFontMetrics label(labelFont(this));
    const QFontMetrics digits(countFont(this));
    for (const CatalogGroupTab& t : m_tabs) {
        widest = std::max(widest,
            kSidePadding * 2 + label.horizontalAdvance(t.label) + kTextSlack + kCountGap
                + digits.horizontalAdvance(QString::number(t.count)));
    }
    return { widest * count(), kHeight };
}

QSize CatalogGroupTabs::minimumSizeHint() const
{
    return { 48 * count(), kHeight };
}

// Left to right, a bar 100 wide with three tabs has segments at 0, 33 and 66, the last 34 wide
// because it takes the remainder. Without tabs the early return avoids a division by zero.
QRect CatalogGroupTabs::segmentRect(int index) const
{
    if (count() == 0)
        return {};
    const int w = width() / count();
    const int x = layoutDirection() == Qt::RightToLeft ? width() - (index + 1) * w : index * w;
    return { x, 0, index == count() - 1 ? width() - w * (count() - 1) : w, height() };
}

void CatalogGroupTabs::paintEvent(QPaintEvent*)
{
    const ui::TarlexPalette& palette = ui::paletteOf(this);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Moved in by half a pixel, so the one-pixel outline falls on whole pixels and is not cut at
    // the widget's edge.
    const QRectF outline = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(outline, height() / 2.0, height() / 2.0);
    // The clip keeps fills and dividers inside the rounded ends. It is lifted before the outline
    // is drawn, which would otherwise lose its outer half.
    painter.save();
    painter.setClipPath(shape);
    const QFont font = labelFont(this);
    const QFont small = countFont(this);
    const QFontMetrics labelMetrics(font);
    const QFontMetrics countMetrics(small);
    for (int i = 0; i < count(); ++i) {
        const QRect box = segmentRect(i);
        const bool on = i == m_selected;
        if (on)
            painter.fillRect(box, palette.secondary);
        if (i > 0) {
            painter.setPen(palette.border);
            const int edge = rtl ? box.right() + 1 : box.left();
            painter.drawLine(edge, 0, edge, height());
        }
        const QString digits = QString::number(tab(i).count);
        const int countWidth = countMetrics.horizontalAdvance(digits) + 2;
        // A box 150 wide with a count of 22 leaves 150 - 28 - 6 - 22 = 94 for the label. One
        // measuring 100 is cut to at most 88, so that it keeps its slack within the 94.
        const int room = std::max(0, box.width() - kSidePadding * 2 - kCountGap - countWidth);
        QString label = tab(i).label;
        if (labelMetrics.horizontalAdvance(label) + kTextSlack > room)
            label = labelMetrics.elidedText(label, Qt::ElideRight, std::max(0, room - kTextSlack));
        const int labelWidth = std::min(labelMetrics.horizontalAdvance(label) + kTextSlack, room);
        const int content = labelWidth + kCountGap + countWidth;
        const int start = box.x() + (box.width() - content) / 2;
        // The label comes first in reading order, the count after it; the digits are drawn
        // on their own, so they keep their order in right-to-left text.
        const QRect labelBox(rtl ? start + countWidth + kCountGap : start, box.y(), labelWidth, box.height());
        const QRect countBox(rtl ? start : start + labelWidth + kCountGap, box.y(), countWidth, box.height());
        painter.setFont(font);
        painter.setPen(on ? palette.secondaryForeground : palette.foreground);
        painter.drawText(labelBox, Qt::AlignCenter, label);
        painter.setFont(small);
        painter.setPen(on ? ui::withAlpha(palette.secondaryForeground, 0.75) : palette.mutedForeground);
        painter.drawText(countBox, Qt::AlignCenter, digits);
    }
    painter.restore();
    painter.setPen(QPen(hasFocus() ? palette.ring : palette.border, 1));
    painter.drawPath(shape);
}

// Out-of-range and unchanged choices stop here, so the event handlers may pass any index.
void CatalogGroupTabs::choose(int index)
{
    if (index < 0 || index >= count() || index == m_selected)
        return;
    if (m_onSelect)
        m_onSelect(index);
}

void CatalogGroupTabs::mouseReleaseEvent(QMouseEvent* event)
{
    for (int i = 0; i < count(); ++i) {
        if (segmentRect(i).contains(event->position().toPoint())) {
            choose(i);
            return;
        }
    }
}

// The arrows follow the screen: right to left, the next tab is on the left, so Left adds one. At
// either end choose drops the index and the key has no effect.
void CatalogGroupTabs::keyPressEvent(QKeyEvent* event)
{
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    if (event->key() == Qt::Key_Right)
        choose(m_selected + (rtl ? -1 : 1));
    else if (event->key() == Qt::Key_Left)
        choose(m_selected + (rtl ? 1 : -1));
    else
        QWidget::keyPressEvent(event);
}

} // namespace tarlex::catalog
