/*
 * Shows a long column of rows while keeping widgets only for those near the visible part. Showing,
 * resizing and scrolling all lead to `refresh`, which walks the rows from top to bottom, builds
 * those that come near and deletes those that leave. Unbuilt rows still take up space, with their
 * last measured height or an estimate, so the column's total height gets more exact as rows are
 * built.
 */
#include "features/products/list/view/lazy_row_column.h"

#include "ui/controls/keyboard_list.h"
#include "ui/controls/lazy_list.h"
#include "ui/controls/sliver_page.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QScrollBar>

#include <algorithm>

namespace tarlex::product_list {

namespace {

// Rows this far beyond the visible part are built too, so that a short scroll finds them.
constexpr int kBuildMargin = 250;

} // namespace

LazyRowColumn::LazyRowColumn(Rows rows, QWidget* parent)
    : QWidget(parent)
    , m_rows(std::move(rows))
    , m_heights(static_cast<size_t>(std::max(0, m_rows.count)), 0)
{
    setObjectName(QStringLiteral("lazy-rows"));
}

std::vector<int> LazyRowColumn::builtRows() const
{
    std::vector<int> rows;
    for (const auto& [row, widget] : m_built)
        rows.push_back(row);
    return rows;
}

QWidget* LazyRowColumn::builtRow(int row) const
{
    const auto found = m_built.find(row);
    return found != m_built.end() ? found->second : nullptr;
}

int LazyRowColumn::totalHeight() const
{
    int total = 0;
    // Spacing lies only between rows: heights 50 and 70 with a spacing of 8 give 128.
    for (size_t i = 0; i < m_heights.size(); ++i) {
        total += m_heights[i] > 0 ? m_heights[i] : m_estimate;
        if (i + 1 < m_heights.size())
            total += m_rows.spacing;
    }
    return total;
}

int LazyRowColumn::heightForWidth(int) const
{
    // The asked width is ignored, as heights are known only for the width last laid out.
    return totalHeight();
}

QSize LazyRowColumn::sizeHint() const
{
    return { std::max(width(), 1), totalHeight() };
}

bool LazyRowColumn::event(QEvent* event)
{
    if (event->type() == QEvent::Show || event->type() == QEvent::ParentChange)
        followScrolling();
    // Queued, so that it runs after the show event has been handled; Qt drops the call if the
    // widget is destroyed first.
    if (event->type() == QEvent::Show)
        QMetaObject::invokeMethod(this, &LazyRowColumn::refresh, Qt::QueuedConnection);
    return QWidget::event(event);
}

void LazyRowColumn::followScrolling()
{
    // Goes through all ancestors, since nested scrollers can each move the rows.
    for (QWidget* w = parentWidget(); w != nullptr; w = w->parentWidget()) {
        QObject* source = nullptr;
        if (auto* page = qobject_cast<ui::KSliverPage*>(w))
            source = page;
        else if (auto* scroller = qobject_cast<QAbstractScrollArea*>(w))
            source = scroller->verticalScrollBar();
        // This runs on each show; without the check, each one would add another connection.
        if (source == nullptr
            || std::any_of(m_followed.begin(), m_followed.end(), [source](const auto& p) { return p == source; }))
            continue;
        m_followed.emplace_back(source);
        if (auto* page = qobject_cast<ui::KSliverPage*>(source))
            connect(page, &ui::KSliverPage::viewChanged, this, &LazyRowColumn::refresh);
        else
            connect(static_cast<QScrollBar*>(source), &QScrollBar::valueChanged, this, &LazyRowColumn::refresh);
    }
}

void LazyRowColumn::resizeEvent(QResizeEvent*)
{
    refresh();
}

QWidget* LazyRowColumn::build(int row)
{
    QWidget* content = m_rows.build(*this, row);
    QWidget* widget = content;
    if (m_rows.activate) {
        widget = new ui::KeyboardListItem(
            row, m_rows.identity ? m_rows.identity(row) : QVariant(),
            [activate = m_rows.activate, row] { activate(row); }, content, this);
    }
    widget->setParent(this);
    // `refresh` sets m_width before it builds, so rows are measured at the width they will get.
    const int width = std::max(m_width, 1);
    const int height = widget->hasHeightForWidth() ? widget->heightForWidth(width) : widget->sizeHint().height();
    // At least 1, because 0 means not measured.
    m_heights[static_cast<size_t>(row)] = std::max({ height, widget->minimumHeight(), 1 });
    m_built[row] = widget;
    return widget;
}

void LazyRowColumn::refresh()
{
    const int width = this->width();
    if (width <= 0 || m_rows.count <= 0)
        return;
    // Taken before the heights are reset, so that a change caused by a new width is noticed at the
    // end.
    const int before = totalHeight();
    if (width != m_width) {
        // Heights follow the width: rows are measured again as they are built.
        for (const auto& [row, widget] : m_built)
            delete widget;
        m_built.clear();
        std::fill(m_heights.begin(), m_heights.end(), 0);
        m_width = width;
    }
    const QRect seen = ui::viewedRect(*this);
    const bool anyVisible = !seen.isEmpty();
    const int from = seen.top() - kBuildMargin;
    const int to = seen.bottom() + kBuildMargin;
    int y = 0;
    for (int row = 0; row < m_rows.count; ++row) {
        const size_t at = static_cast<size_t>(row);
        const int height = m_heights[at] > 0 ? m_heights[at] : m_estimate;
        QWidget* widget = builtRow(row);
        // With 1000 to 1599 visible, the range is 750 to 1849: a row at 700 that is 60 high ends
        // at 760 and is built, while one starting at 1849 is not. When nothing is visible, all
        // built rows are deleted.
        if (anyVisible && y + height > from && y < to) {
            if (widget == nullptr)
                widget = build(row);
            // Uses the height just measured, not `height`, which may be the estimate; the rows
            // below move accordingly.
            widget->setGeometry(0, y, width, m_heights[at]);
            // A child added to a parent already on screen stays hidden until it is shown.
            widget->show();
            y += m_heights[at] + m_rows.spacing;
        } else {
            if (widget != nullptr) {
                // Removed from the map first, so that it never holds a deleted widget. The
                // measured height stays, which keeps the rows below in place.
                m_built.erase(row);
                delete widget;
            }
            y += height + m_rows.spacing;
        }
    }
    // Asking for a new layout can resize the column and come back here; an unchanged total ends
    // that round.
    if (totalHeight() != before)
        updateGeometry();
}

} // namespace tarlex::product_list
