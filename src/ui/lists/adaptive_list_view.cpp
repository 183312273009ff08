/*
 * Replaces Qt's own list layout with rows of measured height, so that painting, hit testing,
 * scrolling and key moves all work from one set of row positions. A width goes through the layout
 * rule to a form, column count and cell width; the delegate then measures the items, and the
 * tallest cell sets the height of its row. A generation number tells whether measured rows still
 * hold: whatever may change heights moves it on, and the next layout measures again or takes rows
 * kept for that width. Model changes, resizes and scrolling end in a geometry update, which sets
 * the scroll range and queues a look at whether the model should fetch more.
 */
#include "ui/lists/adaptive_list_view.h"

#include "ui/lists/list_item_delegate.h"

#include "ui/controls/keyboard_list.h"
#include "ui/focus_ring.h"

#include <QAccessible>
#include <QHoverEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace tarlex::ui {

namespace {

// The end of the content nearer than this many viewports asks for the next page.
constexpr double kFetchDistance = 1.5;
// Widths whose measured rows are kept besides the view's own.
constexpr size_t kWidthsKept = 4;

} // namespace

AdaptiveListView::AdaptiveListView(QWidget* parent)
    : QListView(parent)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Per-pixel scrolling makes the bar's value a distance in content pixels, which every
    // conversion between content and viewport positions here relies on.
    setVerticalScrollMode(ScrollPerPixel);
    setEditTriggers(NoEditTriggers);
    setSelectionBehavior(SelectItems);
    // Without this attribute the viewport gets no hover events, and viewportEvent could neither
    // track the hovered item nor set the cursor.
    viewport()->setAttribute(Qt::WA_Hover);
    // A list stands on its page, not on a field.
    viewport()->setBackgroundRole(QPalette::Window);
    verticalScrollBar()->setSingleStep(40);
}

void AdaptiveListView::setLayoutRule(ListLayoutRule rule)
{
    if (rule == m_rule)
        return;
    m_rule = std::move(rule);
    relayout();
}

// The space is added when positions are worked out and is no part of the measured rows, so a
// change moves the items without measuring them again.
void AdaptiveListView::setLeadingSpace(int space)
{
    if (space == m_leading)
        return;
    m_leading = std::max(0, space);
    updateGeometries();
    viewport()->update();
}

// Room under the last row moves no item, so the scroll range is set anew but nothing is repainted
// from here.
void AdaptiveListView::setTrailingSpace(int space)
{
    if (space == m_trailing)
        return;
    m_trailing = std::max(0, space);
    updateGeometries();
}

// Counts the rows under the root index; 0 without a model, which lets callers skip a check of
// their own.
int AdaptiveListView::itemCount() const
{
    return model() ? model()->rowCount(rootIndex()) : 0;
}

// Brings m_rows in line with the present width, items and delegate, and measures only if something
// differs. It is called freely (after a reset, a resize, a new model, Qt's own layout passes), so
// the case where nothing changed has to stay cheap.
void AdaptiveListView::relayout()
{
    // Nothing here is told when the delegate is replaced, so it is compared on each layout. The
    // old connection goes first, or a delegate no longer in use would still mark the rows stale.
    if (itemDelegate() != m_watchedDelegate) {
        // A new delegate measures its own way; one that says its sizes changed as well.
        disconnect(m_sizeHint);
        m_watchedDelegate = itemDelegate();
        if (m_watchedDelegate)
            m_sizeHint = connect(m_watchedDelegate, &QAbstractItemDelegate::sizeHintChanged, this,
                [this](const QModelIndex&) { rowsStale(); });
        // Has to come before the check below: the new generation is what makes rows measured by
        // the former delegate count as out of date.
        rowsStale();
    }
    const ListLayout next = m_rule.at(viewport()->width());
    const bool changed = next.form != m_layout.form || next.columns != m_layout.columns;
    const int items = itemCount();
    // Rows serve as they are if their generation, layout and row count all match. The count rounds
    // up for a part-filled last row: 10 items in 3 columns give (10 + 2) / 3 = 4 rows. The rule
    // has to give at least one column, as this divides by it.
    const bool current = m_measured == m_generation && next == m_layout
        && m_rows.rowCount() == (items + next.columns - 1) / next.columns;
    m_layout = next;
    if (!current) {
        // Qt lays the items out again after every reset, show and new model: rows measured for
        // these items at this layout (just now, or for a height asked at this width) serve.
        if (const MeasuredRows* kept = measuredAt(m_layout)) {
            // A copy, so that later measuring in place does not alter the kept rows.
            m_rows = kept->rows;
        } else {
            m_rows.reset(m_layout.columns, m_layout.gap);
            m_rows.setItemCount(items);
            measureRows(0, m_rows.rowCount() - 1);
        }
        // Without a model or delegate nothing was measured. As the generation starts at 0 and
        // counts up, -1 does not match it, and the next layout tries again.
        m_measured = model() && itemDelegate() ? m_generation : -1;
    }
    updateGeometries();
    viewport()->update();
    // Emitted last, so that a listener finds the new layout, rows and scroll range in place.
    if (changed)
        Q_EMIT listLayoutChanged();
}

