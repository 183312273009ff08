#include "data/backup/backup_files.h"

#include <atomic>

#include "core/errors.h"
#include "core/money/checked_math.h"
#include "core/support/on_worker.h"
#include "core/time/clock.h"
#include "data/backup/backup_series.h"
#include "data/backup/database_backup.h"
#include "data/backup/database_snapshot.h"
#include "data/backup/disk_space.h"
#include "data/backup/job_backup_builder.h"
#include "data/backup/restore_copy.h"
#include "data/db/app_database.h"
#include "data/providers/data_providers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <atomic>

namespace tarlex::backup {

namespace {

const QString kAuto = QStringLiteral("backups/auto");
const QString kRestore = QStringLiteral("backups/restore");
const QString kExport = QStringLiteral("backups/export");
const QString kTmp = QStringLiteral("backups/tmp");

// Names the program gives its temporary files: a snapshot or a staged database in backups/tmp
// (with the companions SQLite may leave beside it), and the unfinished file of an automatic
// backup or an export. The first group is the name of the file a job owns.
const QRegularExpression& temporaryDatabaseName()
{
    // Also an exported file on its way out (deleteExport).
    static const QRegularExpression name(QStringLiteral(
        "^((?:snapshot|restore|safety)-\\d{8}-\\d{6}-\\d+\\.sqlite)(?:-wal|-shm|-journal)?$|^(.+\\.tarlex\\.deleting)$"));
    return name;
}

const QRegularExpression& unfinishedBackupName()
{
    // The ZIP writer writes the part file through a temporary file of its own beside it, and
    // spools the large sections' text beside it too.
    static const QRegularExpression name(
        QStringLiteral("^(.+\\.tarlex\\.part)(?:\\.[A-Za-z0-9]{6}|\\.(?:catalog|customers|sales)\\.json)?$"));
    return name;
}

// Deletes the files of `dir` whose name `pattern` matches and whose owner (the path of the
// pattern's first group) is no running job's.
void clearUnowned(const QDir& dir, const QRegularExpression& pattern, const OwnedBackupFiles& owned)
{
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden)) {
        const QRegularExpressionMatch match = pattern.match(name);
        if (!match.hasMatch())
            continue;
        const QString path = dir.filePath(name);
        const QString owner = match.captured(1).isEmpty() ? name : match.captured(1);
        if (!owned.owns(dir.filePath(owner)) && !owned.owns(path))
            deleteQuietly(path);
    }
}

// The name of an automatic backup made at `time`: a second later for each backup already named
// so (a "back up now" pressed in the second the last one was made), so that no backup replaces
// another. The series' names carry seconds only.
QString freeAutoBackupName(const QDir& dir, QDateTime time)
{
    QString name = automaticBackupSeries().nameFor(time);
    for (int tries = 0; tries < 60 && QFileInfo::exists(dir.filePath(name)); ++tries) {
        time = time.addSecs(1);
        name = automaticBackupSeries().nameFor(time);
    }
    return name;
}

} // namespace

void OwnedBackupFiles::own(const QString& path)
{
    const std::lock_guard lock(m_mutex);
    m_paths.insert(path);
}

void OwnedBackupFiles::release(const QString& path)
{
    const std::lock_guard lock(m_mutex);
    const auto it = m_paths.find(path);
    if (it != m_paths.end())
        m_paths.erase(it);
}

bool OwnedBackupFiles::owns(const QString& path) const
{
    const std::lock_guard lock(m_mutex);
    return m_paths.contains(path);
}

void deleteQuietly(const QString& path)
{
    // QFile reports file-system failures through its return value, which is all there is
    // to swallow here.
    if (QFileInfo::exists(path))
        QFile::remove(path);
}

void deleteDatabaseFiles(const QString& path)
{
    deleteQuietly(path);
    for (const char* companion : { "-wal", "-shm", "-journal" })
        deleteQuietly(path + QLatin1String(companion));
}

FileBackupFiles::FileBackupFiles(Options options)
    : m_options(std::move(options))
{
    if (!m_options.clock)
        m_options.clock = &systemClock();
    if (!m_options.diskSpace)
        m_options.diskSpace = systemDiskSpace();
}

