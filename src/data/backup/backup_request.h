#pragma once

#include <QString>

#include <optional>

namespace tarlex::backup {

// The options of one backup, as the backup service fills them.
struct BackupRequest {
    bool includeImages = false;
    // The app's version with its build number, for the manifest.
    QString appVersion;
    // "offline", "cloud" or "demo"; "cloud" marks the file's sales history as partial.
    std::optional<QString> mode;
    // Only images this device saved itself (references under "local/").
    bool localImagesOnly = false;

    bool operator==(const BackupRequest&) const = default;
};

} // namespace tarlex::backup