// Only marks: nothing is measured until a later relayout or an in-place measuring. The rows kept
// for other widths go too, as they came from the same items, delegate and font.
void AdaptiveListView::rowsStale()
{
    ++m_generation;
    m_atWidths.clear();
}

// The old state has to be read before rowsStale moves the generation on. With both numbers at 5,
// the rows are measured and both become 6. If m_measured was already behind, it stays behind,
// since measuring a part does not make the other rows right, and the next relayout measures them
// all.
void AdaptiveListView::remeasureInPlace(int64_t firstRow, int64_t lastRow)
{
    const bool current = m_measured == m_generation;
    rowsStale();
    measureRows(firstRow, lastRow);
    if (current && model() && itemDelegate())
        m_measured = m_generation;
}

// The result points into m_atWidths and holds only until that list changes, so it is to be used
// before the next rowsStale or keepMeasured.
const AdaptiveListView::MeasuredRows* AdaptiveListView::measuredAt(const ListLayout& layout) const
{
    const int items = itemCount();
    for (const MeasuredRows& kept : m_atWidths) {
        if (kept.generation == m_generation && kept.items == items && kept.layout == layout)
            return &kept;
    }
    return nullptr;
}

void AdaptiveListView::keepMeasured(const ListLayout& layout, const GridRows& rows) const
{
    if (!model() || !itemDelegate())
        return;
    // Drops the entry stored first, not the one least recently used: with four widths kept, a
    // fifth pushes out the first.
    if (m_atWidths.size() >= kWidthsKept)
        m_atWidths.erase(m_atWidths.begin());
    m_atWidths.push_back({ layout, itemCount(), m_generation, rows });
}

void AdaptiveListView::remeasure()
{
    remeasureInPlace(0, m_rows.rowCount() - 1);
    updateGeometries();
    viewport()->update();
}

void AdaptiveListView::measureRows(int64_t firstRow, int64_t lastRow)
{
    measure(m_rows, m_layout, firstRow, lastRow);
}

// Fills in the heights of the given rows, which must already have their item count and columns
// set. Rows outside the range keep their heights, and a range reaching past either end is cut to
// the rows there are. The delegate is first asked for all heights together; the loop below is the
// slower way, item by item.
void AdaptiveListView::measure(GridRows& rows, const ListLayout& layout, int64_t firstRow, int64_t lastRow) const
{
    if (!model() || !itemDelegate())
        return;
    if (measureAtOnce(rows, layout, firstRow, lastRow))
        return;
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    // A delegate that wraps text needs the cell width to tell its height; the height of this
    // rectangle is left at 0 because it is what is being asked for.
    option.rect = QRect(0, 0, int(layout.cellWidth), 0);
    const int count = itemCount();
    const int columns = rows.columns();
    for (int64_t row = std::max<int64_t>(0, firstRow); row <= lastRow && row < rows.rowCount(); ++row) {
        double height = 0;
        // The last row may be short: with 10 items in 3 columns, row 3 covers only item 9, and the
        // item count ends the loop there.
        for (int64_t item = row * columns; item < std::min<int64_t>(count, (row + 1) * columns); ++item) {
            const QModelIndex index = model()->index(int(item), 0, rootIndex());
            QAbstractItemDelegate* delegate = itemDelegateForIndex(index);
            // Our delegates give their heights unrounded, so that rows do not drift by a pixel each.
            const auto* themed = qobject_cast<const ListItemDelegate*>(delegate);
            const double itemHeight = themed ? themed->heightOf(layout.form, index, layout.cellWidth)
                                             : double(delegate->sizeHint(option, index).height());
            height = std::max(height, itemHeight);
        }
        rows.setHeight(row, height);
    }
}

