/*
 * Builds small backup archives in a temporary folder, damages them in chosen ways and checks what
 * the readers answer, then tests the manifest, the writer and the path rules by themselves. Most
 * archives start as a list of named byte entries that is hashed into a manifest, altered, zipped
 * and handed to the reader of bytes or the reader of files. A refusal arrives as an exception,
 * which is turned into a value so that a table of cases can compare its kind and its detail. The
 * helpers keep the manifest as the last entry of the sample list, and several tests rely on that
 * when they rewrite it.
 */
#include "core/errors.h"
#include "data/backup/tarlex_format.h"
#include "data/backup/tarlex_zip_writer.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <zip.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tarlex::backup {
namespace tarlex_format_test {
namespace {

using Entries = std::vector<std::pair<std::string, QByteArray>>;

QByteArray utf8(const Json& value, int indent = -1)
{
    return QByteArray::fromStdString(value.dump(indent));
}

// Forty letters "a" are also forty lower-case hex digits, so this path has the allowed shape of an
// image name. It is not the hash of "local/a.png"; only the index entry in the samples ties that
// reference to it.
const QString kImage = QStringLiteral("images/") + QString(40, QLatin1Char('a')) + QStringLiteral(".png");

// A ZIP of the given entries exactly as named, deflated, read back into memory.
QByteArray zipOf(const Entries& entries)
{
    // libzip is given a path here, so the archive passes through a temporary folder. The QFile
    // below is declared after the folder and therefore closed before the folder is removed.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("any.zip"));
    int code = 0;
    zip_t* archive = zip_open(path.toUtf8().constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    EXPECT_NE(archive, nullptr);
    for (const auto& [name, bytes] : entries) {
        // The final 0 leaves the buffer with the caller, and libzip reads it only in zip_close.
        // The entries must therefore live and stay unchanged until the archive is closed.
        zip_source_t* source = zip_source_buffer(archive, bytes.constData(), zip_uint64_t(bytes.size()), 0);
        // With ZIP_FL_OVERWRITE a name given twice replaces the earlier entry instead of failing,
        // so an archive made here holds one entry for each name.
        EXPECT_GE(zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE), 0);
    }
    // The archive is written at this point and not before, so reading the file has to wait for it.
    EXPECT_EQ(zip_close(archive), 0);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

// A manifest that passes validation, as the starting point for cases that spoil one value. Its
// "files" object is empty: sampleEntries fills it with real hashes, while the manifest tests use
// it without an archive.
Json validManifest()
{
    return Json::parse(R"({"format":"tarlex","formatVersion":1,"kind":"full","source":"app","appVersion":"2.1.0+7",
        "dbSchemaVersion":22,"mode":"offline","storeId":"s1","organizationId":null,"storeName":"Dukan",
        "primaryCurrencyCode":"IQD","createdAt":"2026-03-01T10:15:30.250Z","counts":{"products":2},
        "partialHistory":false,"files":{}})");
}

// The usual sections, a database and an image, with a manifest listing every entry but those
// in `unlisted`; `change` may alter the entries after the hashes were taken.
Entries sampleEntries(const std::vector<std::string>& unlisted = {}, const std::function<void(Entries&)>& change = {},
    Json manifest = validManifest())
{
    // The lengths 14 and 20 are given by hand: the database text has a zero byte after "SQLite
    // format 3" (15 characters, the zero, then "rest"), and without a length the array would end
    // there. The 5 among the products is no object, so this catalog has three elements but only
    // two rows.
    Entries entries {
        { "data/store.json", utf8({ { "store", { { "id", "s1" } } } }) },
        { "data/catalog.json", utf8({ { "products", Json::array({ { { "id", "p1" } }, 5, { { "id", "p2" } } }) } }) },
        { "data/customers.json", utf8({ { "customers", Json::array() } }) },
        { "data/sales.json", utf8({ { "orders", Json::array() } }) },
        { kImage.toStdString(), QByteArray("\x89PNG0123456789", 14) },
        { "images/index.json", utf8({ { "local/a.png", kImage.toStdString() } }) },
        { "db/tarlex.sqlite", QByteArray("SQLite format 3\0rest", 20) },
    };
    Json files = Json::object();
    // Hashes are taken from the undamaged bytes. An entry named in `unlisted` gets none, so a
    // later change to it is not stopped by the checksum and reaches the check behind it, such as
    // the JSON parser.
    for (const auto& [name, bytes] : entries) {
        if (std::find(unlisted.begin(), unlisted.end(), name) == unlisted.end())
            files[name] = sha256Hex(bytes).toStdString();
    }
    manifest["files"] = files;
    // This runs after hashing, so that a change shows as a wrong checksum, and before the manifest
    // is added, so the callback sees no "manifest.json" in the list. A test that wants to alter
    // the manifest does so on the returned entries.
    if (change)
        change(entries);
    // The manifest goes last. Callers reach it with entries.back() or drop it with pop_back(), so
    // nothing may be appended after it here.
    entries.emplace_back("manifest.json", utf8(manifest, 2));
    return entries;
}

// Puts new bytes in place without touching the manifest or the order of the entries, so the listed
// hash stays that of the old bytes. A name that is not in the list changes nothing.
void replaceEntry(Entries& entries, const std::string& name, const QByteArray& bytes)
{
    for (auto& entry : entries) {
        if (entry.first == name)
            entry.second = bytes;
    }
}

// Only the entry goes; if the manifest lists it, it still does, which is how the cases for a
// listed but missing entry are made.
void removeEntry(Entries& entries, const std::string& name)
{
    std::erase_if(entries, [&](const auto& entry) { return entry.first == name; });
}

// What a refused read said. A detail that is absent differs from one that is empty, and the reader
// tests compare the two as different.
struct Failure {
    TarlexError kind;
    std::optional<QString> detail;
};

// Turns a refusal into a value, and gives none when the read ran to its end. Only
// TarlexFileException is caught: any other exception leaves the function and fails the test.
std::optional<Failure> failureOf(const std::function<void()>& read)
{
    try {
        read();
    } catch (const TarlexFileException& e) {
        return Failure { e.kind(), e.detail() };
    }
    return std::nullopt;
}

TEST(TarlexReader, RefusesWhatIsNoBackupAndNamesTheDamageOfOneThatIs)
{
    struct Case {
        const char* name;
        // A function rather than the bytes, so that each archive is built inside the loop under
        // its own trace and a failure while zipping is reported with the name of the case.
        std::function<QByteArray()> bytes;
        bool withSqlite;
        TarlexError kind;
        std::optional<QString> detail; // none: no detail; "*": any text
    };
    const QString any = QStringLiteral("*");
    // The cases separate two answers. Input that does not look like a backup, such as plain text,
    // a three-byte stub or a ZIP without a usable manifest, is notTarlex; input that begins like a
    // ZIP but cannot be opened, or has a good manifest and bad contents, is damaged.
    const std::vector<Case> cases {
        { "empty input", [] { return QByteArray(); }, false, TarlexError::notTarlex, std::nullopt },
        { "three bytes P K", [] { return QByteArray("PK\x03"); }, false, TarlexError::notTarlex, std::nullopt },
        { "a text file", [] { return QByteArray("Hello, backup\n"); }, false, TarlexError::notTarlex, std::nullopt },
        { "P K but no zip", [] { return QByteArray("PK\x05\x06 nothing of a zip here"); }, false, TarlexError::damaged,
            any },
        { "an ordinary zip without manifest",
            [] {
                return zipOf({ { "readme.txt", "hi" } });
            },
            false, TarlexError::notTarlex, std::nullopt },
        { "a manifest that is no JSON",
            [] {
                // The store section beside it makes no difference: a manifest that cannot be
                // parsed leaves nothing that marks the archive as a backup, so the answer is
                // notTarlex and not damaged.
                return zipOf({ { "manifest.json", "{\"format\":" }, { "data/store.json", "{}" } });
            },
            false, TarlexError::notTarlex, std::nullopt },
        { "a newer format",
            [] {
                // Every other key and every section is absent, yet the answer is tooNew. The
                // version has to be judged before anything else is demanded, since a newer format
                // may have other keys.
                return zipOf({ { "manifest.json", R"({"format":"tarlex","formatVersion":2})" } });
            },
            false, TarlexError::tooNew, std::nullopt },
        { "one changed byte of the catalog",
            [] {
                return zipOf(sampleEntries({}, [](Entries& e) {
                    // The new catalog is valid JSON with a product list, so nothing but the
                    // checksum can refuse it.
                    replaceEntry(e, "data/catalog.json", utf8({ { "products", Json::array({ 6 }) } }));
                }));
            },
            false, TarlexError::damaged, QStringLiteral("Prüfsumme: data/catalog.json") },
        { "a listed entry missing",
            [] { return zipOf(sampleEntries({}, [](Entries& e) { removeEntry(e, "data/customers.json"); })); }, false,
            TarlexError::damaged, QStringLiteral("fehlt: data/customers.json") },
        { "no store section and none listed",
            [] {
                // The entry is taken out of the manifest as well as the archive, so no listing
                // asks for it. The reader must demand the store section by itself and report it in
                // the same words as a listed entry that is missing.
                return zipOf(
                    sampleEntries({ "data/store.json" }, [](Entries& e) { removeEntry(e, "data/store.json"); }));
            },
            false, TarlexError::damaged, QStringLiteral("fehlt: data/store.json") },
        { "a section that is no JSON object",
            [] {
                // The text is valid JSON but an array. Leaving the section out of the manifest
                // keeps the checksum from answering first; the detail is then the bare path,
                // without the "Prüfsumme: " prefix.
                return zipOf(sampleEntries(
                    { "data/customers.json" }, [](Entries& e) { replaceEntry(e, "data/customers.json", "[1, 2]"); }));
            },
            false, TarlexError::damaged, QStringLiteral("data/customers.json") },
        { "a section that is no UTF-8",
            [] {
                // The bytes ff and fe occur nowhere in UTF-8. They are written as raw text because
                // they have to reach the reader unaltered, and the section is unlisted for the
                // same reason as in the case above.
                return zipOf(sampleEntries({ "data/customers.json" },
                    [](Entries& e) { replaceEntry(e, "data/customers.json", "{\"a\":\"\xff\xfe\"}"); }));
            },
            false, TarlexError::damaged, QStringLiteral("data/customers.json") },
        { "a damaged database read with it",
            [] {
                // Refused because the database is asked for here; a spoiled database in a read
                // that does not ask for it is accepted, as the next test shows.
                return zipOf(
                    sampleEntries({}, [](Entries& e) { replaceEntry(e, "db/tarlex.sqlite", "SQLite broken"); }));
            },
            true, TarlexError::damaged, QStringLiteral("Prüfsumme: db/tarlex.sqlite") },
        { "a missing database read with it",
            [] { return zipOf(sampleEntries({}, [](Entries& e) { removeEntry(e, "db/tarlex.sqlite"); })); }, true,
            TarlexError::damaged, QStringLiteral("fehlt: db/tarlex.sqlite") },
        { "a manifest listing a path that climbs out",
            [] {
                Json manifest = validManifest();
                Entries entries = sampleEntries();
                // The hash is well formed, 64 hex digits, and the entry is added to the archive
                // below, so only the path can be at fault. The detail joins "manifest.files." and
                // "../evil.json", which gives the three dots in the expected text.
                manifest["files"] = { { "../evil.json", std::string(64, 'a') } };
                replaceEntry(entries, "manifest.json", utf8(manifest));
                entries.emplace_back("../evil.json", "{}");
                return zipOf(entries);
            },
            false, TarlexError::damaged, QStringLiteral("manifest.files.../evil.json") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray bytes = c.bytes();
        const std::optional<Failure> failure = failureOf([&] { readTarlex(bytes, c.withSqlite); });
        // The failure is read through the optional below, so a case that was wrongly accepted ends
        // the test here.
        ASSERT_TRUE(failure.has_value());
        EXPECT_EQ(failure->kind, c.kind);
        // A detail that comes from the ZIP library's own wording is not fixed, so for such a case
        // it only has to be present and not empty. A case that expects no detail holds nullopt,
        // which is not equal to "*" and goes to the exact comparison.
        if (c.detail == any) {
            EXPECT_TRUE(failure->detail.has_value() && !failure->detail->isEmpty());
        } else {
            EXPECT_EQ(failure->detail, c.detail);
        }
    }
}

// The counterpart of the refusals: each case leaves out, spoils or adds something the read does
// not depend on, and the same contents must come back.
TEST(TarlexReader, ReadsAGoodFileAndPassesOverWhatItDoesNotNeed)
{
    struct Case {
        const char* name;
        std::function<void(Entries&)> change;
        bool withSqlite;
    };
    const std::vector<Case> cases {
        { "as written, with the database", {}, true },
        { "a damaged database read without it", [](Entries& e) { replaceEntry(e, "db/tarlex.sqlite", "garbage"); },
            false },
        { "no sales section, listed nowhere",
            [](Entries& e) {
                // The section has to leave the manifest too, or it would be reported as a listed
                // entry that is missing. Afterwards the file is good, so sales are optional where
                // store, catalog and customers are not tested to be.
                removeEntry(e, "data/sales.json");
                Json manifest = Json::parse(e.back().second.toStdString());
                manifest["files"].erase("data/sales.json");
                e.back().second = utf8(manifest);
            },
            true },
        { "entries outside the allowed paths, absolute, climbing or unknown",
            [](Entries& e) {
                // These follow the manifest in the archive and are not listed in it. They must be
                // passed over without an error, and the manifest must still be found although it
                // is no longer the last entry.
                e.emplace_back("/etc/passwd-copy", "x");
                e.emplace_back("../../outside.json", "{}");
                e.emplace_back("data/extra.json", "{}");
                e.emplace_back("readme.txt", "hello");
            },
            true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Entries entries = sampleEntries();
        // The first case has an empty function, and calling an empty std::function throws. The
        // others see the finished list, manifest included, after the hashes were taken.
        if (c.change)
            c.change(entries);
        QTemporaryDir dir;
        const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        TarlexContent content = readTarlex(zipOf(entries), c.withSqlite);
        EXPECT_EQ(content.manifest.storeName, QStringLiteral("Dukan"));
        // The sample list is p1, 5, p2: the number is skipped and two rows remain. The test stops
        // here if that fails.
        ASSERT_EQ(TarlexContent::rows(content.catalog, "products").size(), 2u);
        EXPECT_EQ(content.imagePathOf(QStringLiteral("local/a.png")), kImage);
        EXPECT_EQ(content.images.at(kImage), QByteArray("\x89PNG0123456789", 14));
        EXPECT_EQ(content.sqlite.has_value(), c.withSqlite);
        if (c.withSqlite) {
            EXPECT_EQ(*content.sqlite, QByteArray("SQLite format 3\0rest", 20));
        }
        // The reader writes nothing anywhere, also not for climbing names.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
        // This is where the name "../../outside.json" would lead if it were resolved against the
        // working directory.
        EXPECT_FALSE(QFile::exists(QDir::current().absoluteFilePath(QStringLiteral("../../outside.json"))));
    }
}

TEST(TarlexReader, TheIndexDecidesWhichImagesComeBackAndTheManifestWhichAreChecked)
{
    const QString unlisted = QStringLiteral("images/") + QString(40, QLatin1Char('b')) + QStringLiteral(".jpg");
    const QString missing = QStringLiteral("images/") + QString(40, QLatin1Char('c')) + QStringLiteral(".webp");
    Entries entries = sampleEntries({}, [&](Entries& e) {
        // Of seven references three survive: the two whose path has the shape of an image name and
        // exists, and the one whose image is missing. Dropped are the index itself, the database,
        // a data section and the value that is a number.
        replaceEntry(e, "images/index.json",
            utf8({ { "local/a.png", kImage.toStdString() }, { "r-index", "images/index.json" },
                { "r-db", "db/tarlex.sqlite" }, { "r-outside", "data/store.json" }, { "r-number", 7 },
                { "r-unlisted", unlisted.toStdString() }, { "r-missing", missing.toStdString() } }));
        // Added after hashing, so the manifest has no hash for it. The reader still returns its
        // bytes, because the index refers to it.
        e.emplace_back(unlisted.toStdString(), "unlisted image");
    });
    // The index was changed after hashing: leave it out of the manifest.
    Json manifest = Json::parse(entries.back().second.toStdString());
    manifest["files"].erase("images/index.json");
    entries.back().second = utf8(manifest);

    const TarlexContent content = readTarlex(zipOf(entries));
    const std::vector<std::pair<QString, QString>> expected { { QStringLiteral("local/a.png"), kImage },
        { QStringLiteral("r-unlisted"), unlisted }, { QStringLiteral("r-missing"), missing } };
    // The surviving references keep the order of the index. A path without an entry stays in this
    // list, since only `images` tells whether its bytes were found.
    EXPECT_EQ(content.imagePaths, expected);
    EXPECT_EQ(content.images.size(), 2u);
    EXPECT_EQ(content.images.at(unlisted), QByteArray("unlisted image"));
    EXPECT_FALSE(content.images.contains(missing));
}

// Each case goes straight to fromJson, without an archive. The details show two stages: a key that
// is missing or of the wrong type is named, as in "manifest.storeId", while a value of the right
// type that is not acceptable gives plain "manifest". The version is the exception and is reported
// as "manifest" in both situations.
TEST(TarlexManifest, ValidatesInItsOrderAndTakesTheOptionalValuesLeniently)
{
    struct Case {
        const char* name;
        std::function<void(Json&)> change;
        TarlexError kind;
        QString detail;
    };
    // Both helpers return a function that captures its arguments by value, because it is called
    // long after the helper has returned.
    const auto erase = [](const char* key) { return [key](Json& m) { m.erase(key); }; };
    const auto set = [](const char* key, Json value) { return [key, value](Json& m) { m[key] = value; }; };
    const QString noDetail;
    const std::vector<Case> cases {
        { "no object", [](Json& m) { m = Json::array(); }, TarlexError::notTarlex, noDetail },
        { "another format", set("format", "zip"), TarlexError::notTarlex, noDetail },
        { "version 2 and nothing else",
            [](Json& m) {
                m = { { "format", "tarlex" }, { "formatVersion", 2 } };
            },
            TarlexError::tooNew, noDetail },
        { "version 1.5", set("formatVersion", 1.5), TarlexError::tooNew, noDetail },
        { "version 7", set("formatVersion", 7), TarlexError::tooNew, noDetail },
        { "version 1.0", set("formatVersion", 1.0), TarlexError::damaged, QStringLiteral("manifest") },
        { "version 0", set("formatVersion", 0), TarlexError::damaged, QStringLiteral("manifest") },
        { "version -1", set("formatVersion", -1), TarlexError::damaged, QStringLiteral("manifest") },
        { "version as text", set("formatVersion", "1"), TarlexError::damaged, QStringLiteral("manifest") },
        { "no version", erase("formatVersion"), TarlexError::damaged, QStringLiteral("manifest") },
        { "no kind, and a bad version",
            [](Json& m) {
                // Two faults at once, to fix the order: the missing kind is reported, so the
                // presence of the keys is checked before a version of 0 is refused.
                m.erase("kind");
                m["formatVersion"] = 0;
            },
            TarlexError::damaged, QStringLiteral("manifest.kind") },
        { "createdAt no text", set("createdAt", 5), TarlexError::damaged, QStringLiteral("manifest.createdAt") },
        { "createdAt no time", set("createdAt", "yesterday"), TarlexError::damaged, QStringLiteral("manifest") },
        { "kind other", set("kind", "partial"), TarlexError::damaged, QStringLiteral("manifest") },
        { "source other", set("source", "cloud"), TarlexError::damaged, QStringLiteral("manifest") },
        { "currency lower case", set("primaryCurrencyCode", "usd"), TarlexError::damaged, QStringLiteral("manifest") },
        { "currency of four letters", set("primaryCurrencyCode", "USDT"), TarlexError::damaged,
            QStringLiteral("manifest") },
        { "files missing", erase("files"), TarlexError::damaged, QStringLiteral("manifest.files") },
        { "image path in upper-case hex",
            set("files", { { "images/" + std::string(40, 'A') + ".png", std::string(64, '0') } }), TarlexError::damaged,
            QStringLiteral("manifest.files.images/") + QString(40, QLatin1Char('A')) + ".png" },
        { "a path such as other.txt", set("files", { { "other.txt", std::string(64, '0') } }), TarlexError::damaged,
            QStringLiteral("manifest.files.other.txt") },
        { "a path with a final line feed", set("files", { { "manifest.json\n", std::string(64, '0') } }),
            TarlexError::damaged, QStringLiteral("manifest.files.manifest.json\n") },
        { "a hash that is a number", set("files", { { "data/store.json", 5 } }), TarlexError::damaged,
            QStringLiteral("manifest.files.data/store.json") },
        { "no store id", erase("storeId"), TarlexError::damaged, QStringLiteral("manifest.storeId") },
        { "store name no text", set("storeName", Json()), TarlexError::damaged, QStringLiteral("manifest.storeName") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Json manifest = validManifest();
        c.change(manifest);
        const std::optional<Failure> failure = failureOf([&] { TarlexManifest::fromJson(manifest); });
        ASSERT_TRUE(failure.has_value());
        EXPECT_EQ(failure->kind, c.kind);
        // Here an absent detail and an empty one count as the same, so `noDetail` can stand for
        // the cases without one.
        EXPECT_EQ(failure->detail.value_or(QString()), c.detail);
    }

    // From here on, wrong optional values must not fail the manifest. Each is read as if it were
    // absent, because a backup remains restorable without them.
    Json lenient = validManifest();
    lenient["appVersion"] = 3;
    lenient["dbSchemaVersion"] = "22";
    lenient["mode"] = Json();
    lenient["organizationId"] = "org-1";
    // Only whole numbers are kept: 4 and -1 stay, while 2.5 and the text "3" are dropped. Asking
    // for the dropped orders afterwards gives 0.
    lenient["counts"] = { { "products", 4 }, { "orders", 2.5 }, { "images", "3" }, { "customers", -1 } };
    lenient["partialHistory"] = "true";
    // A time with an offset is converted: 13:15:30 at +03:00 is 10:15:30 in UTC, and the result
    // has to carry the UTC time spec as well as the right moment.
    lenient["createdAt"] = "2026-03-01T13:15:30+03:00";
    lenient["unknown"] = { 1, 2 };
    const TarlexManifest read = TarlexManifest::fromJson(lenient);
    EXPECT_EQ(read.appVersion, std::nullopt);
    EXPECT_EQ(read.dbSchemaVersion, std::nullopt);
    EXPECT_EQ(read.mode, std::nullopt);
    EXPECT_EQ(read.organizationId, QStringLiteral("org-1"));
    const TarlexCounts counts { { QStringLiteral("products"), 4 }, { QStringLiteral("customers"), -1 } };
    EXPECT_EQ(read.counts, counts);
    EXPECT_EQ(read.count(QStringLiteral("orders")), 0);
    EXPECT_FALSE(read.partialHistory);
    EXPECT_EQ(read.createdAt, QDateTime::fromString(QStringLiteral("2026-03-01T10:15:30Z"), Qt::ISODate));
    EXPECT_EQ(read.createdAt.timeSpec(), Qt::UTC);
}

TEST(TarlexManifest, WritesItsFifteenKeysInOrderAndReadsThemBack)
{
    // The mode and the organization id are left unset on purpose: they must be written as null
    // rather than left out, so that the count of keys stays fifteen.
    TarlexManifest manifest;
    manifest.appVersion = QStringLiteral("2.1.0+7");
    manifest.dbSchemaVersion = 22;
    manifest.storeId = QStringLiteral("s1");
    manifest.storeName = QStringLiteral("دكان");
    manifest.primaryCurrencyCode = QStringLiteral("IQD");
    manifest.createdAt = QDateTime::fromString(QStringLiteral("2026-03-01T13:15:30.250+03:00"), Qt::ISODate);
    manifest.counts = { { QStringLiteral("products"), 2 }, { QStringLiteral("images"), 0 } };
    manifest.files = { { QStringLiteral("data/catalog.json"), QString(64, QLatin1Char('1')) } };
    const Json json = manifest.toJson();
    // The keys are collected in the order of iteration. The expected order is not alphabetical, so
    // this holds only while the JSON type keeps the order of insertion.
    std::vector<std::string> keys;
    for (auto it = json.begin(); it != json.end(); ++it)
        keys.push_back(it.key());
    const std::vector<std::string> expected { "format", "formatVersion", "kind", "source", "appVersion",
        "dbSchemaVersion", "mode", "storeId", "organizationId", "storeName", "primaryCurrencyCode", "createdAt",
        "counts", "partialHistory", "files" };
    EXPECT_EQ(keys, expected);
    EXPECT_TRUE(json["mode"].is_null());
    EXPECT_TRUE(json["organizationId"].is_null());
    EXPECT_EQ(json["createdAt"], "2026-03-01T10:15:30.250Z");

    // Writing the manifest again and comparing the JSON covers every written key at once,
    // including the Arabic store name and the milliseconds of the time.
    const TarlexManifest back = TarlexManifest::fromJson(json);
    EXPECT_EQ(back.toJson(), json);
}

struct WrittenEntry {
    std::string name;
    zip_uint16_t method;
    mode_t mode;
};

// Lists the entries in the order of the archive's directory, with their compression method and
// file mode, read through libzip and not through the project's own reader.
std::vector<WrittenEntry> entriesOf(const QString& path)
{
    int code = 0;
    zip_t* archive = zip_open(path.toUtf8().constData(), ZIP_RDONLY, &code);
    EXPECT_NE(archive, nullptr);
    std::vector<WrittenEntry> entries;
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        zip_stat_t stat;
        zip_stat_index(archive, zip_uint64_t(i), 0, &stat);
        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        zip_file_get_external_attributes(archive, zip_uint64_t(i), 0, &system, &attributes);
        // The name belongs to the archive and is copied into a std::string before the archive is
        // discarded. The Unix mode stands in the upper 16 bits of the external attributes:
        // 0x81A40000 shifted by 16 is 0x81A4, which is octal 0100644, a regular file with
        // rw-r--r--.
        entries.push_back({ stat.name, stat.comp_method, mode_t(attributes >> 16) });
    }
    zip_discard(archive);
    return entries;
}

TEST(TarlexZipWriter, WritesEntriesInOrderWithTheirCompressionAndASortedManifest)
{
    QTemporaryDir dir;
    const QString database = dir.filePath(QStringLiteral("snapshot.sqlite"));
    {
        // The inner scope closes the file, so all 300000 bytes are on disk before the writer
        // streams them.
        QFile file(database);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(300000, 'd'));
    }
    const QByteArray databaseBytes(300000, 'd');
    const QString output = dir.filePath(QStringLiteral("out.tarlex"));
    const QDateTime at = QDateTime::fromString(QStringLiteral("2026-03-01T10:15:30Z"), Qt::ISODate);

    for (const bool withImage : { true, false }) {
        SCOPED_TRACE(withImage ? "with an image" : "without images");
        // Both rounds write to the same path, so the second also shows that nothing of the first
        // archive remains: its list of names must come out without the image and the index.
        TarlexZipWriter writer(output, at);
        writer.addJson(QStringLiteral("data/store.json"), { { "store", { { "name", "دكان" } } } });
        writer.addJson(QStringLiteral("data/catalog.json"), { { "products", Json::array() } });
        writer.addJson(QStringLiteral("data/customers.json"), { { "customers", Json::array() } });
        writer.addJson(QStringLiteral("data/sales.json"), { { "orders", Json::array() } });
        if (withImage) {
            // The two calls belong together: the list feeds "images/index.json", which appears
            // only in the round that fills it, and addRaw writes the image itself.
            writer.imageEntries().emplace_back(QStringLiteral("local/a.png"), kImage);
            writer.addRaw(kImage, QByteArray("\x89PNG image bytes"));
        }
        // The hash comes from the caller and is passed on to the manifest. The entry is called
        // "db/tarlex.sqlite" whatever the source file is named.
        writer.addStream(database, sha256Hex(databaseBytes));
        TarlexFiles handed;
        // The manifest can only be made once all hashes are known, so finish hands them to this
        // callback and writes the manifest it returns as the last entry. The copy in `handed` is
        // for the checks below.
        writer.finish([&](const TarlexFiles& files) {
            handed = files;
            TarlexManifest manifest;
            manifest.storeId = QStringLiteral("s1");
            manifest.storeName = QStringLiteral("Dukan");
            manifest.primaryCurrencyCode = QStringLiteral("IQD");
            manifest.createdAt = at;
            manifest.files = files;
            return manifest;
        });

        // The files reach the callback sorted by path, which is not the order in which they were
        // written; the two expected lists below keep these apart.
        std::vector<std::string> paths;
        for (const auto& [path, hash] : handed)
            paths.push_back(path.toStdString());
        std::vector<std::string> sorted { "data/catalog.json", "data/customers.json", "data/sales.json",
            "data/store.json", "db/tarlex.sqlite" };
        std::vector<std::string> order { "data/store.json", "data/catalog.json", "data/customers.json",
            "data/sales.json" };
        if (withImage) {
            // By code unit: every hex digit comes before the "i" of "index".
            sorted.push_back(kImage.toStdString());
            sorted.push_back("images/index.json");
            order.push_back(kImage.toStdString());
        }
        order.push_back("db/tarlex.sqlite");
        if (withImage)
            order.push_back("images/index.json");
        order.push_back("manifest.json");
        EXPECT_EQ(paths, sorted);

        const std::vector<WrittenEntry> written = entriesOf(output);
        std::vector<std::string> names;
        for (const WrittenEntry& entry : written) {
            names.push_back(entry.name);
            // The database here is one repeated byte and would shrink to almost nothing, yet it
            // must be stored. The choice therefore depends on the kind of entry and not on how
            // well it compresses.
            const bool stored = entry.name == "db/tarlex.sqlite" || entry.name == kImage.toStdString();
            EXPECT_EQ(entry.method, stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE) << entry.name;
            EXPECT_EQ(entry.mode, mode_t(0100644)) << entry.name;
        }
        EXPECT_EQ(names, order);

        QFile file(output);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // Reading with the database compares each listed hash again, so the read succeeds only if
        // the hashes handed to the manifest match the written bytes.
        const TarlexContent content = readTarlex(file.readAll(), true);
        EXPECT_EQ(content.sqlite, databaseBytes);
        EXPECT_EQ(content.imagePaths.size(), withImage ? 1u : 0u);
        EXPECT_EQ(content.manifest.files, handed);
    }
}

// Writes the bytes to a file in the folder, replacing one of the same name, and returns its path.
// The file is closed on return, so a reader opened afterwards sees all of it.
QString fileOf(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

// The reader of a file on disk says of each damage what the reader of bytes says, also for a
// file cut short anywhere and with sections only checked (a restore), and writes nothing while
// reading.
TEST(TarlexFileReader, RefusesWhatTheReaderOfBytesRefusesAndAFileCutShort)
{
    QTemporaryDir dir;
    // The cut cases below start from this good archive. A ZIP keeps its directory at the end, so
    // any cut damages it; the first bytes still say ZIP, which makes the answer damaged and not
    // notTarlex.
    const QByteArray good = zipOf(sampleEntries());
    struct Case {
        const char* name;
        QByteArray bytes;
        bool withSqlite;
        TarlexError kind;
        std::optional<QString> detail; // "*": any text
    };
    const QString any = QStringLiteral("*");
    const std::vector<Case> cases {
        { "an empty file", QByteArray(), false, TarlexError::notTarlex, std::nullopt },
        { "a text file", QByteArray("Hello, backup\n"), false, TarlexError::notTarlex, std::nullopt },
        { "P K but no zip", QByteArray("PK\x05\x06 nothing of a zip here"), false, TarlexError::damaged, any },
        { "an ordinary zip without manifest", zipOf({ { "readme.txt", "hi" } }), false, TarlexError::notTarlex,
            std::nullopt },
        { "one changed byte of the catalog",
            zipOf(sampleEntries({},
                [](Entries& e) {
                    replaceEntry(e, "data/catalog.json", utf8({ { "products", Json::array({ 6 }) } }));
                })),
            false, TarlexError::damaged, QStringLiteral("Prüfsumme: data/catalog.json") },
        { "a changed image", zipOf(sampleEntries({}, [](Entries& e) { replaceEntry(e, kImage.toStdString(), "x"); })),
            false, TarlexError::damaged, QStringLiteral("Prüfsumme: ") + kImage },
        { "a listed entry missing", zipOf(sampleEntries({}, [](Entries& e) { removeEntry(e, "data/customers.json"); })),
            false, TarlexError::damaged, QStringLiteral("fehlt: data/customers.json") },
        { "a section that is no JSON object",
            zipOf(sampleEntries(
                { "data/customers.json" }, [](Entries& e) { replaceEntry(e, "data/customers.json", "[1, 2]"); })),
            false, TarlexError::damaged, QStringLiteral("data/customers.json") },
        { "a section nested deeper than any record",
            zipOf(sampleEntries({ "data/customers.json" },
                [](Entries& e) {
                    // Valid JSON with 300 arrays inside one another, refused for its depth alone.
                    // The section is unlisted, so that the checksum does not answer first.
                    replaceEntry(e, "data/customers.json",
                        QByteArray("{\"a\":") + QByteArray(300, '[') + QByteArray(300, ']') + "}");
                })),
            false, TarlexError::damaged, QStringLiteral("data/customers.json") },
        { "a damaged database read with it",
            zipOf(sampleEntries({}, [](Entries& e) { replaceEntry(e, "db/tarlex.sqlite", "SQLite broken"); })), true,
            TarlexError::damaged, QStringLiteral("Prüfsumme: db/tarlex.sqlite") },
        { "a missing database read with it",
            zipOf(sampleEntries({}, [](Entries& e) { removeEntry(e, "db/tarlex.sqlite"); })), true,
            TarlexError::damaged, QStringLiteral("fehlt: db/tarlex.sqlite") },
        { "cut short by one byte", good.left(good.size() - 1), true, TarlexError::damaged, any },
        { "cut short in its middle", good.left(good.size() / 2), true, TarlexError::damaged, any },
        { "cut short after its first entry's header", good.left(40), true, TarlexError::damaged, any },
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = fileOf(dir, QStringLiteral("case-%1.tarlex").arg(++n), c.bytes);
        // The three ways of reading sections must give the same kind and detail. A read that keeps
        // nothing still has to notice a section that is no object or is nested too deeply.
        for (const TarlexSections sections :
            { TarlexSections::parsed, TarlexSections::checkedOnly, TarlexSections::rowsStreamed }) {
            SCOPED_TRACE(sections == TarlexSections::parsed   ? "sections parsed"
                    : sections == TarlexSections::checkedOnly ? "sections checked only"
                                                              : "products streamed");
            // Taken anew for each read, because every case adds its own file to the folder.
            const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
            const std::optional<Failure> failure = failureOf([&] { readTarlexFile(path, c.withSqlite, sections); });
            ASSERT_TRUE(failure.has_value());
            EXPECT_EQ(failure->kind, c.kind);
            if (c.detail == any) {
                EXPECT_TRUE(failure->detail.has_value() && !failure->detail->isEmpty());
            } else {
                EXPECT_EQ(failure->detail, c.detail);
            }
            EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
        }
    }
    // A file that is not there (or cannot be opened) is no readable backup either.
    const std::optional<Failure> gone
        = failureOf([&] { readTarlexFile(dir.filePath(QStringLiteral("gone.tarlex")), true); });
    ASSERT_TRUE(gone.has_value());
    EXPECT_EQ(gone->kind, TarlexError::damaged);
}

// From a file, the content holds no image and no database in memory: each is read from the
// file when asked for, the database streamed into the file its caller names and checked
// against the manifest on the way; a file changed since it was read gives no image and no
// database, and leaves no half-written file behind.
TEST(TarlexFileReader, ReadsTheImagesAndTheDatabaseFromTheFileWhenTheyAreNeeded)
{
    QTemporaryDir dir;
    // A database entry of a megabyte that does not compress (so it is stored as it is), so that
    // reading it again reads the file, not what the stream buffered of it.
    QByteArray noise(1 << 20, '\0');
    // The fixed seed gives the same bytes in every run. The length counts 32-bit words: 1048576
    // bytes are 262144 of them.
    QRandomGenerator(72).fillRange(reinterpret_cast<quint32*>(noise.data()), noise.size() / 4);
    const QByteArray database = QByteArray("SQLite format 3\0", 16) + noise;
    Entries entries = sampleEntries();
    replaceEntry(entries, "db/tarlex.sqlite", database);
    Json manifest = Json::parse(entries.back().second.toStdString());
    // sampleEntries hashed the short sample database, so the listed hash has to be renewed, or the
    // read would fail on its checksum.
    manifest["files"]["db/tarlex.sqlite"] = sha256Hex(database).toStdString();
    entries.back().second = utf8(manifest);
    const QString path = fileOf(dir, QStringLiteral("good.tarlex"), zipOf(entries));
    const TarlexContent content = readTarlexFile(path, true);
    EXPECT_EQ(content.manifest.storeName, QStringLiteral("Dukan"));
    ASSERT_EQ(TarlexContent::rows(content.catalog, "products").size(), 2u);
    EXPECT_EQ(content.imagePathOf(QStringLiteral("local/a.png")), kImage);
    // Nothing is held in memory; the content keeps the archive instead, and the questions below
    // about the database and the images are answered from it.
    EXPECT_TRUE(content.images.empty());
    EXPECT_FALSE(content.sqlite.has_value());
    ASSERT_NE(content.archive, nullptr);
    EXPECT_TRUE(content.hasDatabase());
    EXPECT_TRUE(content.holdsImage(kImage));
    EXPECT_EQ(content.image(kImage), QByteArray("\x89PNG0123456789", 14));
    EXPECT_EQ(content.image(QStringLiteral("images/") + QString(40, QLatin1Char('f')) + QStringLiteral(".png")),
        std::nullopt);

    const QString staged = dir.filePath(QStringLiteral("staged.sqlite"));
    content.writeDatabase(staged);
    QFile written(staged);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), database);
    written.close();

    // A restore's reading checks the sections without keeping them.
    const TarlexContent checked = readTarlexFile(path, true, TarlexSections::checkedOnly);
    // The sections come back as empty objects, although they were checked. The image paths are
    // still complete, so a restore can find its images.
    EXPECT_EQ(checked.catalog, Json::object());
    EXPECT_EQ(checked.customers, Json::object());
    EXPECT_EQ(checked.imagePaths, content.imagePaths);
    EXPECT_TRUE(checked.hasDatabase());

    // Without the database the content has none to write.
    const TarlexContent sections = readTarlexFile(path, false);
    EXPECT_FALSE(sections.hasDatabase());
    // Asking for a database that was not requested when reading is a misuse by the caller and not
    // a damaged file, hence StateError. It must be thrown before the target file is created.
    EXPECT_THROW(sections.writeDatabase(dir.filePath(QStringLiteral("none.sqlite"))), StateError);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("none.sqlite"))));

    // The file changes after it was read (same entries, other bytes of the database and the
    // image): what was checked no longer holds.
    {
        // The file is changed in place and keeps its length, so the archive that `content` already
        // holds sees the new bytes. The scope closes the file, which puts them on disk before the
        // next read.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        QByteArray bytes = file.readAll();
        // Searching the archive for plain bytes finds only entries that were stored without
        // compression; the two assertions stop the test if either is not found.
        const qsizetype at = bytes.indexOf(QByteArray("SQLite format 3\0", 16));
        const qsizetype image = bytes.indexOf(QByteArray("\x89PNG0123456789", 14));
        ASSERT_GE(at, 0);
        ASSERT_GE(image, 0);
        // The changed byte lies 524288 bytes into the noise, far beyond what a stream would have
        // buffered at the start of the entry. XOR with a value other than zero changes the byte
        // whatever it was.
        bytes[at + 16 + (1 << 19)] = static_cast<char>(bytes[at + 16 + (1 << 19)] ^ 0x5a);
        bytes[image + 5] = '9';
        file.seek(0);
        file.write(bytes);
    }
    // The target still holds the good copy from the first call. After the failure it must be gone
    // altogether, so that no caller opens an older or partly written database.
    const std::optional<Failure> changed = failureOf([&] { content.writeDatabase(staged); });
    ASSERT_TRUE(changed.has_value());
    EXPECT_EQ(changed->kind, TarlexError::damaged);
    EXPECT_FALSE(QFile::exists(staged)) << "no half-checked database is left to open";
    // The same call gave the bytes before the change. A changed image gives none instead of an
    // exception, unlike the database.
    EXPECT_EQ(content.image(kImage), std::nullopt);
}

