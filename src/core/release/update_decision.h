#pragma once

// Dotted version numbers and what a manifest means for the running version: nothing, an
// optional update, or one the program must install.

#include "core/release/manifest_signature.h"
#include "core/release/update_manifest.h"

#include <QString>

#include <optional>

namespace tarlex {

// -1, 0 or 1. Each dotted part counts by its leading signed digits ("3-beta" is 3, "abc" 0);
// the shorter version is padded with zeros, so 2 equals 2.0.0 and 1.10 is above 1.9.
int compareVersions(const QString& a, const QString& b);
bool isBelowMinimum(const QString& current, const QString& minimum);

enum class UpdateAction { upToDate, available, mandatory };
// A missing minimum is passed as the empty text.
UpdateAction updateAction(const QString& current, const QString& latest, const QString& minimum);

struct UpdateDecision {
    enum class Kind { none, optional, mandatory };
    Kind kind = Kind::none;
    // The offered version (none for Kind::none).
    std::optional<QString> version;

    static UpdateDecision noUpdate() { return {}; }
    bool operator==(const UpdateDecision&) const = default;
};

UpdateDecision decideUpdate(const UpdateManifest& manifest, const QString& current, const QString& platform);

struct UpdateCheck {
    std::optional<ManifestTrust> trust;
    std::optional<UpdateManifest> manifest;
    UpdateDecision decision;
};

// Reads, checks the signature and decides; only a verified manifest of this program decides.
UpdateCheck evaluateManifest(
    const QString& body, const QString& current, const QString& platform, const ManifestKeySet& keys);

} // namespace tarlex
