/*
 * Reads the decoded JSON of a release manifest into an UpdateManifest and picks from it the
 * package a platform gets. Reading is lenient: a text field of another type counts as absent, and
 * only a value that is no object fails as a whole. The stricter tests come later, when artifactFor
 * and selectUpdatePackage check URLs and checksums before they return a result. Download URLs are
 * keyed by package, such as windows_exe, while checksums and signatures are keyed by platform,
 * such as windows.
 */
#include "core/release/update_manifest.h"

#include "core/json_text.h"

#include <QRegularExpression>
#include <QUrl>

#include <nlohmann/json.hpp>

namespace tarlex {

namespace {

QString manifestText(const std::string& utf8)
{
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

std::optional<QString> stringAt(const nlohmann::ordered_json& object, const char* key)
{
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        return std::nullopt;
    return manifestText(it->get_ref<const std::string&>());
}

std::map<QString, QString> textMapAt(const nlohmann::ordered_json& object, const char* key)
{
    std::map<QString, QString> map;
    const auto it = object.find(key);
    if (it == object.end() || !it->is_object())
        return map;
    // Entries that are not text are skipped one by one, so a single bad value does not cost the
    // other platforms theirs.
    for (auto entry = it->begin(); entry != it->end(); ++entry)
        if (entry.value().is_string())
            map.emplace(manifestText(entry.key()), manifestText(entry.value().get_ref<const std::string&>()));
    return map;
}

std::optional<QString> mapEntry(const std::map<QString, QString>& map, const QString& key)
{
    const auto it = map.find(key);
    return it == map.end() ? std::nullopt : std::optional<QString>(it->second);
}

bool isHexChecksum(const QString& text)
{
    // The pattern is anchored at both ends, so 65 digits, or 64 with a trailing space, do not
    // pass.
    static const QRegularExpression hex(QRegularExpression::anchoredPattern(QStringLiteral("[0-9A-Fa-f]{64}")));
    return hex.match(text).hasMatch();
}

bool isWebUrl(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("https") || scheme == QLatin1String("http"))
        && !url.host().isEmpty();
}

// A URL the program may open or fetch: an app-store link, or http(s) with a host.
std::optional<QString> usableUrl(const std::map<QString, QString>& urls, const QString& key)
{
    const std::optional<QString> text = mapEntry(urls, key);
    if (!text)
        return std::nullopt;
    // Strict mode refuses malformed text where the default mode of QUrl would try to repair it, so
    // the text returned below is the very text that was checked.
    const QUrl url(*text, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    if (url.scheme().toLower() == QLatin1String("itms-apps") || isWebUrl(url))
        return *text;
    return std::nullopt;
}

// Makes a version fit for a file name by replacing each character outside the kept set, so path
// separators cannot get in: "1.2+b/3" becomes "1.2_b_3".
QString cleanVersion(const QString& version)
{
    QString cleaned = version;
    for (QChar& c : cleaned) {
        const char16_t u = c.unicode();
        const bool kept = (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || u == u'.'
            || u == u'_' || u == u'-';
        if (!kept)
            c = QLatin1Char('_');
    }
    return cleaned;
}

} // namespace

bool UpdateManifest::isForThisApp() const
{
    return !appName || *appName == QLatin1String("tarlex-pos");
}

std::optional<QDateTime> parseRequiredBy(const QString& text)
{
    static const QRegularExpression plainDate(
        QRegularExpression::anchoredPattern(QStringLiteral("\\d{4}-\\d{2}-\\d{2}")));
    if (plainDate.match(text).hasMatch()) {
        // A text of this shape that names no real day, such as 2025-02-30, gives none here and
        // does not reach the date-time reader below.
        const QDate day = QDate::fromString(text, Qt::ISODate);
        if (!day.isValid())
            return std::nullopt;
        return QDateTime(day, QTime(23, 59, 59), Qt::UTC);
    }
    QDateTime time = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!time.isValid())
        return std::nullopt;
    return time.toUTC();
}

std::optional<UpdateManifest> UpdateManifest::tryParseBody(const QString& body)
{
    const std::optional<nlohmann::ordered_json> value = readJsonText(body);
    if (!value)
        return std::nullopt;
    return tryParse(*value);
}

std::optional<UpdateManifest> UpdateManifest::tryParse(const nlohmann::ordered_json& value)
{
    if (!value.is_object())
        return std::nullopt;
    UpdateManifest manifest;
    manifest.downloadUrls = textMapAt(value, "download_urls");
    // The legacy single-URL fields only fill gaps: try_emplace leaves an entry already read from
    // download_urls as it is.
    for (const auto& [legacy, key] :
        { std::pair { "url_win", "windows_exe" }, std::pair { "url_apk", "android_apk" } }) {
        if (const std::optional<QString> url = stringAt(value, legacy))
            manifest.downloadUrls.try_emplace(QString::fromLatin1(key), *url);
    }
    manifest.appName = stringAt(value, "app_name");
    manifest.latestVersion = stringAt(value, "latest_version");
    // Falls back when latest_version is missing or not text; an empty text counts as present and
    // keeps the fallback out.
    if (!manifest.latestVersion)
        manifest.latestVersion = stringAt(value, "latest");
    manifest.minRequiredVersion = stringAt(value, "min_required_version");
    manifest.importance = stringAt(value, "importance");
    // An unreadable required_by leaves the field unset, and the rest of the manifest still counts.
    if (const std::optional<QString> requiredBy = stringAt(value, "required_by"))
        manifest.requiredBy = parseRequiredBy(*requiredBy);
    if (const auto notes = value.find("release_notes"); notes != value.end())
        manifest.releaseNotes = localizedTextFromJson(*notes);
    manifest.sha256 = textMapAt(value, "sha256_checksum");
    manifest.signatures = textMapAt(value, "signatures");
    if (const auto support = value.find("support"); support != value.end())
        manifest.support = SupportContact::tryParse(*support);
    manifest.kid = stringAt(value, "kid");
    manifest.unsignedReason = stringAt(value, "unsigned_reason");
    // Keeps the whole value, with fields not read above, because the signature covers the full
    // object; copies of the manifest share this one constant object.
    manifest.raw = std::make_shared<const nlohmann::ordered_json>(value);
    return manifest;
}

std::optional<UpdateArtifact> UpdateManifest::artifactFor(const QString& platform) const
{
    QString key;
    if (platform == QLatin1String("windows"))
        key = QStringLiteral("windows_exe");
    else if (platform == QLatin1String("android"))
        key = QStringLiteral("android_apk");
    else if (platform == QLatin1String("macos"))
        key = QStringLiteral("macos_dmg");
    else
        return std::nullopt;
    // A missing URL becomes the empty text, which isWebUrl refuses, so both cases leave by the
    // same return.
    const QString url = mapEntry(downloadUrls, key).value_or(QString());
    if (!isWebUrl(QUrl(url, QUrl::StrictMode)))
        return std::nullopt;
    const std::optional<QString> checksum = mapEntry(sha256, platform);
    if (!checksum || !isHexChecksum(*checksum))
        return std::nullopt;
    return UpdateArtifact { url, checksum->toLower(), mapEntry(signatures, platform) };
}

std::optional<UpdatePackage> selectUpdatePackage(const UpdateManifest& manifest, const QString& platform)
{
    // These two platforms install in the program, so without a usable URL and checksum there is no
    // package; no download page takes its place.
    if (platform == QLatin1String("windows") || platform == QLatin1String("android")) {
        const std::optional<UpdateArtifact> artifact = manifest.artifactFor(platform);
        if (!artifact)
            return std::nullopt;
        return UpdatePackage { platform, UpdateDelivery::inApp, artifact->url, artifact->sha256, artifact->signature };
    }
    if (platform == QLatin1String("macos")) {
        // The archive is installed by the program and so needs a valid checksum. If its URL or the
        // checksum fails, the disk image is offered as a plain download, which carries neither
        // checksum nor signature.
        const std::optional<QString> checksum = mapEntry(manifest.sha256, platform);
        if (const std::optional<QString> zip = usableUrl(manifest.downloadUrls, QStringLiteral("macos_zip"));
            zip && checksum && isHexChecksum(*checksum))
            return UpdatePackage { platform, UpdateDelivery::inApp, *zip, checksum->toLower(),
                mapEntry(manifest.signatures, platform) };
        if (const std::optional<QString> dmg = usableUrl(manifest.downloadUrls, QStringLiteral("macos_dmg")))
            return UpdatePackage { platform, UpdateDelivery::download, *dmg, std::nullopt, std::nullopt };
        return std::nullopt;
    }
    if (platform == QLatin1String("ios")) {
        if (const std::optional<QString> store = usableUrl(manifest.downloadUrls, QStringLiteral("ios_store")))
            return UpdatePackage { platform, UpdateDelivery::store, *store, std::nullopt, std::nullopt };
        return std::nullopt;
    }
    if (platform == QLatin1String("linux")) {
        if (const std::optional<QString> bundle = usableUrl(manifest.downloadUrls, QStringLiteral("linux_bundle")))
            return UpdatePackage { platform, UpdateDelivery::download, *bundle, std::nullopt, std::nullopt };
        return std::nullopt;
    }
    return std::nullopt;
}

QString UpdatePackage::fileName(const QString& version) const
{
    // Taking the path drops any query, so a URL ending in setup.EXE?v=2 yields setup.EXE and from
    // it the extension exe.
    const QString lastSegment = QUrl(url).path().section(QLatin1Char('/'), -1);
    QString extension;
    if (const qsizetype dot = lastSegment.lastIndexOf(QLatin1Char('.')); dot >= 0) {
        const QString candidate = lastSegment.mid(dot + 1).toLower();
        // Limits the extension to five plain letters or digits, so longer text after a stray dot
        // is not taken for one; such names use the platform's default below.
        static const QRegularExpression short_(QRegularExpression::anchoredPattern(QStringLiteral("[a-z0-9]{1,5}")));
        if (short_.match(candidate).hasMatch())
            extension = candidate;
    }
    if (extension.isEmpty()) {
        if (platform == QLatin1String("windows"))
            extension = QStringLiteral("exe");
        else if (platform == QLatin1String("android"))
            extension = QStringLiteral("apk");
        else
            extension = QStringLiteral("zip");
    }
    return QStringLiteral("Tarlex-") + cleanVersion(version) + QLatin1Char('-') + platform + QLatin1Char('.')
        + extension;
}

} // namespace tarlex
