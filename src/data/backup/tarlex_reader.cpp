// The reader of backup files: the archive's entries from the bytes in memory, then the
// manifest, the hashes and the sections. Nothing here touches a file.

#include "core/json_text.h"
#include "data/backup/tarlex_format.h"

#include <zip.h>

#include <memory>

namespace tarlex::backup {

namespace {

// No entry of ours comes near this; an entry that inflates beyond it is refused before it
// can exhaust the memory (a small archive may claim, and inflate to, many gigabytes).
constexpr qsizetype kMaxEntryBytes = qsizetype(1) << 30;
constexpr qsizetype kMaxTotalBytes = qsizetype(1) << 31;

QString errorText(zip_error_t* error)
{
    return QString::fromUtf8(zip_error_strerror(error));
}

struct ArchiveCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;

struct EntryCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};

// A directory, a link or anything else that is not a plain file (as far as the archive says).
bool isPlainFile(zip_t* archive, zip_uint64_t index, const QString& name)
{
    if (name.endsWith(QLatin1Char('/')))
        return false;
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) != 0)
        return true;
    if (system != ZIP_OPSYS_UNIX)
        return true;
    const zip_uint32_t type = (attributes >> 16) & 0170000u;
    return type == 0 || type == 0100000u;
}

QByteArray readEntry(zip_t* archive, zip_uint64_t index, const QString& path, qsizetype& total)
{
    std::unique_ptr<zip_file_t, EntryCloser> file(zip_fopen_index(archive, index, 0));
    if (!file)
        throwDamaged(path + QStringLiteral(": ") + QString::fromUtf8(zip_strerror(archive)));
    QByteArray bytes;
    char chunk[64 * 1024];
    for (;;) {
        const zip_int64_t read = zip_fread(file.get(), chunk, sizeof chunk);
        if (read < 0)
            throwDamaged(path + QStringLiteral(": ") + QString::fromUtf8(zip_file_strerror(file.get())));
        if (read == 0)
            break;
        if (bytes.size() + read > kMaxEntryBytes || total + read > kMaxTotalBytes)
            throwDamaged(path + QStringLiteral(": zu groß"));
        bytes.append(chunk, static_cast<qsizetype>(read));
        total += static_cast<qsizetype>(read);
    }
    // Closing checks the entry's CRC once all of it was read.
    const int closed = zip_fclose(file.release());
    if (closed != 0) {
        zip_error_t error;
        zip_error_init_with_code(&error, closed);
        const QString text = errorText(&error);
        zip_error_fini(&error);
        throwDamaged(path + QStringLiteral(": ") + text);
    }
    return bytes;
}

std::optional<Json> objectOf(const QByteArray& bytes)
{
    std::optional<Json> value = readJsonText(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
    if (!value || !value->is_object())
        return std::nullopt;
    return value;
}

// One JSON section: absent gives none (or damage when required); present, it must be a JSON
// object in UTF-8.
std::optional<Json> section(const TarlexEntries& entries, const QString& path, bool required)
{
    const auto it = entries.find(path);
    if (it == entries.end()) {
        if (required)
            throwDamaged(QStringLiteral("fehlt: ") + path);
        return std::nullopt;
    }
    std::optional<Json> object = objectOf(it->second);
    if (!object)
        throwDamaged(path);
    return object;
}

} // namespace

TarlexContent readTarlex(const QByteArray& bytes, bool withSqlite)
{
    if (bytes.size() < 4 || bytes.at(0) != 'P' || bytes.at(1) != 'K')
        throw TarlexFileException(TarlexError::notTarlex);

    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source
        = zip_source_buffer_create(bytes.constData(), static_cast<zip_uint64_t>(bytes.size()), 0, &error);
    if (!source) {
        const QString text = errorText(&error);
        zip_error_fini(&error);
        throwDamaged(text);
    }
    Archive archive(zip_open_from_source(source, ZIP_RDONLY, &error));
    if (!archive) {
        zip_source_free(source);
        const QString text = errorText(&error);
        zip_error_fini(&error);
        throwDamaged(text);
    }
    zip_error_fini(&error);

    const QString database = QString::fromLatin1(TarlexPaths::database);
    TarlexEntries entries;
    qsizetype total = 0;
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto index = static_cast<zip_uint64_t>(i);
        const char* rawName = zip_get_name(archive.get(), index, ZIP_FL_ENC_GUESS);
        if (!rawName)
            continue;
        const QString path = QString::fromUtf8(rawName);
        // Only the fixed paths are kept, so "..", absolute and other odd names never go on.
        if (!isPlainFile(archive.get(), index, path) || !isTarlexAllowedPath(path))
            continue;
        if (path == database && !withSqlite)
            continue;
        entries[path] = readEntry(archive.get(), index, path, total);
    }
    return readTarlexFiles(entries, !withSqlite);
}

