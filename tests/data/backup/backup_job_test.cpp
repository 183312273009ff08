#include "../db_fixtures.h"
#include "backup_fixture.h"

#include "core/errors.h"
#include "data/backup/backup_files.h"
#include "data/backup/backup_writer.h"
#include "data/backup/job_backup_builder.h"
#include "data/backup/tarlex_format.h"
#include "support/event_loop.h"

#include <QFileInfo>

#include <csignal>
#include <sys/resource.h>

namespace tarlex::testing {
namespace backup_job_test {
namespace {

using backup::BackupJob;
using backup::BackupRequest;
using backup::Json;
using backup::TarlexContent;

BackupRequest fullRequest()
{
    BackupRequest request;
    request.includeImages = true;
    request.appVersion = QStringLiteral("2.4.0+31");
    request.mode = QStringLiteral("offline");
    return request;
}

std::vector<std::string> keysOf(const std::vector<Json>& rows, const char* key)
{
    std::vector<std::string> keys;
    for (const Json& row : rows)
        keys.push_back(row.at(key).get<std::string>());
    return keys;
}

class BackupWriterTest : public BackupTest { };

TEST_F(BackupWriterTest, CollectsEverySectionWithTheBackupsOwnKeys)
{
    seedStore();
    const backup::TarlexDraft draft = backup::BackupWriter::collect(app(), fullRequest());

    const backup::TarlexCounts counts { { QStringLiteral("categories"), 0 }, { QStringLiteral("brands"), 0 },
        { QStringLiteral("storeUnits"), 0 }, { QStringLiteral("products"), 6 }, { QStringLiteral("customers"), 1 },
        { QStringLiteral("ledgerEntries"), 3 }, { QStringLiteral("shifts"), 1 }, { QStringLiteral("orders"), 1 } };
    EXPECT_EQ(draft.counts, counts);
    EXPECT_EQ(draft.storeId, QStringLiteral("s1"));
    EXPECT_EQ(draft.primaryCurrencyCode, QStringLiteral("IQD"));

    // Store: the primary currency counts as on; rates carry their millionths as text; no PIN
    // hash in the members.
    const Json& store = draft.store;
    EXPECT_EQ(store.at("storeCurrencies").at(0).at("isActive"), true);
    EXPECT_EQ(store.at("storeCurrencies").at(1).at("isActive"), false);
    EXPECT_EQ(store.at("exchangeRates").at(0).at("rateMicros"), "1310000000");
    EXPECT_TRUE(store.at("exchangeRates").at(0).at("effectiveTo").is_null());
    EXPECT_EQ(store.at("members").at(0).dump().find("argon"), std::string::npos);
    EXPECT_FALSE(store.at("store").contains("logoPath"));

    // Catalog: every product, deleted ones too, with stock plus pending movements and the
    // sync sequence as text after the record's own keys.
    const std::vector<Json> products = TarlexContent::rows(draft.catalog, "products");
    EXPECT_EQ(keysOf(products, "id"), (std::vector<std::string> { "p1", "p2", "p3", "p4", "p5", "p6" }));
    EXPECT_EQ(products.at(0).at("stockQuantity"), "1.500");
    EXPECT_EQ(products.at(1).at("stockQuantity"), "0.000");
    EXPECT_EQ(products.at(0).at("syncSeq"), "41");
    EXPECT_EQ(std::prev(products.at(0).end()).key(), "syncSeq");
    EXPECT_FALSE(products.at(3).at("deletedAt").is_null());

    // Customers: one balance, for the currency that does not sum to zero.
    const std::vector<Json> balances = TarlexContent::rows(draft.customers, "balances");
    ASSERT_EQ(balances.size(), 1u);
    EXPECT_EQ(balances.at(0).at("currencyCode"), "USD");
    EXPECT_EQ(balances.at(0).at("balanceMinor"), 500);
    EXPECT_EQ(
        keysOf(TarlexContent::rows(draft.customers, "ledger"), "id"), (std::vector<std::string> { "l1", "l2", "l3" }));

    // Sales: an unsettled order with empty lines and payments.
    ASSERT_TRUE(draft.sales.has_value());
    const std::vector<Json> orders = TarlexContent::rows(*draft.sales, "orders");
    ASSERT_EQ(orders.size(), 1u);
    EXPECT_TRUE(orders.at(0).at("settledAt").is_null());
    EXPECT_EQ(orders.at(0).at("items"), Json::array());
    EXPECT_EQ(orders.at(0).at("payments"), Json::array());
    EXPECT_EQ(TarlexContent::rows(*draft.sales, "shifts").at(0).at("syncSeq"), "0");
}

TEST_F(BackupWriterTest, ChoosesImageReferencesOnceInProductOrder)
{
    seedStore();
    addImageProduct(QStringLiteral("p7"), QStringLiteral(" local/blank-first.png"));
    addImageProduct(QStringLiteral("p8"), QString());
    struct Case {
        const char* name;
        bool localOnly;
        std::vector<QString> refs;
    };
    const std::vector<Case> cases {
        { "every image", false,
            { QStringLiteral("local/shared.png"), QStringLiteral("remote/a/b.jpg"), QStringLiteral("local/missing.png"),
                QStringLiteral("local/not-an-image.png"), QStringLiteral(" local/blank-first.png") } },
        { "local images only", true,
            { QStringLiteral("local/shared.png"), QStringLiteral("local/missing.png"),
                QStringLiteral("local/not-an-image.png"), QStringLiteral(" local/blank-first.png") } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BackupRequest request = fullRequest();
        request.localImagesOnly = c.localOnly;
        EXPECT_EQ(backup::BackupWriter::collect(app(), request).imageRefs, c.refs);
    }
}

TEST_F(BackupWriterTest, AStoreWithoutRowsGivesEmptySectionsAndNoStoreFailsAsTheRepositoriesDo)
{
    try {
        backup::BackupWriter::collect(app(), fullRequest());
        FAIL() << "no store row must fail";
    } catch (const StateError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Kein Laden eingerichtet."));
    }
    addStore();
    const backup::TarlexDraft draft = backup::BackupWriter::collect(app(), fullRequest());
    for (const auto& [name, number] : draft.counts)
        EXPECT_EQ(number, 0) << name.toStdString();
    EXPECT_TRUE(draft.imageRefs.empty());
    EXPECT_EQ(draft.catalog.at("products"), Json::array());
}

class BackupJobTest : public BackupTest { };

TEST_F(BackupJobTest, ASeededStoreComesBackFromItsFile)
{
    seedStore();
    const QString snapshot = takeSnapshot();
    const QString output = m_dir.filePath(QStringLiteral("out.tarlex"));
    const backup::TarlexManifest written = backup::buildTarlexFile(jobFor(snapshot, output, fullRequest()));
    EXPECT_FALSE(QFile::exists(output + QStringLiteral(".part")));

    const TarlexContent content = backup::readTarlex(readAll(output), true);
    const backup::TarlexManifest& manifest = content.manifest;
    EXPECT_EQ(manifest.files, written.files);
    EXPECT_EQ(manifest.createdAt, at(60000));
    EXPECT_EQ(manifest.appVersion, QStringLiteral("2.4.0+31"));
    EXPECT_EQ(manifest.dbSchemaVersion, AppDatabase::schemaVersion);
    EXPECT_EQ(manifest.mode, QStringLiteral("offline"));
    EXPECT_FALSE(manifest.partialHistory);
    EXPECT_EQ(manifest.storeName, QStringLiteral("Laden"));
    EXPECT_EQ(manifest.count(QStringLiteral("products")), 6);
    EXPECT_EQ(manifest.count(QStringLiteral("orders")), 1);
    // The shared image once; the remote one; no deleted, missing or unrecognised image.
    EXPECT_EQ(manifest.count(QStringLiteral("images")), 2);
    const QString shared = backup::imageArchivePath(QStringLiteral("local/shared.png"), QStringLiteral("png"));
    const QString remote = backup::imageArchivePath(QStringLiteral("remote/a/b.jpg"), QStringLiteral("jpg"));
    const std::vector<std::pair<QString, QString>> index { { QStringLiteral("local/shared.png"), shared },
        { QStringLiteral("remote/a/b.jpg"), remote } };
    EXPECT_EQ(content.imagePaths, index);
    EXPECT_EQ(content.images.at(shared), pngBytes());
    EXPECT_EQ(content.images.at(remote), jpgBytes());
    EXPECT_EQ(TarlexContent::rows(content.catalog, "products").size(), 6u);
    EXPECT_EQ(TarlexContent::rows(content.customers, "balances").size(), 1u);

    // The database copy: the store's rows, of the device state only its own keys, no queued
    // work, one self-contained file.
    ASSERT_TRUE(content.sqlite.has_value());
    const QString restored = m_dir.filePath(QStringLiteral("restored.sqlite"));
    {
        QFile file(restored);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(*content.sqlite);
    }
    std::unique_ptr<Database> copy = Database::openReadOnly(restored);
    std::vector<QString> keys;
    for (const ResultRow& row : copy->select(QStringLiteral("SELECT key FROM kv ORDER BY key")))
        keys.push_back(std::get<QString>(row.values().at(0)));
    EXPECT_EQ(keys,
        (std::vector<QString> { QStringLiteral("appMode"), QStringLiteral("invoiceSeq"), QStringLiteral("storeId") }));
    EXPECT_EQ(std::get<int64_t>(copy->select(QStringLiteral("SELECT COUNT(*) FROM outbox")).at(0).values().at(0)), 0);
    EXPECT_EQ(std::get<int64_t>(copy->select(QStringLiteral("SELECT COUNT(*) FROM products")).at(0).values().at(0)), 6);
    EXPECT_EQ(std::get<QString>(copy->select(QStringLiteral("PRAGMA journal_mode")).at(0).values().at(0)),
        QStringLiteral("delete"));
    // A full restore signs the members in again, so their PIN hashes travel in the copy.
    EXPECT_EQ(std::get<QString>(copy->select(QStringLiteral("SELECT pin_hash FROM members")).at(0).values().at(0)),
        QStringLiteral("argon-hash-of-u1"));

    // The live database was not touched.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM outbox")), 1);
    EXPECT_EQ(kvValue(db(), QStringLiteral("deviceSecret")), QStringLiteral("s3cr3t"));
}

TEST_F(BackupJobTest, ImagesGoInOnlyWhenAskedForAndCloudFilesAreMarkedPartial)
{
    seedStore();
    BackupRequest request = fullRequest();
    request.includeImages = false;
    request.mode = QStringLiteral("cloud");
    const QString output = m_dir.filePath(QStringLiteral("no-images.tarlex"));
    backup::buildTarlexFile(jobFor(takeSnapshot(), output, request));
    const TarlexContent content = backup::readTarlex(readAll(output));
    EXPECT_TRUE(content.imagePaths.empty());
    EXPECT_EQ(content.manifest.count(QStringLiteral("images")), 0);
    EXPECT_TRUE(content.manifest.partialHistory);
    for (const auto& [path, hash] : content.manifest.files)
        EXPECT_FALSE(path.startsWith(QStringLiteral("images/"))) << path.toStdString();
}

// Files grow no larger than `bytes` while it lives: writes beyond fail as on a full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_previous);
        rlimit limit = m_previous;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &m_previous); }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_previous {};
};

TEST_F(BackupJobTest, AFailedBuildLeavesNoPartFileAndThePreviousBackupWhole)
{
    seedStore();
    const QString output = m_dir.filePath(QStringLiteral("auto.tarlex"));
    backup::buildTarlexFile(jobFor(takeSnapshot(QStringLiteral("first.sqlite")), output, fullRequest()));
    const QByteArray previous = readAll(output);
    ASSERT_FALSE(previous.isEmpty());
    // A picture larger than the disk has room for.
    putImage(QStringLiteral("remote/a/b.jpg"), jpgBytes() + QByteArray(3 << 20, 'x'));

    struct Case {
        const char* name;
        std::function<BackupJob()> job;
        std::optional<rlim_t> sizeLimit;
    };
    const std::vector<Case> cases {
        { "the disk fills while writing",
            [&] { return jobFor(takeSnapshot(QStringLiteral("full.sqlite")), output, fullRequest()); }, 1 << 20 },
        { "the snapshot is gone",
            [&] { return jobFor(m_dir.filePath(QStringLiteral("gone.sqlite")), output, fullRequest()); },
            std::nullopt },
        { "the snapshot has no store",
            [&] {
                const QString empty = m_dir.filePath(QStringLiteral("empty.sqlite"));
                AppDatabase::open(empty);
                return jobFor(empty, output, fullRequest());
            },
            std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const BackupJob job = c.job();
        // A part file from an interrupted earlier run goes once the write starts.
        if (c.sizeLimit) {
            QFile stale(output + QStringLiteral(".part"));
            ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
            stale.write("stale");
        }
        bool failed = false;
        {
            std::optional<FileSizeLimit> limit;
            if (c.sizeLimit)
                limit.emplace(*c.sizeLimit);
            try {
                backup::buildTarlexFile(job);
            } catch (const std::exception&) {
                failed = true;
            }
        }
        EXPECT_TRUE(failed);
        EXPECT_FALSE(QFile::exists(output + QStringLiteral(".part")));
        EXPECT_EQ(readAll(output), previous);
        const QStringList leftovers = QDir(m_dir.path()).entryList({ QStringLiteral("auto.tarlex.*") }, QDir::Files);
        EXPECT_TRUE(leftovers.isEmpty()) << leftovers.join(QLatin1Char(' ')).toStdString();
    }
}

TEST_F(BackupJobTest, TheWorkerHandsItsOutcomeToTheEventLoop)
{
    seedStore();
    struct Case {
        const char* name;
        QString snapshot;
        bool succeeds;
    };
    const std::vector<Case> cases {
        { "a good snapshot", takeSnapshot(), true },
        { "a missing snapshot", m_dir.filePath(QStringLiteral("missing.sqlite")), false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString output = m_dir.filePath(QString::fromLatin1(c.name) + QStringLiteral(".tarlex"));
        std::optional<backup::BackupJobResult> outcome;
        backup::runBackupJob(jobFor(c.snapshot, output, fullRequest()),
            [&outcome](backup::BackupJobResult result) { outcome = std::move(result); });
        // Nothing arrives inside the call: the result comes back through the event loop.
        EXPECT_FALSE(outcome.has_value());
        ASSERT_TRUE(test::processEventsUntil([&] { return outcome.has_value(); }));
        EXPECT_EQ(outcome->manifest.has_value(), c.succeeds);
        EXPECT_EQ(outcome->error != nullptr, !c.succeeds);
        EXPECT_EQ(QFileInfo::exists(output), c.succeeds);
    }
}

} // namespace
} // namespace backup_job_test
} // namespace tarlex::testing

