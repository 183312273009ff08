// The reader of backup files: the archive's entries one at a time, from the file or from bytes
// in memory, then the manifest, the hashes and the sections. The only file it writes is the
// database entry, into the staging file its caller names.

#include "core/errors.h"
#include "core/json_text.h"
#include "data/backup/section_list_sax.h"
#include "data/backup/tarlex_format.h"

#include <QFile>

#include <nlohmann/json.hpp>

#include <sodium.h>
#include <zip.h>

#include <functional>
#include <istream>
#include <memory>
#include <mutex>
#include <set>

namespace tarlex::backup {

namespace reader_detail {

// What an entry may inflate to. An entry held in memory (the manifest, the image index, an
// image, a section parsed into values, anything of a file read from memory) stays far below
// these; the database, streamed into its staging file, may be as large as a shop's database
// gets. An entry is refused as soon as its directory claims more, and while it inflates as soon
// as it goes past its cap or past the size its directory claims (a small archive may inflate to
// many gigabytes), so that no entry costs more than its cap in memory or on disk.
constexpr qsizetype kMaxManifestBytes = qsizetype(16) << 20;
constexpr qsizetype kMaxIndexBytes = qsizetype(64) << 20;
constexpr qsizetype kMaxImageBytes = qsizetype(64) << 20;
constexpr qsizetype kMaxHeldBytes = qsizetype(1) << 30;
constexpr qsizetype kMaxStreamedBytes = qsizetype(64) << 30;
// All entries held in memory for one read; a streamed one has its own cap.
constexpr qsizetype kMaxTotalBytes = qsizetype(1) << 31;
constexpr size_t kChunkBytes = 64 * 1024;
// The first format version whose manifest lists the database's SHA-256: the first of all.
constexpr int64_t kFirstFormatWithDatabaseHash = 1;

// The cap of an entry by its path; `held` when its bytes are kept in memory.
qsizetype capOf(const QString& path, bool held)
{
    if (path == QLatin1String(TarlexPaths::manifest))
        return kMaxManifestBytes;
    if (path == QLatin1String(TarlexPaths::imageIndex))
        return kMaxIndexBytes;
    if (path.startsWith(QLatin1String("images/")))
        return kMaxImageBytes;
    // Streamed (the database into its staging file, a section only checked), an entry costs one
    // chunk of memory: a large shop's sales section is well over a gigabyte of text.
    if (!held)
        return kMaxStreamedBytes;
    return kMaxHeldBytes;
}

// What the entry may inflate to: its cap, or less when its directory claims less. An entry whose
// directory claims more than its cap is refused before it is read.
qsizetype limitOf(zip_t* archive, zip_uint64_t index, const QString& path, bool held)
{
    const qsizetype cap = capOf(path, held);
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(archive, index, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE))
        return cap;
    if (stat.size > zip_uint64_t(cap))
        throwDamaged(path + QStringLiteral(": zu groß"));
    return qsizetype(stat.size);
}

// The budget shared by the entries of one read; the database, with its cap of its own, is not
// counted in it.
bool countsToTotal(const QString& path)
{
    return path != QLatin1String(TarlexPaths::database);
}

using Sink = std::function<void(const char* data, qsizetype size)>;

QString errorText(zip_error_t* error)
{
    return QString::fromUtf8(zip_error_strerror(error));
}

QString errorTextOf(int code)
{
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    const QString text = errorText(&error);
    zip_error_fini(&error);
    return text;
}

struct ArchiveCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;

struct EntryCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};

// Closes an entry read to its end; closing checks the entry's CRC once all of it was read.
void closeEntry(std::unique_ptr<zip_file_t, EntryCloser>& file, const QString& path)
{
    const int closed = zip_fclose(file.release());
    if (closed != 0)
        throwDamaged(path + QStringLiteral(": ") + errorTextOf(closed));
}

