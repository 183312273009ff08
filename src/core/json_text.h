#pragma once

// Reading JSON text that comes from outside the program: a stored column, a file, a peer.
// The parser copes with any nesting, but copying, comparing, writing and hashing a JSON value
// recurse once per level, so a damaged or hostile text nested tens of thousands of levels deep
// would exhaust the stack long after it was parsed. Every such text is read here, and a text
// nested deeper than any record of ours is refused like malformed JSON.

#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <optional>
#include <string_view>

namespace tarlex {

// The deepest nesting of arrays and objects a JSON text from outside may have; our own records
// nest a handful of levels.
inline constexpr std::size_t kMaxJsonDepth = 256;

// True when no array or object in the text lies more than kMaxJsonDepth levels deep, counting
// brackets outside strings (for a text that is JSON that is exactly its nesting). Runs in one
// pass without recursion.
bool jsonDepthWithinLimit(std::string_view utf8);

// The value of a JSON text, or none for a text that is not JSON or nests deeper than
// kMaxJsonDepth; the depth is checked before the text is parsed. The read takes time near the
// text's size, however many keys an object has (see JsonValueBuilder); a key written twice in
// one object keeps its first place and its last value.
std::optional<nlohmann::ordered_json> readJsonText(std::string_view utf8);
std::optional<nlohmann::ordered_json> readJsonText(const QString& text);

} // namespace tarlex
