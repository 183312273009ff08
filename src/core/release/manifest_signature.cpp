#include "core/release/manifest_signature.h"

#include "core/errors.h"
#include "core/json_text.h"
#include "core/release/canonical_json.h"

#include <QRegularExpression>

#include <nlohmann/json.hpp>
#include <sodium.h>

namespace tarlex {

namespace {

bool sodiumReady()
{
    static const bool ready = sodium_init() >= 0;
    return ready;
}

QString keyText(const std::string& utf8)
{
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// The keys to try: only the named one when the set has it, else all in order.
std::vector<const QString*> keysToTry(const std::optional<QString>& kid, const ManifestKeySet& keys)
{
    std::vector<const QString*> tried;
    if (kid) {
        if (const QString* named = keys.find(*kid)) {
            tried.push_back(named);
            return tried;
        }
    }
    for (const auto& entry : keys.keys)
        tried.push_back(&entry.second);
    return tried;
}

bool verifiedByAny(const std::vector<const QString*>& tried, const QByteArray& signature, const QByteArray& message)
{
    for (const QString* text : tried) {
        const std::optional<QByteArray> key = ed25519KeyFromSpki(*text);
        if (key && ed25519Verify(*key, signature, message))
            return true;
    }
    return false;
}

constexpr unsigned char kSpkiPrefix[12] = { 0x30, 0x2a, 0x30, 0x05, 0x06, 0x03, 0x2b, 0x65, 0x70, 0x03, 0x21, 0x00 };

} // namespace

bool ManifestKeySet::contains(const QString& kid) const
{
    return find(kid) != nullptr;
}

const QString* ManifestKeySet::find(const QString& kid) const
{
    for (const auto& [id, text] : keys)
        if (id == kid)
            return &text;
    return nullptr;
}

QString manifestTrustName(ManifestTrust trust)
{
    switch (trust) {
    case ManifestTrust::unsigned_:
        return QStringLiteral("unsigned");
    case ManifestTrust::invalid:
        return QStringLiteral("invalid");
    case ManifestTrust::unknownKey:
        return QStringLiteral("unknownKey");
    case ManifestTrust::verified:
        return QStringLiteral("verified");
    }
    return {};
}

std::optional<QByteArray> tryDecodeBase64UrlNoPad(const QString& text)
{
    QString rest = text;
    while (rest.endsWith(QLatin1Char('=')))
        rest.chop(1);
    static const QRegularExpression alphabet(QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9_-]*")));
    if (!alphabet.match(rest).hasMatch() || rest.size() % 4 == 1)
        return std::nullopt;
    while (rest.size() % 4 != 0)
        rest += QLatin1Char('=');
    const QByteArray::FromBase64Result decoded = QByteArray::fromBase64Encoding(
        rest.toLatin1(), QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return decoded.decoded;
}

QByteArray ed25519PublicKeyFromSpki(const QString& publicKeyText)
{
    QString body = publicKeyText;
    body.remove(QStringLiteral("-----BEGIN PUBLIC KEY-----"));
    body.remove(QStringLiteral("-----END PUBLIC KEY-----"));
    static const QRegularExpression whitespace(QStringLiteral("\\s+"));
    body.remove(whitespace);
    static const QRegularExpression standard(
        QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9+/]*={0,2}")));
    const QByteArray::FromBase64Result decoded = standard.match(body).hasMatch()
        ? QByteArray::fromBase64Encoding(body.toLatin1(), QByteArray::AbortOnBase64DecodingErrors)
        : QByteArray::FromBase64Result { {}, QByteArray::Base64DecodingStatus::IllegalCharacter };
    if (!decoded)
        throw FormatException(QStringLiteral("Öffentlicher Schlüssel ist kein Base64"), publicKeyText);
    const QByteArray& der = decoded.decoded;
    if (der.size() != 44)
        throw FormatException(
            QStringLiteral("Kein Ed25519-Schlüssel (") + QString::number(der.size()) + QStringLiteral(" Bytes)"),
            publicKeyText);
    if (!der.startsWith(QByteArray::fromRawData(reinterpret_cast<const char*>(kSpkiPrefix), sizeof kSpkiPrefix)))
        throw FormatException(QStringLiteral("Kein Ed25519-Schlüssel (falscher Kopf)"), publicKeyText);
    return der.mid(12);
}

std::optional<QByteArray> ed25519KeyFromSpki(const QString& publicKeyText)
{
    try {
        return ed25519PublicKeyFromSpki(publicKeyText);
    } catch (const FormatException&) {
        return std::nullopt;
    }
}

std::set<QString> devKidsOf(const nlohmann::ordered_json& asset)
{
    std::set<QString> kids;
    if (!asset.is_object())
        return kids;
    const auto dev = asset.find("dev");
    if (dev == asset.end() || !dev->is_array())
        return kids;
    for (const auto& item : *dev)
        if (item.is_string())
            kids.insert(keyText(item.get_ref<const std::string&>()));
    return kids;
}

ManifestKeySet manifestKeysFromAsset(const QString& assetText)
{
    ManifestKeySet set;
    const std::optional<nlohmann::ordered_json> asset = readJsonText(assetText);
    if (!asset || !asset->is_object())
        return set;
    const auto keys = asset->find("keys");
    if (keys == asset->end() || !keys->is_object())
        return set;
    const std::set<QString> dev = devKidsOf(*asset);
    for (auto it = keys->begin(); it != keys->end(); ++it) {
        const QString kid = keyText(it.key());
        if (it.value().is_string() && !dev.contains(kid))
            set.keys.emplace_back(kid, keyText(it.value().get_ref<const std::string&>()));
    }
    return set;
}

bool ed25519Verify(const QByteArray& publicKey, const QByteArray& signature, const QByteArray& message)
{
    if (!sodiumReady() || publicKey.size() != crypto_sign_PUBLICKEYBYTES || signature.size() != crypto_sign_BYTES)
        return false;
    return crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature.constData()),
               reinterpret_cast<const unsigned char*>(message.constData()),
               static_cast<unsigned long long>(message.size()),
               reinterpret_cast<const unsigned char*>(publicKey.constData()))
        == 0;
}

ManifestTrust verifyManifestSignature(const nlohmann::ordered_json& manifest, const ManifestKeySet& keys)
{
    if (!manifest.is_object())
        return ManifestTrust::invalid;
    const auto sig = manifest.find("manifest_sig");
    if (sig == manifest.end() || sig->is_null())
        return ManifestTrust::unsigned_;
    if (!sig->is_string())
        return ManifestTrust::invalid;
    const QStringList parts = keyText(sig->get_ref<const std::string&>()).split(QLatin1Char('.'));
    if (parts.size() < 2 || parts.at(0) != QLatin1String("MFST1") || parts.at(1).isEmpty())
        return ManifestTrust::invalid;
    const std::optional<QByteArray> signature = tryDecodeBase64UrlNoPad(parts.at(1));
    if (!signature || signature->size() != 64)
        return ManifestTrust::invalid;

    QByteArray payload;
    try {
        nlohmann::ordered_json unsignedPart = manifest;
        unsignedPart.erase("manifest_sig");
        payload = canonicalJsonBytes(unsignedPart);
    } catch (const FormatException&) {
        return ManifestTrust::invalid;
    }

    std::optional<QString> kid;
    if (const auto named = manifest.find("kid"); named != manifest.end() && named->is_string())
        kid = keyText(named->get_ref<const std::string&>());
    if (verifiedByAny(keysToTry(kid, keys), *signature, payload))
        return ManifestTrust::verified;
    return kid && keys.contains(*kid) ? ManifestTrust::invalid : ManifestTrust::unknownKey;
}

ArtifactTrust verifyArtifactSignature(const std::optional<QString>& kid, const QString& checksum,
    const std::optional<QString>& signature, const ManifestKeySet& keys)
{
    const QString text = signature ? signature->trimmed() : QString();
    if (text.isEmpty())
        return ArtifactTrust::absent;
    std::optional<QByteArray> bytes = tryDecodeBase64UrlNoPad(text);
    if (!bytes) {
        const QByteArray::FromBase64Result standard
            = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (standard)
            bytes = standard.decoded;
    }
    if (!bytes || bytes->size() != 64)
        return ArtifactTrust::invalid;
    const QByteArray message = checksum.trimmed().toLower().toUtf8();
    return verifiedByAny(keysToTry(kid, keys), *bytes, message) ? ArtifactTrust::verified : ArtifactTrust::invalid;
}

} // namespace tarlex
