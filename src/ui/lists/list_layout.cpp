/*
 * Derives a list's form, columns and cell width from its width, and keeps the vertical positions
 * of the grid's rows. In GridRows the first m_settled starts are valid: changes only lower that
 * mark, and start, rowAt and extent call settle to recompute from it on. reset comes before
 * setItemCount, since it drops the rows and sets the columns that items are divided by.
 */
#include "ui/lists/list_layout.h"

#include <algorithm>
#include <cmath>

namespace tarlex::ui {

int columnsFor(double width, double minCell, double gap, double inset, int maxColumns)
{
    // n cells have n - 1 gaps, so one gap is added to the width to count each cell with its own:
    // 500 wide with cells of 160, gap 8 and inset 12 gives 484 / 168, so 2 columns.
    const double columns = std::floor((width - 2 * inset + gap) / (minCell + gap));
    // A zero cell and gap would divide by zero; the result must be finite before it is cast to
    // int.
    if (!std::isfinite(columns))
        return 1;
    return static_cast<int>(std::clamp(columns, 1.0, double(std::max(1, maxColumns))));
}

ListLayout ListLayoutRule::at(double width) const
{
    ListLayout layout;
    layout.form = fixedForm.value_or(width < rowsFrom ? ListForm::cards : ListForm::rows);
    layout.gap = gap;
    layout.inset = inset;
    const double minimum = layout.form == ListForm::cards ? minCardWidth : minRowWidth;
    layout.columns = columnsFor(width, minimum, gap, inset, maxColumns);
    const double usable = std::max(0.0, width - 2 * inset);
    layout.cellWidth = std::max(0.0, (usable - (layout.columns - 1) * gap) / layout.columns);
    return layout;
}

void GridRows::reset(int columns, double gap)
{
    m_columns = std::max(1, columns);
    m_gap = gap;
    m_heights.clear();
    m_starts.clear();
    m_settled = 0;
}

void GridRows::setItemCount(int64_t items)
{
    // Rounds up, so a partly filled row counts: 7 items in 3 columns make 3 rows.
    const int64_t rows = (std::max<int64_t>(0, items) + m_columns - 1) / m_columns;
    m_heights.resize(size_t(rows), 0);
    m_starts.resize(size_t(rows), 0);
    m_settled = std::min(m_settled, rows);
    // The last row may have lost or gained cells.
    m_settled = std::max<int64_t>(0, std::min(m_settled, rows - 1));
}

void GridRows::setHeight(int64_t row, double height)
{
    if (row < 0 || row >= rowCount() || m_heights[size_t(row)] == height)
        return;
    m_heights[size_t(row)] = height;
    // A row's start depends only on the rows above it, so its own stays valid and those after it
    // are recomputed.
    m_settled = std::min(m_settled, row + 1);
}

double* GridRows::heightsFrom(int64_t row)
{
    if (row < 0 || row >= rowCount())
        return nullptr;
    // Writes through the pointer go unnoticed here, so the starts are given up beforehand. Write
    // the heights before the next position is asked for, and drop the pointer once the row count
    // changes.
    m_settled = std::min(m_settled, row);
    return m_heights.data() + row;
}

double GridRows::heightOf(int64_t row) const
{
    return row >= 0 && row < rowCount() ? m_heights[size_t(row)] : 0;
}

void GridRows::settle() const
{
    const int64_t rows = rowCount();
    if (m_settled >= rows)
        return;
    double top = m_settled == 0 ? 0 : m_starts[size_t(m_settled - 1)] + m_heights[size_t(m_settled - 1)] + m_gap;
    for (int64_t row = m_settled; row < rows; ++row) {
        m_starts[size_t(row)] = top;
        top += m_heights[size_t(row)] + m_gap;
    }
    m_settled = rows;
}

double GridRows::start(int64_t row) const
{
    settle();
    if (row <= 0 || m_heights.empty())
        return 0;
    if (row >= rowCount())
        return extent() + m_gap;
    return m_starts[size_t(row)];
}

int64_t GridRows::rowAt(double offset) const
{
    settle();
    if (m_starts.empty())
        return -1;
    // Finds the first start beyond the offset and steps one back. With starts 0 and 58, offset 55
    // gives row 0; a negative offset also gives row 0, and one past the end the last row.
    const auto it = std::upper_bound(m_starts.begin(), m_starts.end(), offset);
    return std::max<int64_t>(0, int64_t(it - m_starts.begin()) - 1);
}

double GridRows::extent() const
{
    settle();
    if (m_heights.empty())
        return 0;
    return m_starts.back() + m_heights.back();
}

} // namespace tarlex::ui
