// The reader holds each entry of a backup file to a size: an entry whose directory claims more
// than it may hold is refused before it is read, and one that inflates past what its directory
// claims is refused as it inflates, so that a small file cannot fill the memory.

#include "core/errors.h"
#include "data/backup/tarlex_format.h"
#include "support/child_process.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <zip.h>

#include <sys/resource.h>

#include <cstring>

namespace tarlex::backup {
namespace tarlex_bounds_test {
namespace {

QByteArray textOf(const Json& value, int indent = -1)
{
    return QByteArray::fromStdString(value.dump(indent));
}

Json manifestListing(const Json& files)
{
    Json manifest = Json::parse(R"({"format":"tarlex","formatVersion":1,"kind":"full","source":"app",
        "appVersion":"2.1.0+7","dbSchemaVersion":22,"mode":"offline","storeId":"s1","organizationId":null,
        "storeName":"Dukan","primaryCurrencyCode":"IQD","createdAt":"2026-03-01T10:15:30.250Z","counts":{},
        "partialHistory":false})");
    manifest["files"] = files;
    return manifest;
}

// A backup file at `path` with the usual sections and, when `databaseBytes` is set, a database
// entry of that many zero bytes, deflated from a sparse file (the file stays small).
void writeArchive(const QString& path, const QTemporaryDir& dir, qint64 databaseBytes)
{
    const std::vector<std::pair<std::string, QByteArray>> sections {
        { "data/store.json", textOf({ { "store", { { "id", "s1" } } } }) },
        { "data/catalog.json", textOf({ { "products", Json::array({ { { "id", "p1" } } }) } }) },
        { "data/customers.json", textOf({ { "customers", Json::array() } }) },
    };
    Json files = Json::object();
    for (const auto& [name, bytes] : sections)
        files[name] = sha256Hex(bytes).toStdString();
    const QString zeros = dir.filePath(QStringLiteral("zeros.bin"));
    if (databaseBytes > 0) {
        QFile file(zeros);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(databaseBytes));
        files["db/tarlex.sqlite"] = std::string(64, 'a');
    }
    const QByteArray manifest = textOf(manifestListing(files), 2);
    int code = 0;
    zip_t* archive = zip_open(path.toUtf8().constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    ASSERT_NE(archive, nullptr);
    for (const auto& [name, bytes] : sections)
        zip_file_add(archive, name.c_str(),
            zip_source_buffer(archive, bytes.constData(), zip_uint64_t(bytes.size()), 0), ZIP_FL_ENC_UTF_8);
    if (databaseBytes > 0) {
        const zip_int64_t index = zip_file_add(
            archive, "db/tarlex.sqlite", zip_source_file(archive, zeros.toUtf8().constData(), 0, -1), ZIP_FL_ENC_UTF_8);
        zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_DEFLATE, 1);
    }
    zip_file_add(archive, "manifest.json",
        zip_source_buffer(archive, manifest.constData(), zip_uint64_t(manifest.size()), 0), ZIP_FL_ENC_UTF_8);
    ASSERT_EQ(zip_close(archive), 0);
}

QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

std::optional<QString> damageOf(const std::function<void()>& read)
{
    try {
        read();
    } catch (const TarlexFileException& error) {
        return error.detail().value_or(QString());
    }
    return std::nullopt;
}

int64_t peakResident()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return int64_t(usage.ru_maxrss) * 1024;
}

// The child: reads the backup file from its bytes with its database, as a restore from memory
// does; prints how far its peak memory grew and what the reader said.
const bool kReadRole = test::registerChildRole("read-bounded", [](const QStringList& arguments) {
    const QByteArray bytes = bytesOf(arguments.value(0));
    const int64_t before = peakResident();
    const std::optional<QString> damage = damageOf([&] { readTarlex(bytes, true); });
    std::printf(
        "%lld %s\n", static_cast<long long>(peakResident() - before), damage ? damage->toUtf8().constData() : "read");
    std::fflush(stdout);
    return 0;
});

TEST(TarlexBounds, ADatabaseThatInflatesToGigabytesIsRefusedBeforeItTakesTheMemory)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("zeros.tarlex"));
    // 1.25 GiB of zeros: the file itself is about a megabyte.
    writeArchive(path, dir, (qint64(5) << 30) / 4);
    QFile::remove(dir.filePath(QStringLiteral("zeros.bin")));
    std::unique_ptr<QProcess> child = test::startMeasuredChild("read-bounded", { path });
    const std::optional<QString> line = test::readChildLine(*child, 120000);
    child->waitForFinished(30000);
    ASSERT_TRUE(line);
    const qsizetype space = line->indexOf(QLatin1Char(' '));
    const int64_t grown = line->left(space).toLongLong();
    EXPECT_EQ(line->mid(space + 1), QStringLiteral("db/tarlex.sqlite: zu groß"));
    EXPECT_LT(grown, int64_t(64) << 20) << "grew by " << (grown >> 20) << " MB";
}