// The calls made on this delegate pass the model and plain row numbers but no parent index, so a
// list under a valid root does not qualify.
const ListItemDelegate* AdaptiveListView::delegateOfAll() const
{
    // A flat list drawn by the one delegate: rows of a delegate of their own are measured each.
    if (!model() || rootIndex().isValid() || itemCount() == 0)
        return nullptr;
    const auto* themed = qobject_cast<const ListItemDelegate*>(itemDelegate());
    return themed && itemDelegateForIndex(model()->index(0, 0)) == themed ? themed : nullptr;
}

// True means that the rows need no more work, false that measure must go item by item. Heights
// already written when false comes back do no harm, since that loop sets each row of the range
// again.
bool AdaptiveListView::measureAtOnce(GridRows& rows, const ListLayout& layout, int64_t firstRow, int64_t lastRow) const
{
    const ListItemDelegate* themed = delegateOfAll();
    const int columns = rows.columns();
    const int64_t from = std::max<int64_t>(0, firstRow);
    const int64_t to = std::min(lastRow, rows.rowCount() - 1);
    // An empty range with a suitable delegate counts as done; without one, the answer is false
    // whatever the range.
    if (!themed || to < from)
        return themed != nullptr;
    const int first = int(from * columns);
    const int end = int(std::min<int64_t>(itemCount(), (to + 1) * columns));
    if (columns == 1) {
        // A row is its item: the heights go straight into the rows, with no copy of a
        // hundred thousand of them made on the way.
        return themed->heightsOf(layout.form, *model(), first, end - first, layout.cellWidth, rows.heightsFrom(from));
    }
    // Holds only the items of the asked rows, so places in it count from `first`, not from item 0.
    std::vector<double> heights(size_t(std::max(0, end - first)));
    if (!themed->heightsOf(layout.form, *model(), first, end - first, layout.cellWidth, heights.data()))
        return false;
    // With 10 items in 3 columns and rows 1 to 3 asked for, `first` is 3 and the buffer holds 7
    // heights. Row 3 starts at 9 - 3 = 6 and ends at min(7, 9) = 7, which leaves its one cell.
    for (int64_t row = from; row <= to; ++row) {
        const auto cells = heights.begin() + (row * columns - first);
        const auto cellsEnd = heights.begin() + std::min<int64_t>(end - first, (row + 1) * columns - first);
        rows.setHeight(row, cells < cellsEnd ? *std::max_element(cells, cellsEnd) : 0);
    }
    return true;
}

std::optional<double> AdaptiveListView::summedExtent(const ListLayout& layout) const
{
    // A sum is the extent of a column of rows only; a grid row is as tall as its tallest cell.
    const ListItemDelegate* themed = layout.columns == 1 ? delegateOfAll() : nullptr;
    if (!themed)
        return std::nullopt;
    const int count = itemCount();
    const std::optional<double> sum = themed->heightsSum(layout.form, *model(), count, layout.cellWidth);
    if (!sum)
        return std::nullopt;
    // Gaps stand between rows only: 5 rows with a gap of 8 add 32. The count is at least 1 here,
    // because delegateOfAll gives none for an empty list.
    return *sum + layout.gap * (count - 1);
}