// SHA-256 taken chunk by chunk.
class Sha256 {
public:
    Sha256() { crypto_hash_sha256_init(&m_state); }
    void add(const char* data, qsizetype size)
    {
        crypto_hash_sha256_update(
            &m_state, reinterpret_cast<const unsigned char*>(data), static_cast<unsigned long long>(size));
    }
    QString hex()
    {
        unsigned char digest[crypto_hash_sha256_BYTES];
        crypto_hash_sha256_final(&m_state, digest);
        return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(digest), sizeof digest).toHex());
    }

private:
    crypto_hash_sha256_state m_state;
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

// Streams one entry to `sink` in chunks, within the entry's cap and what is left of `total`.
void streamEntry(
    zip_t* archive, zip_uint64_t index, const QString& path, qsizetype& total, const Sink& sink, bool held = false)
{
    const qsizetype limit = limitOf(archive, index, path, held);
    const bool counted = countsToTotal(path) || held;
    std::unique_ptr<zip_file_t, EntryCloser> file(zip_fopen_index(archive, index, 0));
    if (!file)
        throwDamaged(path + QStringLiteral(": ") + QString::fromUtf8(zip_strerror(archive)));
    qsizetype size = 0;
    std::unique_ptr<char[]> chunk(new char[kChunkBytes]);
    for (;;) {
        const zip_int64_t read = zip_fread(file.get(), chunk.get(), kChunkBytes);
        if (read < 0)
            throwDamaged(path + QStringLiteral(": ") + QString::fromUtf8(zip_file_strerror(file.get())));
        if (read == 0)
            break;
        if (size + read > limit || (counted && total + read > kMaxTotalBytes))
            throwDamaged(path + QStringLiteral(": zu groß"));
        size += static_cast<qsizetype>(read);
        if (counted)
            total += static_cast<qsizetype>(read);
        sink(chunk.get(), static_cast<qsizetype>(read));
    }
    closeEntry(file, path);
}

QByteArray readEntry(zip_t* archive, zip_uint64_t index, const QString& path, qsizetype& total)
{
    QByteArray bytes;
    streamEntry(
        archive, index, path, total, [&bytes](const char* data, qsizetype size) { bytes.append(data, size); }, true);
    return bytes;
}

// A SAX reader that builds nothing and notes whether the text is one JSON object, nested no
// deeper than readJsonText allows.
struct ObjectCheck {
    bool started = false;
    bool object = false;
    std::size_t depth = 0;
    bool value()
    {
        started = true;
        return true;
    }
    bool open()
    {
        started = true;
        return ++depth <= kMaxJsonDepth;
    }
    bool close()
    {
        --depth;
        return true;
    }
    bool null() { return value(); }
    bool boolean(bool) { return value(); }
    bool number_integer(Json::number_integer_t) { return value(); }
    bool number_unsigned(Json::number_unsigned_t) { return value(); }
    bool number_float(Json::number_float_t, const Json::string_t&) { return value(); }
    bool string(Json::string_t&) { return value(); }
    bool binary(Json::binary_t&) { return value(); }
    bool start_object(std::size_t)
    {
        if (!started)
            object = true;
        return open();
    }
    bool key(Json::string_t&) { return true; }
    bool end_object() { return close(); }
    bool start_array(std::size_t) { return open(); }
    bool end_array() { return close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }
};

// Whether the bytes are one JSON object in UTF-8, with the parser's own checks, but without its
// value in memory.
bool isObjectText(const QByteArray& bytes)
{
    ObjectCheck check;
    return Json::sax_parse(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())), &check)
        && check.object;
}

