#pragma once

// The product grid's geometry for one layout pass: rows of equal-width cells whose heights
// differ per row (a row with a picture is taller than one without), so that the panel can
// find the cells of any scroll offset without laying out the others.

#include <cstdint>
#include <vector>

namespace tarlex::pos {

inline constexpr double kPosGridGap = 8;

class PosRowsLayout {
public:
    // `crossExtent` is the grid's width; `mirrored` puts the first column at the far
    // (right) edge, as right-to-left layouts do.
    PosRowsLayout(
        int columns, double crossExtent, std::vector<double> rowHeights, double fallbackHeight, bool mirrored);

    int columns() const { return m_columns; }
    double tileWidth() const { return m_tileWidth; }
    double stride() const { return m_tileWidth + kPosGridGap; }
    int64_t rowCount() const { return int64_t(m_heights.size()); }

    // The top of a row; rows past the known ones continue with the fallback height.
    double start(int64_t row) const;
    double heightOf(int64_t row) const;
    // The row that covers an offset (a gap belongs to the row above it).
    int64_t rowAt(double offset) const;

    struct Cell {
        double top;
        double left;
        double height;
        double width;
    };
    Cell cellOf(int64_t index) const;
    // The first and last child index that a viewport starting at `offset` may show.
    int64_t minIndexFor(double offset) const;
    int64_t maxIndexFor(double offset) const;
    // The content height of `count` children.
    double extentFor(int64_t count) const;

private:
    double end() const;

    int m_columns;
    double m_tileWidth;
    std::vector<double> m_heights;
    double m_fallback;
    bool m_mirrored;
    std::vector<double> m_starts;
};

} // namespace tarlex::pos
