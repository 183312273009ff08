/*
 * Reads JSON text in two passes over the same bytes: a flat scan that counts open brackets, then
 * the parse itself, whose events feed a JsonValueBuilder. The QString overload converts to UTF-8
 * and joins the same path.
 */
#include "core/json_text.h"

#include "core/json_value_builder.h"

#include <nlohmann/json.hpp>

#include <string>

namespace tarlex {

bool jsonDepthWithinLimit(std::string_view utf8)
{
    std::size_t depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : utf8) {
        // Brackets inside a string do not nest. In `"a\""` the backslash marks the next quote as
        // escaped, so the string goes on to the last one.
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
            // The limit itself still passes: 256 open levels are accepted, the 257th opening
            // bracket ends the scan.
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
    // nlohmann's own builder would take n² steps for an object of n keys.
    nlohmann::ordered_json value;
    JsonValueBuilder builder(value);
    if (!nlohmann::ordered_json::sax_parse(utf8, &builder))
        return std::nullopt;
    return value;
}

std::optional<nlohmann::ordered_json> readJsonText(const QString& text)
{
    // Held in a named local because the view only points at its bytes.
    const std::string utf8 = text.toStdString();
    return readJsonText(std::string_view(utf8));
}

} // namespace tarlex
