#pragma once

// How the product image folder names its files and how an image's type is told from its
// bytes. A reference (a product's `image_path`) is only ever hashed into a file name inside
// the folder, never opened as a path, so nothing a row holds can reach outside the folder.

#include <QByteArray>
#include <QString>

#include <optional>

namespace tarlex::backup {

// The SHA-1 of the reference's UTF-8 bytes as 40 lower-case hex digits, then the reference's
// own extension in lower case when it is ".jpg", ".jpeg", ".png" or ".webp", else ".img".
QString cacheFileName(const QString& reference);
// The reference, with the white space around it removed, starts with "local/": an image this
// device saved itself.
bool isLocalImagePath(const QString& reference);
// "jpg", "png" or "webp" from the leading bytes; none for anything else or fewer than 12 bytes.
std::optional<QString> imageExtensionOf(const QByteArray& bytes);

} // namespace tarlex::backup
