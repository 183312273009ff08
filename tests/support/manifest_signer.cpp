/*
 * Makes an Ed25519 key pair with libsodium, signs with the secret half and hands out the public
 * half as text or inside a JSON key asset. The pair is made once in the constructor, so whatever
 * an instance signs later checks against the key it exports. sign() and signChecksum() only
 * prepare the bytes and the text form around signBytes().
 */
#include "support/manifest_signer.h"

#include "core/release/canonical_json.h"

#include <sodium.h>

namespace tarlex::test {

namespace {

const QByteArray kSpkiPrefix = QByteArray::fromHex("302a300506032b6570032100");

} // namespace

ManifestSigner::ManifestSigner(QString kid)
    : m_kid(std::move(kid))
    , m_public(crypto_sign_PUBLICKEYBYTES, '\0')
    , m_secret(crypto_sign_SECRETKEYBYTES, '\0')
{
    // sodium_init() returns 1 when the library is already running, so a second signer in the same
    // process passes: only a negative result is a failure.
    if (sodium_init() < 0)
        qFatal("libsodium failed to start");
    crypto_sign_keypair(
        reinterpret_cast<unsigned char*>(m_public.data()), reinterpret_cast<unsigned char*>(m_secret.data()));
}

QString ManifestSigner::spkiBase64() const
{
    return QString::fromLatin1((kSpkiPrefix + m_public).toBase64());
}

QString ManifestSigner::spkiPem() const
{
    return QStringLiteral("-----BEGIN PUBLIC KEY-----\n") + spkiBase64()
        + QStringLiteral("\n-----END PUBLIC KEY-----\n");
}

QByteArray ManifestSigner::signBytes(const QByteArray& message) const
{
    QByteArray signature(crypto_sign_BYTES, '\0');
    crypto_sign_detached(reinterpret_cast<unsigned char*>(signature.data()), nullptr,
        reinterpret_cast<const unsigned char*>(message.constData()), static_cast<unsigned long long>(message.size()),
        reinterpret_cast<const unsigned char*>(m_secret.constData()));
    return signature;
}

nlohmann::ordered_json ManifestSigner::sign(nlohmann::ordered_json manifest, bool withKid) const
{
    // The order decides what is signed: an earlier signature goes out first, and "kid" goes in
    // before the bytes are made, so the signature covers "kid" but never itself.
    manifest.erase("manifest_sig");
    if (withKid)
        manifest["kid"] = m_kid.toStdString();
    const QByteArray signature = signBytes(canonicalJsonBytes(manifest));
    manifest["manifest_sig"]
        = ("MFST1." + signature.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)).toStdString();
    return manifest;
}

QString ManifestSigner::signChecksum(const QString& sha256) const
{
    // The signature is over the checksum's text, not the digest it spells. Trimming and
    // lower-casing make " AB12" and "ab12" sign alike.
    return QString::fromLatin1(signBytes(sha256.trimmed().toLower().toUtf8())
                                   .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QString ManifestSigner::keyAsset(
    std::initializer_list<const ManifestSigner*> trusted, std::initializer_list<const ManifestSigner*> development)
{
    nlohmann::ordered_json asset;
    asset["keys"] = nlohmann::ordered_json::object();
    asset["dev"] = nlohmann::ordered_json::array();
    for (const ManifestSigner* signer : trusted)
        asset["keys"][signer->kid().toStdString()] = signer->spkiPem().toStdString();
    for (const ManifestSigner* signer : development) {
        // Development keys go in as bare base64 and trusted ones as PEM, so an asset can hold both
        // forms. A kid given in both lists keeps this later entry.
        asset["keys"][signer->kid().toStdString()] = signer->spkiBase64().toStdString();
        asset["dev"].push_back(signer->kid().toStdString());
    }
    return QString::fromStdString(asset.dump());
}

} // namespace tarlex::test
