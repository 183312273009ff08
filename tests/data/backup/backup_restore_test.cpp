#include "data/backup/backup_restore.h"

#include "backup_fixture.h"
#include "core/errors.h"
#include "data/backup/backup_files.h"
#include "data/backup/tarlex_format.h"
#include "data/db/app_database.h"
#include "data/db_fixtures.h"
#include "data/repositories/kv_repository.h"
#include "support/fake_clock.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace backup_restore_test {

using namespace tarlex;
using namespace tarlex::backup;
using tarlex::testing::insertMinimal;

namespace {

QString s(const char* text)
{
    return QString::fromUtf8(text);
}

TEST(RestoreGateTest, TheFirstMatchingReasonWins)
{
    TarlexManifest plain;
    plain.dbSchemaVersion = AppDatabase::schemaVersion;
    TarlexManifest newer = plain;
    newer.dbSchemaVersion = AppDatabase::schemaVersion + 1;
    TarlexManifest demoFile = plain;
    demoFile.mode = s("demo");
    TarlexManifest newerDemo = demoFile;
    newerDemo.dbSchemaVersion = AppDatabase::schemaVersion + 1;
    TarlexManifest unversioned;
    struct Case {
        const char* name;
        std::optional<QString> mode;
        bool busy;
        const TarlexManifest* manifest;
        bool hasSnapshot;
        std::optional<RestoreBlock> expected;
    };
    const Case cases[] = {
        { "a device not set up", std::nullopt, false, nullptr, true, std::nullopt },
        { "an offline device", s("offline"), false, &plain, true, std::nullopt },
        { "a demo device, even when busy", s("demo"), true, &plain, true, RestoreBlock::demo },
        { "a cloud device", s("cloud"), false, nullptr, true, RestoreBlock::cloud },
        { "an open sale", s("offline"), true, &newer, false, RestoreBlock::busy },
        { "a newer schema before a missing database", s("offline"), false, &newerDemo, false, RestoreBlock::tooNew },
        { "the current schema passes", s("offline"), false, &plain, true, std::nullopt },
        { "no database in the file", std::nullopt, false, &demoFile, false, RestoreBlock::noSnapshot },
        { "a file of the demo shop", s("offline"), false, &demoFile, true, RestoreBlock::demoFile },
        { "a manifest without a schema version", s("offline"), false, &unversioned, true, std::nullopt },
        { "no manifest yet: the file is not judged", s("offline"), false, nullptr, false, std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(restoreBlockFor(c.mode, c.busy, c.manifest, c.hasSnapshot), c.expected);
    }
}

// A device with its data folder, and the bytes of a backup database of another store.
class RestoreBackupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        live = AppDatabase::open(dir.filePath(s("tarlex.sqlite")));
        kv = std::make_unique<KvRepository>(*live);
        files = std::make_unique<FileBackupFiles>(
            FileBackupFilesOptions { [this] { return dir.path(); }, &clock, nullptr });
        const QString path = dir.filePath(s("made.sqlite"));
        {
            auto backup = AppDatabase::open(path);
            backup->db().execute(s("PRAGMA foreign_keys = OFF"));
            insertMinimal(backup->db(), s("stores"), { { s("id"), s("s-bak") } });
            insertMinimal(backup->db(), s("products"), { { s("id"), s("p-bak") } });
            backup->db().select(s("PRAGMA journal_mode = DELETE"));
        }
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        content.sqlite = file.readAll();
        content.manifest.dbSchemaVersion = AppDatabase::schemaVersion;
        QFile::remove(path);
    }
    QStringList safetyCopies() const { return QDir(dir.filePath(s("backups/restore"))).entryList(QDir::Files); }
    int64_t products(const char* id)
    {
        return std::get<int64_t>(
            live->db().select(s("SELECT COUNT(*) FROM products WHERE id = ?"), { s(id) }).at(0).values().at(0));
    }

    QTemporaryDir dir;
    FakeClock clock { QDateTime(QDate(2026, 3, 1), QTime(10, 0), QTimeZone::utc()) };
    std::unique_ptr<AppDatabase> live;
    std::unique_ptr<KvRepository> kv;
    std::unique_ptr<FileBackupFiles> files;
    TarlexContent content;
};