std::optional<TarlexManifest> readTarlexManifest(const QString& filePath)
{
    // A manifest lists one line per entry; even thousands of images stay far below this.
    constexpr qsizetype kMaxManifestBytes = qsizetype(16) << 20;
    int code = 0;
    Archive archive(zip_open(filePath.toUtf8().constData(), ZIP_RDONLY, &code));
    if (!archive)
        return std::nullopt;
    const zip_int64_t index = zip_name_locate(archive.get(), TarlexPaths::manifest, 0);
    if (index < 0)
        return std::nullopt;
    try {
        qsizetype total = kMaxTotalBytes - kMaxManifestBytes;
        const QByteArray bytes
            = readEntry(archive.get(), zip_uint64_t(index), QString::fromLatin1(TarlexPaths::manifest), total);
        const std::optional<Json> json = readJsonText(std::string_view(bytes.constData(), size_t(bytes.size())));
        if (!json)
            return std::nullopt;
        return TarlexManifest::fromJson(*json);
    } catch (const TarlexFileException&) {
        return std::nullopt;
    }
}

TarlexContent readTarlexFiles(const TarlexEntries& entries, bool skipDatabase)
{
    const auto manifestEntry = entries.find(QString::fromLatin1(TarlexPaths::manifest));
    if (manifestEntry == entries.end())
        throw TarlexFileException(TarlexError::notTarlex);
    const std::optional<Json> manifestJson
        = readJsonText(std::string_view(manifestEntry->second.constData(), size_t(manifestEntry->second.size())));
    if (!manifestJson)
        throw TarlexFileException(TarlexError::notTarlex);

    TarlexContent content;
    content.manifest = TarlexManifest::fromJson(*manifestJson);

    const QString database = QString::fromLatin1(TarlexPaths::database);
    for (const auto& [path, hash] : content.manifest.files) {
        if (skipDatabase && path == database)
            continue;
        const auto it = entries.find(path);
        if (it == entries.end())
            throwDamaged(QStringLiteral("fehlt: ") + path);
        if (sha256Hex(it->second) != hash)
            throwDamaged(QStringLiteral("Prüfsumme: ") + path);
    }

    const QString indexPath = QString::fromLatin1(TarlexPaths::imageIndex);
    if (const std::optional<Json> index = section(entries, indexPath, false)) {
        for (auto entry = index->begin(); entry != index->end(); ++entry) {
            if (!entry.value().is_string())
                continue;
            const QString path = QString::fromStdString(entry.value().get<std::string>());
            if (!path.startsWith(QStringLiteral("images/")) || path == indexPath || !isTarlexAllowedPath(path))
                continue;
            content.imagePaths.emplace_back(QString::fromStdString(entry.key()), path);
            if (const auto image = entries.find(path); image != entries.end())
                content.images[path] = image->second;
        }
    }

    section(entries, QString::fromLatin1(TarlexPaths::store), true);
    content.catalog = *section(entries, QString::fromLatin1(TarlexPaths::catalog), true);
    content.customers = *section(entries, QString::fromLatin1(TarlexPaths::customers), true);
    section(entries, QString::fromLatin1(TarlexPaths::sales), false);

    if (!skipDatabase) {
        if (const auto it = entries.find(database); it != entries.end())
            content.sqlite = it->second;
    }
    return content;
}

} // namespace tarlex::backup
