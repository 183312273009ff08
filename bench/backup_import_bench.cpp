// A backup of a large catalogue, its restore onto a fresh device and its import into another
// shop: the time of each, the process's peak memory after each, and for the import the
// longest stretch the UI loop would wait between two of its batches.
//
// Usage: backup_import_bench [products, default 100000] [batch rows, default 250] [derived] [inplace]
//        backup_import_bench --write <products> <file>   only the shop and its backup, written to <file>
//        backup_import_bench --restore <file>             only the restore of <file>, so that an outside
//                                                        measure (/usr/bin/time -v) sees its peak alone
//        backup_import_bench --import <file> [derived] [inplace]   only the import of <file> and the
//                                                        bare insert, the process's peak the import's

#include "catalog_seed.h"
#include "data/backup/backup_job.h"
#include "data/backup/backup_request.h"
#include "data/backup/backup_restore.h"
#include "data/backup/catalog_import.h"
#include "data/backup/restore_copy.h"
#include "data/backup/tarlex_format.h"
#include "data/db/app_database.h"
#include "data/db/wal_checkpointer.h"
#include "data/repositories/catalog_repository.h"
#include "data/repositories/category_repository.h"
#include "data/repositories/currency_usage_counter.h"
#include "data/repositories/customer_repository.h"
#include "data/repositories/kv_repository.h"
#include "data/repositories/product_page_index.h"
#include "data/repositories/product_search_index.h"
#include "data/repositories/repo_indexes.h"
#include "data/repositories/stock_repository.h"
#include "data/repositories/store_unit_repository.h"
#include "data/sync/session_actor.h"
#include "loop_probe.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

using namespace tarlex;

namespace {

double peakMiB()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

void ownerShop(AppDatabase& app, const char* storeId)
{
    Database& db = app.db();
    db.execute(
        QStringLiteral("INSERT OR IGNORE INTO stores (id, organization_id, name, primary_currency_code, updated_at) "
                       "VALUES (?, 'o1', 'Laden', 'IQD', 0)"),
        { QString::fromLatin1(storeId) });
    db.execute(QStringLiteral(
                   "INSERT OR IGNORE INTO store_currencies (store_id, currency_code, is_primary) VALUES (?, 'IQD', 1)"),
        { QString::fromLatin1(storeId) });
    db.execute(QStringLiteral("INSERT OR IGNORE INTO members (user_id, store_id, name, role_key, updated_at) "
                              "VALUES ('owner', ?, 'Owner', 'OWNER', 0)"),
        { QString::fromLatin1(storeId) });
}

// A till booking on a connection of its own beside the import, about every 100 ms: how long
// its write took from its begin (the wait for the import's batch to let go of the lock) to its
// synced commit, the longest and the mean, for a stretch between restarts. The connection is
// opened as the program opens the screens' one: its log's checkpoints run beside it, on a worker.
class TillWriteProbe {
public:
    explicit TillWriteProbe(const QString& path)
        : m_thread([this, path] { run(path); })
    {
    }
    ~TillWriteProbe()
    {
        m_stop = true;
        m_thread.join();
    }
    void restart()
    {
        m_longestUs = 0;
        m_totalUs = 0;
        m_writes = 0;
    }
    double longestMs() const { return double(m_longestUs.load()) / 1e3; }
    double meanMs() const { return m_writes ? double(m_totalUs.load()) / 1e3 / double(m_writes.load()) : 0; }

private:
    void run(const QString& path)
    {
        std::unique_ptr<AppDatabase> till = AppDatabase::open(path);
        const std::unique_ptr<WalCheckpointer> checkpoints = WalCheckpointer::takeOver(till->db());
        int64_t n = 0;
        while (!m_stop) {
            std::this_thread::sleep_for(std::chrono::milliseconds(97));
            const auto began = std::chrono::steady_clock::now();
            Transaction sale(till->db());
            till->db().execute(QStringLiteral("INSERT OR REPLACE INTO kv (key, value) VALUES ('bench.till', ?)"),
                { QString::number(++n) });
            sale.commit();
            const int64_t us
                = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - began)
                      .count();
            m_longestUs = std::max<int64_t>(m_longestUs.load(), us);
            m_totalUs += us;
            ++m_writes;
        }
    }
    std::atomic<bool> m_stop { false };
    std::atomic<int64_t> m_longestUs { 0 };
    std::atomic<int64_t> m_totalUs { 0 };
    std::atomic<int64_t> m_writes { 0 };
    std::thread m_thread; // last: it starts once the rest is made
};

