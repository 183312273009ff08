#pragma once

#include <QString>

#include <optional>

namespace tarlex {

// A picture the server names ("imagePath", "logoPath") is a relative path under its media
// address (a/b/c.jpg); on this device it is only a key that the image store hashes into a
// cache file name, never opened as a path. What could still reach outside that address or
// outside our folder if some code did use it is dropped: an empty value, a leading slash, a
// backslash, a colon (drive letters, schemes), "..", an empty segment (doubled or trailing
// slash) or a control character. An accepted value is kept exactly as given, since the
// cache name is made from it unchanged.
std::optional<QString> pulledMediaPath(const std::optional<QString>& value);

} // namespace tarlex