// Switches between a list that scrolls itself and one that takes the full height of its rows. The
// size policy has to say that height depends on width, or the layout around the list would not ask
// heightForWidth.
void AdaptiveListView::setFitsRows(bool fits)
{
    if (fits == m_fits)
        return;
    m_fits = fits;
    setVerticalScrollBarPolicy(fits ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    QSizePolicy policy = sizePolicy();
    policy.setVerticalPolicy(fits ? QSizePolicy::Fixed : QSizePolicy::Expanding);
    policy.setHeightForWidth(fits);
    setSizePolicy(policy);
    // No content height is -1, so the update below is sure to report the height to the layout
    // around when the list is to fit its rows.
    m_fittedHeight = -1;
    updateGeometries();
}

// Answers a parent layout's question for any width without touching the rows on show. The ways are
// tried from cheap to dear: the present rows, rows kept for that layout, the delegate's sum, and
// at last a full measuring, whose rows are kept for relayout to use if the list gets that width.
int AdaptiveListView::heightForWidth(int width) const
{
    const QMargins margins = contentsMargins() + viewportMargins();
    const int inner = width - margins.left() - margins.right();
    if (inner == viewport()->width())
        return int(std::ceil(contentHeight())) + margins.top() + margins.bottom();
    const ListLayout layout = m_rule.at(inner);
    double extent = 0;
    if (const MeasuredRows* kept = measuredAt(layout)) {
        extent = kept->rows.extent();
    } else if (const std::optional<double> summed = summedExtent(layout)) {
        extent = *summed;
    } else {
        GridRows rows;
        rows.reset(layout.columns, layout.gap);
        rows.setItemCount(itemCount());
        measure(rows, layout, 0, rows.rowCount() - 1);
        extent = rows.extent();
        keepMeasured(layout, rows);
    }
    // Rounded up, as a height cut to whole pixels would clip the last row: 100.4 becomes 101.
    return int(std::ceil(m_leading + extent + m_trailing)) + margins.top() + margins.bottom();
}

QSize AdaptiveListView::sizeHint() const
{
    if (!m_fits)
        return QListView::sizeHint();
    // A list not laid out yet may be very narrow, and its rows would wrap to a great height; the
    // hint is worked out for at least 320 pixels.
    const int width = std::max(this->width(), 320);
    return { width, heightForWidth(width) };
}

QSize AdaptiveListView::minimumSizeHint() const
{
    return m_fits ? QSize(0, 0) : QListView::minimumSizeHint();
}

// The item's own keys are asked first, then activation, then Qt's handling. An item key handler
// can therefore take Space or Enter before keyActivated is emitted.
void AdaptiveListView::keyPressEvent(QKeyEvent* event)
{
    const bool activates
        = event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (m_itemKeys && currentIndex().isValid() && m_itemKeys(currentIndex(), *event)) {
        event->accept();
        return;
    }
    if (m_keysActivate && activates && currentIndex().isValid()) {
        Q_EMIT keyActivated(currentIndex());
        return;
    }
    QListView::keyPressEvent(event);
}

void AdaptiveListView::wheelEvent(QWheelEvent* event)
{
    if (m_fits) {
        // The list is as tall as its rows: the page around it scrolls.
        event->ignore();
        return;
    }
    QListView::wheelEvent(event);
}

double AdaptiveListView::contentHeight() const
{
    return m_leading + m_rows.extent() + m_trailing;
}

// Calls the item view's version directly, since QListView's would set the scroll bar from a layout
// this view does not fill. Content of 1000.2 in a viewport of 400 gives a range of 0 to 601,
// rounded up so that the last part of a pixel can be reached.
void AdaptiveListView::updateGeometries()
{
    QScrollBar* bar = verticalScrollBar();
    bar->setRange(0, std::max(0, int(std::ceil(contentHeight())) - viewport()->height()));
    bar->setPageStep(viewport()->height());
    QAbstractItemView::updateGeometries();
    scheduleFetch();
    if (m_fits) {
        const int height = int(std::ceil(contentHeight()));
        // The parent layout is told only of a height that differs. This function also runs on each
        // resize, and telling it every time would ask for a new layout in answer to the last one.
        if (height != m_fittedHeight) {
            m_fittedHeight = height;
            updateGeometry();
        }
    }
}

int AdaptiveListView::verticalOffset() const
{
    return verticalScrollBar()->value();
}

// Content positions include the leading space but not the scroll offset. With 3 columns, an inset
// of 16, cells of 200 and a gap of 12, item 7 is in grid row 2, column 1, and its left edge is 16
// + 212 = 228. Right to left in a viewport of 1000 it is 1000 - 228 - 200 = 572. A row out of
// range gives a null rectangle.
QRectF AdaptiveListView::contentRect(int row) const
{
    if (row < 0 || row >= itemCount() || m_rows.rowCount() == 0)
        return {};
    const int columns = m_rows.columns();
    const int64_t gridRow = row / columns;
    const int column = row % columns;
    const double left = m_layout.inset + column * (m_layout.cellWidth + m_layout.gap);
    const double x = isRightToLeft() ? viewport()->width() - left - m_layout.cellWidth : left;
    return { x, m_leading + m_rows.start(gridRow), m_layout.cellWidth, m_rows.heightOf(gridRow) };
}

// Rounds the edges and not the size, so that neighbours neither overlap nor leave a line between
// them: an item from 10.4 to 20.6 covers pixels 10 to 20, and the next one starts at 21. The 1 is
// taken off because QRect counts its bottom right pixel as inside.
QRect AdaptiveListView::rounded(const QRectF& rect) const
{
    const QPoint topLeft(int(std::lround(rect.left())), int(std::lround(rect.top())));
    const QPoint bottomRight(int(std::lround(rect.right())) - 1, int(std::lround(rect.bottom())) - 1);
    return { topLeft, bottomRight };
}

QRect AdaptiveListView::visualRect(const QModelIndex& index) const
{
    if (!index.isValid() || index.parent() != rootIndex())
        return {};
    const QRectF rect = contentRect(index.row());
    if (rect.isNull())
        return {};
    return rounded(rect.translated(0, -verticalOffset()));
}

// The row found from the height is only a candidate. The point must also lie in one of its cells,
// so a gap, an inset or the space under the last row gives no item.
QModelIndex AdaptiveListView::indexAt(const QPoint& point) const
{
    if (!model() || m_rows.rowCount() == 0)
        return {};
    const double y = point.y() + verticalOffset() - m_leading;
    if (y < 0)
        return {};
    const int64_t row = m_rows.rowAt(y);
    const int columns = m_rows.columns();
    for (int64_t item = row * columns; item < std::min<int64_t>(itemCount(), (row + 1) * columns); ++item) {
        if (contentRect(int(item)).translated(0, -verticalOffset()).contains(QPointF(point)))
            return model()->index(int(item), 0, rootIndex());
    }
    return {};
}

// A row that only touches the edge of the viewport is not in view, so both ends are corrected
// after the search. With 10 items in 3 columns and grid rows 2 and 3 in view, the first item is 6
// and the last is min(9, 11) = 9, which gives (6, 4).
std::pair<int, int> AdaptiveListView::itemsInView() const
{
    const int count = itemCount();
    if (count == 0 || m_rows.rowCount() == 0)
        return { 0, 0 };
    const double top = verticalOffset() - m_leading;
    const double bottom = top + viewport()->height();
    int64_t firstRow = m_rows.rowAt(std::max(0.0, top));
    if (m_rows.start(firstRow) + m_rows.heightOf(firstRow) <= top)
        ++firstRow;
    int64_t lastRow = m_rows.rowAt(std::max(0.0, bottom));
    if (m_rows.start(lastRow) >= bottom)
        --lastRow;
    // Only leading space, trailing space or a gap is in view.
    if (lastRow < firstRow || bottom <= 0)
        return { 0, 0 };
    const int first = int(firstRow * m_rows.columns());
    const int last = std::min<int>(count - 1, int((lastRow + 1) * m_rows.columns() - 1));
    return { first, last - first + 1 };
}

void AdaptiveListView::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    const QRectF rect = contentRect(index.row());
    if (!index.isValid() || rect.isNull())
        return;
    QScrollBar* bar = verticalScrollBar();
    const double view = viewport()->height();
    const double value = bar->value();
    double target = value;
    switch (hint) {
    case PositionAtTop:
        target = rect.top() - 4;
        break;
    case PositionAtBottom:
        target = rect.bottom() - view + 12;
        break;
    case PositionAtCenter:
        target = rect.center().y() - view / 2;
        break;
    // Moves only if the item sticks out, and leaves 4 pixels above or 12 below. In a viewport of
    // 400 at offset 0, an item from 380 to 460 gives 460 - 400 + 12 = 72. Rounding away from the
    // item keeps the cut to a whole number from falling short.
    case EnsureVisible:
        if (rect.top() < value)
            target = std::floor(rect.top() - 4);
        else if (rect.bottom() > value + view)
            target = std::ceil(rect.bottom() - view + 12);
        break;
    }
    bar->setValue(std::clamp(int(target), bar->minimum(), bar->maximum()));
}