// Seeds a shop of `products` and writes its backup, as an export makes it, to `output`.
void writeBackup(const QTemporaryDir& dir, int64_t products, const QString& output)
{
    std::unique_ptr<AppDatabase> source = AppDatabase::open(dir.filePath(QStringLiteral("source.sqlite")));
    QElapsedTimer timer;
    timer.start();
    bench::seed(*source, products);
    ownerShop(*source, "s1");
    std::printf("seeded %lld products in %.1f s (peak %.0f MiB)\n", static_cast<long long>(products),
        double(timer.elapsed()) / 1e3, peakMiB());

    // Backup: the snapshot and the job, as an export makes them.
    timer.restart();
    const QString snapshot = dir.filePath(QStringLiteral("snapshot.sqlite"));
    source->db().execute(QStringLiteral("VACUUM INTO ?"), { snapshot });
    backup::BackupJob job;
    job.snapshotPath = snapshot;
    job.outputPath = output;
    job.imagesDir = dir.filePath(QStringLiteral("images"));
    job.request.includeImages = false;
    job.request.mode = QStringLiteral("offline");
    job.createdAt = QDateTime::currentDateTimeUtc();
    backup::buildTarlexFile(job);
    std::printf("backup: %.2f s, file %.1f MiB (peak %.0f MiB)\n", double(timer.elapsed()) / 1e3,
        double(QFile(job.outputPath).size()) / 1048576.0, peakMiB());
}

// Restore as the restore sheet runs it: the file read with the database (its sections checked,
// not kept), the database streamed into staging and checked, and the copy onto a fresh device,
// all off the screens' thread; what is left for that thread is the announcement of the tables
// and the last steps (images, the automatic backup's time).
void restoreBackup(const QTemporaryDir& dir, const QString& path)
{
    QElapsedTimer timer;
    timer.start();
    qint64 readMs = 0;
    qint64 stageMs = 0;
    qint64 copyMs = 0;
    qint64 screensMs = 0;
    {
        const backup::TarlexContent content = backup::readTarlexFile(path, true, backup::TarlexSections::checkedOnly);
        readMs = timer.elapsed();
        std::unique_ptr<AppDatabase> device = AppDatabase::open(dir.filePath(QStringLiteral("device.sqlite")));
        const QString staged = dir.filePath(QStringLiteral("staged.sqlite"));
        QElapsedTimer phase;
        phase.start();
        backup::stageBackupDatabase(staged, content);
        stageMs = phase.restart();
        backup::copyStagedDatabase(*device, staged);
        copyMs = phase.restart();
        KvRepository kv(*device);
        backup::announceRestoredTables(device->db());
        backup::finishRestore(kv, content, {});
        screensMs = phase.elapsed();
    }
    std::printf("restore: %.2f s (reading %.2f s, staging %.2f s, copy %.2f s off the screens' thread; on it %lld ms; "
                "peak %.0f MiB)\n",
        double(timer.elapsed()) / 1e3, double(readMs) / 1e3, double(stageMs) / 1e3, double(copyMs) / 1e3,
        static_cast<long long>(screensMs), peakMiB());
}

// A target shop's file, as the program opens its database: with the repositories' own indexes
// and, for "derived", the derived data the program builds after its first screen (the search
// index, the page tables, the count per currency), whose triggers every product written keeps
// up to date.
std::unique_ptr<AppDatabase> openTarget(const QString& path, bool withDerived)
{
    std::unique_ptr<AppDatabase> target = AppDatabase::open(path);
    ensureRepositoryIndexes(*target);
    if (withDerived) {
        ensureProductSearchIndex(*target);
        ensureProductPageIndexes(target->db());
        buildCurrencyUsageCounter(target->db());
    }
    ownerShop(*target, "s2");
    return target;
}