QDateTime FileBackupFiles::now() const
{
    return m_options.clock->now();
}

QString FileBackupFiles::folder(const QString& relative) const
{
    const QString path = QDir(m_options.supportDir()).filePath(relative);
    if (!QDir().mkpath(path))
        throw StateError(QStringLiteral("Ordner nicht angelegt: ") + path);
    return path;
}

QString FileBackupFiles::snapshotPath()
{
    const int n = m_counters->snapshots++;
    const QString path = QDir(folder(kTmp))
                             .filePath(QStringLiteral("snapshot-") + backupStamp(now()) + QLatin1Char('-')
                                 + QString::number(n) + QStringLiteral(".sqlite"));
    deleteQuietly(path);
    return path;
}

void FileBackupFiles::clearLeftovers()
{
    const QDir support(m_options.supportDir());
    if (const QDir tmp(support.filePath(kTmp)); tmp.exists())
        clearUnowned(tmp, temporaryDatabaseName(), *m_owned);
    for (const QString& relative : { kAuto, kExport }) {
        if (const QDir dir(support.filePath(relative)); dir.exists())
            clearUnowned(dir, unfinishedBackupName(), *m_owned);
    }
    // A safety copy that an earlier version wrote in place and a kill cut short: its journal
    // tells it from a finished one.
    if (const QDir restore(support.filePath(kRestore)); restore.exists()) {
        static const QRegularExpression journal(QStringLiteral("^(.+\\.sqlite)-journal$"));
        for (const QString& name : restore.entryList(QDir::Files | QDir::Hidden)) {
            const QRegularExpressionMatch match = journal.match(name);
            if (match.hasMatch() && preRestoreSeries().isMember(match.captured(1)))
                deleteDatabaseFiles(restore.filePath(match.captured(1)));
        }
    }
}

void FileBackupFiles::build(AppDatabase& database, std::shared_ptr<const BackupRequest> request,
    const QString& outputPath, const QDateTime& time, BackupBuilder::Done done)
{
    if (!m_options.builder) {
        done(std::nullopt, std::make_exception_ptr(StateError(QStringLiteral("Keine Sicherung möglich"))));
        return;
    }
    const QString part = outputPath + QStringLiteral(".part");
    BackupBuilder::Order order;
    try {
        // The database's pages as its connection sees them, the log's included: the measure of
        // what the snapshot, the sections and the archive take.
        Database& live = database.db();
        const auto pragma = [&live](const QString& sql) {
            const std::vector<ResultRow> rows = live.select(sql);
            const int64_t* value = rows.empty() ? nullptr : std::get_if<int64_t>(&rows.front().values().at(0));
            return value ? *value : int64_t { 0 };
        };
        requireBackupSpace(*m_options.diskSpace, m_options.supportDir(),
            checkedMul(pragma(QStringLiteral("PRAGMA page_count")), pragma(QStringLiteral("PRAGMA page_size"))));
        order = { snapshotPath(), outputPath, QDir(m_options.supportDir()).filePath(QStringLiteral("images")),
            std::move(request), time, {} };
    } catch (...) {
        clearLeftovers();
        done(std::nullopt, std::current_exception());
        return;
    }
    // Owned from before they exist until the build has deleted or finished them.
    m_owned->own(order.snapshotPath);
    m_owned->own(part);
    const int build = m_progress->start();
    std::weak_ptr<OwnedBackupFiles> owned = m_owned;
    // The snapshot takes the first part of the build, the job the rest.
    constexpr double kSnapshotShare = 0.4;
    auto finish
        = [this, owned, order, part, build, done](std::optional<BackupSummary> summary, std::exception_ptr error) {
              // The snapshot is as large as the shop's tables: it is deleted off the UI thread.
              onWorker(
                  [snapshot = order.snapshotPath] {
                      deleteDatabaseFiles(snapshot);
                      return true;
                  },
                  [this, owned, order, part, build, done, summary = std::move(summary), error](bool) mutable {
                      // The files object lives as long as the program; a job that outlives it (a
                      // test's) only cleans up its own.
                      if (const std::shared_ptr<OwnedBackupFiles> live = owned.lock()) {
                          live->release(order.snapshotPath);
                          live->release(part);
                          m_progress->end(build);
                          if (error)
                              clearLeftovers();
                      }
                      done(std::move(summary), error);
                  });
          };
    auto handOver = [this, owned, order, build, finish](std::exception_ptr error) mutable {
        if (error || !owned.lock()) {
            finish(std::nullopt,
                error ? error : std::make_exception_ptr(StateError(QStringLiteral("Sicherung abgebrochen"))));
            return;
        }
        order.progress = m_progress->reporter(build, kSnapshotShare, 1.0);
        m_options.builder->build(order, finish);
    };
    Database& live = database.db();
    if (!live.watches().readsOffThread()) {
        // A database no second connection can read (in memory): its copy is taken here.
        std::exception_ptr error;
        try {
            live.execute(QStringLiteral("VACUUM INTO ?"), { order.snapshotPath });
        } catch (...) {
            error = std::current_exception();
        }
        handOver(error);
        return;
    }
    // Off the screens' thread, over a connection of its own: the till goes on selling while the
    // versioned tables are copied, and the copy leaves out what a restore builds again.
    onWorker(
        [livePath = live.path(), snapshot = order.snapshotPath,
            progress = m_progress->reporter(build, 0.0, kSnapshotShare)]() -> std::exception_ptr {
            try {
                writeDatabaseSnapshot(livePath, snapshot, progress);
                return nullptr;
            } catch (...) {
                return std::current_exception();
            }
        },
        std::move(handOver));
}

