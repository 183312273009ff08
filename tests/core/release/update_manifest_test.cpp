#include "core/release/update_decision.h"
#include "core/release/update_manifest.h"

#include "support/manifest_signer.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace tarlex {
namespace update_manifest_test {
namespace {

using json = nlohmann::ordered_json;

QString s(const char* text)
{
    return QString::fromUtf8(text);
}

const char* const kSum = "ABCDEF0123456789abcdef0123456789abcdef0123456789abcdef0123456789";

UpdateManifest parsed(const json& value)
{
    std::optional<UpdateManifest> manifest = UpdateManifest::tryParse(value);
    EXPECT_TRUE(manifest);
    return manifest.value_or(UpdateManifest {});
}

TEST(UpdateManifest, Parsing)
{
    const UpdateManifest m = parsed(json::parse(R"({
        "latest": "2.3.0", "min_required_version": 7, "importance": "important",
        "required_by": "2025-03-01", "release_notes": {"en": "New", "de": 5},
        "download_urls": {"windows_exe": "https://cdn.example/a.exe", "bad": null},
        "url_win": "https://old.example/w.exe", "url_apk": "https://old.example/a.apk",
        "sha256_checksum": [], "signatures": {"windows": "sig"},
        "support": {"phoneE164": "+9647501234567"}, "kid": "k1", "unsigned_reason": "offline"})"));
    EXPECT_EQ(m.latestVersion, s("2.3.0"));
    EXPECT_FALSE(m.minRequiredVersion);
    EXPECT_TRUE(m.isImportant());
    EXPECT_EQ(m.requiredBy, QDateTime(QDate(2025, 3, 1), QTime(23, 59, 59), Qt::UTC));
    EXPECT_EQ(m.releaseNotes, (LocalizedText { { s("en"), s("New") } }));
    EXPECT_EQ(m.downloadUrls,
        (std::map<QString, QString> { { s("windows_exe"), s("https://cdn.example/a.exe") },
            { s("android_apk"), s("https://old.example/a.apk") } }));
    EXPECT_TRUE(m.sha256.empty());
    EXPECT_EQ(m.support, SupportContact::tryParse(json { { "phoneE164", "+9647501234567" } }));
    EXPECT_EQ(m.kid, s("k1"));
    EXPECT_EQ(m.unsignedReason, s("offline"));
    ASSERT_TRUE(m.raw);
    EXPECT_EQ(m.raw->at("url_win"), "https://old.example/w.exe");

    EXPECT_EQ(parsed(json { { "latest_version", "3" }, { "latest", "2" } }).latestVersion, s("3"));
    EXPECT_EQ(parsed(json { { "latest_version", 3 }, { "latest", "2" } }).latestVersion, s("2"));
    EXPECT_FALSE(UpdateManifest::tryParse(json::array()));
    EXPECT_FALSE(UpdateManifest::tryParseBody(s("{oops")));
    EXPECT_TRUE(UpdateManifest::tryParseBody(s("{}")));
}

TEST(UpdateManifest, Deadlines)
{
    EXPECT_EQ(parseRequiredBy(s("2025-03-01")), QDateTime(QDate(2025, 3, 1), QTime(23, 59, 59), Qt::UTC));
    EXPECT_EQ(parseRequiredBy(s("2025-03-01T10:00:00+03:00")), QDateTime(QDate(2025, 3, 1), QTime(7, 0), Qt::UTC));
    EXPECT_EQ(parseRequiredBy(s("2025-03-01T10:00:00Z")), QDateTime(QDate(2025, 3, 1), QTime(10, 0), Qt::UTC));
    const QDateTime local(QDate(2025, 3, 1), QTime(10, 0), Qt::LocalTime);
    EXPECT_EQ(parseRequiredBy(s("2025-03-01T10:00:00")), local.toUTC());
    for (const char* bad : { "soon", "2025-02-30", "" }) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(parseRequiredBy(s(bad)));
    }
}

TEST(UpdateManifest, PackagesOfPlatforms)
{
    const json base = json::parse(R"({
        "download_urls": {"windows_exe": "https://cdn.example/get?id=7", "android_apk": "https://cdn.example/T.APK",
                          "macos_zip": "https://cdn.example/Tarlex.zip", "macos_dmg": "https://cdn.example/Tarlex.dmg",
                          "ios_store": "itms-apps://apps.apple.com/app/id1", "linux_bundle": "ftp://cdn.example/t.tar"},
        "signatures": {"windows": "w-sig"}})");
    json sums = base;
    sums["sha256_checksum"] = { { "windows", kSum }, { "android", kSum }, { "macos", kSum } };
    const UpdateManifest full = parsed(sums);

    const std::optional<UpdatePackage> windows = selectUpdatePackage(full, s("windows"));
    ASSERT_TRUE(windows);
    EXPECT_EQ(*windows,
        (UpdatePackage {
            s("windows"), UpdateDelivery::inApp, s("https://cdn.example/get?id=7"), s(kSum).toLower(), s("w-sig") }));
    EXPECT_EQ(windows->fileName(s("2.4.0 beta 1")), s("Tarlex-2.4.0_beta_1-windows.exe"));
    EXPECT_EQ(selectUpdatePackage(full, s("android"))->fileName(s("2.4.0")), s("Tarlex-2.4.0-android.apk"));
    const std::optional<UpdatePackage> mac = selectUpdatePackage(full, s("macos"));
    ASSERT_TRUE(mac);
    EXPECT_EQ(mac->delivery, UpdateDelivery::inApp);
    EXPECT_EQ(mac->fileName(s("2.4.0")), s("Tarlex-2.4.0-macos.zip"));
    EXPECT_EQ(selectUpdatePackage(full, s("ios"))->delivery, UpdateDelivery::store);
    EXPECT_FALSE(selectUpdatePackage(full, s("linux"))) << "ftp is not a usable link";
    EXPECT_FALSE(selectUpdatePackage(full, s("web")));
    EXPECT_EQ(full.artifactFor(s("macos"))->url, s("https://cdn.example/Tarlex.dmg"));
    EXPECT_FALSE(full.artifactFor(s("linux")));

