#pragma once

// Where the till sends a scanned code that no product owns: the product editor, with the code
// as its barcode. The code comes from a scanner or the search field and may hold any
// character, so it only ever travels inside its own encoded query value.

#include "app_state/router/location.h"

#include <QString>

#include <optional>

namespace tarlex::pos {

// "/products/new"; with a code "/products/new?barcode=<code>&from=pos".
app_state::Location productEditorLocationForCode(const std::optional<QString>& code);

} // namespace tarlex::pos