void FileBackupFiles::writeExportFile(AppDatabase& database, std::shared_ptr<const BackupRequest> request,
    const QString& fileName, const QDateTime& time, Done<QString> done)
{
    QString path;
    try {
        const QDir dir(folder(kExport));
        for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden))
            deleteQuietly(dir.filePath(name));
        // The name comes from the flow; only its last component counts, so that it stays
        // inside the export folder.
        const QString leaf = QFileInfo(fileName).fileName();
        if (leaf.isEmpty() || leaf == QLatin1String("..") || leaf == QLatin1String("."))
            throw ArgumentError(QStringLiteral("fileName"), fileName, QStringLiteral("Ungültiger Dateiname"));
        path = dir.filePath(leaf);
    } catch (...) {
        done(QString(), std::current_exception());
        return;
    }
    build(database, std::move(request), path, time,
        [path, done = std::move(done)](
            std::optional<BackupSummary>, std::exception_ptr error) { done(error ? QString() : path, error); });
}

void FileBackupFiles::writeAutoBackup(
    AppDatabase& database, std::shared_ptr<const BackupRequest> request, const QDateTime& time, Done<DeviceBackup> done)
{
    const int generation = m_counters->generation;
    QString dirPath;
    QString name;
    try {
        dirPath = folder(kAuto);
        name = freeAutoBackupName(QDir(dirPath), time);
    } catch (...) {
        done(DeviceBackup(), std::current_exception());
        return;
    }
    const QString path = QDir(dirPath).filePath(name);
    std::weak_ptr<Counters> counters = m_counters;
    build(database, std::move(request), path, time,
        [counters, generation, dirPath, name, path, done = std::move(done)](
            std::optional<BackupSummary> summary, std::exception_ptr error) {
            if (error) {
                done(DeviceBackup(), error);
                return;
            }
            const auto live = counters.lock();
            if (!live || live->generation != generation) {
                deleteQuietly(path);
                done(DeviceBackup(),
                    std::make_exception_ptr(StateError(QStringLiteral("Sicherung verworfen: Gerät zurückgesetzt"))));
                return;
            }
            DeviceBackup backup { path, name, summary ? summary->createdAt : QDateTime(), QFileInfo(path).size(),
                std::nullopt, std::nullopt };
            if (summary) {
                backup.products = summary->products;
                backup.orders = summary->orders;
            }
            // The oldest backup goes: a file of the database's size, whose removal would hold the
            // UI thread for a good part of a second in a large shop.
            onWorker(
                [dirPath] {
                    automaticBackupSeries().prune(dirPath);
                    return true;
                },
                [backup, done](bool) { done(backup, nullptr); });
        });
}

