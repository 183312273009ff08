#pragma once

#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <utility>
#include <vector>

namespace tarlex {

// A localized text: locale code -> text, in the order its keys were stored.
using LocalizedText = std::vector<std::pair<QString, QString>>;

// The entry of a localized text for one locale code, or nullptr.
const QString* localizedEntry(const LocalizedText& text, const QString& code);

// The text to show for a locale: the first non-blank (jsTrim) text along the locale's
// fallback chain, else the first non-blank entry other than "de" in stored order, else
// the trimmed "de" text, else "". Never fails.
QString pickI18n(const LocalizedText& field, const QString& locale);
QString pickI18n(const std::optional<LocalizedText>& field, const QString& locale);

// The same for a decoded JSON object; entries whose value is not a string are ignored,
// and anything other than an object counts as an empty field.
QString pickI18n(const nlohmann::ordered_json& field, const QString& locale);

// The string entries of a JSON object, in order; anything else gives an empty field.
LocalizedText localizedTextFromJson(const nlohmann::ordered_json& json);
// The text as a JSON object in its stored order.
nlohmann::ordered_json localizedTextToJson(const LocalizedText& field);

} // namespace tarlex
