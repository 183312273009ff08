#pragma once

// The public keys the program trusts for releases, and the checks of the two signatures a
// release carries: the manifest's own (over its canonical JSON) and each artifact's (over the
// artifact's SHA-256 text). Ed25519 through libsodium.

#include <QByteArray>
#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace tarlex {

// Key id to public key text (an Ed25519 SubjectPublicKeyInfo, PEM or bare base64), in the
// order the key asset lists them.
struct ManifestKeySet {
    std::vector<std::pair<QString, QString>> keys;

    bool contains(const QString& kid) const;
    const QString* find(const QString& kid) const;
    bool empty() const { return keys.empty(); }
};

// The application asset the key set is read from.
inline constexpr char kManifestKeysAsset[] = "assets/keys/manifest_public_keys.json";

enum class ManifestTrust { unsigned_, invalid, unknownKey, verified };
enum class ArtifactTrust { absent, invalid, verified };

QString manifestTrustName(ManifestTrust trust);

// Bytes of base64url text with or without its padding; none for any other text.
std::optional<QByteArray> tryDecodeBase64UrlNoPad(const QString& text);

// The raw 32-byte key of an Ed25519 SubjectPublicKeyInfo; throws FormatException.
QByteArray ed25519PublicKeyFromSpki(const QString& publicKeyText);
std::optional<QByteArray> ed25519KeyFromSpki(const QString& publicKeyText);

// The ids listed under "dev" of a decoded key asset.
std::set<QString> devKidsOf(const nlohmann::ordered_json& asset);
// The trusted keys of the asset text: development keys never enter. Bad text gives none.
ManifestKeySet manifestKeysFromAsset(const QString& assetText);

ManifestTrust verifyManifestSignature(const nlohmann::ordered_json& manifest, const ManifestKeySet& keys);
ArtifactTrust verifyArtifactSignature(const std::optional<QString>& kid, const QString& checksum,
    const std::optional<QString>& signature, const ManifestKeySet& keys);

// Ed25519 check of a detached 64-byte signature with a raw 32-byte key.
bool ed25519Verify(const QByteArray& publicKey, const QByteArray& signature, const QByteArray& message);

} // namespace tarlex