// Up, down and the page keys move by whole grid rows and so keep the column; left and right follow
// the reading direction. A move that would leave the list returns the current item.
QModelIndex AdaptiveListView::moveCursor(CursorAction action, Qt::KeyboardModifiers)
{
    const int count = itemCount();
    if (count == 0)
        return {};
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return model()->index(0, 0, rootIndex());
    const int columns = m_rows.columns();
    const int row = current.row();
    // The rows a page key moves: as many as stand in the viewport.
    const int perPage = std::max(1, itemsInView().second / columns) * columns;
    int next = row;
    switch (action) {
    case MoveUp:
        next = row - columns;
        break;
    case MoveDown:
        next = row + columns;
        break;
    case MoveLeft:
        next = isRightToLeft() ? row + 1 : row - 1;
        break;
    case MoveRight:
        next = isRightToLeft() ? row - 1 : row + 1;
        break;
    case MoveHome:
        next = 0;
        break;
    case MoveEnd:
        next = count - 1;
        break;
    case MovePageUp:
        next = row - perPage;
        break;
    case MovePageDown:
        next = row + perPage;
        break;
    case MoveNext:
        next = row + 1;
        break;
    case MovePrevious:
        next = row - 1;
        break;
    }
    // Down past the end goes to the last item, even in another column: from item 8 of 10 in 3
    // columns, 11 becomes 9.
    if (action == MoveDown || action == MovePageDown)
        next = std::min(next, count - 1);
    // Up past the start stops in the top row of the same column: from item 7 in 3 columns, a page
    // of 12 gives -5, which becomes 7 % 3 = 1.
    if (action == MoveUp || action == MovePageUp)
        next = std::max(next, row % columns);
    if (next < 0 || next >= count)
        return current;
    return model()->index(next, 0, rootIndex());
}

