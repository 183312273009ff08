#include "ui/lists/widget_item_view.h"

#include "ui/row_highlight.h"

#include "ui/body_swap.h"
#include "ui/controls/sliver_page.h"
#include "ui/focus_ring.h"
#include "ui/lists/list_item_delegate.h"
#include "ui/theme_scope.h"

#include <QAbstractScrollArea>
#include <QElapsedTimer>
#include <QEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <chrono>

namespace tarlex::ui {

namespace {

// Rows this far beyond the part in sight are built too, so that a short scroll shows rows
// that are already there; built rows go only once they are twice as far.
constexpr int kBuildMargin = 250;
// How tall a row counts before any has been measured.
constexpr double kFirstEstimate = 64;
// How long one turn builds rows: a row of pictures, badges and amounts takes about a millisecond,
// and a list of new rows built in one turn held the window for more than a frame. The rows
// in sight come first; the rest follow in the next turns, at least a row a turn.
constexpr std::chrono::milliseconds kBuildWithin { 6 };

int measureWidget(const QWidget& widget, int width)
{
    const int height = widget.hasHeightForWidth() ? widget.heightForWidth(width) : widget.sizeHint().height();
    return std::max({ height, widget.minimumHeight(), 1 });
}

// The rows' heights are their widgets'; the widgets draw the rows.
class WidgetItemDelegate final : public ListItemDelegate {
public:
    explicit WidgetItemDelegate(WidgetItemView* view)
        : ListItemDelegate(view)
        , m_view(view)
    {
    }

    void paint(QPainter*, const QStyleOptionViewItem&, const QModelIndex&) const override { }
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        editor->setGeometry(option.rect);
    }

protected:
    double itemHeight(ListForm, const QModelIndex& index, double) const override
    {
        return m_view->rowHeight(index.row());
    }

private:
    WidgetItemView* m_view;
};

} // namespace

WidgetItemView::WidgetItemView(QWidget* parent, int gap)
    : AdaptiveListView(parent)
{
    ListLayoutRule rule;
    rule.fixedForm = ListForm::rows;
    rule.gap = gap;
    rule.inset = 0;
    setLayoutRule(rule);
    setLeadingSpace(0);
    setTrailingSpace(0);
    setSelectionMode(QAbstractItemView::NoSelection);
    setItemDelegate(new WidgetItemDelegate(this));
    setFitsRows(true);
    setKeysActivate(true);
    // The rows stand on what is behind the list (the page, or the table's card); no style
    // sheet, which would restyle the widgets of the rows too.
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    m_ring = new RowHighlight(viewport());
}

void WidgetItemView::setModel(QAbstractItemModel* model)
{
    if (m_moved)
        disconnect(m_moved);
    AdaptiveListView::setModel(model);
    m_heights.assign(size_t(model ? model->rowCount(rootIndex()) : 0), 0);
    if (model)
        m_moved = connect(model, &QAbstractItemModel::rowsMoved, this, [this] { remeasureBuilt(); });
    scheduleSync();
}

void WidgetItemView::remeasureBuilt()
{
    // Moved rows took their widgets along: the heights follow them.
    const int count = model() ? model()->rowCount(rootIndex()) : 0;
    m_heights.assign(size_t(count), 0);
    for (int row = 0; row < count; ++row) {
        if (const QWidget* widget = rowWidget(row))
            m_heights[size_t(row)] = measureWidget(*widget, std::max(m_width, 1));
    }
    remeasure();
    scheduleSync();
}

void WidgetItemView::setMake(Make make)
{
    m_make = std::move(make);
    forget();
    scheduleSync();
}

QWidget* WidgetItemView::rowWidget(int row) const
{
    return model() ? indexWidget(model()->index(row, 0, rootIndex())) : nullptr;
}

std::vector<int> WidgetItemView::builtRows() const
{
    std::vector<int> rows;
    const int count = model() ? model()->rowCount(rootIndex()) : 0;
    for (int row = 0; row < count; ++row) {
        if (rowWidget(row))
            rows.push_back(row);
    }
    return rows;
}

