/*
 * Derives a table's fill, border and text from the palette; the primary tint of an occupied table
 * is doubled from 0.10 to 0.20 on dark palettes.
 */
#include "features/tables/face/table_state_colors.h"

#include "ui/tarlex_palette.h"

namespace tarlex::pos {

TableStateColors tableStateColors(const ui::TarlexPalette& palette, tables::TableState state)
{
    if (state == tables::TableState::occupied) {
        const double amount = palette.isLight() ? 0.10 : 0.20;
        return { palette.tint(palette.primary, amount), ui::withAlpha(palette.primary, 0.55), palette.foreground };
    }
    return { ui::withAlpha(palette.muted, 0.45), palette.border, palette.foreground };
}

} // namespace tarlex::pos