// Read for an import, the catalog comes without its products: they stay in the file and come
// one row at a time, in the file's order, as often as asked (the plan, then the writes), each row
// whole with its own lists, and only the rows that are objects; a reader that has enough stops
// the stream. A catalog that holds the list twice is damaged: the stream could not tell which
// of them a whole read would take.
TEST(TarlexFileReader, StreamsTheCatalogsProductsOneRowAtATime)
{
    QTemporaryDir dir;
    // Laid out to mislead a stream: p1 has a "products" list of its own, and the outer list also
    // holds a number and an array with an object in it. Only p1 and p2 are rows. Other keys stand
    // before and after the list and must survive.
    const Json catalog = Json::parse(R"({"categories":[{"id":"c1"}],
        "products":[{"id":"p1","products":[1],"barcodes":[{"barcode":"1"}],"nameI18n":{"en":"Tea"}},5,[{"id":"x"}],
        {"id":"p2","prices":[{"currencyCode":"IQD","sellMinor":250}]}],"storeUnits":[{"id":"u1","name":"Sack"}]})");
    // Takes the catalog as text and not as JSON, since a JSON object could not carry the same key
    // twice. The hashes are made from the new text, so the checksum is right and any refusal comes
    // from the catalog's contents.
    const auto fileWith = [&](const QString& name, const QByteArray& catalogText) {
        Entries entries = sampleEntries();
        entries.pop_back(); // the manifest, made again with the catalog's hash
        replaceEntry(entries, "data/catalog.json", catalogText);
        Json manifest = validManifest();
        Json files = Json::object();
        for (const auto& [entry, bytes] : entries)
            files[entry] = sha256Hex(bytes).toStdString();
        manifest["files"] = files;
        entries.emplace_back("manifest.json", utf8(manifest, 2));
        return fileOf(dir, name, zipOf(entries));
    };
    const QString good = fileWith(QStringLiteral("good.tarlex"), utf8(catalog));
    const TarlexContent whole = readTarlexFile(good);
    const TarlexContent streamed = readTarlexFile(good, false, TarlexSections::rowsStreamed);

    // A streamed catalog equals the whole one without its outer product list, and the list is
    // absent rather than empty.
    Json rest = catalog;
    rest.erase("products");
    EXPECT_EQ(streamed.catalog, rest);
    const auto rowsOf = [](const TarlexContent& content, int most) {
        std::vector<Json> rows;
        // The callback's answer decides whether the stream goes on. The row is kept before the
        // count is compared, so with `most` 1 the first row is stored, 1 < 1 is false and the
        // stream ends with one row.
        content.forEachProduct([&](Json&& row) {
            rows.push_back(std::move(row));
            return int(rows.size()) < most;
        });
        return rows;
    };
    const std::vector<Json> expected = TarlexContent::rows(whole.catalog, "products");
    ASSERT_EQ(expected.size(), 2u);
    EXPECT_EQ(rowsOf(streamed, 100), expected);
    // The same call also works on a catalog that was read whole, so an import need not know how
    // its content was read.
    EXPECT_EQ(rowsOf(whole, 100), expected);
    EXPECT_EQ(rowsOf(streamed, 1), std::vector<Json> { expected.front() });
    EXPECT_EQ(rowsOf(streamed, 100), expected) << "a stopped stream does not hold up the next";

    // The first list has a product and the second is empty, so a reader that silently chose one of
    // them would import either one product or none.
    const QString twice
        = fileWith(QStringLiteral("twice.tarlex"), QByteArray(R"({"products":[{"id":"p1"}],"products":[]})"));
    const std::optional<Failure> failure
        = failureOf([&] { readTarlexFile(twice, false, TarlexSections::rowsStreamed); });
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->kind, TarlexError::damaged);
    EXPECT_EQ(failure->detail, QStringLiteral("data/catalog.json"));
}

