#pragma once

// How the rows of the settings kit are announced: a tile that can be tapped as one button
// and one that cannot as plain text, an information row as one text, and each choice of a
// list as a button with its selected state; each with its texts merged into one name.

namespace tarlex::ui {

// Installs the kit's accessibility factory once per process; later calls do nothing.
void installSettingsAccessibility();

} // namespace tarlex::ui
