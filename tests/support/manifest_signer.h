#pragma once

// A release signer for tests: a fresh Ed25519 key pair per instance, standing in for the
// update server's key. Its public key goes into a key asset of the test's own; the program
// ships no key a test could sign with.

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

namespace tarlex::test {

class ManifestSigner {
public:
    explicit ManifestSigner(QString kid = QStringLiteral("test-1"));

    const QString& kid() const { return m_kid; }
    // The public key as bare base64 of its SubjectPublicKeyInfo, and PEM-armoured.
    QString spkiBase64() const;
    QString spkiPem() const;

    // The manifest with "kid" set (unless `withKid` is false) and "manifest_sig" over the rest.
    nlohmann::ordered_json sign(nlohmann::ordered_json manifest, bool withKid = true) const;
    // The artifact signature over the checksum text, base64url without padding.
    QString signChecksum(const QString& sha256) const;
    QByteArray signBytes(const QByteArray& message) const;

    // A key asset {"keys": {kid: key, ...}, "dev": [...]} of these signers.
    static QString keyAsset(std::initializer_list<const ManifestSigner*> trusted,
        std::initializer_list<const ManifestSigner*> development = {});

private:
    QString m_kid;
    QByteArray m_public;
    QByteArray m_secret;
};

} // namespace tarlex::test