// An entry as a stream for the parser, read chunk by chunk, its SHA-256 taken on the way and its
// size held to the caps. A failure of the archive ends the stream and is kept for the caller:
// nothing is thrown through the parser.
class EntryStream final : public std::streambuf {
public:
    EntryStream(zip_file_t* file, const QString& path, qsizetype limit, qsizetype& total, Sha256& sha)
        : m_file(file)
        , m_limit(limit)
        , m_path(path)
        , m_total(total)
        , m_sha(sha)
        , m_chunk(new char[kChunkBytes])
    {
    }
    // Reads what the parser left, so that the hash covers the whole entry.
    void drain()
    {
        while (underflow() != traits_type::eof())
            setg(m_chunk.get(), m_chunk.get(), m_chunk.get());
    }
    const std::optional<QString>& failure() const { return m_failure; }

protected:
    int_type underflow() override
    {
        if (gptr() < egptr())
            return traits_type::to_int_type(*gptr());
        if (m_failure || m_ended)
            return traits_type::eof();
        const zip_int64_t read = zip_fread(m_file, m_chunk.get(), kChunkBytes);
        if (read < 0)
            m_failure = m_path + QStringLiteral(": ") + QString::fromUtf8(zip_file_strerror(m_file));
        else if (m_size + read > m_limit || m_total + read > kMaxTotalBytes)
            m_failure = m_path + QStringLiteral(": zu groß");
        if (m_failure || read == 0) {
            m_ended = true;
            return traits_type::eof();
        }
        m_size += static_cast<qsizetype>(read);
        m_total += static_cast<qsizetype>(read);
        m_sha.add(m_chunk.get(), static_cast<qsizetype>(read));
        setg(m_chunk.get(), m_chunk.get(), m_chunk.get() + read);
        return traits_type::to_int_type(*gptr());
    }

private:
    zip_file_t* m_file;
    qsizetype m_limit;
    QString m_path;
    qsizetype& m_total;
    Sha256& m_sha;
    std::unique_ptr<char[]> m_chunk;
    qsizetype m_size = 0;
    bool m_ended = false;
    std::optional<QString> m_failure;
};

// Where the reader takes the entries from: an archive, or a map of entries already in memory.
class EntrySource {
public:
    virtual ~EntrySource() = default;
    virtual bool has(const QString& path) const = 0;
    virtual QByteArray read(const QString& path) = 0;
    virtual void stream(const QString& path, const Sink& sink) = 0;
    // Whether the entry is one JSON object, read without holding it; `hash` gets its SHA-256.
    virtual bool checkObject(const QString& path, QString& hash)
    {
        const QByteArray bytes = read(path);
        hash = sha256Hex(bytes);
        return isObjectText(bytes);
    }
    // The entry's object without the list under `key` at its top level, which is read past and
    // left in the file; none when the entry is no JSON object or holds the key twice (a second
    // list the later stream could not tell from the first). `hash` gets its SHA-256.
    virtual std::optional<Json> objectWithoutList(const QString& path, const char* key, QString& hash)
    {
        const QByteArray bytes = read(path);
        hash = sha256Hex(bytes);
        Json out;
        WithoutTopLevelList reader(out, key, kMaxJsonDepth);
        const bool parsed
            = Json::sax_parse(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())), &reader);
        if (!parsed || !reader.object() || reader.skippedValues() > 1)
            return std::nullopt;
        return out;
    }
};

class MapSource final : public EntrySource {
public:
    explicit MapSource(const TarlexEntries& entries)
        : m_entries(entries)
    {
    }
    bool has(const QString& path) const override { return m_entries.contains(path); }
    QByteArray read(const QString& path) override { return m_entries.at(path); }
    void stream(const QString& path, const Sink& sink) override
    {
        const QByteArray& bytes = m_entries.at(path);
        sink(bytes.constData(), bytes.size());
    }

private:
    const TarlexEntries& m_entries;
};

// The entries of an open archive by path. Only the fixed paths of plain files are kept, so "..",
// absolute and other odd names are never read; a later entry of the same path stands for an
// earlier one.
class ZipSource final : public EntrySource {
public:
    explicit ZipSource(Archive archive)
        : m_archive(std::move(archive))
    {
        const zip_int64_t count = zip_get_num_entries(m_archive.get(), 0);
        for (zip_int64_t i = 0; i < count; ++i) {
            const auto index = static_cast<zip_uint64_t>(i);
            const char* rawName = zip_get_name(m_archive.get(), index, ZIP_FL_ENC_GUESS);
            if (!rawName)
                continue;
            const QString path = QString::fromUtf8(rawName);
            if (isPlainFile(m_archive.get(), index, path) && isTarlexAllowedPath(path))
                m_index[path] = index;
        }
    }

