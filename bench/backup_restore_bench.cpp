// The till's thread while a large shop is backed up and restored: the longest stretch the
// event loop is held, side by side with the 16 ms of one frame, for an automatic backup made
// by the program's backup service and for a restore of that backup onto a fresh device as the
// restore sheet runs it; beside them the size of the database snapshot, of the backup file and
// the process's peak memory during each, against the size of the file it works on.
//
// The shop is a seeded catalogue with the derived data the program builds over it (the search
// index, the page indexes and movement sums, the order search index, the report summary, the
// products counted per currency, the repositories' indexes), built by the program's own
// functions. Seeding a million products takes a few minutes; the file is kept in `dir`.
//
// Usage: backup_restore_bench [products=1000000] [dir=/tmp/tarlex-backup-bench-<products>]
//        backup_restore_bench --restore <backup file> <device folder>   the restore alone
#include "catalog_seed.h"
#include "core/state/provider_container.h"
#include "core/support/on_worker.h"
#include "data/backup/backup_files.h"
#include "data/backup/backup_restore.h"
#include "data/backup/backup_service.h"
#include "data/backup/restore_copy.h"
#include "data/backup/tarlex_format.h"
#include "data/providers/data_providers.h"
#include "data/providers/kv_repository_provider.h"
#include "data/repositories/currency_usage_counter.h"
#include "data/repositories/kv_repository.h"
#include "data/repositories/order_search_index.h"
#include "data/repositories/product_page_index.h"
#include "data/repositories/product_search_index.h"
#include "data/repositories/repo_indexes.h"
#include "data/repositories/report_summary.h"
#include "loop_probe.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>

#include <algorithm>
#include <cstdio>

using namespace tarlex;

namespace {

constexpr double kFrameMs = 16.0;

double mib(qint64 bytes)
{
    return double(bytes) / 1048576.0;
}

// The process's peak resident memory since the last reset, in MiB.
double peakMiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}

void resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// The largest file whose name starts with `prefix` in `folder`, looked at every 50 ms.
class LargestFile {
public:
    LargestFile(QString folder, QString prefix)
        : m_folder(std::move(folder))
        , m_prefix(std::move(prefix))
    {
        m_timer.setInterval(50);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            for (const QFileInfo& file : QDir(m_folder).entryInfoList({ m_prefix + QLatin1Char('*') }, QDir::Files))
                m_largest = std::max(m_largest, file.size());
        });
        m_timer.start();
    }
    qint64 largest() const { return m_largest; }

private:
    QString m_folder;
    QString m_prefix;
    QTimer m_timer;
    qint64 m_largest = 0;
};

