#pragma once

// How a long list stands at a given width: a grid of cards or a list of rows, how many
// columns, how wide a cell is; and the rows of that grid, whose heights may differ (a row
// with a picture is taller), so that a view finds the cells of any scroll offset without
// laying out the others.

#include <cstdint>
#include <optional>
#include <vector>

namespace tarlex::ui {

enum class ListForm { cards, rows };

struct ListLayout {
    ListForm form = ListForm::rows;
    int columns = 1;
    double cellWidth = 0;
    double gap = 8;
    double inset = 12;
    bool operator==(const ListLayout&) const = default;
};

// The rule a list lays out by. Cards below `rowsFrom` (the compact width of the screens),
// rows from there on, unless the form is fixed (as a design that names its tile style
// does). As many columns as cells of the form's narrowest width fit between the insets,
// at most `maxColumns`.
struct ListLayoutRule {
    int rowsFrom = 600;
    std::optional<ListForm> fixedForm {};
    double minCardWidth = 160;
    double minRowWidth = 100000;
    int maxColumns = 10;
    double gap = 8;
    double inset = 12;

    ListLayout at(double width) const;
    bool operator==(const ListLayoutRule&) const = default;
};

// The columns that cells at least `minCell` wide fill across `width`, `inset` kept at
// both sides and `gap` between them: 1 to `maxColumns`.
int columnsFor(double width, double minCell, double gap, double inset, int maxColumns);

// The grid rows of a list: each row's height is the tallest of its cells; rows are `gap`
// apart.
class GridRows {
public:
    void reset(int columns, double gap);
    int columns() const { return m_columns; }
    int64_t rowCount() const { return int64_t(m_heights.size()); }
    // Grows or shrinks to the rows that `items` cells fill; new rows are 0 high.
    void setItemCount(int64_t items);
    void setHeight(int64_t row, double height);
    // The heights of the rows from `row` on, to be written in place by one who measures many
    // thousands of rows at once: no copy of them. The rows from there on start anew.
    double* heightsFrom(int64_t row);
    double heightOf(int64_t row) const;
    // The top of a row, from the first row's top.
    double start(int64_t row) const;
    // The row that covers an offset (a gap belongs to the row above it); -1 without rows.
    int64_t rowAt(double offset) const;
    double extent() const;

private:
    void settle() const;

    int m_columns = 1;
    double m_gap = 0;
    std::vector<double> m_heights {};
    // Starts are made again from the first row whose height changed.
    mutable std::vector<double> m_starts {};
    mutable int64_t m_settled = 0;
};

} // namespace tarlex::ui
