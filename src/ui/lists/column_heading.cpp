/*
 * Divides a line's width among its columns and shows their labels as a table's heading.
 * columnSpans counts from the left whatever the direction, and columnRect mirrors a span into the
 * direction asked for, so placing something takes both. ColumnHeading puts its labels through that
 * pair when it is built, when it is resized and when the layout direction changes.
 */
#include "ui/lists/column_heading.h"

#include "ui/styled_label.h"
#include "ui/tarlex_theme.h"
#include "ui/theme_scope.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QStyle>

#include <algorithm>
#include <cmath>

namespace tarlex::ui {

std::vector<std::pair<int, int>> columnSpans(const std::vector<TableColumn>& columns, int width)
{
    std::vector<std::pair<int, int>> spans;
    const int inner = std::max(0, width - 2 * kTableLinePad);
    int total = 0;
    // A flex below 1 counts as 1 here and in the loop below; the two have to agree, or the last
    // column would miss the line's end.
    for (const TableColumn& column : columns)
        total += std::max(1, column.flex);
    int before = 0;
    // Both edges are rounded from the running flex, so a column begins where the one before it
    // ended and rounding errors don't add up: three columns of flex 1 over an inner width of 100
    // get the edges 0, 33, 67 and 100, and less the gap the widths 21, 22 and 21.
    for (const TableColumn& column : columns) {
        const int left = total > 0 ? int(std::lround(double(inner) * before / total)) : 0;
        before += std::max(1, column.flex);
        const int right = total > 0 ? int(std::lround(double(inner) * before / total)) : 0;
        spans.emplace_back(kTableLinePad + left, std::max(0, right - left - kTableColumnGap));
    }
    return spans;
}

QRect columnRect(Qt::LayoutDirection direction, int width, const std::pair<int, int>& span, int top, int height)
{
    // The span (16, 288) in a width of 632 stays at 16 from left to right and lands at 632 - 16 -
    // 288 = 328 from right to left.
    const QRect ltr(span.first, top, span.second, height);
    return QStyle::visualRect(direction, QRect(0, top, width, height), ltr);
}

ColumnHeading::ColumnHeading(std::vector<TableColumn> columns, QWidget* parent)
    : QWidget(parent)
    , m_columns(std::move(columns))
{
    setObjectName(QStringLiteral("list-header"));
    setFixedHeight(kHeight);
    const TarlexTheme& theme = themeOf(parent);
    const TarlexTextStyle style = theme.text().labelMedium.withColor(theme.palette().mutedForeground);
    for (const TableColumn& column : m_columns) {
        QLabel* label = plainTextLabel(column.label, style, this);
        m_labels.push_back(label);
    }
    place();
}

void ColumnHeading::place()
{
    const std::vector<std::pair<int, int>> spans = columnSpans(m_columns, width());
    for (size_t column = 0; column < m_labels.size() && column < spans.size(); ++column) {
        // Qt::AlignLeading and the trailing edge follow the label's own direction.
        m_labels[column]->setAlignment(
            (m_columns[column].numeric ? QStyle::visualAlignment(layoutDirection(), Qt::AlignTrailing)
                                       : QStyle::visualAlignment(layoutDirection(), Qt::AlignLeading))
            | Qt::AlignVCenter);
        m_labels[column]->setGeometry(columnRect(layoutDirection(), width(), spans[column], 0, kHeight));
    }
}

void ColumnHeading::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // A new direction brings no resize with it, so the labels have to be placed again here.
    if (event->type() == QEvent::LayoutDirectionChange)
        place();
}

void ColumnHeading::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place();
}

void ColumnHeading::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(QRect(0, height() - 1, width(), 1), paletteOf(this).border);
}

} // namespace tarlex::ui
