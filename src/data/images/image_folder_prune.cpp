#include "data/images/image_folder_prune.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace tarlex {

ImageFolderListing listImageFolder(const QString& folder)
{
    ImageFolderListing listing;
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort);
    for (const QFileInfo& entry : entries) {
        if (entry.isSymLink() || !entry.isFile())
            continue;
        listing.files.push_back({ entry.fileName(), entry.size(), entry.lastModified() });
        listing.total += entry.size();
    }
    return listing;
}

int64_t pruneImageFolder(
    const QString& folder, ImageFolderListing listing, const std::set<QString>& kept, const ImageFolderLimits& limits)
{
    std::stable_sort(listing.files.begin(), listing.files.end(),
        [](const ImageFolderEntry& a, const ImageFolderEntry& b) { return a.modified < b.modified; });
    const QDir dir(folder);
    int64_t total = listing.total;
    for (const ImageFolderEntry& file : listing.files) {
        if (total <= limits.pruneTo)
            break;
        if (kept.count(file.name) != 0)
            continue;
        if (!QFile::remove(dir.filePath(file.name)))
            break;
        total -= file.size;
    }
    return total;
}

} // namespace tarlex