DeviceBackup FileBackupFiles::describe(const QString& path, const QDateTime& nameTime) const
{
    DeviceBackup backup { path, QFileInfo(path).fileName(), nameTime, QFileInfo(path).size(), std::nullopt,
        std::nullopt };
    std::optional<BackupSummary> summary;
    if (m_options.builder) {
        try {
            summary = m_options.builder->describe(path);
        } catch (const std::exception&) {
            // An unreadable backup still shows, dated by its name and without counts.
        }
    }
    if (summary) {
        backup.createdAt = summary->createdAt;
        backup.products = summary->products;
        backup.orders = summary->orders;
    }
    return backup;
}

std::vector<DeviceBackup> FileBackupFiles::listAutoBackups()
{
    const QDir dir(folder(kAuto));
    std::vector<DeviceBackup> out;
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden)) {
        const std::optional<QDateTime> time = automaticBackupSeries().timeOf(name);
        if (time)
            out.push_back(describe(dir.filePath(name), *time));
    }
    std::stable_sort(
        out.begin(), out.end(), [](const DeviceBackup& a, const DeviceBackup& b) { return a.createdAt > b.createdAt; });
    return out;
}

QString FileBackupFiles::autoBackupFolder()
{
    return folder(kAuto);
}

QByteArray FileBackupFiles::readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw StateError(QStringLiteral("Datei nicht lesbar: ") + path);
    return file.readAll();
}

void FileBackupFiles::deleteExport(const QString& path)
{
    // Out of the export folder at once, and deleted off the UI thread: the file is as large as
    // the shop's tables. A kill in between leaves it in backups/tmp, which is cleared then.
    QString aside;
    try {
        aside = QDir(folder(kTmp)).filePath(QFileInfo(path).fileName() + QStringLiteral(".deleting"));
    } catch (const std::exception&) {
        deleteQuietly(path);
        return;
    }
    deleteQuietly(aside);
    if (!QFileInfo::exists(path) || !QFile::rename(path, aside)) {
        deleteQuietly(path);
        return;
    }
    onWorker(
        [aside] {
            deleteQuietly(aside);
            return true;
        },
        [](bool) {});
}

void FileBackupFiles::deleteAll()
{
    ++m_counters->generation;
    const QDir support(m_options.supportDir());
    for (const QString& relative : { kAuto, kRestore, kExport, kTmp }) {
        QDir dir(support.filePath(relative));
        if (dir.exists())
            dir.removeRecursively(); // a folder that resists is left; the next one is tried
    }
}

std::optional<double> BackupFiles::buildProgress() const
{
    return std::nullopt;
}

Subscription BackupFiles::watchBuildProgress(std::function<void(std::optional<double>)>)
{
    return {};
}

std::optional<double> FileBackupFiles::buildProgress() const
{
    return m_progress->value();
}

Subscription FileBackupFiles::watchBuildProgress(std::function<void(std::optional<double>)> listener)
{
    return m_progress->listen(std::move(listener));
}

QString BackupFiles::stageSqlite(const TarlexContent&)
{
    return {};
}

RestoreOutcome BackupFiles::restoreStaged(AppDatabase&, const QString& stagedPath, RestoreInto)
{
    deleteDatabaseFiles(stagedPath);
    throw StateError(QStringLiteral("Wiederherstellen nicht vorbereitet"));
}

RestoreOutcome FileBackupFiles::restoreSqlite(AppDatabase& database, const QByteArray& sqliteBytes, RestoreInto into)
{
    const QString staged = staging([&sqliteBytes](const QString& path) { stageBackupDatabase(path, sqliteBytes); });
    return restoreStaged(database, staged, into);
}

QString FileBackupFiles::staging(const std::function<void(const QString&)>& stage)
{
    const QString staged = stagingPath();
    try {
        stage(staged);
    } catch (...) {
        m_owned->release(staged);
        clearLeftovers();
        throw;
    }
    return staged;
}