double WidgetItemView::rowHeight(int row) const
{
    if (row >= 0 && row < int(m_heights.size()) && m_heights[size_t(row)] > 0)
        return m_heights[size_t(row)];
    // Rows not built yet count as tall as the first one measured.
    const auto measured = std::find_if(m_heights.begin(), m_heights.end(), [](double h) { return h > 0; });
    return measured != m_heights.end() ? *measured : kFirstEstimate;
}

void WidgetItemView::close(int row)
{
    QWidget* widget = rowWidget(row);
    if (!widget)
        return;
    m_placing = true;
    setIndexWidget(model()->index(row, 0, rootIndex()), nullptr);
    m_placing = false;
    // A click may still run inside the old widget: it goes once control is back in the loop,
    // and a lookup by name meets only the one that replaces it.
    retireWidget(widget, Retire::nameless);
    if (row < int(m_heights.size()))
        m_heights[size_t(row)] = 0;
}

void WidgetItemView::forget()
{
    const int count = model() ? model()->rowCount(rootIndex()) : 0;
    for (int row = 0; row < count; ++row)
        close(row);
    m_heights.assign(size_t(count), 0);
}

void WidgetItemView::scheduleSync()
{
    if (m_syncQueued)
        return;
    m_syncQueued = true;
    // A posted call, not a timer: it runs with the layout's own posted events, before the
    // window paints, so the rows come with the frame that shows the list.
    QMetaObject::invokeMethod(this, &WidgetItemView::syncWidgets, Qt::QueuedConnection);
}

void WidgetItemView::syncWidgets()
{
    m_syncQueued = false;
    const int count = model() ? model()->rowCount(rootIndex()) : 0;
    const int width = viewport()->width();
    if (!m_make || count == 0 || width <= 0)
        return;
    if (width != m_width) {
        // Heights follow the width: rows are measured again as they are built.
        forget();
        m_width = width;
    }
    m_heights.resize(size_t(count), 0);
    const QRect seen = viewedRect(*viewport());
    const int from = seen.top() - kBuildMargin;
    const int to = seen.bottom() + kBuildMargin;
    QElapsedTimer clock;
    clock.start();
    bool moved = false;
    bool built = false;
    bool left = false;
    // The rows in sight first, then the ones of the margin and the rows to let go of.
    for (const bool inSight : { true, false }) {
        for (int row = 0; row < count; ++row) {
            const QModelIndex index = model()->index(row, 0, rootIndex());
            const QRect rect = visualRect(index);
            const bool seenRow = !seen.isEmpty() && rect.bottom() >= seen.top() && rect.top() <= seen.bottom();
            if (inSight && !seenRow)
                continue;
            const bool wanted = !seen.isEmpty() && rect.bottom() >= from && rect.top() <= to;
            QWidget* widget = indexWidget(index);
            if (wanted && !widget && built && std::chrono::nanoseconds(clock.nsecsElapsed()) >= kBuildWithin) {
                left = true;
                continue;
            }
            if (wanted && !widget) {
                widget = m_make(viewport(), index);
                if (!widget)
                    continue;
                // The list has the keys: its rows' controls are reached through it.
                widget->setFocusPolicy(Qt::NoFocus);
                for (QWidget* child : widget->findChildren<QWidget*>())
                    child->setFocusPolicy(Qt::NoFocus);
                const double before = rowHeight(row);
                m_heights[size_t(row)] = measureWidget(*widget, width);
                moved = moved || m_heights[size_t(row)] != before;
                built = true;
                // At its size before it is shown, so that its layout is laid out once.
                widget->setGeometry(rect.x(), rect.y(), width, int(m_heights[size_t(row)]));
                m_placing = true;
                setIndexWidget(index, widget);
                m_placing = false;
            } else if (!inSight && !wanted && widget
                && (seen.isEmpty() || rect.bottom() < from - kBuildMargin || rect.top() > to + kBuildMargin)) {
                close(row);
            }
        }
    }
    if (built) {
        // The new widgets stand over their rows; rows measured otherwise than their estimate
        // move the others, and what is in sight is looked at again.
        remeasure();
    }
    if (left)
        buildRestLater();
    else if (built && moved)
        scheduleSync();
    placeRing();
}

void WidgetItemView::buildRestLater()
{
    if (m_restQueued)
        return;
    m_restQueued = true;
    // A timer, not a posted call: the window paints the rows built so far first.
    QTimer::singleShot(0, this, [this] {
        m_restQueued = false;
        syncWidgets();
    });
}