TEST_F(RestoreBackupTest, ARefusedRestoreNamesItsReasonAndTouchesNothing)
{
    live->db().execute(s("PRAGMA foreign_keys = OFF"));
    insertMinimal(live->db(), s("products"), { { s("id"), s("p-live") } });
    struct Case {
        const char* name;
        std::optional<QString> mode;
        std::function<void(TarlexContent&)> change;
        const char* message;
    };
    const std::vector<Case> cases = {
        { "a demo device", s("demo"), [](TarlexContent&) {}, "Wiederherstellen nicht erlaubt: demo" },
        { "a cloud device", s("cloud"), [](TarlexContent&) {}, "Wiederherstellen nicht erlaubt: cloud" },
        { "a newer file", s("offline"),
            [](TarlexContent& c) { c.manifest.dbSchemaVersion = AppDatabase::schemaVersion + 1; },
            "Wiederherstellen nicht erlaubt: tooNew" },
        { "a file without database", std::nullopt, [](TarlexContent& c) { c.sqlite.reset(); },
            "Wiederherstellen nicht erlaubt: noSnapshot" },
        { "a file of the demo shop", s("offline"), [](TarlexContent& c) { c.manifest.mode = s("demo"); },
            "Wiederherstellen nicht erlaubt: demoFile" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kv->write(s("appMode"), c.mode);
        TarlexContent changed = content;
        c.change(changed);
        try {
            restoreBackup(*live, *kv, *files, changed);
            ADD_FAILURE() << "restored";
        } catch (const StateError& e) {
            EXPECT_EQ(e.message(), s(c.message));
        }
        EXPECT_EQ(products("p-live"), 1);
        EXPECT_EQ(kv->read(s("appMode")), c.mode);
        EXPECT_EQ(safetyCopies(), QStringList());
    }
}

TEST_F(RestoreBackupTest, ASafetyCopyIsMadeOnlyWhenTheDeviceHasAStore)
{
    kv->write(s("backup.lastAutoAt"), s("2026-02-28T10:00:00Z"));
    EXPECT_EQ(restoreBackup(*live, *kv, *files, content).storeId, s("s-bak"));
    EXPECT_EQ(safetyCopies(), QStringList()) << "a first start has nothing to protect";
    EXPECT_EQ(kv->read(s("backup.lastAutoAt")), std::nullopt);
    EXPECT_EQ(products("p-bak"), 1);

    clock.advance(std::chrono::minutes(5));
    EXPECT_EQ(restoreBackup(*live, *kv, *files, content).storeId, s("s-bak"));
    EXPECT_EQ(safetyCopies(), QStringList({ s("tarlex-vor-restore-20260301-100500.sqlite") }));
    // The copy holds the data as it was before this restore.
    auto copy = Database::openReadOnly(dir.filePath(s("backups/restore/tarlex-vor-restore-20260301-100500.sqlite")));
    EXPECT_EQ(copy->select(s("SELECT id FROM stores")).size(), 1u);
    EXPECT_EQ(QDir(dir.filePath(s("backups/tmp"))).entryList(QDir::Files), QStringList());
}

// A restore that went through is recorded once, for the member who started it; a refused one
// records nothing.
TEST_F(RestoreBackupTest, ARestoreIsRecordedForItsMember)
{
    std::vector<std::pair<QString, std::optional<QString>>> recorded;
    RestoreOptions options;
    options.recordActivity = [&recorded](const QString& activity, const std::optional<QString>& actor) {
        recorded.emplace_back(activity, actor);
    };
    options.actorUserId = s("u-owner");
    kv->write(s("appMode"), s("cloud"));
    EXPECT_THROW(restoreBackup(*live, *kv, *files, content, options), StateError);
    EXPECT_TRUE(recorded.empty());
    kv->write(s("appMode"), s("offline"));
    EXPECT_EQ(restoreBackup(*live, *kv, *files, content, options).storeId, s("s-bak"));
    EXPECT_EQ(
        recorded, (std::vector<std::pair<QString, std::optional<QString>>> { { s("backupRestore"), s("u-owner") } }));
    // A recorder that fails does not undo the restore.
    options.recordActivity = [](const QString&, const std::optional<QString>&) { throw StateError(s("voll")); };
    EXPECT_EQ(restoreBackup(*live, *kv, *files, content, options).storeId, s("s-bak"));
}

TEST_F(RestoreBackupTest, OnlyImagesOfAKnownTypeAreWrittenAndOneFailureLosesOnlyThatImage)
{
    const QByteArray png = QByteArray::fromHex("89504e470d0a1a0a0000000d49484452");
    const QByteArray jpeg = QByteArray::fromHex("ffd8ffe000104a4649460001");
    content.imagePaths = { { s("local/a.png"), s("images/a.png") }, { s("local/b.png"), s("images/b.png") },
        { s("local/c.jpg"), s("images/c.jpg") }, { s("local/d.jpg"), s("images/d.jpg") },
        { s("local/e.jpg"), s("images/missing.jpg") } };
    content.images = { { s("images/a.png"), png }, { s("images/b.png"), QByteArray("<svg onload=x>............") },
        { s("images/c.jpg"), jpeg }, { s("images/d.jpg"), jpeg } };
    std::vector<QString> written;
    RestoreOptions options;
    options.putImage = [&written](const QString& reference, const QByteArray&) {
        if (reference == s("local/c.jpg"))
            throw StateError(s("Platte voll"));
        written.push_back(reference);
    };
    EXPECT_EQ(restoreBackup(*live, *kv, *files, content, options).storeId, s("s-bak"));
    EXPECT_EQ(written, (std::vector<QString> { s("local/a.png"), s("local/d.jpg") }));
    EXPECT_EQ(products("p-bak"), 1);
}

// A backup written by the backup job from a seeded store, restored onto a device that has a
// store of its own.
class RestoreFromFileTest : public tarlex::testing::BackupTest { };

TEST_F(RestoreFromFileTest, EveryTableOfTheDeviceIsTheBackupsAfterwards)
{
    seedStore();
    const QString file = m_dir.filePath(s("shop.tarlex"));
    BackupRequest request;
    request.includeImages = true;
    buildTarlexFile(jobFor(takeSnapshot(), file, request));
    const TarlexContent content = readTarlex(readAll(file), true);
    ASSERT_TRUE(content.sqlite.has_value());

    QTemporaryDir device;
    auto live = AppDatabase::open(device.filePath(s("tarlex.sqlite")));
    live->db().execute(s("PRAGMA foreign_keys = OFF"));
    insertMinimal(live->db(), s("stores"), { { s("id"), s("s-old") } });
    insertMinimal(live->db(), s("products"), { { s("id"), s("p-old") } });
    insertMinimal(live->db(), s("customers"), { { s("id"), s("c-old") } });
    KvRepository kv(*live);
    kv.write(s("locale"), s("ckb"));
    kv.write(s("deviceSecret"), s("own-secret"));
    FileBackupFiles files(FileBackupFilesOptions { [&device] { return device.path(); }, &wall, nullptr });

    EXPECT_EQ(restoreBackup(*live, kv, files, content).storeId, s("s1"));

    // Every table holds what the seeded store held (kv and outbox aside).
    for (const TableInfo* table : app().allTables()) {
        const QString name = table->tableName();
        if (name == QLatin1String("kv") || name == QLatin1String("outbox"))
            continue;
        SCOPED_TRACE(name.toStdString());
        const QString countSql = s("SELECT COUNT(*) FROM \"%1\"").arg(name);
        EXPECT_EQ(live->db().select(countSql).at(0).values().at(0), db().select(countSql).at(0).values().at(0));
    }
    const auto ids = [&live](const char* table) {
        QStringList out;
        for (const ResultRow& row : live->db().select(s("SELECT id FROM %1 ORDER BY id").arg(s(table))))
            out.append(std::get<QString>(row.values().at(0)));
        return out;
    };
    EXPECT_EQ(ids("stores"), QStringList({ s("s1") }));
    EXPECT_EQ(ids("products"), QStringList({ s("p1"), s("p2"), s("p3"), s("p4"), s("p5"), s("p6") }));
    EXPECT_EQ(ids("customers"), QStringList({ s("c1") }));
    EXPECT_EQ(kv.read(s("locale")), s("ckb"));
    EXPECT_EQ(kv.read(s("deviceSecret")), s("own-secret"));
    EXPECT_EQ(kv.read(s("appMode")), s("offline"));
    EXPECT_EQ(kv.read(s("invoiceSeq")), s("7"));
    EXPECT_EQ(QDir(device.filePath(s("backups/restore"))).entryList(QDir::Files).size(), 1);
}

} // namespace

} // namespace backup_restore_test
