/*
 * Joins a heading, a list view and an optional empty widget in one column, and shows the parts
 * that fit the current state. The model feeds the view, the delegate paints its rows, and
 * followForm() sets what is visible from two facts: whether there are rows and whether the view
 * shows cards. It has to run after a change to either, or to the empty widget. Clicks and keys
 * both end in open(), which emits the row's key.
 */
#include "ui/lists/column_list.h"

#include "ui/lists/adaptive_list_view.h"
#include "ui/lists/column_line.h"
#include "ui/tarlex_theme.h"
#include "ui/theme_scope.h"

#include <QPainter>
#include <QVBoxLayout>

namespace tarlex::ui {

ColumnList::ColumnList(std::vector<TableColumn> columns, QWidget* parent)
    : QWidget(parent)
    , m_columns(std::move(columns))
{
    setObjectName(QStringLiteral("column-list"));
    // The model arrives in a unique_ptr; release() and setParent hand it over to this widget,
    // which deletes it with its other children.
    m_model = columnRowModel(m_columns).release();
    m_model->setParent(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_heading = new ColumnHeading(m_columns, this);
    layout->addWidget(m_heading);

    m_view = fittedRowList(this);
    m_view->setObjectName(QStringLiteral("list-rows"));
    ListLayoutRule rule;
    rule.rowsFrom = 600;
    rule.maxColumns = 1;
    // The space between cards is part of each item's height in the delegate, so the view adds
    // none. An inset would shift the rows' columns away from the heading's, which are cut from the
    // full width.
    rule.gap = 0;
    rule.inset = 0;
    m_view->setLayoutRule(rule);
    // The view doesn't take over a delegate set on it, so the parent given here owns it. It must
    // be a widget, because the delegate finds its theme through it.
    m_delegate = new ColumnRowDelegate(*m_model, m_columns, m_view);
    m_view->setItemDelegate(m_delegate);
    m_view->setModel(m_model);
    m_view->setKeysActivate(true);
    layout->addWidget(m_view);
    connect(m_view, &AdaptiveListView::listLayoutChanged, this, [this] { followForm(); });
    connect(m_view, &AdaptiveListView::keyActivated, this, [this](const QModelIndex& index) { open(index); });
    connect(m_view, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) { open(index); });
    followForm();
}

void ColumnList::setRows(std::vector<ColumnRow> rows)
{
    m_model->setRows(std::move(rows));
    followForm();
}

void ColumnList::setRowsOpen(bool open)
{
    m_rowsOpen = open;
    m_delegate->setRowsOpen(open);
    m_view->setKeysActivate(open);
    m_view->setFocusPolicy(open ? Qt::StrongFocus : Qt::NoFocus);
}

void ColumnList::setEmptyWidget(QWidget* empty)
{
    // Without this, setting the same widget again would delete it and then keep using it.
    if (m_empty == empty)
        return;
    delete m_empty;
    m_empty = empty;
    if (m_empty) {
        m_empty->setParent(this);
        layout()->addWidget(m_empty);
    }
    followForm();
}

bool ColumnList::showsCards() const
{
    return m_view->listLayout().form == ListForm::cards;
}

QString ColumnList::currentKey() const
{
    return m_view->currentIndex().data(ColumnRowKeyRole).toString();
}

void ColumnList::followForm()
{
    const bool empty = m_model->rowCount() == 0;
    m_heading->setVisible(!empty && !showsCards());
    m_view->setVisible(!empty);
    if (m_empty)
        m_empty->setVisible(empty);
    // The card behind the table is painted by this widget itself, so showing or hiding the
    // children is not enough when the form changes.
    update();
}

void ColumnList::paintEvent(QPaintEvent*)
{
    if (m_model->rowCount() == 0 || showsCards())
        return;
    // The table's heading and lines stand on one card.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(themeOf(this).palette().card);
    painter.drawRoundedRect(QRectF(rect()), TableSurface::kRadius, TableSurface::kRadius);
}

void ColumnList::open(const QModelIndex& index)
{
    // An invalid index yields an empty key, so the one test covers both a missing row and a row
    // without a key.
    const QString key = index.data(ColumnRowKeyRole).toString();
    if (m_rowsOpen && !key.isEmpty())
        Q_EMIT opened(key);
}

} // namespace tarlex::ui
