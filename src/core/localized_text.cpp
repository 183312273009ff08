/*
 * Finds a text by exact locale code, the first match winning, and leaves JSON conversion to
 * localizedTextToJson; a found pointer refers to the entry itself, not to a copy.
 */
#include "core/localized_text.h"

#include <nlohmann/json.hpp>

namespace tarlex {

const QString* localizedEntry(const LocalizedText& text, const QString& code)
{
    for (const auto& [key, value] : text) {
        if (key == code)
            return &value;
    }
    return nullptr;
}

nlohmann::ordered_json localizedJson(const LocalizedText& text)
{
    return localizedTextToJson(text);
}

} // namespace tarlex
