#pragma once

#include "core/restaurant/floor_plan.h"

#include <QColor>

namespace tarlex::ui {
struct TarlexPalette;
}

namespace tarlex::pos {

// The colours of a table chip or a table square: its fill, its border and its text.
struct TableStateColors {
    QColor fill;
    QColor border;
    QColor text;

    friend bool operator==(const TableStateColors&, const TableStateColors&) = default;
};

// A table with an open bill stands out in the primary colour; any other table (free, or held
// for a reservation) keeps the quiet free look.
TableStateColors tableStateColors(const ui::TarlexPalette& palette, tables::TableState state);

} // namespace tarlex::pos
