#include "features/quick_list/view/quick_row_list.h"

#include "features/quick_list/view/quick_row_widgets.h"
#include "ui/tarlex_theme.h"
#include "ui/theme_scope.h"

#include <QPainter>
#include <QScrollBar>
#include <QTimer>

namespace tarlex::quick_list {

namespace {

constexpr int kCardGap = 8;
constexpr int kCardEstimate = 190;

QuickRowView blankView(const QString& key)
{
    QuickRowView view;
    view.key = key;
    return view;
}

class RowDelegate final : public QStyledItemDelegate {
public:
    explicit RowDelegate(QuickRowList* list)
        : QStyledItemDelegate(list)
        , m_list(list)
    {
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        return m_list->makeRow(parent, index.data(QuickRowsModel::KeyRole).toString());
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        m_list->updateRow(editor, index.data(QuickRowsModel::KeyRole).toString());
    }
    void setModelData(QWidget*, QAbstractItemModel*, const QModelIndex&) const override { }
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        editor->setGeometry(option.rect);
    }
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        return m_list->rowSize(index);
    }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (index.data(QuickRowsModel::KeyRole).isValid())
            return; // the row's widget draws it
        // The next page is on its way.
        const ui::TarlexTheme& theme = ui::themeOf(m_list);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QPen(theme.palette().mutedForeground, 2));
        const QPoint centre = option.rect.center();
        painter->drawArc(QRect(centre.x() - 8, centre.y() - 8, 16, 16), 0, 270 * 16);
        painter->restore();
    }

private:
    QuickRowList* m_list;
};

} // namespace

// ---- Model -------------------------------------------------------------------------------

QuickRowsModel::QuickRowsModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

int QuickRowsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_keys.size()) + (m_progress ? 1 : 0);
}

QVariant QuickRowsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_keys.size())
        return {};
    if (role == KeyRole || role == Qt::AccessibleTextRole)
        return m_keys.at(index.row());
    return {};
}

void QuickRowsModel::setKeys(const QList<QString>& keys, bool progress)
{
    if (m_progress) {
        beginRemoveRows({}, int(m_keys.size()), int(m_keys.size()));
        m_progress = false;
        endRemoveRows();
    }
    const QSet<QString> wanted(keys.begin(), keys.end());
    for (int i = int(m_keys.size()) - 1; i >= 0; --i) {
        if (wanted.contains(m_keys.at(i)))
            continue;
        int first = i;
        while (first > 0 && !wanted.contains(m_keys.at(first - 1)))
            --first;
        beginRemoveRows({}, first, i);
        m_keys.remove(first, i - first + 1);
        endRemoveRows();
        i = first;
    }
    QSet<QString> present(m_keys.begin(), m_keys.end());
    int j = 0;
    while (j < keys.size()) {
        if (j < m_keys.size() && m_keys.at(j) == keys.at(j)) {
            ++j;
            continue;
        }
        if (present.contains(keys.at(j)))
            break; // the order differs from here on
        int run = 0;
        while (j + run < keys.size() && !present.contains(keys.at(j + run)))
            ++run;
        beginInsertRows({}, j, j + run - 1);
        for (int k = 0; k < run; ++k) {
            m_keys.insert(j + k, keys.at(j + k));
            present.insert(keys.at(j + k));
        }
        endInsertRows();
        j += run;
    }
    if (m_keys != keys) {
        QList<QString> missing;
        for (const QString& key : keys) {
            if (!present.contains(key))
                missing.append(key);
        }
        if (!missing.isEmpty()) {
            beginInsertRows({}, int(m_keys.size()), int(m_keys.size() + missing.size()) - 1);
            m_keys.append(missing);
            endInsertRows();
        }
        Q_EMIT layoutAboutToBeChanged();
        const QModelIndexList before = persistentIndexList();
        QModelIndexList after;
        for (const QModelIndex& index : before) {
            const qsizetype row = index.row() < m_keys.size() ? keys.indexOf(m_keys.at(index.row())) : -1;
            after.append(row < 0 ? QModelIndex() : createIndex(int(row), 0));
        }
        m_keys = keys;
        changePersistentIndexList(before, after);
        Q_EMIT layoutChanged();
    }
    if (progress) {
        beginInsertRows({}, int(m_keys.size()), int(m_keys.size()));
        m_progress = true;
        endInsertRows();
    }
}

void QuickRowsModel::refreshAll()
{
    if (!m_keys.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(m_keys.size()) - 1));
}

// ---- List --------------------------------------------------------------------------------

QuickRowList::QuickRowList(QWidget* parent)
    : QListView(parent)
    , m_model(new QuickRowsModel(this))
    , m_delegate(new RowDelegate(this))
{
    setObjectName(QStringLiteral("quick-list"));
    setModel(m_model);
    setItemDelegate(m_delegate);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFocusPolicy(Qt::NoFocus);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(false);
    viewport()->setAutoFillBackground(false);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &QuickRowList::scheduleSync);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, &QuickRowList::scheduleSync);
    connect(m_model, &QAbstractItemModel::layoutChanged, this, &QuickRowList::scheduleSync);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, &QuickRowList::horizontalOffset);
}

