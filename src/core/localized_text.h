#pragma once

#include "core/i18n_field.h"

#include <QString>

#include <nlohmann/json_fwd.hpp>

namespace tarlex {

// The entry of a localized text for one locale code, or nullptr.
const QString* localizedEntry(const LocalizedText& text, const QString& code);

// The text as a JSON object in its stored order.
nlohmann::ordered_json localizedJson(const LocalizedText& text);

} // namespace tarlex
