#pragma once

// Image path values: the short texts that name a product picture ("image_path") or a store
// logo ("logo_path"). A local value ("local/<32 hex>.<ext>") is made on this device and never
// leaves it; any other value is the relative path the cloud service gave an uploaded picture.
// On the device a value is only a key: its bytes live in the image folder under a file name
// made from the value's SHA-1, which the backup format relies on too.

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <cstdint>
#include <optional>

namespace tarlex {

// The largest picture kept or sent (4 MiB); a download may bring at most twice this.
inline constexpr int64_t kProductImageByteLimit = 4194304;
inline constexpr int64_t kProductImageDownloadLimit = 2 * kProductImageByteLimit;

// True when the trimmed value starts with "local/".
bool isLocalImagePath(const QString& value);

// "jpg", "png" or "webp" by the first bytes of a picture, none for anything else and for
// fewer than 12 bytes. Never taken from a file name.
std::optional<QString> imageExtensionOf(const QByteArray& bytes);
bool looksLikeImage(const QByteArray& bytes);

// The 40 lower-case hex digits of the SHA-1 of the value's UTF-8 bytes as given (untrimmed),
// then the value's extension in lower case when it is ".jpg", ".jpeg", ".png" or ".webp",
// else ".img". Always a bare file name, whatever the value holds.
QString cacheFileName(const QString& value);

// The value's file inside `folder`; none for a value that is empty after trimming.
std::optional<QString> imageFileIn(const QString& folder, const std::optional<QString>& value);

// Where the cloud service serves the picture: the base address's path, "api", "media", then
// the value's segments. None for a value that could leave that address (see pulledMediaPath).
std::optional<QUrl> productImageUri(const QUrl& base, const QString& value);

} // namespace tarlex
