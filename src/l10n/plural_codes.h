#pragma once

// The letters by which a compiled plural message names its forms (z zero, o one, t two, f few,
// m many, x other), read by the formatter and by whatever reads a finished text back.

#include "l10n/message_table.h"

namespace tarlex::l10n_detail {

PluralCategory pluralCategoryOfCode(char16_t code);

} // namespace tarlex::l10n_detail
