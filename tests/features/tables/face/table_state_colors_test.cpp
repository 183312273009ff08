/*
 * Checks that a table's colours follow from the palette and the table's state: occupied takes fill
 * and border from the primary colour, free and reserved take a faint muted fill and the plain
 * border. The text keeps the foreground colour in each case checked.
 */
#include "features/tables/face/table_state_colors.h"

#include "ui/tarlex_palette.h"

#include <gtest/gtest.h>

namespace pos_table_state_colors_test {

namespace {

using tarlex::pos::tableStateColors;
using tarlex::tables::TableState;
using tarlex::ui::TarlexPalette;

TEST(TableStateColors, OccupiedTablesTakeThePrimaryTintOfTheirSurface)
{
    struct Case {
        const char* name;
        const TarlexPalette& palette;
        double tint;
    };
    // The share of primary in the fill depends on the palette, 0.10 on light against 0.20 on the
    // other two, while the border's alpha stays 0.55 for all three.
    const Case cases[] = {
        { "light", TarlexPalette::light(), 0.10 },
        { "dark", TarlexPalette::dark(), 0.20 },
        { "till", TarlexPalette::pos(), 0.20 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto colors = tableStateColors(c.palette, TableState::occupied);
        EXPECT_EQ(colors.fill, c.palette.tint(c.palette.primary, c.tint));
        EXPECT_EQ(colors.border, tarlex::ui::withAlpha(c.palette.primary, 0.55));
        EXPECT_EQ(colors.text, c.palette.foreground);
    }
}

TEST(TableStateColors, FreeAndReservedTablesStayQuiet)
{
    const auto& palette = TarlexPalette::dark();
    for (const auto state : { TableState::free, TableState::reserved }) {
        SCOPED_TRACE(static_cast<int>(state));
        const auto colors = tableStateColors(palette, state);
        EXPECT_EQ(colors.fill, tarlex::ui::withAlpha(palette.muted, 0.45));
        EXPECT_EQ(colors.border, palette.border);
        EXPECT_EQ(colors.text, palette.foreground);
    }
    // Both states use the same text colour, so the difference has to come from fill or border.
    EXPECT_NE(tableStateColors(palette, TableState::free), tableStateColors(palette, TableState::occupied));
}

} // namespace

} // namespace pos_table_state_colors_test