void seedShop(const QString& path, int64_t products)
{
    QElapsedTimer timer;
    timer.start();
    std::unique_ptr<AppDatabase> app = AppDatabase::open(path);
    bench::seed(*app, products);
    Database& db = app->db();
    db.execute(QStringLiteral("INSERT INTO members (user_id, store_id, name, role_key, updated_at) "
                              "VALUES ('owner', 's1', 'Owner', 'OWNER', 0)"));
    KvRepository kv(*app);
    kv.write(QStringLiteral("storeId"), QStringLiteral("s1"));
    kv.write(QStringLiteral("appMode"), QStringLiteral("offline"));
    std::printf("seeded %lld products in %.0f s\n", static_cast<long long>(products), double(timer.elapsed()) / 1e3);
    timer.restart();
    // The derived data a device builds over its catalogue, by the program's own functions.
    ensureRepositoryIndexes(*app);
    ensureProductSearchIndex(*app);
    ensureProductPageIndexes(db);
    ensureOrderSearchIndex(db);
    ensureReportSummary(db);
    ensureCurrencyUsageCounter(db);
    db.select(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    std::printf("derived data built in %.0f s\n", double(timer.elapsed()) / 1e3);
}

void report(const char* what, double seconds, double longestMs, const QString& detail)
{
    std::printf("%-8s %6.1f s   longest UI stretch %8.1f ms   limit %.0f ms   ratio %6.2f   %s\n", what, seconds,
        longestMs, kFrameMs, longestMs / kFrameMs, qPrintable(detail));
}

// An automatic backup made by the program's backup service over the shop's file.
QString backUp(const QString& shopFolder, bench::LoopGapProbe& probe)
{
    // The backups of earlier runs would pile up to seven files of the database's size.
    QDir(QDir(shopFolder).filePath(QStringLiteral("backups"))).removeRecursively();
    state::ProviderContainer program(
        { databasePathProvider.overrideWithValue(QDir(shopFolder).filePath(QStringLiteral("tarlex.sqlite"))) });
    std::shared_ptr<backup::BackupService> service = program.read(backup::backupServiceProvider);
    LargestFile snapshot(QDir(shopFolder).filePath(QStringLiteral("backups/tmp")), QStringLiteral("snapshot-"));
    QEventLoop loop;
    std::optional<backup::DeviceBackup> written;
    QString failure;
    resetPeak();
    QElapsedTimer timer;
    timer.start();
    probe.restart();
    service->runAutoBackup(true, {}, [&](std::optional<backup::DeviceBackup> backup, std::exception_ptr error) {
        written = std::move(backup);
        if (error) {
            try {
                std::rethrow_exception(error);
            } catch (const std::exception& e) {
                failure = QString::fromUtf8(e.what());
            }
        }
        loop.quit();
    });
    if (!written && failure.isEmpty())
        loop.exec();
    const double longest = probe.longestMs();
    if (!written) {
        std::printf("backup failed: %s\n", qPrintable(failure));
        return {};
    }
    const qint64 live = QFileInfo(QDir(shopFolder).filePath(QStringLiteral("tarlex.sqlite"))).size();
    report("backup", double(timer.elapsed()) / 1e3, longest,
        QStringLiteral("database %1 MiB, snapshot %2 MiB, file %3 MiB, peak memory %4 MiB")
            .arg(mib(live), 0, 'f', 0)
            .arg(mib(snapshot.largest()), 0, 'f', 0)
            .arg(mib(written->sizeBytes), 0, 'f', 0)
            .arg(peakMiB(), 0, 'f', 0));
    return written->path;
}

// The restore of `path` onto a fresh device, step by step as the restore sheet runs it: the
// file read with its database on a worker, the database staged and checked on a worker, the
// table copy on a worker over a connection of its own, and on this thread the announcement of
// the restored tables and the last steps.
void restore(const QString& deviceFolder, const QString& path, bench::LoopGapProbe& probe)
{
    QDir(deviceFolder).removeRecursively();
    QDir().mkpath(deviceFolder);
    state::ProviderContainer device(
        { databasePathProvider.overrideWithValue(QDir(deviceFolder).filePath(QStringLiteral("tarlex.sqlite"))) });
    std::shared_ptr<AppDatabase> database = device.read(appDatabaseProvider);
    std::shared_ptr<KvRepository> kv = device.read(kvRepositoryProvider);
    std::shared_ptr<backup::BackupFiles> files = device.read(backup::backupFilesProvider);
    const std::optional<QString> appMode = kv->read(QStringLiteral("appMode"));
    QEventLoop loop;
    QString failure;
    QString phases;
    resetPeak();
    QElapsedTimer timer;
    timer.start();
    probe.restart();
    auto fail = [&](const std::exception& error) {
        failure = QString::fromUtf8(error.what());
        loop.quit();
    };
    onWorker(
        [path]() -> std::shared_ptr<const backup::TarlexContent> {
            try {
                return std::make_shared<const backup::TarlexContent>(
                    backup::readTarlexFile(path, true, backup::TarlexSections::checkedOnly));
            } catch (const std::exception&) {
                return nullptr;
            }
        },
        [&](std::shared_ptr<const backup::TarlexContent> content) {
            phases += QStringLiteral("reading %1 MiB").arg(peakMiB(), 0, 'f', 0);
            resetPeak();
            if (!content) {
                failure = QStringLiteral("not readable");
                loop.quit();
                return;
            }
            onWorker([files, content] { return files->stageSqlite(*content); },
                [&, content](const QString& staged) {
                    phases += QStringLiteral(", staging %1 MiB").arg(peakMiB(), 0, 'f', 0);
                    resetPeak();
                    database->db().holdWrites(QStringLiteral("Wiederherstellen läuft"));
                    backup::RestoreOptions options { .stagedPath = staged };
                    onWorker(
                        [path = database->db().path(), files, content, appMode, options] {
                            AppDatabase own(Database::open(path));
                            return backup::restoreTables(own, appMode, *files, *content, options);
                        },
                        [&, content, options](const backup::RestoreResult&) {
                            phases += QStringLiteral(", copy %1 MiB").arg(peakMiB(), 0, 'f', 0);
                            try {
                                database->db().releaseWrites();
                                backup::announceRestoredTables(database->db());
                                backup::finishRestore(*kv, *content, options);
                            } catch (const std::exception& error) {
                                fail(error);
                                return;
                            }
                            loop.quit();
                        });
                });
        });
    loop.exec();
    const double longest = probe.longestMs();
    if (!failure.isEmpty()) {
        std::printf("restore failed: %s\n", qPrintable(failure));
        return;
    }
    report("restore", double(timer.elapsed()) / 1e3, longest,
        QStringLiteral("file %1 MiB, peak memory: %2").arg(mib(QFileInfo(path).size()), 0, 'f', 0).arg(phases));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    bench::LoopGapProbe probe;
    // The restore alone, in a process of its own: the backup's memory is not counted in it.
    if (argc > 3 && QString::fromLocal8Bit(argv[1]) == QLatin1String("--restore")) {
        restore(QString::fromLocal8Bit(argv[3]), QString::fromLocal8Bit(argv[2]), probe);
        return 0;
    }
    const int64_t products = argc > 1 ? std::atoll(argv[1]) : 1'000'000;
    const QString dir
        = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("/tmp/tarlex-backup-bench-%1").arg(products);
    const QString shopFolder = QDir(dir).filePath(QStringLiteral("shop"));
    const QString shop = QDir(shopFolder).filePath(QStringLiteral("tarlex.sqlite"));
    if (!QFileInfo::exists(shop)) {
        QDir().mkpath(shopFolder);
        seedShop(shop, products);
    }
    const QString backupPath = backUp(shopFolder, probe);
    if (backupPath.isEmpty())
        return 1;
    probe.stop();
    std::fflush(stdout);
    QProcess restoring;
    restoring.setProcessChannelMode(QProcess::ForwardedChannels);
    restoring.start(QCoreApplication::applicationFilePath(),
        { QStringLiteral("--restore"), backupPath, QDir(dir).filePath(QStringLiteral("device")) });
    restoring.waitForFinished(-1);
    return restoring.exitCode();
}
