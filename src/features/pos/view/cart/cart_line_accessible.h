#pragma once

// Screen readers' view of the painted cart lines: the list has no widget per line, so its
// accessible object lists one child per line in view, with the line's name, quantity and
// price.

namespace tarlex::pos {

// Registers the accessible objects of the cart's line list; safe to call more than once.
void installCartLineAccessibility();

} // namespace tarlex::pos
