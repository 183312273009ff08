/*
 * Computes where grid rows and cells lie. The constructor stores the running top of each known
 * row, and the lookups from offset to row and from index to cell build on those tops. Rows beyond
 * the known ones are reckoned with the fallback height.
 */
#include "features/pos/view/products/pos_rows_layout.h"

#include <algorithm>
#include <cmath>

namespace tarlex::pos {

// A width of 316 in 3 columns gives tiles of (316 - 16) / 3 = 100. Heights 100 and 60 give tops 0
// and 108.
PosRowsLayout::PosRowsLayout(
    int columns, double crossExtent, std::vector<double> rowHeights, double fallbackHeight, bool mirrored)
    : m_columns(std::max(1, columns))
    , m_tileWidth(std::max(0.0, (crossExtent - (m_columns - 1) * kPosGridGap) / m_columns))
    , m_heights(std::move(rowHeights))
    , m_fallback(fallbackHeight)
    , m_mirrored(mirrored)
{
    m_starts.reserve(m_heights.size());
    double at = 0;
    for (double h : m_heights) {
        m_starts.push_back(at);
        at += h + kPosGridGap;
    }
}

double PosRowsLayout::end() const
{
    // Includes the gap after the last row, so the next row can start here.
    return m_heights.empty() ? 0 : m_starts.back() + m_heights.back() + kPosGridGap;
}

double PosRowsLayout::start(int64_t row) const
{
    if (row < 0)
        return 0;
    if (row < rowCount())
        return m_starts[size_t(row)];
    return end() + double(row - rowCount()) * (m_fallback + kPosGridGap);
}

double PosRowsLayout::heightOf(int64_t row) const
{
    return row >= 0 && row < rowCount() ? m_heights[size_t(row)] : m_fallback;
}

int64_t PosRowsLayout::rowAt(double offset) const
{
    if (offset <= 0)
        return 0;
    if (!m_heights.empty() && offset < start(rowCount())) {
        // Finds the first top beyond the offset and steps back one: with tops 0 and 108, offset
        // 105 gives row 0.
        const auto it = std::upper_bound(m_starts.begin(), m_starts.end(), offset);
        return int64_t(it - m_starts.begin()) - 1;
    }
    const double step = m_fallback + kPosGridGap;
    if (step <= 0)
        return rowCount();
    return rowCount() + int64_t(std::floor((offset - start(rowCount())) / step));
}

PosRowsLayout::Cell PosRowsLayout::cellOf(int64_t index) const
{
    const int64_t row = index / m_columns;
    const int column = int(index % m_columns);
    const int slot = m_mirrored ? m_columns - 1 - column : column;
    return { start(row), slot * stride(), heightOf(row), m_tileWidth };
}

int64_t PosRowsLayout::minIndexFor(double offset) const
{
    const int64_t row = rowAt(offset);
    // An offset in the gap below a row skips to the next row's first index.
    const bool inGap = offset >= start(row) + heightOf(row);
    return (inGap ? row + 1 : row) * m_columns;
}

int64_t PosRowsLayout::maxIndexFor(double offset) const
{
    return std::max<int64_t>(0, (rowAt(offset) + 1) * m_columns - 1);
}

double PosRowsLayout::extentFor(int64_t count) const
{
    if (count <= 0)
        return 0;
    const int64_t last = (count - 1) / m_columns;
    // No gap follows the last row.
    return start(last) + heightOf(last);
}

} // namespace tarlex::pos
