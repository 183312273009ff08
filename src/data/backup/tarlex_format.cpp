/*
 * Turns the manifest of a tarlex backup from JSON into a typed value and back, and supplies the
 * hashes, archive paths and path rule that its file list depends on. Reading goes through
 * fromJson, which sorts input into not this format, too new, or damaged before it fills the
 * optional parts leniently. Required parts fail with a TarlexFileException whose detail names the
 * place in the manifest. Writing with toJson does no checks of its own, so a caller must set valid
 * values for the result to be readable again.
 */
#include "data/backup/tarlex_format.h"

#include "data/sync/codec.h"

#include <QCryptographicHash>
#include <QRegularExpression>

#include <sodium.h>

#include <limits>

namespace tarlex::backup {

namespace {

// With a detail the text reads like "TarlexFileException(damaged: manifest.files)", without one
// like "TarlexFileException(notTarlex)".
QString textFormOf(TarlexError kind, const std::optional<QString>& detail)
{
    QString text = QStringLiteral("TarlexFileException(") + tarlexErrorName(kind);
    if (detail)
        text += QStringLiteral(": ") + *detail;
    return text + QLatin1Char(')');
}

QString qs(const std::string& utf8)
{
    return QString::fromStdString(utf8);
}

// False for a missing key, for null and for every other type, so callers need only this one test
// before textAt.
bool isText(const Json& object, const char* key)
{
    const auto it = object.find(key);
    return it != object.end() && it->is_string();
}

// The key must be there and hold a string: otherwise the JSON library throws its own exception,
// not a TarlexFileException.
QString textAt(const Json& object, const char* key)
{
    return qs(object.at(key).get<std::string>());
}

std::optional<QString> optionalText(const Json& object, const char* key)
{
    return isText(object, key) ? std::optional<QString>(textAt(object, key)) : std::nullopt;
}

// A required text: missing or of another type is damage named by its key.
QString requiredText(const Json& object, const char* key)
{
    if (!isText(object, key))
        throwDamaged(QStringLiteral("manifest.") + QLatin1String(key));
    return textAt(object, key);
}

// An absent text becomes JSON null, so the key still stands in the written manifest; optionalText
// reads that null back as absent.
Json jsonText(const std::optional<QString>& text)
{
    return text ? Json(text->toStdString()) : Json();
}

// Anchored, so the whole text must be 64 digits, and in lower case only, which is the form
// sha256Hex produces.
const QRegularExpression& hexDigest()
{
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(QStringLiteral("[0-9a-f]{64}")));
    return pattern;
}

const QRegularExpression& currencyCode()
{
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(QStringLiteral("[A-Z]{3}")));
    return pattern;
}

