// The peak memory of a backup and of a restore of the kept shop (shop_seed.h) above the program's
// own, with the interface thread's longest stretch meanwhile, beside the file's size; and the most
// disk the backup takes at once beside the free room it asks for before it writes anything. Each is run
// in a process of its own (this program again), so that its peak is its own: the backup as the
// automatic backup makes it (the snapshot and the job on workers), the restore as the restore
// flow runs it (the file read and the database staged on a worker, the tables copied on a worker
// over a connection of its own, the rest on the interface thread). The limit of a stretch is a
// frame, 16 ms.
//
//     backup_memory_bench [products=100000] [orders=products] [folder=/work/benchdata]

#include "core/support/on_worker.h"
#include "core/time/clock.h"
#include "data/backup/backup_files.h"
#include "data/backup/backup_request.h"
#include "data/backup/backup_restore.h"
#include "data/backup/disk_space.h"
#include "data/backup/job_backup_builder.h"
#include "data/backup/tarlex_format.h"
#include "data/db/app_database.h"
#include "data/repositories/kv_repository.h"
#include "loop_probe.h"
#include "shop_seed.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>

#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

using namespace tarlex;
using namespace tarlex::backup;

namespace {

// The resident memory of this process now, in bytes.
int64_t residentNow()
{
    std::ifstream statm("/proc/self/statm");
    int64_t pages = 0;
    int64_t resident = 0;
    statm >> pages >> resident;
    return resident * 4096;
}

int64_t peakResident()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return int64_t(usage.ru_maxrss) * 1024;
}