TEST(TarlexFormat, NamesImagesByTheHashOfTheirReferenceAndAllowsOnlyTheFixedPaths)
{
    // SHA-1 of "local/a.jpg".
    EXPECT_EQ(imageArchivePath(QStringLiteral("local/a.jpg"), QStringLiteral("png")),
        QStringLiteral("images/")
            + QString::fromLatin1(QCryptographicHash::hash("local/a.jpg", QCryptographicHash::Sha1).toHex())
            + QStringLiteral(".png"));
    // A known SHA-256 value, which also fixes the form that manifests need: 64 digits in lower
    // case.
    EXPECT_EQ(sha256Hex(QByteArray("abc")),
        QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
    for (const char* path : { "manifest.json", "data/web-extra.json", "images/index.json", "db/tarlex.sqlite" })
        EXPECT_TRUE(isTarlexAllowedPath(QString::fromLatin1(path))) << path;
    // Paths are compared as they are written and never resolved: "./manifest.json" and
    // "data/../manifest.json" would lead to an allowed file and are refused all the same.
    // "images/abc.png" fails because its name is not 40 hex digits.
    for (const char* path : { "Manifest.json", "data/extra.json", "images/abc.png", "db/tarlex.sqlite.bak",
             "./manifest.json", "/manifest.json", "data/../manifest.json", "images/x/../../db/tarlex.sqlite" })
        EXPECT_FALSE(isTarlexAllowedPath(QString::fromLatin1(path))) << path;
    // The text carries the kind and, after a colon, the detail; without a detail the colon is left
    // out too, as the second check shows.
    EXPECT_EQ(
        QString::fromUtf8(TarlexFileException(TarlexError::damaged, QStringLiteral("fehlt: data/catalog.json")).what()),
        QStringLiteral("TarlexFileException(damaged: fehlt: data/catalog.json)"));
    EXPECT_EQ(QString::fromUtf8(TarlexFileException(TarlexError::notTarlex).what()),
        QStringLiteral("TarlexFileException(notTarlex)"));
}

} // namespace
} // namespace tarlex_format_test
} // namespace tarlex::backup
