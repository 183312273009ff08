#pragma once

#include <QString>

#include <nlohmann/json.hpp>

#include <utility>
#include <vector>

namespace tarlex {

// A localized text: locale code -> text, in the order its keys were stored.
using LocalizedText = std::vector<std::pair<QString, QString>>;

// The entry of a localized text for one locale code, or nullptr.
const QString* localizedEntry(const LocalizedText& text, const QString& code);

// The text as a JSON object in its stored order.
nlohmann::ordered_json localizedJson(const LocalizedText& text);

} // namespace tarlex