// Every row of `tables` of `from` inserted into `to` with one prepared statement a table, in
// one transaction; the rows copied.
int64_t copyRowsBare(AppDatabase& from, AppDatabase& to, const std::vector<QString>& tables)
{
    int64_t copied = 0;
    Transaction all(to.db());
    for (const QString& table : tables) {
        const std::vector<ResultRow> rows = from.db().select(QStringLiteral("SELECT * FROM ") + table);
        if (rows.empty())
            continue;
        QStringList columns;
        for (const QString& name : rows.front().names())
            columns << QLatin1Char('"') + name + QLatin1Char('"');
        const QString sql = QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (")
            + columns.join(QLatin1Char(',')) + QStringLiteral(") VALUES (")
            + QStringList(columns.size(), QStringLiteral("?")).join(QLatin1Char(',')) + QLatin1Char(')');
        for (const ResultRow& row : rows) {
            Statement insert = to.db().prepare(sql);
            insert.bindAll(row.values());
            insert.run();
            ++copied;
        }
    }
    all.commit();
    return copied;
}

// Imports the file into another shop as the program runs it, twice (the second run finds every
// row of the first), and then inserts the same rows bare; the peak after the import is printed
// before the bare insert reads its rows.
void importFile(const QTemporaryDir& dir, const QString& backupPath, int batchRows, bool withDerived, bool inPlace)
{
    // Import into another shop as the program runs it: planning and rows on a connection of the
    // import's own off the loop ("inplace": the rows written between the loop's turns on its
    // own connection, as before), the loop probed for its longest wait meanwhile.
    const QString targetPath = dir.filePath(QStringLiteral("target.sqlite"));
    std::unique_ptr<AppDatabase> target = openTarget(targetPath, withDerived);
    SessionActor session;
    session.set(QStringLiteral("owner"));
    auto content = std::make_shared<backup::TarlexContent>(
        backup::readTarlexFile(backupPath, false, backup::TarlexSections::rowsStreamed));
    backup::CatalogImporter::Parts parts;
    parts.database = std::shared_ptr<AppDatabase>(target.get(), [](AppDatabase*) {});
    parts.catalog = std::make_shared<CatalogRepository>(*target, nullptr, &session);
    parts.categories = std::make_shared<CategoryRepository>(*target, nullptr, &session);
    parts.stock = std::make_shared<StockRepository>(*target, nullptr, &session);
    parts.customers = std::make_shared<CustomerRepository>(*target, nullptr, &session);
    parts.units = std::make_shared<StoreUnitRepository>(*target, nullptr, &session);
    parts.batchRows = batchRows;
    parts.defer = backup::CatalogImporter::nextLoopTurn();
    parts.offload = backup::CatalogImporter::onAWorker();
    if (!inPlace)
        parts.openWriter = [targetPath] { return AppDatabase::open(targetPath); };
    auto importer = std::make_shared<backup::CatalogImporter>(std::move(parts));
    const backup::PlanOptions options {
        .updateExisting = true, .takeStock = true, .importCustomers = true, .openingBalances = false
    };
    bench::LoopGapProbe probe;
    TillWriteProbe till(targetPath);
    QElapsedTimer timer;
    for (int run = 1; run <= 2; ++run) {
        bool finished = false;
        backup::CatalogImportResult result;
        std::exception_ptr failure;
        timer.restart();
        probe.restart();
        till.restart();
        importer->apply(
            content, options, {}, [&](std::optional<backup::CatalogImportResult> r, std::exception_ptr error) {
                finished = true;
                failure = error;
                if (r)
                    result = *r;
            });
        while (!finished)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        if (failure)
            std::rethrow_exception(failure);
        std::printf("import run %d (%s): %.2f s, %lld created, %lld updated, longest UI stretch %.1f ms, a till's "
                    "write beside it %.1f ms at most, %.1f ms on average, the log %.0f MiB (peak %.0f MiB)\n",
            run, inPlace ? "in place" : "own connection", double(timer.elapsed()) / 1e3,
            static_cast<long long>(result.created), static_cast<long long>(result.updated), probe.longestMs(),
            till.longestMs(), till.meanMs(), double(QFileInfo(targetPath + QStringLiteral("-wal")).size()) / 1048576.0,
            peakMiB());
    }
    probe.stop();

    // The floor: the same products, prices and stock counts, as the import wrote them, inserted
    // bare (one prepared statement per table, one transaction) into a file laid out like the
    // target.
    std::unique_ptr<AppDatabase> bare = openTarget(dir.filePath(QStringLiteral("bare.sqlite")), withDerived);
    timer.restart();
    const int64_t rows = copyRowsBare(*target, *bare,
        { QStringLiteral("products"), QStringLiteral("product_prices"), QStringLiteral("stock_movements") });
    std::printf("bare insert: %.2f s for %lld rows of products, prices and stock counts\n",
        double(timer.elapsed()) / 1e3, static_cast<long long>(rows));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QTemporaryDir dir;
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (mode == QLatin1String("--write") && argc > 3) {
        writeBackup(dir, std::atoll(argv[2]), QString::fromLocal8Bit(argv[3]));
        return 0;
    }
    if (mode == QLatin1String("--restore") && argc > 2) {
        restoreBackup(dir, QString::fromLocal8Bit(argv[2]));
        return 0;
    }
    if (mode == QLatin1String("--import") && argc > 2) {
        const auto word = [&](int at, const char* value) {
            for (int i = at; i < argc; ++i) {
                if (QString::fromLocal8Bit(argv[i]) == QLatin1String(value))
                    return true;
            }
            return false;
        };
        importFile(dir, QString::fromLocal8Bit(argv[2]), 250, word(3, "derived"), word(3, "inplace"));
        return 0;
    }
    const int64_t products = argc > 1 ? std::atoll(argv[1]) : 100'000;
    const int batchRows = argc > 2 ? std::atoi(argv[2]) : 250;
    // "derived": into a shop whose file has the derived data the program builds after its first
    // screen (the search index, the page tables, the count per currency), whose triggers every
    // product written keeps up to date.
    const bool withDerived = argc > 3 && QString::fromLocal8Bit(argv[3]) == QLatin1String("derived");
    const QString backupPath = dir.filePath(QStringLiteral("bench.tarlex"));
    writeBackup(dir, products, backupPath);
    restoreBackup(dir, backupPath);

    importFile(dir, backupPath, batchRows, withDerived,
        argc > 4 && QString::fromLocal8Bit(argv[4]) == QLatin1String("inplace"));
    return 0;
}
