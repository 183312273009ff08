#include "core/json_text.h"

#include <nlohmann/json.hpp>

#include <string>

namespace tarlex {

bool jsonDepthWithinLimit(std::string_view utf8)
{
    std::size_t depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : utf8) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        switch (c) {
        case '"':
            inString = true;
            break;
        case '[':
        case '{':
            if (++depth > kMaxJsonDepth)
                return false;
            break;
        case ']':
        case '}':
            // An unbalanced closing bracket makes the text malformed; the parser refuses it.
            if (depth > 0)
                --depth;
            break;
        default:
            break;
        }
    }
    return true;
}

std::optional<nlohmann::ordered_json> readJsonText(std::string_view utf8)
{
    if (!jsonDepthWithinLimit(utf8))
        return std::nullopt;
    nlohmann::ordered_json value = nlohmann::ordered_json::parse(utf8, nullptr, /*allow_exceptions=*/false);
    if (value.is_discarded())
        return std::nullopt;
    return value;
}

std::optional<nlohmann::ordered_json> readJsonText(const QString& text)
{
    const std::string utf8 = text.toStdString();
    return readJsonText(std::string_view(utf8));
}

} // namespace tarlex
