/*
 * Gives each row of a QListView a live widget by opening persistent editors through a private
 * delegate, which forwards to callbacks held by the list. Key changes, resizes and scrolling queue
 * one sync, which finishes the layout, finds the rows in sight, opens editors around them and
 * closes distant ones. While another page is expected the model holds one item more than m_keys;
 * that item gets no widget and is painted instead. Rows gain widgets only once the make callback
 * is set and a sync follows.
 */
#include "ui/lists/widget_row_list.h"

#include "ui/tarlex_theme.h"
#include "ui/theme_scope.h"

#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTimer>

#include <algorithm>

namespace tarlex::ui {

namespace {

// An empty key yields invalid data for every role, and paint() relies on that to recognise the
// next-page item.
QVariant keyRoles(const QString& key, int role)
{
    if (key.isEmpty())
        return {};
    if (role == WidgetRowList::KeyRole || role == Qt::AccessibleTextRole)
        return key;
    return {};
}

// Reads the callbacks from the list at each call, so a later setRowWidgets() serves the next
// build, update or size question, while widgets already built stay as they are.
class WidgetRowDelegate final : public QStyledItemDelegate {
public:
    explicit WidgetRowDelegate(WidgetRowList* list)
        : QStyledItemDelegate(list)
        , m_list(list)
    {
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        const auto& widgets = m_list->rowWidgets();
        return widgets.make ? widgets.make(parent, index.data(WidgetRowList::KeyRole).toString()) : nullptr;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        const auto& widgets = m_list->rowWidgets();
        if (widgets.update)
            widgets.update(editor, index.data(WidgetRowList::KeyRole).toString());
    }
    // Nothing flows from an editor back to the model, which holds only keys.
    void setModelData(QWidget*, QAbstractItemModel*, const QModelIndex&) const override { }
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        editor->setGeometry(option.rect);
    }
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        const auto& widgets = m_list->rowWidgets();
        return widgets.size ? widgets.size(index.data(WidgetRowList::KeyRole).toString()) : QSize(0, 40);
    }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (index.data(WidgetRowList::KeyRole).isValid())
            return; // the row's widget draws it
        // The next page is on its way.
        const TarlexTheme& theme = themeOf(m_list);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QPen(theme.palette().mutedForeground, 2));
        const QPoint centre = option.rect.center();
        // Qt counts arc angles in sixteenths of a degree: 270 * 16 draws three quarters of a ring
        // 16 pixels across.
        painter->drawArc(QRect(centre.x() - 8, centre.y() - 8, 16, 16), 0, 270 * 16);
        painter->restore();
    }

private:
    WidgetRowList* m_list;
};

} // namespace

WidgetRowList::WidgetRowList(QWidget* parent)
    : QListView(parent)
    , m_model(new Rows(
          keyRoles, [](const QString& key) { return key; }, this))
    , m_delegate(new WidgetRowDelegate(this))
{
    setModel(m_model);
    setItemDelegate(m_delegate);
    setSelectionMode(QAbstractItemView::NoSelection);
    // No user gesture opens an editor; syncWidgets() does it through openPersistentEditor().
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFocusPolicy(Qt::NoFocus);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(false);
    viewport()->setAutoFillBackground(false);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &WidgetRowList::scheduleSync);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, &WidgetRowList::scheduleSync);
    connect(m_model, &QAbstractItemModel::rowsMoved, this, &WidgetRowList::scheduleSync);
    connect(m_model, &QAbstractItemModel::modelReset, this, &WidgetRowList::scheduleSync);
    connect(m_model, &QAbstractItemModel::layoutChanged, this, &WidgetRowList::scheduleSync);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, &WidgetRowList::horizontalOffset);
}

void WidgetRowList::setKeys(const QList<QString>& keys, bool more)
{
    std::vector<QString> rows(keys.begin(), keys.end());
    // Empty keys are dropped first, since an empty one stands for the next page: A, empty, B with
    // `more` gives m_keys A, B and model rows A, B, empty.
    rows.erase(std::remove(rows.begin(), rows.end(), QString()), rows.end());
    m_keys = QList<QString>(rows.begin(), rows.end());
    m_more = more;
    if (more)
        rows.emplace_back();
    m_model->setRows(std::move(rows));
    scheduleSync();
}