    bool has(const QString& path) const override { return m_index.contains(path); }
    QByteArray read(const QString& path) override
    {
        return readEntry(m_archive.get(), m_index.at(path), path, m_total);
    }
    void stream(const QString& path, const Sink& sink) override
    {
        streamEntry(m_archive.get(), m_index.at(path), path, m_total, sink);
    }
    bool checkObject(const QString& path, QString& hash) override
    {
        const qsizetype limit = limitOf(m_archive.get(), m_index.at(path), path, false);
        std::unique_ptr<zip_file_t, EntryCloser> file(zip_fopen_index(m_archive.get(), m_index.at(path), 0));
        if (!file)
            throwDamaged(path + QStringLiteral(": ") + QString::fromUtf8(zip_strerror(m_archive.get())));
        Sha256 sha;
        // Checked as it streams, the section is held nowhere: it has its own cap alone.
        qsizetype streamed = 0;
        EntryStream stream(file.get(), path, limit, streamed, sha);
        std::istream input(&stream);
        ObjectCheck check;
        const bool parsed = Json::sax_parse(input, &check);
        stream.drain();
        if (stream.failure())
            throwDamaged(*stream.failure());
        closeEntry(file, path);
        hash = sha.hex();
        return parsed && check.object;
    }
    std::optional<Json> objectWithoutList(const QString& path, const char* key, QString& hash) override
    {
        Json out;
        WithoutTopLevelList reader(out, key, kMaxJsonDepth);
        bool stopped = false;
        // Streamed past, the list is held nowhere: the entry has its own cap alone.
        qsizetype streamed = 0;
        hash = parseEntry(path, streamed, reader, stopped);
        if (hash.isEmpty() || !reader.object() || reader.skippedValues() > 1)
            return std::nullopt;
        return out;
    }
    // Hands the objects of the list under `key` at the top level of the entry to `each`, one at a
    // time; `each` returning false stops the read. The entry's SHA-256 when it was read to its
    // end, an empty text when it was no JSON text, none when `each` stopped it.
    std::optional<QString> streamListRows(const QString& path, const char* key, const TopLevelListRows::Each& each)
    {
        TopLevelListRows reader(key, kMaxJsonDepth, each);
        bool stopped = false;
        qsizetype total = 0; // a read of its own, after the content's
        const QString hash = parseEntry(path, total, reader, stopped, [&reader] { return reader.stopped(); });
        if (stopped)
            return std::nullopt;
        return hash;
    }
    // A later read of one entry (an image, the database) has a budget of its own.
    void streamAlone(const QString& path, const Sink& sink)
    {
        qsizetype total = 0;
        streamEntry(m_archive.get(), m_index.at(path), path, total, sink);
    }

private:
    // The entry parsed as a stream through `reader`, held nowhere but in what the reader keeps:
    // its SHA-256, or an empty text when it is no JSON text. Read to its end for the hash unless
    // `stop` says the reader's owner no longer wants it (then `stopped`, nothing checked).
    template <class Reader>
    QString parseEntry(
        const QString& path, qsizetype& total, Reader& reader, bool& stopped, const std::function<bool()>& stop = {})
    {
        const qsizetype limit = limitOf(m_archive.get(), m_index.at(path), path, false);
        std::unique_ptr<zip_file_t, EntryCloser> file(zip_fopen_index(m_archive.get(), m_index.at(path), 0));
        if (!file)
            throwDamaged(path + QStringLiteral(": ") + QString::fromUtf8(zip_strerror(m_archive.get())));
        Sha256 sha;
        EntryStream stream(file.get(), path, limit, total, sha);
        std::istream input(&stream);
        const bool parsed = Json::sax_parse(input, &reader);
        if (!parsed && stop && stop()) {
            stopped = true;
            return {};
        }
        stream.drain();
        if (stream.failure())
            throwDamaged(*stream.failure());
        closeEntry(file, path);
        return parsed ? sha.hex() : QString();
    }

