/*
 * Exercises the trust decisions for signed manifests and for signed artifact checksums, along with
 * the key loading and base64url decoding beneath them. ManifestSigner supplies keys and
 * signatures; its key asset is parsed into a ManifestKeySet, which the verify functions then
 * consult. A kid found in the set binds the check to that key, while an unknown kid lets every key
 * of the set be tried. One test takes its key and signature from the openssl command line, so the
 * formats are also checked against an independent implementation.
 */
#include "core/release/manifest_signature.h"

#include "support/manifest_signer.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>

#include <nlohmann/json.hpp>

namespace tarlex {
namespace manifest_signature_test {
namespace {

using json = nlohmann::ordered_json;
using test::ManifestSigner;

QString s(const char* text)
{
    return QString::fromUtf8(text);
}

// Returns a fresh unsigned body on each call, so a case can alter its copy freely. The nested
// release notes make the signature depend on sorting and on non-ASCII text below the top level.
json manifestBody()
{
    return json { { "app_name", "tarlex-pos" }, { "latest_version", "2.4.0" }, { "build_number", 240 },
        { "release_notes", { { "en", "Faster till" }, { "ar", "كاشير أسرع" } } }, { "channel", "stable" } };
}

TEST(ManifestSignature, TrustOfManifests)
{
    const ManifestSigner main(s("main-1"));
    const ManifestSigner other(s("other-1"));
    const ManifestSigner stranger(s("stranger"));
    const ManifestSigner dev(s("dev-1"));
    // The asset lists three keys, but dev-1 is marked as a development key and is dropped on
    // loading, which leaves two.
    const ManifestKeySet keys = manifestKeysFromAsset(ManifestSigner::keyAsset({ &main, &other }, { &dev }));
    ASSERT_EQ(keys.keys.size(), 2u);

    json namesStranger = stranger.sign(manifestBody());
    // Passing false keeps sign from writing the signer's own kid, so the kid set by hand survives
    // the second signing.
    json signedByOtherButNamesStranger = other.sign(manifestBody(), false);
    signedByOtherButNamesStranger["kid"] = "stranger";
    // Re-sign so that "kid" is covered by the signature.
    signedByOtherButNamesStranger = other.sign(signedByOtherButNamesStranger, false);
    // The signature is genuine and its key is in the set, yet the kid names main-1, so other-1 is
    // not tried and the result is invalid.
    json namesMainSignedByOther = other.sign(manifestBody(), false);
    namesMainSignedByOther["kid"] = "main-1";
    namesMainSignedByOther = other.sign(namesMainSignedByOther, false);
    json tampered = main.sign(manifestBody());
    tampered["latest_version"] = "9.9.9";
    json withFraction = main.sign(manifestBody());
    // Canonicalising 1.5 throws, and verification has to turn that into invalid without letting
    // the exception escape.
    withFraction["rate"] = json::array({ 1, 1.5 });
    json signedAsInteger = manifestBody();
    signedAsInteger["rate"] = 2;
    json wholeFloatSigned = main.sign(signedAsInteger);
    // The signed bytes contain 2, and 2.0 is written canonically as 2, so the signature still
    // holds.
    wholeFloatSigned["rate"] = 2.0;
    json padded = main.sign(manifestBody());
    // The signature text ends at the next dot and its padding is dropped, so this suffix changes
    // nothing.
    padded["manifest_sig"] = padded["manifest_sig"].get<std::string>() + "==.extra.parts";

    struct Case {
        const char* name;
        json manifest;
        ManifestTrust trust;
    };
    // A missing or null signature counts as unsigned, whereas one that is present but malformed is
    // invalid. For an unknown kid the outcome depends on the keys: a match gives verified, no
    // match gives unknownKey and not invalid.
    const std::vector<Case> cases {
        { "no signature", manifestBody(), ManifestTrust::unsigned_ },
        { "null signature", json { { "latest_version", "1" }, { "manifest_sig", nullptr } }, ManifestTrust::unsigned_ },
        { "tag and nothing after it", json { { "manifest_sig", "MFST1." } }, ManifestTrust::invalid },
        { "another tag", json { { "manifest_sig", "MFST2.AAAA" } }, ManifestTrust::invalid },
        { "not text", json { { "manifest_sig", 5 } }, ManifestTrust::invalid },
        { "short signature", json { { "manifest_sig", "MFST1.AAAA" } }, ManifestTrust::invalid },
        { "signed by the named key", main.sign(manifestBody()), ManifestTrust::verified },
        { "no kid, signed by a key of the set", other.sign(manifestBody(), false), ManifestTrust::verified },
        { "padding and later parts ignored", padded, ManifestTrust::verified },
        { "changed after signing", tampered, ManifestTrust::invalid },
        { "kid in the set, signed by another key of it", namesMainSignedByOther, ManifestTrust::invalid },
        { "unknown kid, signed by none", namesStranger, ManifestTrust::unknownKey },
        { "unknown kid, signed by a key of the set", signedByOtherButNamesStranger, ManifestTrust::verified },
        { "signed only by a development key", dev.sign(manifestBody()), ManifestTrust::unknownKey },
        { "a fraction has no canonical form", withFraction, ManifestTrust::invalid },
        { "a whole float reads as its integer", wholeFloatSigned, ManifestTrust::verified },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(verifyManifestSignature(c.manifest, keys), c.trust);
    }
    // With no keys at all main-1 is an unknown kid, so even a correct signature ends as
    // unknownKey.
    EXPECT_EQ(verifyManifestSignature(main.sign(manifestBody()), ManifestKeySet {}), ManifestTrust::unknownKey);
}

TEST(ManifestSignature, KeyAssetAndKeyText)
{
    const ManifestSigner main(s("main-1"));
    EXPECT_EQ(ed25519PublicKeyFromSpki(main.spkiPem()).size(), 32);
    EXPECT_EQ(ed25519PublicKeyFromSpki(main.spkiBase64()), ed25519PublicKeyFromSpki(main.spkiPem()));

    struct Bad {
        const char* text;
        const char* message;
    };
    // Each text fails at a later stage: decoding, then length (four base64 characters make 3
    // bytes), then the head, where the length of 44 is already right.
    for (const Bad& bad : std::vector<Bad> {
             { "not base64!", "Öffentlicher Schlüssel ist kein Base64" },
             { "AAAA", "Kein Ed25519-Schlüssel (3 Bytes)" },
             // 44 bytes with an X25519 head (OID 1.3.101.110).
             { "MCowBQYDK2VuAyEAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=",
                 "Kein Ed25519-Schlüssel (falscher Kopf)" },
         }) {
        SCOPED_TRACE(bad.text);
        try {
            ed25519PublicKeyFromSpki(s(bad.text));
            ADD_FAILURE() << "no error";
        } catch (const FormatException& error) {
            EXPECT_EQ(error.message(), s(bad.message));
        }
        // The same texts yield an empty result here where the other function throws.
        EXPECT_FALSE(ed25519KeyFromSpki(s(bad.text)));
    }

    // An unusable asset gives an empty set and no exception, whether the JSON is broken or has the
    // wrong shape.
    for (const char* asset : { "", "not json", "[]", R"({"keys":[]})", R"({"keys":"x"})" }) {
        SCOPED_TRACE(asset);
        EXPECT_TRUE(manifestKeysFromAsset(s(asset)).empty());
    }
    // Entry n goes because its value is not text, d because dev lists it; a and b stay in asset
    // order. Values such as k1 are no real keys, so loading does not decode them.
    const ManifestKeySet mixed
        = manifestKeysFromAsset(s(R"({"keys":{"a":"k1","n":5,"d":"k2","b":"k3"},"dev":["d",7]})"));
    ASSERT_EQ(mixed.keys.size(), 2u);
    EXPECT_EQ(mixed.keys[0].first, s("a"));
    EXPECT_EQ(mixed.keys[1].first, s("b"));
    EXPECT_EQ(devKidsOf(json::parse(R"({"dev":["d",7,"e"]})")), (std::set<QString> { s("d"), s("e") }));
    EXPECT_TRUE(devKidsOf(json::parse(R"({"dev":"d"})")).empty());
}

TEST(ManifestSignature, ReadsAKeyMadeByOpenssl)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString privatePath = dir.filePath(s("release.pem"));
    const QString publicPath = dir.filePath(s("release.pub.pem"));
    QProcess genpkey;
    genpkey.start(s("openssl"), { s("genpkey"), s("-algorithm"), s("ed25519"), s("-out"), privatePath });
    // Only a missing openssl skips the test; once it has started, a failing command is a test
    // failure.
    if (!genpkey.waitForStarted())
        GTEST_SKIP() << "openssl is not installed";
    ASSERT_TRUE(genpkey.waitForFinished());
    ASSERT_EQ(genpkey.exitCode(), 0);
    QProcess pubout;
    pubout.start(s("openssl"), { s("pkey"), s("-in"), privatePath, s("-pubout"), s("-out"), publicPath });
    ASSERT_TRUE(pubout.waitForFinished());
    ASSERT_EQ(pubout.exitCode(), 0);
    QFile file(publicPath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString pem = QString::fromLatin1(file.readAll());

    // Sign a checksum with openssl and check it with the key our reader took from its PEM.
    const QString checksum = s("00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff");
    const QString messagePath = dir.filePath(s("message"));
    QFile message(messagePath);
    ASSERT_TRUE(message.open(QIODevice::WriteOnly));
    // The signed message is the 64 hex characters as text, not the 32 bytes they stand for.
    message.write(checksum.toUtf8());
    // Closing flushes the buffered text to disk before the separate openssl process reads it.
    message.close();
    const QString signaturePath = dir.filePath(s("signature"));
    QProcess sign;
    // Ed25519 takes the message itself and not a digest of it, hence -rawin.
    sign.start(s("openssl"),
        { s("pkeyutl"), s("-sign"), s("-inkey"), privatePath, s("-rawin"), s("-in"), messagePath, s("-out"),
            signaturePath });
    ASSERT_TRUE(sign.waitForFinished());
    ASSERT_EQ(sign.exitCode(), 0) << sign.readAllStandardError().toStdString();
    QFile signatureFile(signaturePath);
    ASSERT_TRUE(signatureFile.open(QIODevice::ReadOnly));
    const QByteArray signature = signatureFile.readAll();

    ASSERT_EQ(ed25519PublicKeyFromSpki(pem).size(), 32);
    const ManifestKeySet keys { { { s("openssl"), pem } } };
    // Lower case was signed and upper case is passed, so this verifies only if the checksum is
    // lowercased first.
    EXPECT_EQ(
        verifyArtifactSignature(s("openssl"), checksum.toUpper(), QString::fromLatin1(signature.toBase64()), keys),
        ArtifactTrust::verified);
}

TEST(ManifestSignature, ArtifactSignatures)
{
    const ManifestSigner main(s("main-1"));
    const ManifestSigner other(s("other-1"));
    const ManifestKeySet keys = manifestKeysFromAsset(ManifestSigner::keyAsset({ &main, &other }));
    const QString checksum = s("ABCDEF0123456789abcdef0123456789abcdef0123456789abcdef0123456789");
    const QString urlSafe = main.signChecksum(checksum);
    // Signing the lowercased text directly gives the raw 64 bytes, from which the padded and the
    // shortened variants are built.
    const QByteArray raw = main.signBytes(checksum.toLower().toUtf8());
    const QString standardPadded = QString::fromLatin1(raw.toBase64());

    struct Case {
        const char* name;
        std::optional<QString> kid;
        std::optional<QString> signature;
        ArtifactTrust trust;
    };
    // A missing or blank signature is absent, which callers can tell apart from invalid. Both
    // base64 alphabets are accepted. The 63-byte case is well-formed base64 and fails on its
    // length.
    const std::vector<Case> cases {
        { "none", s("main-1"), std::nullopt, ArtifactTrust::absent },
        { "empty", s("main-1"), s("  "), ArtifactTrust::absent },
        { "base64url", s("main-1"), urlSafe, ArtifactTrust::verified },
        { "standard base64 with padding", s("main-1"), standardPadded, ArtifactTrust::verified },
        { "kid of another key", s("other-1"), urlSafe, ArtifactTrust::invalid },
        { "unknown kid tries all", s("nobody"), urlSafe, ArtifactTrust::verified },
        { "63 bytes", s("main-1"), QString::fromLatin1(raw.left(63).toBase64()), ArtifactTrust::invalid },
        { "not base64", s("main-1"), s("%%%"), ArtifactTrust::invalid },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The checksum arrives in mixed case with whitespace around it, so every verified case
        // also proves that it is normalised.
        EXPECT_EQ(verifyArtifactSignature(c.kid, s(" ") + checksum + s("\n"), c.signature, keys), c.trust);
    }
}

TEST(ManifestSignature, Base64UrlWithoutPadding)
{
    // Three characters carry 18 bits: 63, 62 and 60 give ff ef, and the two spare bits are zero.
    EXPECT_EQ(tryDecodeBase64UrlNoPad(s("_-8")), QByteArray("\xff\xef", 2));
    EXPECT_EQ(tryDecodeBase64UrlNoPad(s("_-8=")), QByteArray("\xff\xef", 2));
    EXPECT_EQ(tryDecodeBase64UrlNoPad(s("")), QByteArray());
    // One character left over after groups of four holds 6 bits, too few for a byte, so A and
    // AAAAA fail. Plus and slash belong to the standard alphabet, which this decoder refuses.
    for (const char* bad : { "A", "AAAAA", "ab+c", "ab/c", "a b" }) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(tryDecodeBase64UrlNoPad(s(bad)));
    }
}

} // namespace
} // namespace manifest_signature_test
} // namespace tarlex
