#pragma once

// Screen readers' view of the till's painted product grid: the grid has no widget per
// product, so its accessible object lists one button per cell in view, named like the tile
// and pressed like a tap.

namespace tarlex::pos {

// Registers the accessible objects of the product grid; safe to call more than once.
void installProductResultsAccessibility();

} // namespace tarlex::pos