namespace tarlex::testing {
namespace backup_job_test {
namespace {

TEST_F(BackupJobTest, TheDeviceFilesBuildThroughTheJobAndListTheBackupByItsManifest)
{
    seedStore();
    FakeClock wallClock { at(90000) };
    backup::FileBackupFiles files(backup::FileBackupFilesOptions {
        [this] { return m_dir.path(); }, &wallClock, std::make_shared<backup::JobBackupBuilder>() });
    std::optional<backup::DeviceBackup> written;
    std::exception_ptr failure;
    files.writeAutoBackup(app(), std::make_shared<const BackupRequest>(fullRequest()), at(60000),
        [&](backup::DeviceBackup backup, std::exception_ptr error) {
            written = backup;
            failure = error;
            if (error)
                written->path.clear();
        });
    ASSERT_TRUE(test::processEventsUntil([&] { return written.has_value(); }));
    ASSERT_EQ(failure, nullptr);
    EXPECT_EQ(written->createdAt, at(60000));
    EXPECT_EQ(written->products, 6);
    EXPECT_EQ(written->orders, 1);
    EXPECT_EQ(backup::readTarlex(readAll(written->path)).manifest.count(QStringLiteral("images")), 2);

    // A copy cut short has no readable manifest: listed by its name's time, without counts.
    backup::JobBackupBuilder builder;
    const QString cut = m_dir.filePath(QStringLiteral("cut.tarlex"));
    {
        QFile file(cut);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(readAll(written->path).left(200));
    }
    EXPECT_FALSE(builder.describe(cut).has_value());
    EXPECT_EQ(builder.describe(written->path)->products, 6);
}

} // namespace
} // namespace backup_job_test
} // namespace tarlex::testing
