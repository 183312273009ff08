#pragma once

// Builds one backup file: JSON sections deflated, images and the database stored as they are,
// each entry's SHA-256 recorded, and the manifest written last. Used by the backup job only,
// in this order: construct, add entries, finish. An archive that is not finished is
// discarded and leaves nothing at the output path.

#include "data/backup/tarlex_format.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

struct zip;
struct zip_source;

namespace tarlex::backup {

// The text of one JSON entry as it is made: spooled to a file beside the archive in chunks, its
// SHA-256 taken on the way, so that a section of any size costs one chunk of memory.
class JsonEntryText final {
public:
    ~JsonEntryText();
    JsonEntryText(const JsonEntryText&) = delete;
    JsonEntryText& operator=(const JsonEntryText&) = delete;

    // Text as it is (the caller writes valid compact JSON).
    void raw(std::string_view text);
    // One value, compact, with invalid UTF-8 replaced as the whole-section writer did.
    void value(const Json& value);

private:
    friend class TarlexZipWriter;
    struct State;
    explicit JsonEntryText(std::unique_ptr<State> state);
    void flush();
    // Writes what is buffered and closes the file; answers the text's SHA-256.
    QString close();
    std::unique_ptr<State> m_state;
};

class TarlexZipWriter final {
public:
    // Starts an archive that `finish` writes to `outputPath`; every entry is stamped with
    // `stampedAt` and the permissions rw-r--r--.
    TarlexZipWriter(const QString& outputPath, const QDateTime& stampedAt);
    ~TarlexZipWriter();
    TarlexZipWriter(const TarlexZipWriter&) = delete;
    TarlexZipWriter& operator=(const TarlexZipWriter&) = delete;

    // Compact JSON in UTF-8, deflated.
    void addJson(const QString& path, const Json& object);
    // The same for a JSON entry too large to hold: `write` makes its text piece by piece, which
    // is spooled to "<output>.<entry name>" beside the archive and deflated from there when the
    // archive is written. The spooled file goes once the archive is written or discarded.
    void addJsonText(const QString& path, const std::function<void(JsonEntryText&)>& write);
    // The bytes as they are, stored without compression.
    void addRaw(const QString& path, const QByteArray& bytes);
    // The file at `filePath` as "db/tarlex.sqlite", stored and copied from the file when the
    // archive is written (never held in memory); `hash` is the caller's SHA-256 of that file.
    void addStream(const QString& filePath, const QString& hash);

    // Image reference to archive path, filled by the caller as it adds each image.
    std::vector<std::pair<QString, QString>>& imageEntries() { return m_imageEntries; }
    std::vector<std::pair<QString, QString>> imageIndex() const { return m_imageEntries; }
    // Entry path to SHA-256 hex of every entry added so far, in the order added.
    const TarlexFiles& hashes() const { return m_hashes; }

    // Adds the image index (when an image was added), hands the entry hashes sorted by path
    // to `manifestFor`, adds its manifest as "manifest.json" (indented by two spaces) and
    // writes the archive. Errors of the encoder or the file throw StateError.
    TarlexManifest finish(const std::function<TarlexManifest(const TarlexFiles&)>& manifestFor);

private:
    enum class Compression { deflate, store };
    void addBuffer(const QString& path, const QByteArray& bytes, Compression compression);
    void addSource(const QString& path, zip_source* source, Compression compression);
    [[noreturn]] void fail() const;

    zip* m_archive = nullptr;
    QString m_outputPath;
    QDateTime m_stampedAt;
    TarlexFiles m_hashes;
    std::vector<std::pair<QString, QString>> m_imageEntries;
    // The spooled texts of JSON entries, read by the encoder when the archive is written.
    std::vector<QString> m_spooled;
};

} // namespace tarlex::backup