// The archive's directory names `entry` with `size` bytes inflated, whatever it holds.
QByteArray claimingSize(QByteArray zip, const char* entry, quint32 size)
{
    const QByteArray name(entry);
    for (qsizetype at = zip.indexOf("PK\x01\x02"); at >= 0; at = zip.indexOf("PK\x01\x02", at + 4)) {
        quint16 nameLength = 0;
        std::memcpy(&nameLength, zip.constData() + at + 28, 2);
        if (zip.mid(at + 46, nameLength) == name)
            std::memcpy(zip.data() + at + 24, &size, 4);
    }
    return zip;
}

TEST(TarlexBounds, AnEntryThatInflatesPastWhatItsDirectoryClaimsIsRefused)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("small.tarlex"));
    writeArchive(path, dir, 0);
    const QByteArray honest = bytesOf(path);
    EXPECT_EQ(damageOf([&] { readTarlex(honest); }), std::nullopt);

    // The catalog's directory entry claims 8 bytes; the entry inflates to more.
    const QByteArray lying = claimingSize(honest, "data/catalog.json", 8);
    ASSERT_NE(lying, honest);
    EXPECT_EQ(damageOf([&] { readTarlex(lying); }), QStringLiteral("data/catalog.json: zu groß"));
    const QString lyingPath = dir.filePath(QStringLiteral("lying.tarlex"));
    {
        QFile file(lyingPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(lying);
    }
    EXPECT_EQ(damageOf([&] { readTarlexFile(lyingPath, true, TarlexSections::checkedOnly); }),
        QStringLiteral("data/catalog.json: zu groß"));

    // A section the restore only checks as it streams may be larger than any held in memory (a
    // large shop's sales are well over a gigabyte): it is not refused for its size.
    const QByteArray large = claimingSize(honest, "data/catalog.json", quint32(3) << 30);
    const QString largePath = dir.filePath(QStringLiteral("large.tarlex"));
    {
        QFile file(largePath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(large);
    }
    EXPECT_EQ(damageOf([&] { readTarlex(large); }), QStringLiteral("data/catalog.json: zu groß"));
    EXPECT_NE(damageOf([&] { readTarlexFile(largePath, true, TarlexSections::checkedOnly); }),
        QStringLiteral("data/catalog.json: zu groß"));

    // A manifest whose directory claims more than a manifest may hold is not read at all.
    const QByteArray huge = claimingSize(honest, "manifest.json", quint32(1) << 30);
    EXPECT_EQ(damageOf([&] { readTarlex(huge); }), QStringLiteral("manifest.json: zu groß"));
}

TEST(TarlexBounds, ADatabaseTheManifestDoesNotListIsNotRestoredUnchecked)
{
    const QByteArray database("SQLite format 3\0rest", 20);
    const std::vector<std::pair<std::string, QByteArray>> entries {
        { "data/store.json", textOf({ { "store", { { "id", "s1" } } } }) },
        { "data/catalog.json", textOf({ { "products", Json::array() } }) },
        { "data/customers.json", textOf({ { "customers", Json::array() } }) },
    };
    Json files = Json::object();
    for (const auto& [name, bytes] : entries)
        files[name] = sha256Hex(bytes).toStdString();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("unlisted.tarlex"));
    const QByteArray manifest = textOf(manifestListing(files), 2);
    int code = 0;
    zip_t* archive = zip_open(path.toUtf8().constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    ASSERT_NE(archive, nullptr);
    for (const auto& [name, bytes] : entries)
        zip_file_add(archive, name.c_str(),
            zip_source_buffer(archive, bytes.constData(), zip_uint64_t(bytes.size()), 0), ZIP_FL_ENC_UTF_8);
    zip_file_add(archive, "db/tarlex.sqlite",
        zip_source_buffer(archive, database.constData(), zip_uint64_t(database.size()), 0), ZIP_FL_ENC_UTF_8);
    zip_file_add(archive, "manifest.json",
        zip_source_buffer(archive, manifest.constData(), zip_uint64_t(manifest.size()), 0), ZIP_FL_ENC_UTF_8);
    ASSERT_EQ(zip_close(archive), 0);

    EXPECT_EQ(damageOf([&] { readTarlex(bytesOf(path), true); }), QStringLiteral("ungeprüft: db/tarlex.sqlite"));
    EXPECT_EQ(damageOf([&] { readTarlexFile(path, true, TarlexSections::checkedOnly); }),
        QStringLiteral("ungeprüft: db/tarlex.sqlite"));
    // Without the database (the catalog import) the file reads as before.
    EXPECT_EQ(damageOf([&] { readTarlexFile(path); }), std::nullopt);
}

} // namespace
} // namespace tarlex_bounds_test
} // namespace tarlex::backup
