/*
 * Finds the file of a store's logo from the value in the store row, then decodes it. A cached file
 * for the value is preferred; otherwise the value must pass as a bare name.
 */
#include "features/shell/store_logo.h"

#include "data/images/image_path.h"
#include "services/images/store_logo_reader.h"

#include <QDir>
#include <QFileInfo>

namespace tarlex::shell {

QString imageFolderFor(const QString& databasePath)
{
    // A relative database path is resolved against the current directory.
    return QFileInfo(databasePath).absoluteDir().filePath(QStringLiteral("images"));
}

std::optional<QString> storeLogoFile(const std::optional<QString>& logoPath, const QString& imageFolder)
{
    if (!logoPath || logoPath->isEmpty() || imageFolder.isEmpty()) {
        return std::nullopt;
    }
    const QString& name = *logoPath;
    // A logo value from the image store: its bytes are kept under the value's cache name.
    if (const std::optional<QString> cached = imageFileIn(imageFolder, name); cached && QFileInfo(*cached).isFile()) {
        return cached;
    }
    if (name == u"." || name == u"..") {
        return std::nullopt;
    }
    // A colon is refused along with the separators, since "C:x" names a drive without any slash.
    for (const QChar c : name) {
        if (c == u'/' || c == u'\\' || c == u':' || c.category() == QChar::Other_Control) {
            return std::nullopt;
        }
    }
    // Existence is not checked on this branch, so the result may name a missing file.
    return QDir(imageFolder).filePath(name);
}

std::optional<QImage> loadStoreLogo(const QString& file)
{
    return decodeStoreLogo(file, {}, 96);
}

} // namespace tarlex::shell