    // A macOS checksum of 63 digits: the disk image to download when there is one, else nothing.
    json shortSum = base;
    shortSum["sha256_checksum"] = { { "macos", std::string(kSum).substr(1) } };
    const std::optional<UpdatePackage> dmg = selectUpdatePackage(parsed(shortSum), s("macos"));
    ASSERT_TRUE(dmg);
    EXPECT_EQ(dmg->delivery, UpdateDelivery::download);
    EXPECT_EQ(dmg->url, s("https://cdn.example/Tarlex.dmg"));
    EXPECT_FALSE(dmg->sha256);
    shortSum["download_urls"].erase("macos_dmg");
    EXPECT_FALSE(selectUpdatePackage(parsed(shortSum), s("macos")));
    EXPECT_FALSE(selectUpdatePackage(parsed(base), s("windows"))) << "no checksum";

    // The legacy URL only fills a missing entry.
    json legacy = sums;
    legacy["url_win"] = "https://old.example/w.exe";
    EXPECT_EQ(selectUpdatePackage(parsed(legacy), s("windows"))->url, s("https://cdn.example/get?id=7"));
    json linux = base;
    linux["download_urls"]["linux_bundle"] = "https://cdn.example/t.AppImage";
    EXPECT_EQ(selectUpdatePackage(parsed(linux), s("linux"))->delivery, UpdateDelivery::download);
    EXPECT_EQ(selectUpdatePackage(parsed(linux), s("linux"))->fileName(s("1")), s("Tarlex-1-linux.zip"));
}

TEST(UpdateManifest, VersionsAndDecisions)
{
    struct Compare {
        const char* a;
        const char* b;
        int result;
    };
    for (const Compare& c : std::vector<Compare> { { "1.2.3-beta", "1.2.3", 0 }, { "1.10", "1.9", 1 },
             { "abc", "0", 0 }, { "2", "2.0.0", 0 }, { "1.9", "1.10", -1 }, { " 3.+1", "3.1", 0 },
             { "2.4.0+45", "2.4", 0 }, { "-1", "0", -1 }, { "", "0.0.1", -1 } }) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        EXPECT_EQ(compareVersions(s(c.a), s(c.b)), c.result);
    }

    struct Decide {
        const char* name;
        json manifest;
        const char* current;
        UpdateDecision decision;
    };
    const std::vector<Decide> cases {
        { "no latest version", json::object(), "1.0", UpdateDecision::noUpdate() },
        { "newer", json { { "latest_version", "1.1" } }, "1.0", { UpdateDecision::Kind::optional, s("1.1") } },
        { "same", json { { "latest_version", "1.0.0" } }, "1.0", UpdateDecision::noUpdate() },
        { "below the minimum, latest not newer",
            json { { "latest_version", "2.0" }, { "min_required_version", "2.1" } }, "2.0",
            { UpdateDecision::Kind::mandatory, s("2.0") } },
        { "above the minimum", json { { "latest_version", "3.0" }, { "min_required_version", "2.1" } }, "2.5",
            { UpdateDecision::Kind::optional, s("3.0") } },
    };
    for (const Decide& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decideUpdate(parsed(c.manifest), s(c.current), s("windows")), c.decision);
    }
}

TEST(UpdateManifest, EvaluationDecidesOnlyOnVerifiedManifestsOfThisApp)
{
    const test::ManifestSigner signer;
    const ManifestKeySet keys = manifestKeysFromAsset(test::ManifestSigner::keyAsset({ &signer }));
    const json offer { { "latest_version", "2.0" } };
    auto body = [](const json& value) { return QString::fromStdString(value.dump()); };

    const UpdateCheck verified = evaluateManifest(body(signer.sign(offer)), s("1.0"), s("windows"), keys);
    EXPECT_EQ(verified.trust, ManifestTrust::verified);
    EXPECT_EQ(verified.decision, (UpdateDecision { UpdateDecision::Kind::optional, s("2.0") }));

    const UpdateCheck unsignedOffer = evaluateManifest(body(offer), s("1.0"), s("windows"), keys);
    EXPECT_EQ(unsignedOffer.trust, ManifestTrust::unsigned_);
    EXPECT_TRUE(unsignedOffer.manifest);
    EXPECT_EQ(unsignedOffer.decision, UpdateDecision::noUpdate());

    json otherApp = offer;
    otherApp["app_name"] = "tarlex-kds";
    EXPECT_EQ(evaluateManifest(body(signer.sign(otherApp)), s("1.0"), s("windows"), keys).decision,
        UpdateDecision::noUpdate());

    const UpdateCheck garbage = evaluateManifest(s("<html>"), s("1.0"), s("windows"), keys);
    EXPECT_FALSE(garbage.trust);
    EXPECT_FALSE(garbage.manifest);
}

} // namespace
} // namespace update_manifest_test
} // namespace tarlex