    Archive m_archive;
    std::map<QString, zip_uint64_t> m_index;
    qsizetype m_total = 0;
};

Archive openArchive(zip_source_t* source, zip_error_t& error)
{
    Archive archive(zip_open_from_source(source, ZIP_RDONLY, &error));
    if (!archive) {
        zip_source_free(source);
        const QString text = errorText(&error);
        zip_error_fini(&error);
        throwDamaged(text);
    }
    zip_error_fini(&error);
    return archive;
}

std::optional<Json> objectOf(const QByteArray& bytes)
{
    std::optional<Json> value = readJsonText(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
    if (!value || !value->is_object())
        return std::nullopt;
    return value;
}

bool isSection(const QString& path)
{
    for (const char* section : { TarlexPaths::store, TarlexPaths::catalog, TarlexPaths::customers, TarlexPaths::sales,
             TarlexPaths::imageIndex }) {
        if (path == QLatin1String(section))
            return true;
    }
    return false;
}

// A section's entry read once: its parsed object, or none when it is no JSON object in UTF-8.
using ParsedSections = std::map<QString, std::optional<Json>>;

// How a section's bytes become its value: parsed, or (a section nobody reads: the store and the
// sales always, the catalog and the customers when the caller says so) only checked and given
// as an empty object.
using SectionReader = std::optional<Json> (*)(const QByteArray&);

std::optional<Json> checkedObjectOf(const QByteArray& bytes)
{
    return isObjectText(bytes) ? std::optional<Json>(Json::object()) : std::nullopt;
}

SectionReader readerOf(const QString& path, TarlexSections sections)
{
    if (path == QLatin1String(TarlexPaths::store) || path == QLatin1String(TarlexPaths::sales))
        return &checkedObjectOf;
    const bool returned = path == QLatin1String(TarlexPaths::catalog) || path == QLatin1String(TarlexPaths::customers);
    return sections == TarlexSections::checkedOnly && returned ? &checkedObjectOf : &objectOf;
}

// The list of the catalog section that TarlexSections::rowsStreamed leaves in the file.
constexpr const char* kStreamedList = "products";

bool streamsRows(const QString& path, TarlexSections sections)
{
    return sections == TarlexSections::rowsStreamed && path == QLatin1String(TarlexPaths::catalog);
}

// One JSON section: absent gives none (or damage when required); present, it must be a JSON
// object in UTF-8. A section the hash check already read is not read again.
std::optional<Json> section(
    EntrySource& entries, ParsedSections& parsed, const QString& path, bool required, TarlexSections sections)
{
    auto it = parsed.find(path);
    if (it == parsed.end()) {
        if (!entries.has(path)) {
            if (required)
                throwDamaged(QStringLiteral("fehlt: ") + path);
            return std::nullopt;
        }
        const SectionReader reader = readerOf(path, sections);
        QString hash;
        it = parsed
                 .emplace(path,
                     streamsRows(path, sections) ? entries.objectWithoutList(path, kStreamedList, hash)
                         : reader == &checkedObjectOf
                         ? (entries.checkObject(path, hash) ? std::optional<Json>(Json::object()) : std::nullopt)
                         : reader(entries.read(path)))
                 .first;
    }
    std::optional<Json> object = std::move(it->second);
    parsed.erase(it);
    if (!object)
        throwDamaged(path);
    return object;
}

} // namespace reader_detail

struct TarlexArchive::State {
    explicit State(reader_detail::Archive archive)
        : source(std::move(archive))
    {
    }

    std::mutex mutex;
    reader_detail::ZipSource source;
    // The indexed images the archive holds, with the manifest's hash where it lists them.
    std::map<QString, std::optional<QString>> images;
    // Read and checked with the content: the database entry, with the manifest's hash where it
    // lists it.
    std::optional<std::optional<QString>> database;
    // The catalog's products left in the file (TarlexSections::rowsStreamed), with the
    // manifest's hash of the catalog where it lists it.
    std::optional<std::optional<QString>> streamedCatalog;
};