void QuickRowList::setContent(const QList<QString>& keys, bool hasMore, QuickRowsContent content)
{
    const bool shapeChanged = content.cards != m_content.cards || content.columns != m_content.columns;
    m_content = std::move(content);
    if (shapeChanged) {
        // Another layout: every row gets the widget of the new shape.
        m_model->setKeys({}, false);
        setSpacing(m_content.cards ? kCardGap / 2 : 0);
        setUniformItemSizes(!m_content.cards);
    }
    m_model->setKeys(keys, hasMore);
    m_model->refreshAll();
    scheduleSync();
}

void QuickRowList::setMargins(int start, int end, int bottom)
{
    setViewportMargins(start, 0, end, bottom);
}

int QuickRowList::tableWidth() const
{
    return std::max(viewport()->width(), int(quickMinTableWidth(m_content.columns)));
}

QWidget* QuickRowList::makeRow(QWidget* parent, const QString& key)
{
    const QuickRowView view = m_content.viewOf ? m_content.viewOf(key) : blankView(key);
    if (m_content.cards) {
        auto* card = new QuickCard(
            view, m_content.env, m_content.expanded.contains(key),
            [this, key] {
                if (m_content.toggle)
                    m_content.toggle(key);
            },
            parent);
        const int height = card->cardHeight();
        if (m_cardHeights.value(key, kCardEstimate) != height) {
            // The view asked for the size before the card existed: it asks again next turn.
            QTimer::singleShot(0, this, [this, key] {
                const int row = m_model->rowOf(key);
                if (row >= 0)
                    Q_EMIT m_delegate->sizeHintChanged(m_model->index(row));
            });
        }
        m_cardHeights.insert(key, height);
        return card;
    }
    return new QuickGridRow(view, m_content.columns, m_content.env, parent);
}

void QuickRowList::updateRow(QWidget* editor, const QString& key)
{
    const QuickRowView view = m_content.viewOf ? m_content.viewOf(key) : blankView(key);
    if (auto* card = qobject_cast<QuickCard*>(editor)) {
        card->setRow(view, m_content.env, m_content.expanded.contains(key));
        const int height = card->cardHeight();
        if (m_cardHeights.value(key, -1) != height) {
            m_cardHeights.insert(key, height);
            const int row = m_model->rowOf(key);
            if (row >= 0)
                Q_EMIT m_delegate->sizeHintChanged(m_model->index(row));
        }
    } else if (auto* row = qobject_cast<QuickGridRow*>(editor)) {
        row->setRow(view, m_content.columns, m_content.env);
    }
}

QSize QuickRowList::rowSize(const QModelIndex& index) const
{
    const QVariant key = index.data(QuickRowsModel::KeyRole);
    if (m_content.cards) {
        const int width = viewport()->width() - kCardGap;
        return { width, key.isValid() ? m_cardHeights.value(key.toString(), kCardEstimate) : 40 };
    }
    return { tableWidth(), key.isValid() ? kGridRowHeight : 40 };
}

QWidget* QuickRowList::rowWidget(const QString& key) const
{
    const int row = m_model->rowOf(key);
    return row < 0 ? nullptr : indexWidget(m_model->index(row));
}

void QuickRowList::reveal(const QString& key)
{
    const int row = m_model->rowOf(key);
    if (row < 0)
        return;
    executeDelayedItemsLayout();
    const QRect rect = visualRect(m_model->index(row));
    const int extra = m_content.cards ? 96 : 64;
    QScrollBar* bar = verticalScrollBar();
    if (rect.top() - 8 < 0)
        bar->setValue(bar->value() + rect.top() - 8);
    else if (rect.bottom() + extra > viewport()->height())
        bar->setValue(bar->value() + rect.bottom() + extra - viewport()->height());
    syncEditors();
}

void QuickRowList::scrollToStart()
{
    verticalScrollBar()->setValue(0);
    syncEditors();
}

void QuickRowList::resizeEvent(QResizeEvent* event)
{
    QListView::resizeEvent(event);
    Q_EMIT m_delegate->sizeHintChanged(QModelIndex());
    scheduleDelayedItemsLayout();
    scheduleSync();
}

void QuickRowList::scrollContentsBy(int dx, int dy)
{
    QListView::scrollContentsBy(dx, dy);
    scheduleSync();
}

void QuickRowList::scheduleSync()
{
    if (m_syncQueued)
        return;
    m_syncQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_syncQueued = false;
        syncEditors();
    });
}

void QuickRowList::syncEditors()
{
    executeDelayedItemsLayout();
    const int count = int(m_model->keys().size());
    if (count == 0)
        return;
    const int x = viewport()->width() / 2;
    const QModelIndex top = indexAt(QPoint(x, 1));
    const QModelIndex bottom = indexAt(QPoint(x, viewport()->height() - 2));
    const int first = top.isValid() ? top.row() : 0;
    const int last = bottom.isValid() ? std::min(bottom.row(), count - 1) : count - 1;
    // A few rows beyond the view stay built, so short moves and Tab across rows are instant.
    const int from = std::max(0, first - 3);
    const int to = std::min(count - 1, last + 3);
    for (int row = 0; row < count; ++row) {
        const QModelIndex index = m_model->index(row);
        const bool wanted = row >= from && row <= to;
        const bool open = isPersistentEditorOpen(index);
        if (wanted && !open)
            openPersistentEditor(index);
        else if (!wanted && open && (row < from - 6 || row > to + 6))
            closePersistentEditor(index);
    }
    if (m_model->hasProgress() && last >= count - 8)
        Q_EMIT nearEnd();
}

} // namespace tarlex::quick_list
