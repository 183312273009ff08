#pragma once

// The backup file: one ZIP archive with a manifest, the JSON sections of the store's data, the
// product images and a scrubbed copy of the database. This is format code only: it knows no
// database, folder or screen. The reader works from the file (or from bytes in memory), one
// entry at a time, and writes nothing but the database entry into the file its caller names, so
// an entry's path is only ever a key, never a place on disk.

#include "core/errors.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QRegularExpression;

namespace tarlex::backup {

using Json = nlohmann::ordered_json;

inline constexpr int kTarlexFormatVersion = 1;

// The fixed entry paths of a backup file.
namespace TarlexPaths {
inline constexpr const char* manifest = "manifest.json";
inline constexpr const char* store = "data/store.json";
inline constexpr const char* catalog = "data/catalog.json";
inline constexpr const char* customers = "data/customers.json";
inline constexpr const char* sales = "data/sales.json";
inline constexpr const char* imageIndex = "images/index.json";
inline constexpr const char* database = "db/tarlex.sqlite";
} // namespace TarlexPaths

// The reader's failure kinds, in the order the screens map them to messages.
enum class TarlexError { notTarlex, tooNew, damaged };

QString tarlexErrorName(TarlexError kind);

// The reader's one failure. The detail is internal (logs, diagnosis); screens show the
// message of the kind only. The text form is "TarlexFileException(<kind>[: <detail>])".
// Inside the class, the bare name TarlexError is its base: the kind is named in full.
class TarlexFileException : public tarlex::TarlexError {
public:
    explicit TarlexFileException(backup::TarlexError kind, std::optional<QString> detail = std::nullopt);

    backup::TarlexError kind() const noexcept { return m_kind; }
    const std::optional<QString>& detail() const noexcept { return m_detail; }

private:
    backup::TarlexError m_kind;
    std::optional<QString> m_detail;
};

// Throws the "damaged" TarlexFileException with `detail` (which part of the file).
[[noreturn]] void throwDamaged(const QString& detail);

// Entry path to SHA-256 hex, in the order given (a written manifest sorts it by path).
using TarlexFiles = std::vector<std::pair<QString, QString>>;
// Count name to number, in the order given.
using TarlexCounts = std::vector<std::pair<QString, int64_t>>;
// Entry path to the entry's bytes; a later entry of the same path replaces an earlier one.
using TarlexEntries = std::map<QString, QByteArray>;

struct TarlexManifest {
    int64_t formatVersion = kTarlexFormatVersion;
    QString kind = QStringLiteral("full");
    QString source = QStringLiteral("app");
    std::optional<QString> appVersion;
    std::optional<int64_t> dbSchemaVersion;
    std::optional<QString> mode;
    QString storeId;
    std::optional<QString> organizationId;
    QString storeName;
    QString primaryCurrencyCode;
    QDateTime createdAt; // UTC
    TarlexCounts counts;
    bool partialHistory = false;
    TarlexFiles files;

    // Validates a manifest read from a file; fails only with TarlexFileException.
    static TarlexManifest fromJson(const Json& value);
    // The fifteen keys in their fixed order; keys without a value are written as null.
    Json toJson() const;
    // The count under `key`, 0 when there is none.
    int64_t count(const QString& key) const;
};

// A backup file kept open after readTarlexFile checked it: its images and its database are read
// from it one entry at a time when they are needed, instead of being held in memory. Reads are
// serialised, so the content that holds it may be used from one thread after another.
class TarlexArchive {
public:
    struct State;
    explicit TarlexArchive(std::unique_ptr<State> state);
    ~TarlexArchive();
    TarlexArchive(const TarlexArchive&) = delete;
    TarlexArchive& operator=(const TarlexArchive&) = delete;