namespace reader_detail {

// The checks and the result, from whichever source. `keepBytes` hands the images and the
// database back as bytes; without it they are only hashed, and noted in `archive`.
TarlexContent readContent(EntrySource& entries, bool withSqlite, bool keepBytes, TarlexArchive::State* archive,
    TarlexSections sections = TarlexSections::parsed)
{
    const QString manifestPath = QString::fromLatin1(TarlexPaths::manifest);
    if (!entries.has(manifestPath))
        throw TarlexFileException(TarlexError::notTarlex);
    const QByteArray manifestBytes = entries.read(manifestPath);
    const std::optional<Json> manifestJson
        = readJsonText(std::string_view(manifestBytes.constData(), size_t(manifestBytes.size())));
    if (!manifestJson)
        throw TarlexFileException(TarlexError::notTarlex);

    TarlexContent content;
    content.manifest = TarlexManifest::fromJson(*manifestJson);

    // Every listed entry in the manifest's order: a section is read whole and parsed at once (its
    // bytes go again before the next entry), anything else is hashed as a stream, or kept.
    const QString database = QString::fromLatin1(TarlexPaths::database);
    ParsedSections parsed;
    std::map<QString, QByteArray> kept;
    std::map<QString, QString> listed;
    for (const auto& [path, hash] : content.manifest.files) {
        if (!withSqlite && path == database)
            continue;
        if (!entries.has(path))
            throwDamaged(QStringLiteral("fehlt: ") + path);
        listed[path] = hash;
        QString actual;
        if (streamsRows(path, sections)) {
            std::optional<Json> object = entries.objectWithoutList(path, kStreamedList, actual);
            if (actual == hash)
                parsed[path] = std::move(object);
        } else if (isSection(path) && readerOf(path, sections) == &checkedObjectOf) {
            const bool object = entries.checkObject(path, actual);
            if (actual == hash)
                parsed[path] = object ? std::optional<Json>(Json::object()) : std::nullopt;
        } else if (isSection(path) || keepBytes) {
            QByteArray bytes = entries.read(path);
            actual = sha256Hex(bytes);
            if (actual == hash) {
                if (isSection(path))
                    parsed[path] = readerOf(path, sections)(bytes);
                else
                    kept[path] = std::move(bytes);
            }
        } else {
            Sha256 sha;
            entries.stream(path, [&sha](const char* data, qsizetype size) { sha.add(data, size); });
            actual = sha.hex();
        }
        if (actual != hash)
            throwDamaged(QStringLiteral("Prüfsumme: ") + path);
    }

    const QString indexPath = QString::fromLatin1(TarlexPaths::imageIndex);
    if (const std::optional<Json> index = section(entries, parsed, indexPath, false, sections)) {
        for (auto entry = index->begin(); entry != index->end(); ++entry) {
            if (!entry.value().is_string())
                continue;
            const QString path = QString::fromStdString(entry.value().get<std::string>());
            if (!path.startsWith(QStringLiteral("images/")) || path == indexPath || !isTarlexAllowedPath(path))
                continue;
            content.imagePaths.emplace_back(QString::fromStdString(entry.key()), path);
            if (!entries.has(path))
                continue;
            if (!keepBytes) {
                const auto hash = listed.find(path);
                archive->images[path] = hash == listed.end() ? std::nullopt : std::optional<QString>(hash->second);
            } else if (const auto bytes = kept.find(path); bytes != kept.end()) {
                content.images[path] = bytes->second;
            } else {
                content.images[path] = entries.read(path);
            }
        }
    }

    section(entries, parsed, QString::fromLatin1(TarlexPaths::store), true, sections);
    content.catalog = *section(entries, parsed, QString::fromLatin1(TarlexPaths::catalog), true, sections);
    if (sections == TarlexSections::rowsStreamed && archive) {
        const auto hash = listed.find(QString::fromLatin1(TarlexPaths::catalog));
        archive->streamedCatalog = hash == listed.end() ? std::nullopt : std::optional<QString>(hash->second);
    }
    content.customers = *section(entries, parsed, QString::fromLatin1(TarlexPaths::customers), true, sections);
    section(entries, parsed, QString::fromLatin1(TarlexPaths::sales), false, sections);

    if (withSqlite && entries.has(database)) {
        // Every format this program wrote lists the database's hash: a database the manifest does
        // not list would be restored unchecked.
        if (!listed.contains(database) && content.manifest.formatVersion >= kFirstFormatWithDatabaseHash)
            throwDamaged(QStringLiteral("ungeprüft: ") + database);
        if (!keepBytes) {
            const auto hash = listed.find(database);
            archive->database = hash == listed.end() ? std::nullopt : std::optional<QString>(hash->second);
        } else if (const auto bytes = kept.find(database); bytes != kept.end()) {
            content.sqlite = bytes->second;
        } else {
            content.sqlite = entries.read(database);
        }
    }
    return content;
}

} // namespace reader_detail