// An exception from the codec becomes an empty result, so that fromJson can report a bad time as
// damage like its other bad values.
std::optional<QDateTime> parsedTime(const Json& value)
{
    try {
        return codec::dateOrNullFromJson(value);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// One bad entry refuses the whole manifest: a path outside the allowed set, a value that is no
// string, or a text that is no digest. An empty object passes and gives an empty list.
TarlexFiles validatedFiles(const Json& manifest)
{
    const auto it = manifest.find("files");
    if (it == manifest.end() || !it->is_object())
        throwDamaged(QStringLiteral("manifest.files"));
    TarlexFiles files;
    for (auto entry = it->begin(); entry != it->end(); ++entry) {
        const QString path = qs(entry.key());
        const QString hash = codec::textOf(entry.value());
        if (!isTarlexAllowedPath(path) || !entry.value().is_string() || !hexDigest().match(hash).hasMatch())
            throwDamaged(QStringLiteral("manifest.files.") + path);
        files.emplace_back(path, hash);
    }
    return files;
}

// A JSON integer (the parser keeps non-negative ones unsigned) that fits int64; reals do not
// count, whatever their value.
std::optional<int64_t> integerOf(const Json& value)
{
    // Must come before the test below, because is_number_integer is true for unsigned numbers too:
    // 9223372036854775808 would get through there and turn negative.
    if (value.is_number_unsigned()) {
        if (value.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
            return std::nullopt;
        return static_cast<int64_t>(value.get<uint64_t>());
    }
    if (value.is_number_integer())
        return value.get<int64_t>();
    return std::nullopt;
}

// Counts never make a manifest fail: a missing or mistyped object gives none, and an entry that is
// no integer is dropped. Of {"a": 12, "b": 3.0} only a = 12 remains.
TarlexCounts lenientCounts(const Json& manifest)
{
    TarlexCounts counts;
    const auto it = manifest.find("counts");
    if (it == manifest.end() || !it->is_object())
        return counts;
    for (auto entry = it->begin(); entry != it->end(); ++entry) {
        if (const std::optional<int64_t> number = integerOf(entry.value()))
            counts.emplace_back(qs(entry.key()), *number);
    }
    return counts;
}

} // namespace

void throwDamaged(const QString& detail)
{
    throw TarlexFileException(TarlexError::damaged, detail);
}

QString tarlexErrorName(TarlexError kind)
{
    switch (kind) {
    case TarlexError::notTarlex:
        return QStringLiteral("notTarlex");
    case TarlexError::tooNew:
        return QStringLiteral("tooNew");
    case TarlexError::damaged:
        return QStringLiteral("damaged");
    }
    return QStringLiteral("damaged");
}

// The base is initialised before the members, so the text is made from `detail` before it is moved
// away. Within the class the base's name hides the enum of the same name, hence the backup:: on
// the parameter.
TarlexFileException::TarlexFileException(backup::TarlexError kind, std::optional<QString> detail)
    : tarlex::TarlexError(textFormOf(kind, detail))
    , m_kind(kind)
    , m_detail(std::move(detail))
{
}

TarlexManifest TarlexManifest::fromJson(const Json& value)
{
    if (!value.is_object() || !isText(value, "format") || textAt(value, "format") != u"tarlex")
        throw TarlexFileException(TarlexError::notTarlex);
    const auto version = value.find("formatVersion");
    const bool hasVersionNumber = version != value.end() && version->is_number();
    // Tested before any other field is required, so a newer format with different fields is
    // reported as too new and not as damaged. Comparing as double also covers reals and numbers
    // beyond int64, such as 1e30.
    if (hasVersionNumber && version->get<double>() > kTarlexFormatVersion)
        throw TarlexFileException(TarlexError::tooNew);

    TarlexManifest manifest;
    // Only the presence of a text is checked here, with the key named on failure. A text that is
    // there but does not parse as a time fails further down with the plain detail "manifest".
    const QString createdAt = requiredText(value, "createdAt");
    manifest.kind = requiredText(value, "kind");
    manifest.source = requiredText(value, "source");
    manifest.primaryCurrencyCode = requiredText(value, "primaryCurrencyCode");

    // An integer version of at least 1; 1.0 is a real number and does not count.
    const std::optional<int64_t> versionNumber = hasVersionNumber ? integerOf(*version) : std::nullopt;
    const bool integerVersion = versionNumber && *versionNumber >= 1;
    const std::optional<QDateTime> created = parsedTime(Json(createdAt.toStdString()));
    if (!integerVersion || !created || (manifest.kind != u"full" && manifest.kind != u"catalog")
        || (manifest.source != u"app" && manifest.source != u"web")
        || !currencyCode().match(manifest.primaryCurrencyCode).hasMatch())
        throwDamaged(QStringLiteral("manifest"));
    // Safe to dereference: the check above has thrown unless the version is an integer of at least
    // 1.
    manifest.formatVersion = *versionNumber;

    manifest.files = validatedFiles(value);
    manifest.counts = lenientCounts(value);
    // Null, a real or a text leaves the schema version empty without failing; toJson writes an
    // empty one as null, so it survives a round trip.
    if (const auto schema = value.find("dbSchemaVersion"); schema != value.end())
        manifest.dbSchemaVersion = integerOf(*schema);
    manifest.appVersion = optionalText(value, "appVersion");
    manifest.mode = optionalText(value, "mode");
    manifest.storeId = requiredText(value, "storeId");
    manifest.organizationId = optionalText(value, "organizationId");
    manifest.storeName = requiredText(value, "storeName");
    manifest.createdAt = created->toUTC();
    const auto partial = value.find("partialHistory");
    // The type is tested first because get<bool> throws on anything else; a missing or mistyped
    // value counts as false.
    manifest.partialHistory = partial != value.end() && partial->is_boolean() && partial->get<bool>();
    return manifest;
}

Json TarlexManifest::toJson() const
{
    Json json = Json::object();
    json["format"] = "tarlex";
    json["formatVersion"] = formatVersion;
    json["kind"] = kind.toStdString();
    json["source"] = source.toStdString();
    json["appVersion"] = jsonText(appVersion);
    json["dbSchemaVersion"] = dbSchemaVersion ? Json(*dbSchemaVersion) : Json();
    json["mode"] = jsonText(mode);
    json["storeId"] = storeId.toStdString();
    json["organizationId"] = jsonText(organizationId);
    json["storeName"] = storeName.toStdString();
    json["primaryCurrencyCode"] = primaryCurrencyCode.toStdString();
    json["createdAt"] = codec::iso(createdAt.toUTC()).toStdString();
    Json countsJson = Json::object();
    // Assigning by key means that of a name listed twice the last number is written.
    for (const auto& [key, number] : counts)
        countsJson[key.toStdString()] = number;
    json["counts"] = std::move(countsJson);
    json["partialHistory"] = partialHistory;
    Json filesJson = Json::object();
    for (const auto& [path, hash] : files)
        filesJson[path.toStdString()] = hash.toStdString();
    json["files"] = std::move(filesJson);
    return json;
}

// Gives the first entry of that name. Zero also stands for a name that is absent or was dropped by
// lenientCounts, so callers cannot tell these from a true zero.
int64_t TarlexManifest::count(const QString& key) const
{
    for (const auto& [name, number] : counts) {
        if (name == key)
            return number;
    }
    return 0;
}

std::optional<QString> TarlexContent::imagePathOf(const QString& reference) const
{
    for (const auto& [ref, path] : imagePaths) {
        if (ref == reference)
            return path;
    }
    return std::nullopt;
}

std::vector<Json> TarlexContent::rows(const Json& section, const char* key)
{
    return listOf(codec::field(section, key));
}

// The digest is raw bytes without a terminator, so its length is passed explicitly; 32 bytes
// become 64 lower-case digits. Empty input has a digest as well.
QString sha256Hex(const QByteArray& bytes)
{
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(bytes.constData()),
        static_cast<unsigned long long>(bytes.size()));
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(digest), sizeof digest).toHex());
}