// The rectangle is in viewport coordinates and is tested against the items in view only. If it
// meets none, the empty selection is still passed on, so that flags which clear the old selection
// take effect.
void AdaptiveListView::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags flags)
{
    if (!model() || !selectionModel())
        return;
    QItemSelection selection;
    const auto [first, count] = itemsInView();
    for (int row = first; row < first + count; ++row) {
        const QModelIndex index = model()->index(row, 0, rootIndex());
        if (visualRect(index).intersects(rect.normalized()))
            selection.select(index, index);
    }
    selectionModel()->select(selection, flags);
}

// Cuts each range to the items in view, so that a selection of many thousands costs no more than a
// screenful. With nothing in view `to` is -1 and the loop does not run.
QRegion AdaptiveListView::visualRegionForSelection(const QItemSelection& selection) const
{
    QRegion region;
    const auto [first, count] = itemsInView();
    for (const QItemSelectionRange& range : selection) {
        const int from = std::max(range.top(), first);
        const int to = std::min(range.bottom(), first + count - 1);
        for (int row = from; row <= to; ++row)
            region += visualRect(model()->index(row, 0, rootIndex()));
    }
    return region;
}

void AdaptiveListView::scrollContentsBy(int, int)
{
    // Widgets standing over items (index widgets) move with them.
    updateEditorGeometries();
    viewport()->update();
    Q_EMIT contentScrolled(verticalOffset());
    scheduleFetch();
}

// The rectangle and direction given here have to match those in updateCursor, where the delegate
// finds its pressable parts by the same geometry.
void AdaptiveListView::paintItem(QPainter& painter, const QModelIndex& index) const
{
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = visualRect(index);
    option.direction = layoutDirection();
    if (selectionModel() && selectionModel()->isSelected(index))
        option.state |= QStyle::State_Selected;
    if (index == currentIndex() && hasFocus())
        option.state |= QStyle::State_HasFocus;
    if (index == m_hover)
        option.state |= QStyle::State_MouseOver;
    if (index == m_pressed)
        option.state |= QStyle::State_Sunken;
    itemDelegateForIndex(index)->paint(&painter, option, index);
}

void AdaptiveListView::paintEvent(QPaintEvent* event)
{
    if (!model() || m_rows.rowCount() == 0)
        return;
    QPainter painter(viewport());
    // The items under the area to paint only: a list as tall as its rows, on a page that
    // scrolls, is all viewport, of which the window shows a screenful and a paint asks for less.
    const QRect area = event->rect() & viewport()->rect();
    if (area.isEmpty())
        return;
    const double top = verticalOffset() - m_leading + area.top();
    // QRect's bottom is the last pixel inside, so 1 is added to get the edge below it, as the row
    // search works with edges.
    const double bottom = verticalOffset() - m_leading + area.bottom() + 1;
    if (bottom <= 0)
        return;
    int64_t firstRow = m_rows.rowAt(std::max(0.0, top));
    if (m_rows.start(firstRow) + m_rows.heightOf(firstRow) <= top)
        ++firstRow;
    int64_t lastRow = m_rows.rowAt(std::max(0.0, bottom));
    if (m_rows.start(lastRow) >= bottom)
        --lastRow;
    const int count = itemCount();
    const int64_t first = firstRow * m_rows.columns();
    const int64_t last = std::min<int64_t>(count - 1, (lastRow + 1) * m_rows.columns() - 1);
    for (int64_t row = first; row <= last; ++row)
        paintItem(painter, model()->index(int(row), 0, rootIndex()));
}

// The rows are marked before the base class handles the event, so that a layout it runs on the way
// does not take the old heights for current.
bool AdaptiveListView::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::FontChange:
    case QEvent::StyleChange:
    case QEvent::LayoutDirectionChange:
    case QEvent::LocaleChange:
    case QEvent::LanguageChange:
        // What the items' heights are measured in may have changed with it.
        rowsStale();
        break;
    default:
        break;
    }
    return QListView::event(event);
}

void AdaptiveListView::resizeEvent(QResizeEvent* event)
{
    QAbstractItemView::resizeEvent(event);
    // The whole layout is compared, cell width included, because a new cell width can wrap text
    // differently even if the columns stay. If the layout is the same, only the scroll range can
    // have changed.
    if (m_rule.at(viewport()->width()) != m_layout)
        relayout();
    else
        updateGeometries();
}