TarlexArchive::TarlexArchive(std::unique_ptr<State> state)
    : m_state(std::move(state))
{
}

TarlexArchive::~TarlexArchive() = default;

std::optional<QByteArray> TarlexArchive::image(const QString& archivePath) const
{
    const auto it = m_state->images.find(archivePath);
    if (it == m_state->images.end())
        return std::nullopt;
    const std::lock_guard lock(m_state->mutex);
    QByteArray bytes;
    try {
        m_state->source.streamAlone(
            archivePath, [&bytes](const char* data, qsizetype size) { bytes.append(data, size); });
    } catch (const TarlexFileException&) {
        return std::nullopt;
    }
    if (it->second && sha256Hex(bytes) != *it->second)
        return std::nullopt;
    return bytes;
}

bool TarlexArchive::holdsImage(const QString& archivePath) const
{
    return m_state->images.contains(archivePath);
}

bool TarlexArchive::hasDatabase() const
{
    return m_state->database.has_value();
}

void TarlexArchive::writeDatabase(const QString& filePath) const
{
    if (!m_state->database)
        throw StateError(QStringLiteral("Keine Datenbank in der Sicherung"));
    const QString entry = QString::fromLatin1(TarlexPaths::database);
    QFile file(filePath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw StateError(QStringLiteral("Datei nicht geschrieben: ") + filePath);
    reader_detail::Sha256 sha;
    try {
        const std::lock_guard lock(m_state->mutex);
        m_state->source.streamAlone(entry, [&](const char* data, qsizetype size) {
            sha.add(data, size);
            if (file.write(data, size) != size)
                throw StateError(QStringLiteral("Datei nicht geschrieben: ") + filePath);
        });
        if (!file.flush())
            throw StateError(QStringLiteral("Datei nicht geschrieben: ") + filePath);
        file.close();
        // The file may have changed since it was read: what was written counts only when it is
        // what the manifest lists.
        if (*m_state->database && sha.hex() != **m_state->database)
            throwDamaged(QStringLiteral("Prüfsumme: ") + entry);
    } catch (...) {
        file.close();
        QFile::remove(filePath);
        throw;
    }
}

bool TarlexArchive::streamsProducts() const
{
    return m_state->streamedCatalog.has_value();
}

void TarlexArchive::forEachProduct(const std::function<bool(Json&& row)>& each) const
{
    if (!m_state->streamedCatalog)
        return;
    const QString entry = QString::fromLatin1(TarlexPaths::catalog);
    const std::lock_guard lock(m_state->mutex);
    const std::optional<QString> hash = m_state->source.streamListRows(entry, reader_detail::kStreamedList, each);
    if (!hash)
        return; // stopped by `each`
    if (hash->isEmpty())
        throwDamaged(entry);
    // The file may have changed since it was read: the rows count only when the section is what
    // the manifest lists.
    if (*m_state->streamedCatalog && *hash != **m_state->streamedCatalog)
        throwDamaged(QStringLiteral("Prüfsumme: ") + entry);
}

void TarlexContent::forEachProduct(const std::function<bool(Json&& row)>& each) const
{
    if (archive && archive->streamsProducts()) {
        archive->forEachProduct(each);
        return;
    }
    // One row copied at a time, not the list.
    const auto list = catalog.find("products");
    if (list == catalog.end() || !list->is_array())
        return;
    for (const Json& row : *list) {
        if (row.is_object() && !each(Json(row)))
            return;
    }
}

std::optional<QByteArray> TarlexContent::image(const QString& archivePath) const
{
    if (const auto it = images.find(archivePath); it != images.end())
        return it->second;
    return archive ? archive->image(archivePath) : std::nullopt;
}

bool TarlexContent::holdsImage(const QString& archivePath) const
{
    return images.contains(archivePath) || (archive && archive->holdsImage(archivePath));
}

bool TarlexContent::hasDatabase() const
{
    return sqlite.has_value() || (archive && archive->hasDatabase());
}

void TarlexContent::writeDatabase(const QString& filePath) const
{
    if (!sqlite) {
        if (!archive)
            throw StateError(QStringLiteral("Keine Datenbank in der Sicherung"));
        archive->writeDatabase(filePath);
        return;
    }
    QFile file(filePath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(*sqlite) != sqlite->size()
        || !file.flush())
        throw StateError(QStringLiteral("Datei nicht geschrieben: ") + filePath);
}

TarlexContent readTarlexFile(const QString& filePath, bool withSqlite, TarlexSections sections)
{
    {
        QFile file(filePath);
        if (!file.open(QIODevice::ReadOnly))
            throwDamaged(QStringLiteral("nicht lesbar: ") + filePath);
        const QByteArray head = file.read(4);
        if (head.size() < 4 || head.at(0) != 'P' || head.at(1) != 'K')
            throw TarlexFileException(TarlexError::notTarlex);
    }
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_file_create(filePath.toUtf8().constData(), 0, -1, &error);
    if (!source) {
        const QString text = reader_detail::errorText(&error);
        zip_error_fini(&error);
        throwDamaged(text);
    }
    auto state = std::make_unique<TarlexArchive::State>(reader_detail::openArchive(source, error));
    TarlexContent content = reader_detail::readContent(state->source, withSqlite, false, state.get(), sections);
    content.archive = std::make_shared<const TarlexArchive>(std::move(state));
    return content;
}

TarlexContent readTarlex(const QByteArray& bytes, bool withSqlite)
{
    if (bytes.size() < 4 || bytes.at(0) != 'P' || bytes.at(1) != 'K')
        throw TarlexFileException(TarlexError::notTarlex);

    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source
        = zip_source_buffer_create(bytes.constData(), static_cast<zip_uint64_t>(bytes.size()), 0, &error);
    if (!source) {
        const QString text = reader_detail::errorText(&error);
        zip_error_fini(&error);
        throwDamaged(text);
    }
    reader_detail::ZipSource entries(reader_detail::openArchive(source, error));
    return reader_detail::readContent(entries, withSqlite, true, nullptr);
}

std::optional<TarlexManifest> readTarlexManifest(const QString& filePath)
{
    int code = 0;
    reader_detail::Archive archive(zip_open(filePath.toUtf8().constData(), ZIP_RDONLY, &code));
    if (!archive)
        return std::nullopt;
    const zip_int64_t index = zip_name_locate(archive.get(), TarlexPaths::manifest, 0);
    if (index < 0)
        return std::nullopt;
    try {
        qsizetype total = 0;
        const QByteArray bytes = reader_detail::readEntry(
            archive.get(), zip_uint64_t(index), QString::fromLatin1(TarlexPaths::manifest), total);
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
    reader_detail::MapSource source(entries);
    return reader_detail::readContent(source, !skipDatabase, true, nullptr);
}

} // namespace tarlex::backup
