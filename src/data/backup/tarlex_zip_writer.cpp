#include "data/backup/tarlex_zip_writer.h"

#include "core/errors.h"

#include <zip.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace tarlex::backup {

namespace {

// A plain file, rw-r--r--, as a Unix system stores it in the archive.
constexpr zip_uint32_t kFileAttributes = (0100644u) << 16;

QByteArray utf8Json(const Json& value, int indent)
{
    const std::string text = value.dump(indent, ' ', false, Json::error_handler_t::replace);
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

TarlexZipWriter::TarlexZipWriter(const QString& outputPath, const QDateTime& stampedAt)
    : m_outputPath(outputPath)
    , m_stampedAt(stampedAt)
{
    int code = 0;
    m_archive = zip_open(outputPath.toUtf8().constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!m_archive) {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        const QString text = QString::fromUtf8(zip_error_strerror(&error));
        zip_error_fini(&error);
        throw StateError(QStringLiteral("ZIP: ") + text);
    }
}

TarlexZipWriter::~TarlexZipWriter()
{
    if (m_archive)
        zip_discard(m_archive);
}

void TarlexZipWriter::fail() const
{
    throw StateError(QStringLiteral("ZIP: ") + QString::fromUtf8(zip_strerror(m_archive)));
}

void TarlexZipWriter::addJson(const QString& path, const Json& object)
{
    const QByteArray bytes = utf8Json(object, -1);
    m_hashes.emplace_back(path, sha256Hex(bytes));
    addBuffer(path, bytes, Compression::deflate);
}

void TarlexZipWriter::addRaw(const QString& path, const QByteArray& bytes)
{
    m_hashes.emplace_back(path, sha256Hex(bytes));
    addBuffer(path, bytes, Compression::store);
}

void TarlexZipWriter::addStream(const QString& filePath, const QString& hash)
{
    const QString path = QString::fromLatin1(TarlexPaths::database);
    m_hashes.emplace_back(path, hash);
    zip_source_t* source = zip_source_file(m_archive, filePath.toUtf8().constData(), 0, -1);
    if (!source)
        fail();
    addSource(path, source, Compression::store);
}

void TarlexZipWriter::addBuffer(const QString& path, const QByteArray& bytes, Compression compression)
{
    // The archive is written at finish; until then it owns a copy of the bytes.
    void* copy = std::malloc(static_cast<size_t>(std::max<qsizetype>(bytes.size(), 1)));
    if (!copy)
        throw StateError(QStringLiteral("ZIP: kein Speicher"));
    std::memcpy(copy, bytes.constData(), static_cast<size_t>(bytes.size()));
    zip_source_t* source = zip_source_buffer(m_archive, copy, static_cast<zip_uint64_t>(bytes.size()), 1);
    if (!source) {
        std::free(copy);
        fail();
    }
    addSource(path, source, compression);
}

void TarlexZipWriter::addSource(const QString& path, zip_source* source, Compression compression)
{
    const zip_int64_t index = zip_file_add(m_archive, path.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        zip_source_free(source);
        fail();
    }
    const auto entry = static_cast<zip_uint64_t>(index);
    const zip_int32_t method = compression == Compression::deflate ? ZIP_CM_DEFLATE : ZIP_CM_STORE;
    if (zip_set_file_compression(m_archive, entry, method, 0) != 0
        || zip_file_set_external_attributes(m_archive, entry, 0, ZIP_OPSYS_UNIX, kFileAttributes) != 0
        || zip_file_set_mtime(m_archive, entry, static_cast<time_t>(m_stampedAt.toSecsSinceEpoch()), 0) != 0)
        fail();
}

TarlexManifest TarlexZipWriter::finish(const std::function<TarlexManifest(const TarlexFiles&)>& manifestFor)
{
    if (!m_imageEntries.empty()) {
        Json index = Json::object();
        for (const auto& [reference, path] : m_imageEntries)
            index[reference.toStdString()] = path.toStdString();
        addJson(QString::fromLatin1(TarlexPaths::imageIndex), index);
    }
    TarlexFiles sorted = m_hashes;
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    TarlexManifest manifest = manifestFor(sorted);
    addBuffer(QString::fromLatin1(TarlexPaths::manifest), utf8Json(manifest.toJson(), 2), Compression::deflate);
    if (zip_close(m_archive) != 0)
        fail();
    m_archive = nullptr;
    return manifest;
}

} // namespace tarlex::backup
