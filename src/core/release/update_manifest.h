#pragma once

// The release manifest "version.json" the update server answers for a device, read into
// plain values, and the package this platform installs from it.

#include "core/i18n_field.h"
#include "core/release/update_delivery.h"
#include "core/support/support_contact.h"

#include <QDateTime>
#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <map>
#include <memory>
#include <optional>

namespace tarlex {

// The file of one platform: its URL (http or https with a host) and its SHA-256 as 64
// lower-case hexadecimal digits.
struct UpdateArtifact {
    QString url;
    QString sha256;
    std::optional<QString> signature;

    bool operator==(const UpdateArtifact&) const = default;
};

struct UpdatePackage {
    QString platform;
    UpdateDelivery delivery = UpdateDelivery::inApp;
    QString url;
    // Only for inApp packages.
    std::optional<QString> sha256;
    std::optional<QString> signature;

    // "Tarlex-" + cleaned version + "-" + platform + "." + extension of the URL's file.
    QString fileName(const QString& version) const;
    bool operator==(const UpdatePackage&) const = default;
};

struct UpdateManifest {
    // The whole decoded object: the manifest signature is checked on it.
    std::shared_ptr<const nlohmann::ordered_json> raw;
    std::optional<QString> appName;
    std::optional<QString> latestVersion;
    std::optional<QString> minRequiredVersion;
    std::optional<QString> importance;
    std::optional<QDateTime> requiredBy;
    LocalizedText releaseNotes;
    std::map<QString, QString> downloadUrls;
    std::map<QString, QString> sha256;
    std::map<QString, QString> signatures;
    std::optional<SupportContact> support;
    std::optional<QString> kid;
    std::optional<QString> unsignedReason;

    bool isImportant() const { return importance == QStringLiteral("important"); }
    // Absent or "tarlex-pos": the manifest speaks of this program.
    bool isForThisApp() const;

    // None for text that is not JSON or not an object.
    static std::optional<UpdateManifest> tryParseBody(const QString& body);
    static std::optional<UpdateManifest> tryParse(const nlohmann::ordered_json& value);

    // For "windows", "android" and "macos" (the disk image); none otherwise or when the URL or
    // checksum is unusable.
    std::optional<UpdateArtifact> artifactFor(const QString& platform) const;
};

// A plain date "2025-03-01" means the end of that day in UTC; any other text is read as an
// ISO-8601 date-time (local time without a zone); unreadable text gives none.
std::optional<QDateTime> parseRequiredBy(const QString& text);

std::optional<UpdatePackage> selectUpdatePackage(const UpdateManifest& manifest, const QString& platform);

} // namespace tarlex