void WidgetRowList::refreshRows()
{
    // Reporting the range as changed makes the view call setEditorData() on its open editors,
    // which runs the update callback.
    if (!m_keys.isEmpty())
        Q_EMIT m_model->dataChanged(m_model->index(0), m_model->index(rowCount() - 1));
    scheduleSync();
}

void WidgetRowList::rowResized(const QString& key)
{
    const int row = rowOf(key);
    if (row >= 0)
        Q_EMIT m_delegate->sizeHintChanged(m_model->index(row));
}

QWidget* WidgetRowList::rowWidget(const QString& key) const
{
    const int row = rowOf(key);
    return row < 0 ? nullptr : indexWidget(m_model->index(row));
}

void WidgetRowList::reveal(const QString& key, int roomBelow)
{
    const int row = rowOf(key);
    if (row < 0)
        return;
    // Pending layout runs now, or visualRect() could answer with old positions.
    executeDelayedItemsLayout();
    const QRect rect = visualRect(m_model->index(row));
    QScrollBar* bar = verticalScrollBar();
    // A top at 4 scrolls by 4 - 8 = -4, leaving 8 pixels above the row. Otherwise, in a view 600
    // high, a bottom at 590 with 30 below scrolls by 20.
    if (rect.top() - 8 < 0)
        bar->setValue(bar->value() + rect.top() - 8);
    else if (rect.bottom() + roomBelow > viewport()->height())
        bar->setValue(bar->value() + rect.bottom() + roomBelow - viewport()->height());
    // Run at once rather than queued, so rowWidget() can find the revealed row's widget on return.
    syncWidgets();
}

void WidgetRowList::scrollToStart()
{
    verticalScrollBar()->setValue(0);
    syncWidgets();
}

void WidgetRowList::resizeEvent(QResizeEvent* event)
{
    QListView::resizeEvent(event);
    Q_EMIT m_delegate->sizeHintChanged(QModelIndex());
    scheduleDelayedItemsLayout();
    scheduleSync();
}

void WidgetRowList::scrollContentsBy(int dx, int dy)
{
    QListView::scrollContentsBy(dx, dy);
    scheduleSync();
}

void WidgetRowList::scheduleSync()
{
    if (m_syncQueued)
        return;
    // Several triggers in one turn share a single sync; the flag drops before the sync runs, so a
    // change made during it queues another.
    m_syncQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_syncQueued = false;
        syncWidgets();
    });
}

void WidgetRowList::syncWidgets()
{
    executeDelayedItemsLayout();
    const int count = rowCount();
    if (count == 0)
        return;
    const int x = viewport()->width() / 2;
    const QModelIndex top = indexAt(QPoint(x, 1));
    const QModelIndex bottom = indexAt(QPoint(x, viewport()->height() - 2));
    const int first = top.isValid() ? top.row() : 0;
    // The bottom point may hit the next-page item, whose row equals count, hence the clamp; a miss
    // counts as the last row, as when the rows end above the view's bottom.
    const int last = bottom.isValid() ? std::min(bottom.row(), count - 1) : count - 1;
    // A few rows beyond the view stay built, so short moves and Tab across rows are instant.
    const int from = std::max(0, first - 3);
    const int to = std::min(count - 1, last + 3);
    // With 100 rows and 20 to 30 in sight, 17 to 33 are opened, yet only open rows before 11 or
    // after 39 are closed. The band between keeps its state, so small scrolls back and forth don't
    // rebuild widgets.
    for (int row = 0; row < count; ++row) {
        const QModelIndex index = m_model->index(row);
        const bool wanted = row >= from && row <= to;
        const bool open = isPersistentEditorOpen(index);
        if (wanted && !open)
            openPersistentEditor(index);
        else if (!wanted && open && (row < from - 6 || row > to + 6))
            closePersistentEditor(index);
    }
    // Emitted at every sync while this holds (from row 92 of 100), so a receiver can hear it
    // repeatedly for one page.
    if (m_more && last >= count - 8)
        Q_EMIT nearEnd();
}

} // namespace tarlex::ui