QString FileBackupFiles::stagingPath()
{
    // Two stagings in one second (a second try) get names of their own.
    static std::atomic<int> staging { 0 };
    const QString path = QDir(folder(kTmp))
                             .filePath(QStringLiteral("restore-") + backupStamp(now()) + QLatin1Char('-')
                                 + QString::number(++staging) + QStringLiteral(".sqlite"));
    // Owned until the restore has copied and deleted it.
    m_owned->own(path);
    return path;
}

QString FileBackupFiles::stageSqlite(const TarlexContent& content)
{
    return staging([&content](const QString& path) { stageBackupDatabase(path, content); });
}

RestoreOutcome FileBackupFiles::restoreStaged(AppDatabase& database, const QString& stagedPath, RestoreInto into)
{
    try {
        const RestoreOutcome outcome { into == RestoreInto::wholeFile
                ? replaceWithStaged(database, stagedPath).storeId
                : copyStagedDatabase(database, stagedPath).storeId };
        m_owned->release(stagedPath);
        return outcome;
    } catch (...) {
        m_owned->release(stagedPath);
        clearLeftovers();
        throw;
    }
}

QString FileBackupFiles::safetyCopy(AppDatabase& database)
{
    const QString dirPath = folder(kRestore);
    // Written in backups/tmp and moved into backups/restore once whole: a restore killed while
    // the copy is made leaves only a file of the temporary folder, which the next start clears.
    static std::atomic<int> copies { 0 };
    const QString aside = QDir(folder(kTmp))
                              .filePath(QStringLiteral("safety-") + backupStamp(now()) + QLatin1Char('-')
                                  + QString::number(++copies) + QStringLiteral(".sqlite"));
    m_owned->own(aside);
    Database& live = database.db();
    DatabaseBackup copy(
        { .runSql = [&live](const QString& sql, const std::vector<SqlValue>& args) { live.execute(sql, args); },
            .directory = [dirPath] { return dirPath; },
            .now = [this] { return now(); },
            .keep = preRestoreSeries().keep,
            .series = preRestoreSeries(),
            .aside = [aside] { return aside; } });
    try {
        const QString path = copy.run(std::nullopt);
        m_owned->release(aside);
        return path;
    } catch (...) {
        m_owned->release(aside);
        throw;
    }
}

const state::Provider<std::shared_ptr<BackupBuilder>> backupBuilderProvider(
    [](state::Ref&) -> std::shared_ptr<BackupBuilder> { return std::make_shared<JobBackupBuilder>(); },
    { .name = "backupBuilderProvider" });

const state::Provider<std::shared_ptr<BackupFiles>> backupFilesProvider(
    [](state::Ref& ref) -> std::shared_ptr<BackupFiles> {
        const QString databasePath = ref.watch(databasePathProvider);
        FileBackupFilesOptions options;
        options.supportDir = [databasePath] { return QFileInfo(databasePath).absolutePath(); };
        options.builder = ref.watch(backupBuilderProvider);
        options.diskSpace = ref.watch(diskSpaceProvider);
        std::shared_ptr<AppClock> clock = ref.watch(appClockProvider);
        options.clock = clock.get();
        auto* files = new FileBackupFiles(std::move(options));
        // Made once when the program starts: what killed jobs of an earlier run left goes now.
        try {
            files->clearLeftovers();
        } catch (const std::exception&) {
            // A folder that cannot be read now is cleared after the next failed job.
        }
        return std::shared_ptr<BackupFiles>(files, [clock](BackupFiles* owned) { delete owned; });
    },
    { .name = "backupFilesProvider" });

const state::StreamProvider<std::optional<double>> backupBuildProgressProvider(
    [](state::Ref& ref, state::StreamSink<std::optional<double>> sink) {
        std::shared_ptr<BackupFiles> files = ref.watch(backupFilesProvider);
        sink.add(files->buildProgress());
        auto subscription = std::make_shared<Subscription>(
            files->watchBuildProgress([sink](std::optional<double> progress) { sink.add(progress); }));
        ref.onDispose([subscription, files]() mutable { subscription->cancel(); });
    },
    { .name = "backupBuildProgressProvider", .autoDispose = true });

} // namespace tarlex::backup