    // The bytes of an indexed image the archive holds, checked against the manifest when it
    // lists the entry; none when there is no such entry or it no longer reads as it was checked.
    std::optional<QByteArray> image(const QString& archivePath) const;
    bool holdsImage(const QString& archivePath) const;
    // Whether the database entry was read and checked with the content.
    bool hasDatabase() const;
    // Whether the catalog's products were left in the file (TarlexSections::rowsStreamed).
    bool streamsProducts() const;
    // Hands each product row of the catalog entry to `each`, parsed one at a time as the entry
    // streams; `each` returning false stops it. Once the entry was read to its end its SHA-256
    // is compared with the manifest's: a mismatch (after the rows) or text that no longer parses
    // fails with the "damaged" TarlexFileException. Holds the archive for the whole read.
    void forEachProduct(const std::function<bool(Json&& row)>& each) const;
    // Streams the database entry into `filePath` in chunks, its SHA-256 taken on the way and
    // compared with the manifest's once the entry is complete; a mismatch or an entry that no
    // longer reads fails with the "damaged" TarlexFileException, and the file is deleted then.
    void writeDatabase(const QString& filePath) const;

private:
    std::unique_ptr<State> m_state;
};

// What the reader hands back. The store and sales sections are checked, not returned.
struct TarlexContent {
    TarlexManifest manifest;
    Json catalog = Json::object();
    Json customers = Json::object();
    // Image reference to archive path, in the order of the image index.
    std::vector<std::pair<QString, QString>> imagePaths;
    // Archive path to bytes, for the indexed images the archive holds, when the content was read
    // from bytes in memory (readTarlex); from a file they stay in `archive`.
    std::map<QString, QByteArray> images;
    // "db/tarlex.sqlite", only when asked for and present, and read from bytes in memory.
    std::optional<QByteArray> sqlite;
    // The file the content was read from (readTarlexFile); none for bytes in memory.
    std::shared_ptr<const TarlexArchive> archive;

    // The archive path of a reference's image, none when the index does not name it.
    std::optional<QString> imagePathOf(const QString& reference) const;
    // The bytes of the image at `archivePath`: from `images`, else read from the file.
    std::optional<QByteArray> image(const QString& archivePath) const;
    // Whether there are bytes for the image at `archivePath` (in memory or in the file).
    bool holdsImage(const QString& archivePath) const;
    // Whether the database came with the content (in memory, or checked in the file).
    bool hasDatabase() const;
    // Writes the database to `filePath`: the bytes in memory, or streamed from the file with
    // its SHA-256 checked (see TarlexArchive::writeDatabase). Fails with StateError when the
    // content has no database or the file cannot be written.
    void writeDatabase(const QString& filePath) const;
    // listOf the section's value under `key`.
    static std::vector<Json> rows(const Json& section, const char* key);
    // The catalog's product rows in the file's order, one at a time: from `catalog`, or
    // streamed from the file when they were left there (TarlexSections::rowsStreamed); see
    // TarlexArchive::forEachProduct. `each` returning false stops.
    void forEachProduct(const std::function<bool(Json&& row)>& each) const;
};

// SHA-256 as 64 lower-case hex digits.
QString sha256Hex(const QByteArray& bytes);
// "images/" + SHA-1 of the reference's UTF-8 bytes (40 lower-case hex digits) + "." + extension.
QString imageArchivePath(const QString& reference, const QString& extension);
// The compiled pattern of the paths a backup file may hold, built once.
const QRegularExpression& tarlexAllowedPath();
bool isTarlexAllowedPath(const QString& path);
// The elements of a JSON list that are objects, in order; an empty list for anything else.
std::vector<Json> listOf(const Json& value);

// What the reader makes of the catalog and customers sections: parsed into the content, or only
// checked to be JSON objects in UTF-8 without building them in memory (a restore, which takes
// the database and never looks at them; the content's sections stay empty then).
// `rowsStreamed`: parsed, but the catalog without its products, which are checked as the
// section streams past and read again one row at a time when asked (TarlexContent::
// forEachProduct), so that a catalogue of any size is never held in memory whole.
enum class TarlexSections { parsed, checkedOnly, rowsStreamed };

// The backup file at `filePath`, read entry by entry: the manifest, every entry it lists checked
// against its SHA-256 as a stream (the database only `withSqlite`), the JSON sections read one
// after the other. Images and the database are not loaded: the content keeps the file open in
// its `archive` and reads them from there. Touches no database, so that a caller may run it on a
// worker; fails only with TarlexFileException (a file that cannot be opened is "damaged").
TarlexContent readTarlexFile(
    const QString& filePath, bool withSqlite = false, TarlexSections sections = TarlexSections::parsed);
// The same checks on a file held in memory, whose images (and database, `withSqlite`) come back
// as bytes; for callers that only have the bytes (tests, fuzzing).
TarlexContent readTarlex(const QByteArray& bytes, bool withSqlite = false);
// The manifest of the backup file at `filePath`, read from the archive's directory without
// loading the rest; none when the file is no ZIP, has no manifest or an invalid one.
std::optional<TarlexManifest> readTarlexManifest(const QString& filePath);
// The checks and the result from a map of entries; `skipDatabase` leaves the database out of
// the hash check and of the result.
TarlexContent readTarlexFiles(const TarlexEntries& entries, bool skipDatabase);

} // namespace tarlex::backup