bool AdaptiveListView::viewportEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::HoverEnter:
    case QEvent::HoverMove: {
        const QPoint at = static_cast<QHoverEvent*>(event)->position().toPoint();
        const QModelIndex next = indexAt(at);
        // Both the item left and the item entered are repainted, the first before m_hover changes,
        // since its rectangle is looked up through it.
        if (next != m_hover) {
            viewport()->update(visualRect(m_hover));
            m_hover = next;
            viewport()->update(visualRect(m_hover));
        }
        // Runs even when the item is the same, as the pointer may have moved onto or off a
        // pressable part within it.
        updateCursor(next, at);
        break;
    }
    case QEvent::HoverLeave:
    case QEvent::Leave:
        viewport()->update(visualRect(m_hover));
        m_hover = QPersistentModelIndex();
        updateCursor({}, {});
        break;
    default:
        break;
    }
    return QAbstractItemView::viewportEvent(event);
}

void AdaptiveListView::updateCursor(const QModelIndex& index, const QPoint& at)
{
    bool pointing = false;
    if (index.isValid()) {
        if (const auto* themed = qobject_cast<const ListItemDelegate*>(itemDelegateForIndex(index))) {
            QStyleOptionViewItem option;
            initViewItemOption(&option);
            option.rect = visualRect(index);
            option.direction = layoutDirection();
            pointing = themed->pressableAt(option, index, at);
        }
    }
    // The cursor is touched only when the answer changes, not on each move of the pointer.
    if (pointing == m_pointing)
        return;
    m_pointing = pointing;
    if (pointing)
        viewport()->setCursor(Qt::PointingHandCursor);
    else
        viewport()->unsetCursor();
}

void AdaptiveListView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        // Set before the base class handles the press, so that slots it calls already find the
        // pressed item.
        m_pressed = indexAt(event->position().toPoint());
        viewport()->update(visualRect(m_pressed));
    }
    QAbstractItemView::mousePressEvent(event);
}

void AdaptiveListView::mouseReleaseEvent(QMouseEvent* event)
{
    // Repainted before the index is cleared, since an invalid index has no rectangle. Both come
    // before the base class, whose click signal may run slots that change the model.
    viewport()->update(visualRect(m_pressed));
    m_pressed = QPersistentModelIndex();
    QAbstractItemView::mouseReleaseEvent(event);
}

void AdaptiveListView::rowsInserted(const QModelIndex& parent, int start, int end)
{
    QAbstractItemView::rowsInserted(parent, start, end);
    if (parent != rootIndex())
        return;
    const int64_t before = m_rows.rowCount();
    // The model already holds the new rows here. With 100 items and 20 added at 100, 120 - 20 =
    // 100 is not above the start, so this is an append; added at 40, it is not.
    if (start < itemCount() - (end - start + 1)) {
        // Rows put in before the end move every later one: measured again.
        relayout();
        return;
    }
    m_rows.setItemCount(itemCount());
    // An append may first fill up the last row, so measuring starts there: 5 items added to 10 in
    // 3 columns start at row 10 / 3 = 3, which held only item 9. Earlier rows keep their heights,
    // and a fetched page costs only itself.
    remeasureInPlace(std::min<int64_t>(before, start / m_rows.columns()), m_rows.rowCount() - 1);
    updateGeometries();
    viewport()->update();
}

// Runs once the model has dropped the rows. All rows are measured again, because in a grid each
// item after the removed ones may move to another cell.
void AdaptiveListView::itemsRemoved()
{
    m_rows.setItemCount(itemCount());
    remeasureInPlace(0, m_rows.rowCount() - 1);
    updateGeometries();
    viewport()->update();
}

void AdaptiveListView::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles)
{
    QAbstractItemView::dataChanged(topLeft, bottomRight, roles);
    if (!topLeft.isValid() || topLeft.parent() != rootIndex())
        return;
    // Item rows become grid rows: a change of items 4 to 7 in 3 columns measures rows 1 and 2. The
    // roles are not looked at, so any change of data counts as a possible change of height.
    const int columns = m_rows.columns();
    remeasureInPlace(topLeft.row() / columns, bottomRight.row() / columns);
    updateGeometries();
    viewport()->update();
}

// Heights are left alone here, as the model still counts the rows that are going; itemsRemoved
// follows when they are gone.
void AdaptiveListView::rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end)
{
    QAbstractItemView::rowsAboutToBeRemoved(parent, start, end);
}