// The most the backup held on disk at once: the files below the device's backups folder and
// the files this process still has open after deleting them (SQLite's temporary databases),
// sampled every 20 ms on a thread of its own, so that the interface thread's stretches stay the
// backup's own.
class DiskProbe {
public:
    explicit DiskProbe(const QString& backups)
        : m_backups(backups.toStdString())
        , m_thread([this] {
            while (!m_stop) {
                m_peak = std::max(m_peak.load(), sample());
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        })
    {
    }
    ~DiskProbe()
    {
        m_stop = true;
        m_thread.join();
    }
    int64_t peak() const { return m_peak; }

private:
    int64_t sample() const
    {
        namespace fs = std::filesystem;
        int64_t total = 0;
        std::error_code error;
        for (fs::recursive_directory_iterator it(m_backups, error), end; !error && it != end; it.increment(error)) {
            std::error_code sizeError;
            if (it->is_regular_file(sizeError))
                total += static_cast<int64_t>(it->file_size(sizeError));
        }
        for (fs::directory_iterator it("/proc/self/fd", error), end; !error && it != end; it.increment(error)) {
            std::error_code linkError;
            const std::string target = fs::read_symlink(it->path(), linkError).string();
            struct stat info { };
            if (!linkError && target.ends_with(" (deleted)") && ::stat(it->path().c_str(), &info) == 0
                && S_ISREG(info.st_mode))
                total += static_cast<int64_t>(info.st_size);
        }
        return total;
    }

    std::filesystem::path m_backups;
    std::atomic<bool> m_stop { false };
    std::atomic<int64_t> m_peak { 0 };
    std::thread m_thread;
};

FileBackupFiles filesIn(const QString& folder)
{
    FileBackupFilesOptions options;
    options.supportDir = [folder] { return folder; };
    options.builder = std::make_shared<JobBackupBuilder>();
    return FileBackupFiles(std::move(options));
}

void waitFor(const bool& done)
{
    while (!done)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
}

// The automatic backup of the shop at `database`; prints its figures and the file's path.
int backupChild(const QString& database)
{
    std::unique_ptr<AppDatabase> app = AppDatabase::open(database);
    FileBackupFiles files = filesIn(QFileInfo(database).absolutePath());
    auto request = std::make_shared<BackupRequest>();
    request->mode = QStringLiteral("offline");
    const int64_t before = residentNow();
    auto disk
        = std::make_unique<DiskProbe>(QDir(QFileInfo(database).absolutePath()).filePath(QStringLiteral("backups")));
    bench::LoopGapProbe probe;
    QElapsedTimer took;
    took.start();
    bool done = false;
    DeviceBackup written;
    std::exception_ptr failure;
    files.writeAutoBackup(*app, request, systemClock().now(), [&](DeviceBackup backup, std::exception_ptr error) {
        written = std::move(backup);
        failure = error;
        done = true;
    });
    waitFor(done);
    if (failure) {
        std::printf("failed\n");
        return 2;
    }
    const int64_t diskPeak = disk->peak();
    disk.reset();
    std::printf("backup %lld %.1f %lld %.1f %s %lld\n", static_cast<long long>(peakResident() - before),
        probe.longestMs(), static_cast<long long>(written.sizeBytes), double(took.elapsed()) / 1000,
        qPrintable(written.path), static_cast<long long>(diskPeak));
    return 0;
}

// The restore of the backup file at `file` into the device's database at `database`.
int restoreChild(const QString& database, const QString& file)
{
    std::unique_ptr<AppDatabase> app = AppDatabase::open(database);
    KvRepository kv(*app);
    auto files = std::make_shared<FileBackupFiles>(filesIn(QFileInfo(database).absolutePath()));
    const int64_t before = residentNow();
    bench::LoopGapProbe probe;
    QElapsedTimer took;
    took.start();
    struct Staged {
        std::shared_ptr<const TarlexContent> content;
        QString path;
        QString error;
    };
    bool done = false;
    Staged staged;
    onWorker(
        [file, files] {
            Staged out;
            try {
                out.content
                    = std::make_shared<const TarlexContent>(readTarlexFile(file, true, TarlexSections::checkedOnly));
                out.path = files->stageSqlite(*out.content);
            } catch (const std::exception& error) {
                out.error = QString::fromUtf8(error.what());
            }
            return out;
        },
        [&](Staged out) {
            staged = std::move(out);
            done = true;
        });
    waitFor(done);
    if (!staged.error.isEmpty()) {
        std::printf("failed: %s\n", qPrintable(staged.error));
        return 2;
    }
    const RestoreOptions options { .stagedPath = staged.path };
    const std::optional<QString> appMode = kv.read(QStringLiteral("appMode"));
    done = false;
    QString failure;
    onWorker(
        [database, appMode, files, content = staged.content, options] {
            try {
                std::unique_ptr<AppDatabase> worker = AppDatabase::open(database);
                restoreTables(*worker, appMode, *files, *content, options);
                return QString();
            } catch (const std::exception& error) {
                return QString::fromUtf8(error.what());
            }
        },
        [&](QString error) {
            failure = std::move(error);
            done = true;
        });
    waitFor(done);
    if (!failure.isEmpty()) {
        std::printf("failed: %s\n", qPrintable(failure));
        return 2;
    }
    const double copied = probe.longestMs();
    QElapsedTimer finishing;
    finishing.start();
    finishRestore(kv, *staged.content, options);
    const double finished = double(finishing.nsecsElapsed()) / 1e6;
    QCoreApplication::processEvents();
    std::printf("restore %lld %.1f %.1f %.1f %.1f\n", static_cast<long long>(peakResident() - before),
        probe.longestMs(), double(took.elapsed()) / 1000, copied, finished);
    return 0;
}

// Runs this program as the child `role` and answers its line of figures.
QStringList child(const QStringList& arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QCoreApplication::applicationFilePath(), arguments);
    process.waitForFinished(-1);
    const QString out = QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
    return out.split(QLatin1Char('\n')).last().split(QLatin1Char(' '));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.value(1) == QLatin1String("child-backup"))
        return backupChild(arguments.value(2));
    if (arguments.value(1) == QLatin1String("child-restore"))
        return restoreChild(arguments.value(2), arguments.value(3));

    const int64_t products = bench::numberArg(argc, argv, 1, 100'000);
    const int64_t orders = bench::numberArg(argc, argv, 2, products);
    const QString folder = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QStringLiteral("/work/benchdata");
    const QString shop = bench::keptShop(folder, products, orders);

    // The shop's device and a second device to restore it on, each in a folder of its own.
    const QString work = QDir(folder).filePath(QStringLiteral("backup-memory-%1").arg(products));
    QDir(work).removeRecursively();
    for (const char* device : { "shop", "other" }) {
        QDir().mkpath(QDir(work).filePath(QLatin1String(device)));
        bench::copyShop(shop, QDir(work).filePath(QStringLiteral("%1/tarlex.sqlite").arg(QLatin1String(device))));
    }
    const int64_t databaseBytes = QFileInfo(shop).size();
    const QStringList backup
        = child({ QStringLiteral("child-backup"), QDir(work).filePath(QStringLiteral("shop/tarlex.sqlite")) });
    if (backup.value(0) != QLatin1String("backup")) {
        std::printf("the backup failed: %s\n", qPrintable(backup.join(QLatin1Char(' '))));
        return 1;
    }
    const QStringList restore = child({ QStringLiteral("child-restore"),
        QDir(work).filePath(QStringLiteral("other/tarlex.sqlite")), backup.value(5) });
    std::printf("%lld products, %lld orders, database %.0f MB, backup file %.0f MB\n", static_cast<long long>(products),
        static_cast<long long>(orders), double(databaseBytes) / 1e6, backup.value(3).toDouble() / 1e6);
    std::printf("backup: peak memory +%.0f MB, longest stretch of the interface thread %.1f ms, %.0f s; at most "
                "%.0f MB on disk at once (%.2f times the database; the room asked for beforehand %.0f MB)\n",
        backup.value(1).toDouble() / 1e6, backup.value(2).toDouble(), backup.value(4).toDouble(),
        backup.value(6).toDouble() / 1e6, backup.value(6).toDouble() / double(std::max<int64_t>(databaseBytes, 1)),
        double(backupSpaceNeeded(databaseBytes)) / 1e6);
    if (restore.value(0) == QLatin1String("restore"))
        std::printf("restore: peak memory +%.0f MB, longest stretch of the interface thread %.1f ms (%.1f ms while "
                    "the workers read and copied, %.1f ms the restore's end on the interface thread), %.0f s\n",
            restore.value(1).toDouble() / 1e6, std::max(restore.value(2).toDouble(), restore.value(5).toDouble()),
            restore.value(4).toDouble(), restore.value(5).toDouble(), restore.value(3).toDouble());
    else
        std::printf("the restore failed: %s\n", qPrintable(restore.join(QLatin1Char(' '))));
    QDir(work).removeRecursively();
    return 0;
}
