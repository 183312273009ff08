#include "ui/lists/column_list.h"

#include "ui/lists/adaptive_list_view.h"
#include "ui/styled_label.h"
#include "ui/tarlex_theme.h"
#include "ui/theme_scope.h"

#include <QLabel>
#include <QPainter>
#include <QStyle>
#include <QVBoxLayout>

namespace tarlex::ui {

namespace {

constexpr int kHeadingHeight = 44;
constexpr double kTableRadius = 12;

} // namespace

ColumnList::ColumnList(std::vector<TableColumn> columns, QWidget* parent)
    : QWidget(parent)
    , m_columns(std::move(columns))
{
    setObjectName(QStringLiteral("column-list"));
    m_model = columnRowModel(m_columns).release();
    m_model->setParent(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    const TarlexTheme& theme = themeOf(this);
    m_heading = new QWidget(this);
    m_heading->setObjectName(QStringLiteral("list-header"));
    m_heading->setFixedHeight(kHeadingHeight);
    const TarlexTextStyle headingStyle = theme.text().labelMedium.withColor(theme.palette().mutedForeground);
    for (const TableColumn& column : m_columns) {
        QLabel* label = plainTextLabel(column.label, headingStyle, m_heading);
        label->setAlignment(
            (column.numeric ? QStyle::visualAlignment(layoutDirection(), Qt::AlignTrailing) : Qt::AlignLeading)
            | Qt::AlignVCenter);
        m_headings.push_back(label);
    }
    layout->addWidget(m_heading);

    m_view = fittedRowList(this);
    m_view->setObjectName(QStringLiteral("list-rows"));
    ListLayoutRule rule;
    rule.rowsFrom = 600;
    rule.maxColumns = 1;
    rule.gap = 0;
    rule.inset = 0;
    m_view->setLayoutRule(rule);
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
    placeHeadings();
    update();
}

void ColumnList::placeHeadings()
{
    const std::vector<std::pair<int, int>> spans = m_delegate->columnSpans(width());
    for (size_t column = 0; column < m_headings.size() && column < spans.size(); ++column) {
        const QRect ltr(spans[column].first, 0, spans[column].second, kHeadingHeight);
        m_headings[column]->setGeometry(
            QStyle::visualRect(layoutDirection(), QRect(0, 0, width(), kHeadingHeight), ltr));
    }
}

void ColumnList::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeHeadings();
}

void ColumnList::paintEvent(QPaintEvent*)
{
    if (m_model->rowCount() == 0 || showsCards())
        return;
    // The table's lines stand on one card, the heading's divider under its first line.
    const TarlexPalette& palette = themeOf(this).palette();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette.card);
    painter.drawRoundedRect(QRectF(rect()), kTableRadius, kTableRadius);
    painter.fillRect(QRect(0, m_heading->geometry().bottom(), width(), 1), palette.border);
}

void ColumnList::open(const QModelIndex& index)
{
    const QString key = index.data(ColumnRowKeyRole).toString();
    if (m_rowsOpen && !key.isEmpty())
        Q_EMIT opened(key);
}

} // namespace tarlex::ui