void WidgetItemView::followScrolling()
{
    for (QWidget* w = parentWidget(); w != nullptr; w = w->parentWidget()) {
        QObject* source = nullptr;
        if (auto* page = qobject_cast<KSliverPage*>(w))
            source = page;
        else if (auto* scroller = qobject_cast<QAbstractScrollArea*>(w))
            source = scroller->verticalScrollBar();
        if (!source
            || std::any_of(m_followed.begin(), m_followed.end(), [source](const auto& p) { return p == source; }))
            continue;
        m_followed.emplace_back(source);
        if (auto* page = qobject_cast<KSliverPage*>(source))
            connect(page, &KSliverPage::viewChanged, this, &WidgetItemView::scheduleSync);
        else
            connect(static_cast<QScrollBar*>(source), &QScrollBar::valueChanged, this, &WidgetItemView::scheduleSync);
    }
}

bool WidgetItemView::event(QEvent* event)
{
    if (event->type() == QEvent::Show || event->type() == QEvent::ParentChange)
        followScrolling();
    if (event->type() == QEvent::Show)
        scheduleSync();
    return AdaptiveListView::event(event);
}

void WidgetItemView::resizeEvent(QResizeEvent* event)
{
    AdaptiveListView::resizeEvent(event);
    // Laid out in a shown page, the rows in sight are built at once, in the same pass.
    if (isVisible())
        syncWidgets();
    else
        scheduleSync();
}

void WidgetItemView::scrollContentsBy(int dx, int dy)
{
    AdaptiveListView::scrollContentsBy(dx, dy);
    placeRing();
    scheduleSync();
}

void WidgetItemView::updateGeometries()
{
    AdaptiveListView::updateGeometries();
    placeRing();
}

void WidgetItemView::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles)
{
    // Placing a row's widget reports its row changed; the rows are measured once they all stand.
    if (m_placing)
        return;
    if (topLeft.isValid() && topLeft.parent() == rootIndex()) {
        // A row that shows something else builds its widget again.
        for (int row = topLeft.row(); row <= bottomRight.row(); ++row)
            close(row);
        scheduleSync();
    }
    AdaptiveListView::dataChanged(topLeft, bottomRight, roles);
}

void WidgetItemView::rowsInserted(const QModelIndex& parent, int start, int end)
{
    if (parent == rootIndex() && start <= int(m_heights.size()))
        m_heights.insert(m_heights.begin() + start, size_t(end - start + 1), 0);
    AdaptiveListView::rowsInserted(parent, start, end);
    scheduleSync();
}

void WidgetItemView::rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end)
{
    if (parent == rootIndex()) {
        for (int row = start; row <= end; ++row)
            close(row);
        if (end < int(m_heights.size()))
            m_heights.erase(m_heights.begin() + start, m_heights.begin() + end + 1);
    }
    AdaptiveListView::rowsAboutToBeRemoved(parent, start, end);
    scheduleSync();
}

void WidgetItemView::reset()
{
    // The rows' widgets all go; a lookup by name meets only those built for the new rows.
    for (QWidget* child : viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child != m_ring)
            retireWidget(child, Retire::nameless);
    }
    m_heights.assign(size_t(model() ? model()->rowCount(rootIndex()) : 0), 0);
    AdaptiveListView::reset();
    scheduleSync();
}

void WidgetItemView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    AdaptiveListView::currentChanged(current, previous);
    placeRing();
}

void WidgetItemView::focusInEvent(QFocusEvent* event)
{
    AdaptiveListView::focusInEvent(event);
    placeRing();
}

void WidgetItemView::focusOutEvent(QFocusEvent* event)
{
    AdaptiveListView::focusOutEvent(event);
    placeRing();
}

void WidgetItemView::placeRing()
{
    if (!m_ring)
        return;
    const QModelIndex current = currentIndex();
    const QRect rect = current.isValid() ? visualRect(current) : QRect();
    if (!hasFocus() || rect.isEmpty()) {
        m_ring->hide();
        return;
    }
    m_ring->setGeometry(rect);
    m_ring->show();
    m_ring->raise();
}

} // namespace tarlex::ui
