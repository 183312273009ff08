/*
 * Queues entries on a libzip archive and notes each entry's SHA-256 as it goes, then has libzip
 * write everything at once in finish. JSON objects and raw bytes enter as heap copies through
 * addBuffer, while spooled JSON and the database enter as file sources; both routes end in
 * addSource. Because libzip reads its sources only at zip_close, those files must stay in place
 * and unchanged until finish returns. A step that throws leaves the archive open for the
 * destructor to discard.
 */
#include "data/backup/tarlex_zip_writer.h"

#include "core/errors.h"

#include <QFile>
#include <QFileInfo>

#include <sodium.h>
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

// What a spooled entry holds in memory: one chunk of text before it goes to the file.
constexpr qsizetype kSpoolChunk = 256 * 1024;

} // namespace

struct JsonEntryText::State {
    QFile file;
    QByteArray buffer;
    crypto_hash_sha256_state sha;
};

JsonEntryText::JsonEntryText(std::unique_ptr<State> state)
    : m_state(std::move(state))
{
    m_state->buffer.reserve(kSpoolChunk + 4096);
    crypto_hash_sha256_init(&m_state->sha);
}

// Defaulted here because unique_ptr can only delete State where its definition is known.
JsonEntryText::~JsonEntryText() = default;

void JsonEntryText::raw(std::string_view text)
{
    m_state->buffer.append(text.data(), static_cast<qsizetype>(text.size()));
    // The check follows the append, so a chunk may run over: 262,000 bytes held plus a piece of
    // 1,000 gives 263,000, above 262,144, and all of it is flushed together.
    if (m_state->buffer.size() >= kSpoolChunk)
        flush();
}

void JsonEntryText::value(const Json& value)
{
    raw(value.dump(-1, ' ', false, Json::error_handler_t::replace));
}

void JsonEntryText::flush()
{
    QByteArray& buffer = m_state->buffer;
    if (buffer.isEmpty())
        return;
    // Hash and file take the same bytes in the same order, so the digest is that of the
    // uncompressed text.
    crypto_hash_sha256_update(&m_state->sha, reinterpret_cast<const unsigned char*>(buffer.constData()),
        static_cast<unsigned long long>(buffer.size()));
    if (m_state->file.write(buffer) != buffer.size())
        throw StateError(QStringLiteral("Datei nicht geschrieben: ") + m_state->file.fileName());
    buffer.clear();
}

QString JsonEntryText::close()
{
    flush();
    // QFile keeps a buffer of its own; flushing it here brings out a write error that close()
    // would not return.
    if (!m_state->file.flush())
        throw StateError(QStringLiteral("Datei nicht geschrieben: ") + m_state->file.fileName());
    m_state->file.close();
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256_final(&m_state->sha, digest);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(digest), sizeof digest).toHex());
}

TarlexZipWriter::TarlexZipWriter(const QString& outputPath, const QDateTime& stampedAt)
    : m_outputPath(outputPath)
    , m_stampedAt(stampedAt)
{
    int code = 0;
    m_archive = zip_open(outputPath.toUtf8().constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!m_archive) {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        // The message belongs to the error object, so it is copied into a QString before
        // zip_error_fini.
        const QString text = QString::fromUtf8(zip_error_strerror(&error));
        zip_error_fini(&error);
        throw StateError(QStringLiteral("ZIP: ") + text);
    }
}

TarlexZipWriter::~TarlexZipWriter()
{
    // Discarding comes first, so libzip lets go of its sources before the files behind them are
    // removed. After a successful finish both steps find nothing to do.
    if (m_archive)
        zip_discard(m_archive);
    for (const QString& spooled : m_spooled)
        QFile::remove(spooled);
}

void TarlexZipWriter::fail() const
{
    // The text is the archive's last error, so this needs an open archive and belongs directly
    // after the failed call.
    throw StateError(QStringLiteral("ZIP: ") + QString::fromUtf8(zip_strerror(m_archive)));
}

void TarlexZipWriter::addJson(const QString& path, const Json& object)
{
    const QByteArray bytes = utf8Json(object, -1);
    m_hashes.emplace_back(path, sha256Hex(bytes));
    addBuffer(path, bytes, Compression::deflate);
}

void TarlexZipWriter::addJsonText(const QString& path, const std::function<void(JsonEntryText&)>& write)
{
    auto state = std::make_unique<JsonEntryText::State>();
    // Only the last part of the entry path is used: "a/b.json" with output "x.zip" spools to
    // "x.zip.b.json". Entries spooled by one writer therefore need different file names, even in
    // different folders.
    const QString spooled = m_outputPath + QLatin1Char('.') + QFileInfo(path).fileName();
    // Listed before the file is opened, so a half-written spool is also removed if `write` throws.
    m_spooled.push_back(spooled);
    state->file.setFileName(spooled);
    if (!state->file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw StateError(QStringLiteral("Datei nicht geschrieben: ") + spooled);
    JsonEntryText text(std::move(state));
    write(text);
    m_hashes.emplace_back(path, text.close());
    zip_source_t* source = zip_source_file(m_archive, spooled.toUtf8().constData(), 0, -1);
    if (!source)
        fail();
    addSource(path, source, Compression::deflate);
}

void TarlexZipWriter::addRaw(const QString& path, const QByteArray& bytes)
{
    m_hashes.emplace_back(path, sha256Hex(bytes));
    addBuffer(path, bytes, Compression::store);
}

void TarlexZipWriter::addStream(const QString& filePath, const QString& hash)
{
    const QString path = QString::fromLatin1(TarlexPaths::database);
    // The hash is recorded unchecked, so it must match the file as it stands when finish reads it.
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
    // At least one byte is requested because malloc(0) may return null, which would make an empty
    // entry look like a lack of memory.
    if (!copy)
        throw StateError(QStringLiteral("ZIP: kein Speicher"));
    std::memcpy(copy, bytes.constData(), static_cast<size_t>(bytes.size()));
    // The final 1 hands the copy to libzip, which releases it with free(); hence malloc rather
    // than new. Only when this call fails is the copy still ours.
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
    // A successful add passes the source to the archive, so it is freed here only on failure. A
    // path already in the archive fails too, as ZIP_FL_OVERWRITE is not set.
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
    // The index is added before the hashes are sorted, so the manifest covers it as well. A
    // reference listed twice keeps its last path.
    if (!m_imageEntries.empty()) {
        Json index = Json::object();
        for (const auto& [reference, path] : m_imageEntries)
            index[reference.toStdString()] = path.toStdString();
        addJson(QString::fromLatin1(TarlexPaths::imageIndex), index);
    }
    // Sorting a copy leaves hashes() in the order added.
    TarlexFiles sorted = m_hashes;
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    TarlexManifest manifest = manifestFor(sorted);
    // Goes through addBuffer rather than addJson because the manifest cannot list its own hash.
    addBuffer(QString::fromLatin1(TarlexPaths::manifest), utf8Json(manifest.toJson(), 2), Compression::deflate);
    if (zip_close(m_archive) != 0)
        fail();
    // A successful zip_close has freed the handle, so the destructor must not see it; after a
    // failed one it stays set and is discarded there. No entry can be added from here on.
    m_archive = nullptr;
    for (const QString& spooled : m_spooled)
        QFile::remove(spooled);
    m_spooled.clear();
    return manifest;
}

} // namespace tarlex::backup