void AdaptiveListView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    // QListView's own would look the item up in the layout this view does not make.
    QAbstractItemView::currentChanged(current, previous);
    // A list as tall as its rows scrolls with its page: the keys moving its current row down
    // past the page's edge move the page along, or the user walks on out of sight.
    if (current.isValid() && hasFocus() && FocusHighlight::keyboardMode())
        revealItemRow(*this, current, true);
    // QListView's own handler is passed over, so the screen reader has to be told from here which
    // item has the focus. The item's row serves as its child number.
    if (QAccessible::isActive() && current.isValid() && hasFocus()) {
        QAccessibleEvent event(this, QAccessible::Focus);
        event.setChild(current.row());
        QAccessible::updateAccessibility(&event);
    }
}

void AdaptiveListView::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    QAbstractItemView::selectionChanged(selected, deselected);
}

QSize AdaptiveListView::viewportSizeHint() const
{
    return QAbstractItemView::viewportSizeHint();
}

// The generation has to move on, because new contents with as many items as before would otherwise
// pass for rows already measured.
void AdaptiveListView::reset()
{
    // QListView's clears its own layout and hidden rows, then the item view's.
    QListView::reset();
    m_hover = QPersistentModelIndex();
    m_pressed = QPersistentModelIndex();
    verticalScrollBar()->setValue(0);
    rowsStale();
    relayout();
}

void AdaptiveListView::setModel(QAbstractItemModel* model)
{
    // The old connections go first, so that the former model no longer reaches this view and
    // setting the same model twice does not connect it twice.
    if (m_removed)
        disconnect(m_removed);
    for (const QMetaObject::Connection& order : m_reordered)
        disconnect(order);
    m_reordered.clear();
    QAbstractItemView::setModel(model);
    if (model) {
        m_removed = connect(model, &QAbstractItemModel::rowsRemoved, this, [this] { itemsRemoved(); });
        // Rows that change places take their heights along: Qt lays the items out again after.
        m_reordered.push_back(connect(model, &QAbstractItemModel::layoutChanged, this, [this] { rowsStale(); }));
        m_reordered.push_back(connect(model, &QAbstractItemModel::rowsMoved, this, [this] { rowsStale(); }));
    }
    relayout();
}

// Stands in for QListView's layout pass. The rows come first, because the item view's part updates
// the geometries from them.
void AdaptiveListView::doItemsLayout()
{
    relayout();
    QAbstractItemView::doItemsLayout();
}

// Calls made in one turn of the event loop share a single check. Waiting for the next turn also
// keeps fetchMore, which may insert rows at once, out of the geometry update or scroll that asked
// for it.
void AdaptiveListView::scheduleFetch()
{
    if (m_fetchQueued)
        return;
    m_fetchQueued = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the check, so that rows inserted by the fetch can queue the next one.
        // Pages follow each other this way until enough content lies ahead.
        m_fetchQueued = false;
        fetchIfNear();
    });
}

void AdaptiveListView::fetchIfNear()
{
    if (!model() || !model()->canFetchMore(rootIndex()))
        return;
    const QScrollBar* bar = verticalScrollBar();
    // In a viewport of 600 the next page is asked for with 900 pixels or less to go. An empty list
    // has a range of 0 and so asks for its first page; a list as tall as its rows also stays at 0
    // and goes on until the model has no more.
    if (bar->maximum() - bar->value() <= kFetchDistance * viewport()->height())
        model()->fetchMore(rootIndex());
}

// The list is a child of `parent`, which deletes it; with a null parent that falls to the caller.
AdaptiveListView* rowList(QWidget* parent)
{
    auto* list = new AdaptiveListView(parent);
    ListLayoutRule rule;
    rule.fixedForm = ListForm::rows;
    rule.gap = 0;
    rule.inset = 0;
    list->setLayoutRule(rule);
    list->setLeadingSpace(0);
    list->setTrailingSpace(0);
    list->setSelectionMode(QAbstractItemView::NoSelection);
    return list;
}

AdaptiveListView* fittedRowList(QWidget* parent, int trailing)
{
    AdaptiveListView* list = rowList(parent);
    list->setTrailingSpace(trailing);
    list->setFitsRows(true);
    list->setMouseTracking(true);
    // The viewport and the list both stop filling their background, so that the page shows through
    // around the items.
    list->viewport()->setAutoFillBackground(false);
    list->setAutoFillBackground(false);
    list->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    return list;
}

} // namespace tarlex::ui