// Hashes the reference's text, not the image, so the same reference leads to the same path
// whatever the picture holds. The 40 digits fit the allowed pattern; `extension` comes without a
// dot and must be jpg, png or webp to pass it.
QString imageArchivePath(const QString& reference, const QString& extension)
{
    const QByteArray sha1 = QCryptographicHash::hash(reference.toUtf8(), QCryptographicHash::Sha1).toHex();
    return QStringLiteral("images/") + QString::fromLatin1(sha1) + QLatin1Char('.') + extension;
}

const QRegularExpression& tarlexAllowedPath()
{
    static const QRegularExpression pattern(
        QStringLiteral("^(manifest\\.json|data/(store|catalog|customers|sales|web-extra)\\.json|images/index\\.json|"
                       "images/[0-9a-f]{40}\\.(jpg|png|webp)|db/tarlex\\.sqlite)$"));
    return pattern;
}

bool isTarlexAllowedPath(const QString& path)
{
    // "$" would also match before a final line feed: the whole path must be the match.
    const QRegularExpressionMatch match = tarlexAllowedPath().match(path);
    // For "db/tarlex.sqlite" plus a line feed the match covers 16 characters while the path has
    // 17, so it is refused.
    return match.hasMatch() && match.capturedLength(0) == path.size();
}

std::vector<Json> listOf(const Json& value)
{
    return codec::listOfMaps(value);
}

} // namespace tarlex::backup
