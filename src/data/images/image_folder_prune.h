#pragma once

// Keeps the image folder under its size limit. Listing and deleting touch the disk and run on
// a worker thread; which files are still in use is asked of the caller between the two steps,
// and only when the folder is over the limit.

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <set>
#include <vector>

namespace tarlex {

struct ImageFolderLimits {
    // Pruning starts above this many bytes and stops once the folder holds at most `pruneTo`.
    int64_t pruneAbove = 209715200;
    int64_t pruneTo = 157286400;
};

struct ImageFolderEntry {
    QString name;
    int64_t size = 0;
    QDateTime modified;
};

struct ImageFolderListing {
    std::vector<ImageFolderEntry> files;
    int64_t total = 0;
};

// The regular files directly inside `folder` (no directories, no links), with their sum.
ImageFolderListing listImageFolder(const QString& folder);

// Deletes the oldest files not named in `kept` until at most `limits.pruneTo` bytes remain;
// a file that cannot be deleted ends the prune. Returns the bytes left.
int64_t pruneImageFolder(
    const QString& folder, ImageFolderListing listing, const std::set<QString>& kept, const ImageFolderLimits& limits);

} // namespace tarlex
