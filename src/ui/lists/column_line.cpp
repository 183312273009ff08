/*
 * Lays out one table line made of ready widgets, and paints the rounded card that such lines stand
 * on. Cells are added in column order, and place() takes their geometry from columnSpans, the
 * function the heading uses too. The line's height depends on its width: heightForWidth asks the
 * cells what they need in their spans, and place() hands out the height it is given, less the
 * padding. Both rely on fills() to tell whether a cell takes its whole span.
 */
#include "ui/lists/column_line.h"

#include "ui/tarlex_theme.h"
#include "ui/theme_scope.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

#include <algorithm>

namespace tarlex::ui {

ColumnLine::ColumnLine(std::vector<TableColumn> columns, bool divider, std::function<void()> onTap, QWidget* parent)
    : QWidget(parent)
    , m_columns(std::move(columns))
    , m_divider(divider)
    , m_onTap(std::move(onTap))
{
    setFont(themeOf(parent).text().bodyMedium.font());
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    if (m_onTap)
        setCursor(Qt::PointingHandCursor);
}

void ColumnLine::addCell(QWidget* cell)
{
    if (!cell)
        cell = new QWidget(this);
    cell->setParent(this);
    // Read before the push below, the count is the new cell's column; this is why a missing cell
    // needs an empty widget to hold its place. A cell past the last column is kept, but place()
    // gives it no geometry and it adds nothing to the height.
    const size_t column = m_cells.size();
    const bool numeric = column < m_columns.size() && m_columns[column].numeric;
    if (auto* label = qobject_cast<QLabel*>(cell)) {
        const TarlexTextStyle& style = themeOf(this).text().bodyMedium;
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, style.color);
        label->setPalette(palette);
        label->setAlignment(QStyle::visualAlignment(layoutDirection(), numeric ? Qt::AlignTrailing : Qt::AlignLeading)
            | Qt::AlignVCenter);
    }
    m_cells.push_back(cell);
    // setParent hides a widget, so a cell added to a line already on screen would stay hidden
    // without this.
    cell->show();
    place();
    updateGeometry();
}

// Fixed and Maximum are the policies without the grow flag, so a cell with one of them keeps its
// own width. A label fills its span whatever its policy.
bool ColumnLine::fills(const QWidget& cell) const
{
    return qobject_cast<const QLabel*>(&cell) != nullptr
        || (cell.sizePolicy().horizontalPolicy() & QSizePolicy::GrowFlag) != 0
        || cell.sizePolicy().horizontalPolicy() == QSizePolicy::Ignored;
}

int ColumnLine::cellHeight(const QWidget& cell, int width) const
{
    // A cell that fills is as wide as its span, so wrapped text has to be measured at that width;
    // the size hint would describe another one.
    if (fills(cell) && cell.hasHeightForWidth())
        return cell.heightForWidth(width);
    return cell.sizeHint().height();
}

int ColumnLine::heightForWidth(int width) const
{
    const std::vector<std::pair<int, int>> spans = columnSpans(m_columns, width);
    int tallest = 0;
    for (size_t column = 0; column < m_cells.size() && column < spans.size(); ++column)
        tallest = std::max(tallest, cellHeight(*m_cells[column], spans[column].second));
    // A tallest cell of 40 makes a line of 56; one of 20 comes to 36 and is raised to 48.
    return std::max(kMinHeight, tallest + 2 * kPadY);
}

QSize ColumnLine::sizeHint() const
{
    // A line that has no width yet is measured at 800, since wrapped text measured at 0 would give
    // a useless height.
    const int width = this->width() > 0 ? this->width() : 800;
    return { width, heightForWidth(width) };
}

QSize ColumnLine::minimumSizeHint() const
{
    return { 0, kMinHeight };
}

void ColumnLine::place()
{
    const std::vector<std::pair<int, int>> spans = columnSpans(m_columns, width());
    const int inner = std::max(0, height() - 2 * kPadY);
    for (size_t column = 0; column < m_cells.size() && column < spans.size(); ++column) {
        QWidget& cell = *m_cells[column];
        std::pair<int, int> span = spans[column];
        if (!fills(cell)) {
            // A cell of a fixed width stands at its column's start, or at its end for a number.
            const int wide = std::min(span.second, cell.sizeHint().width());
            // This still counts from the left, and columnRect mirrors it afterwards: a number 60
            // wide in the span (316, 138) moves to 316 + 138 - 60 = 394.
            if (m_columns[column].numeric)
                span.first += span.second - wide;
            span.second = wide;
        }
        cell.setGeometry(columnRect(layoutDirection(), width(), span, kPadY, inner));
    }
}

void ColumnLine::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange)
        place();
}

void ColumnLine::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place();
}

void ColumnLine::paintEvent(QPaintEvent*)
{
    if (!m_divider)
        return;
    QPainter painter(this);
    painter.fillRect(QRect(0, height() - 1, width(), 1), paletteOf(this).border);
}

void ColumnLine::mouseReleaseEvent(QMouseEvent* event)
{
    // The press grabs the mouse, so the release arrives even when the pointer has left the line;
    // the test on the rect drops such a click.
    if (m_onTap && rect().contains(event->position().toPoint()))
        m_onTap();
    QWidget::mouseReleaseEvent(event);
}

TableSurface::TableSurface(QWidget* parent)
    : QWidget(parent)
{
}

void TableSurface::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(paletteOf(this).card);
    painter.drawRoundedRect(QRectF(rect()), kRadius, kRadius);
}

} // namespace tarlex::ui
