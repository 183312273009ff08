#pragma once

// The store's saved logo. The store row names it by an image path value, whose bytes the image
// folder (productImageFolderProvider) keeps under the value's cache name; an older row's bare
// file name inside that folder still reads. A name that could point anywhere else is never opened.

#include <QImage>
#include <QString>

#include <optional>

namespace tarlex::shell {

// The "images" folder beside a database file, where earlier versions kept their logos.
QString imageFolderFor(const QString& databasePath);

// The logo's file inside `imageFolder`: the value's cache file when it exists, else the name
// itself, or none for a missing name or one that is not a bare file name (a separator, a drive or scheme colon, "." or
// "..", a control character).
std::optional<QString> storeLogoFile(const std::optional<QString>& logoPath, const QString& imageFolder);

// The logo decoded at a width of 96 pixels through the one logo reader (within its allocation
// cap and time limit); none without a logo or when it cannot be read.
std::optional<QImage> loadStoreLogo(const QString& file);

// The shell's store mark takes the current logo from store_settings::storeLogoImageProvider.

} // namespace tarlex::shell
