// A backup of a large catalogue, its restore onto a fresh device and its import into another
// shop: the time of each, the process's peak memory after each, and for the import the
// longest stretch the UI loop would wait between two of its batches.
//
// Usage: backup_import_bench [products, default 100000] [batch rows, default 250] [derived]
//        backup_import_bench --write <products> <file>   only the shop and its backup, written to <file>
//        backup_import_bench --restore <file>             only the restore of <file>, so that an outside
//                                                        measure (/usr/bin/time -v) sees its peak alone

#include "catalog_seed.h"
#include "data/backup/backup_job.h"
#include "data/backup/backup_request.h"
#include "data/backup/backup_restore.h"
#include "data/backup/catalog_import.h"
#include "data/backup/restore_copy.h"
#include "data/backup/tarlex_format.h"
#include "data/db/app_database.h"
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

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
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
    const int64_t products = argc > 1 ? std::atoll(argv[1]) : 100'000;
    const int batchRows = argc > 2 ? std::atoi(argv[2]) : 250;
    // "derived": into a shop whose file has the derived data the program builds after its first
    // screen (the search index, the page tables, the count per currency), whose triggers every
    // product written keeps up to date.
    const bool withDerived = argc > 3 && QString::fromLocal8Bit(argv[3]) == QLatin1String("derived");
    const QString backupPath = dir.filePath(QStringLiteral("bench.tarlex"));
    writeBackup(dir, products, backupPath);
    restoreBackup(dir, backupPath);

    // Import into another shop, one batch per turn of the loop.
    std::unique_ptr<AppDatabase> target = AppDatabase::open(dir.filePath(QStringLiteral("target.sqlite")));
    // As the program opens its database: with the repositories' own indexes.
    ensureRepositoryIndexes(*target);
    if (withDerived) {
        ensureProductSearchIndex(*target);
        ensureProductPageIndexes(target->db());
        buildCurrencyUsageCounter(target->db());
    }
    ownerShop(*target, "s2");
    SessionActor session;
    session.set(QStringLiteral("owner"));
    auto content = std::make_shared<backup::TarlexContent>(backup::readTarlexFile(backupPath, false));
    std::deque<std::function<void()>> loop;
    backup::CatalogImporter::Parts parts;
    parts.database = std::shared_ptr<AppDatabase>(target.get(), [](AppDatabase*) {});
    parts.catalog = std::make_shared<CatalogRepository>(*target, nullptr, &session);
    parts.categories = std::make_shared<CategoryRepository>(*target, nullptr, &session);
    parts.stock = std::make_shared<StockRepository>(*target, nullptr, &session);
    parts.customers = std::make_shared<CustomerRepository>(*target, nullptr, &session);
    parts.units = std::make_shared<StoreUnitRepository>(*target, nullptr, &session);
    parts.batchRows = batchRows;
    // The loop's queue is fed from the planning thread too.
    std::mutex loopMutex;
    std::condition_variable loopWake;
    int offloaded = 0;
    parts.defer = [&](std::function<void()> next) {
        const std::lock_guard lock(loopMutex);
        loop.push_back(std::move(next));
    };
    parts.offload = [&](std::function<void()> work, std::function<void()> then) {
        {
            const std::lock_guard lock(loopMutex);
            ++offloaded;
        }
        std::thread([&, work = std::move(work), then = std::move(then)]() mutable {
            work();
            {
                const std::lock_guard lock(loopMutex);
                loop.push_back(std::move(then));
                --offloaded;
            }
            loopWake.notify_one();
        }).detach();
    };
    auto importer = std::make_shared<backup::CatalogImporter>(std::move(parts));
    const backup::PlanOptions options {
        .updateExisting = true, .takeStock = true, .importCustomers = true, .openingBalances = false
    };
    QElapsedTimer timer;
    for (int run = 1; run <= 2; ++run) {
        timer.restart();
        QElapsedTimer stretch;
        stretch.start();
        qint64 longest = 0;
        bool finished = false;
        backup::CatalogImportResult result;
        importer->apply(
            content, options, {}, [&](std::optional<backup::CatalogImportResult> r, std::exception_ptr error) {
                finished = true;
                if (error)
                    std::rethrow_exception(error);
                result = *r;
            });
        const qint64 start = stretch.elapsed(); // the snapshot of the store
        longest = start;
        qint64 planned = -1; // the turn that builds the row steps from the plan
        while (!finished) {
            std::function<void()> next;
            {
                std::unique_lock lock(loopMutex);
                loopWake.wait(lock, [&] { return !loop.empty() || offloaded == 0; });
                if (loop.empty())
                    break;
                next = std::move(loop.front());
                loop.pop_front();
            }
            stretch.restart();
            next();
            if (planned < 0)
                planned = stretch.elapsed();
            longest = std::max(longest, stretch.elapsed());
        }
        std::printf(
            "import run %d: %.2f s, %lld created, %lld updated, longest UI stretch %lld ms (store snapshot %lld ms, steps built %lld ms; peak %.0f MiB)\n",
            run, double(timer.elapsed()) / 1e3, static_cast<long long>(result.created),
            static_cast<long long>(result.updated), static_cast<long long>(longest), static_cast<long long>(start),
            static_cast<long long>(planned), peakMiB());
    }
    return 0;
}
