#include "data/backup/backup_files.h"

#include <atomic>

#include "core/errors.h"
#include "core/time/clock.h"
#include "data/backup/backup_series.h"
#include "data/backup/database_backup.h"
#include "data/backup/job_backup_builder.h"
#include "data/backup/restore_copy.h"
#include "data/db/app_database.h"
#include "data/db/database_check.h"
#include "data/providers/data_providers.h"
#include "data/repositories/repo_indexes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <atomic>

namespace tarlex::backup {

namespace {

const QString kAuto = QStringLiteral("backups/auto");
const QString kRestore = QStringLiteral("backups/restore");
const QString kExport = QStringLiteral("backups/export");
const QString kTmp = QStringLiteral("backups/tmp");

} // namespace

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

QString FileBackupFiles::snapshot(Database& database)
{
    const int n = m_counters->snapshots++;
    const QString path = QDir(folder(kTmp))
                             .filePath(QStringLiteral("snapshot-") + backupStamp(now()) + QLatin1Char('-')
                                 + QString::number(n) + QStringLiteral(".sqlite"));
    deleteQuietly(path);
    try {
        database.execute(QStringLiteral("VACUUM INTO ?"), { path });
    } catch (...) {
        deleteDatabaseFiles(path);
        throw;
    }
    return path;
}

void FileBackupFiles::build(AppDatabase& database, std::shared_ptr<const BackupRequest> request,
    const QString& outputPath, const QDateTime& time, BackupBuilder::Done done)
{
    if (!m_options.builder) {
        done(std::nullopt, std::make_exception_ptr(StateError(QStringLiteral("Keine Sicherung möglich"))));
        return;
    }
    QString snapshotPath;
    BackupBuilder::Order order;
    try {
        snapshotPath = snapshot(database.db());
        order = { snapshotPath, outputPath, QDir(m_options.supportDir()).filePath(QStringLiteral("images")),
            std::move(request), time };
    } catch (...) {
        done(std::nullopt, std::current_exception());
        return;
    }
    m_options.builder->build(
        order, [snapshotPath, done = std::move(done)](std::optional<BackupSummary> summary, std::exception_ptr error) {
            deleteDatabaseFiles(snapshotPath);
            done(std::move(summary), error);
        });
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
    QString name = automaticBackupSeries().nameFor(time);
    try {
        dirPath = folder(kAuto);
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
            automaticBackupSeries().prune(dirPath);
            DeviceBackup backup { path, name, summary ? summary->createdAt : QDateTime(), QFileInfo(path).size(),
                std::nullopt, std::nullopt };
            if (summary) {
                backup.products = summary->products;
                backup.orders = summary->orders;
            }
            done(backup, nullptr);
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
    deleteQuietly(path);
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
    const QString staged = stagingPath();
    stageBackupDatabase(staged, sqliteBytes);
    return restoreStaged(database, staged, into);
}

QString FileBackupFiles::stagingPath()
{
    // Two stagings in one second (a second try) get names of their own.
    static std::atomic<int> staging { 0 };
    return QDir(folder(kTmp))
        .filePath(QStringLiteral("restore-") + backupStamp(now()) + QLatin1Char('-') + QString::number(++staging)
            + QStringLiteral(".sqlite"));
}

QString FileBackupFiles::stageSqlite(const TarlexContent& content)
{
    const QString staged = stagingPath();
    stageBackupDatabase(staged, content);
    return staged;
}

RestoreOutcome FileBackupFiles::restoreStaged(AppDatabase& database, const QString& stagedPath, RestoreInto into)
{
    std::function<void()> beforeCopy;
    if (into == RestoreInto::emptiedFile) {
        beforeCopy = [this, &database] {
            emptyDamagedDatabase(database, *m_options.clock);
            ensureRepositoryIndexes(database);
        };
    }
    return RestoreOutcome { copyStagedDatabase(database, stagedPath, beforeCopy).storeId };
}

QString FileBackupFiles::safetyCopy(AppDatabase& database)
{
    const QString dirPath = folder(kRestore);
    Database& live = database.db();
    DatabaseBackup copy(
        { .runSql = [&live](const QString& sql, const std::vector<SqlValue>& args) { live.execute(sql, args); },
            .directory = [dirPath] { return dirPath; },
            .now = [this] { return now(); },
            .keep = preRestoreSeries().keep,
            .series = preRestoreSeries() });
    return copy.run(std::nullopt);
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
        std::shared_ptr<AppClock> clock = ref.watch(appClockProvider);
        options.clock = clock.get();
        return std::shared_ptr<BackupFiles>(
            new FileBackupFiles(std::move(options)), [clock](BackupFiles* files) { delete files; });
    },
    { .name = "backupFilesProvider" });

} // namespace tarlex::backup
