/*
 * Lays items side by side and starts a new run when the next one no longer fits. arrange() does
 * the work: heightForWidth() and runCount() call it as a dry run, and setGeometry() lets it move
 * the items, so measuring and placing follow the same rules. Items that report isEmpty(), such as
 * hidden widgets, take no room in a run.
 */
#include "ui/controls/wrap_layout.h"

#include <QGuiApplication>
#include <QStyle>
#include <QWidget>

#include <algorithm>

namespace tarlex::ui {

WrapLayout::WrapLayout(QWidget* parent, int spacing, int runSpacing, Qt::Alignment alignment)
    : QLayout(parent)
    , m_runSpacing(runSpacing)
    , m_alignment(alignment)
{
    setContentsMargins(0, 0, 0, 0);
    setSpacing(spacing);
}

// The layout owns its items but not the widgets in them, which belong to their parent widget.
WrapLayout::~WrapLayout()
{
    for (QLayoutItem* item : m_items) {
        delete item;
    }
}

void WrapLayout::addItem(QLayoutItem* item)
{
    m_items.push_back(item);
}

// Qt walks a layout until this returns null, so an index past the end is a normal call.
QLayoutItem* WrapLayout::itemAt(int index) const
{
    return index >= 0 && index < count() ? m_items[static_cast<size_t>(index)] : nullptr;
}

// Ownership passes to the caller. Later items move down by one, so a loop that empties the layout
// takes index 0 each time.
QLayoutItem* WrapLayout::takeAt(int index)
{
    if (index < 0 || index >= count()) {
        return nullptr;
    }
    QLayoutItem* item = m_items[static_cast<size_t>(index)];
    m_items.erase(m_items.begin() + index);
    return item;
}

int WrapLayout::heightForWidth(int width) const
{
    return arrange(QRect(0, 0, width, 0), false);
}

int WrapLayout::runCount(int width) const
{
    int runs = 0;
    arrange(QRect(0, 0, width, 0), false, &runs);
    return runs;
}

QSize WrapLayout::sizeHint() const
{
    // One run: every item side by side.
    int width = 0;
    int height = 0;
    int visible = 0;
    for (const QLayoutItem* item : m_items) {
        if (item->isEmpty()) {
            continue;
        }
        width += item->sizeHint().width();
        height = std::max(height, item->sizeHint().height());
        ++visible;
    }
    // Widths 40, 60 and 50 with spacing 8 give 150 + 2 * 8 = 166; the max keeps an empty layout
    // from subtracting a spacing.
    width += std::max(0, visible - 1) * spacing();
    const QMargins m = contentsMargins();
    return { width + m.left() + m.right(), height + m.top() + m.bottom() };
}

// The largest item is enough, since each can stand in a run of its own.
QSize WrapLayout::minimumSize() const
{
    QSize size;
    for (const QLayoutItem* item : m_items) {
        size = size.expandedTo(item->minimumSize());
    }
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

void WrapLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int WrapLayout::arrange(const QRect& rect, bool apply, int* runs) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    const Qt::LayoutDirection direction
        = parentWidget() != nullptr ? parentWidget()->layoutDirection() : QGuiApplication::layoutDirection();
    const bool toEnd = (m_alignment & Qt::AlignTrailing) != 0 || (m_alignment & Qt::AlignRight) != 0;
    // Runs first, then each run placed; positions are worked out left to right and mirrored
    // for right to left.
    std::vector<std::vector<QLayoutItem*>> lines(1);
    int lineWidth = 0;
    for (QLayoutItem* item : m_items) {
        if (item->isEmpty()) {
            continue;
        }
        const int w = std::min(item->sizeHint().width(), area.width());
        // In an area 100 wide with spacing 8, three items of 40 reach 40, 88 and 136, so the third
        // starts a new run. The empty check keeps an item as wide as the area from leaving an
        // empty run before it.
        if (!lines.back().empty() && lineWidth + spacing() + w > area.width()) {
            lines.emplace_back();
            lineWidth = 0;
        }
        lineWidth += (lines.back().empty() ? 0 : spacing()) + w;
        lines.back().push_back(item);
    }
    // With no item to show the first run is still empty; once it is dropped the count is 0 and the
    // height is just the margins.
    if (lines.back().empty()) {
        lines.pop_back();
    }
    if (runs != nullptr) {
        *runs = static_cast<int>(lines.size());
    }
    int y = area.top();
    for (size_t l = 0; l < lines.size(); ++l) {
        int used = 0;
        int height = 0;
        for (QLayoutItem* item : lines[l]) {
            used += (used == 0 ? 0 : spacing()) + std::min(item->sizeHint().width(), area.width());
            height = std::max(height, item->sizeHint().height());
        }
        int x = area.left() + (toEnd ? area.width() - used : 0);
        for (QLayoutItem* item : lines[l]) {
            const int w = std::min(item->sizeHint().width(), area.width());
            if (apply) {
                const QRect logical(x, y, w, height);
                // Right to left in an area 100 wide, an item of 40 at x 0 lands at x 60, so
                // trailing alignment ends up on the left.
                item->setGeometry(QStyle::visualRect(direction, area, logical));
            }
            x += w + spacing();
        }
        y += height + (l + 1 < lines.size() ? m_runSpacing : 0);
    }
    return y - area.top() + contentsMargins().top() + contentsMargins().bottom();
}

} // namespace tarlex::ui
