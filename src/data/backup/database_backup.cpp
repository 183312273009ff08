/*
 * Makes a compacted copy of the live database under a stamped name and prunes the older copies of
 * the same kind. DatabaseBackup::run does the work through the callbacks in its Options, so the
 * SQL connection, the folder, the clock and the naming all come from the caller.
 * backUpBeforeUpdate supplies them on a worker with a read-only connection and hands the outcome
 * back. The name pattern ties the parts together: what backupFileName builds, isUpdateBackupName
 * must recognise, because pruning and deleting touch only names it accepts.
 */
#include "data/backup/database_backup.h"

#include "core/errors.h"
#include "core/support/on_worker.h"
#include "data/backup/backup_files.h"
#include "data/db/database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <QRegularExpression>
#include <filesystem>

#include <algorithm>

namespace tarlex::backup {

namespace {

// Keeps the version usable as part of a file name: "2.4.0+beta 1" becomes "2.4.0_beta_1", and a
// slash cannot lead into another folder.
QString cleanedVersion(const QString& version)
{
    QString cleaned = version;
    for (QChar& c : cleaned) {
        const char16_t u = c.unicode();
        if (!((u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || u == u'.' || u == u'_'
                || u == u'-'))
            c = QLatin1Char('_');
    }
    return cleaned;
}

// The pre-update copies among `names` beyond the newest `keep`; the stamp follows the fixed
// prefix, so the text order is the time order.
QStringList updateBackupsBeyond(const QStringList& names, int keep)
{
    QStringList copies;
    for (const QString& name : names)
        if (isUpdateBackupName(name))
            copies.append(name);
    // Sorted newest first, so everything from index `keep` on is surplus: of five copies with
    // `keep` 3, the last two are returned.
    std::sort(copies.begin(), copies.end(), [](const QString& a, const QString& b) { return a > b; });
    return copies.size() > keep ? copies.mid(keep) : QStringList();
}

QStringList plainFiles(const QString& directory)
{
    return QDir(directory).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

} // namespace

QString backupFileName(const QDateTime& time, const QString& version)
{
    return QStringLiteral("tarlex-") + backupStamp(time) + QStringLiteral("-vor-") + cleanedVersion(version)
        + QStringLiteral(".sqlite");
}

bool isUpdateBackupName(const QString& name)
{
    // Anchored at both ends, so a file that merely contains such a name, or carries a further
    // suffix after ".sqlite", is neither pruned nor deleted.
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("tarlex-\\d{8}-\\d{6}-vor-.+\\.sqlite")));
    return pattern.match(name).hasMatch();
}

QStringList backupsToPrune(const QStringList& names)
{
    return updateBackupsBeyond(names, 3);
}

int deleteUpdateBackups(const QString& directory)
{
    if (!QFileInfo(directory).isDir())
        return 0;
    int deleted = 0;
    const QDir dir(directory);
    // A copy that cannot be removed is not counted and does not stop the others.
    for (const QString& name : plainFiles(directory))
        if (isUpdateBackupName(name) && QFile::remove(dir.filePath(name)))
            ++deleted;
    return deleted;
}

DatabaseBackup::DatabaseBackup(Options options)
    : m_options(std::move(options))
{
}

QString DatabaseBackup::run(const std::optional<QString>& targetVersion)
{
    const QString directory = m_options.directory();
    if (!QDir().mkpath(directory))
        throw StateError(QStringLiteral("Ordner nicht angelegt: ") + directory);
    // The clock is read once, so the name stands for the moment the copy began, however long it
    // takes.
    const QDateTime now = m_options.now();
    const QString name = m_options.series ? m_options.series->nameFor(now)
                                          : backupFileName(now, targetVersion.value_or(QStringLiteral("unbekannt")));
    const QString path = QDir(directory).filePath(name);
    const QString written = m_options.aside ? m_options.aside() : path;
    // VACUUM INTO refuses a target that already holds data, so leftovers of an earlier run under
    // this name have to go first.
    deleteDatabaseFiles(written);
    try {
        m_options.runSql(QStringLiteral("VACUUM INTO ?"), { written });
    } catch (...) {
        deleteDatabaseFiles(written); // a half-written copy is no copy
        throw;
    }
    // A statement that reported no error but left no bytes still counts as a failure, and it is
    // caught before the file can take the final name.
    if (QFileInfo(written).size() <= 0) {
        deleteDatabaseFiles(written);
        throw StateError(QStringLiteral("Sicherung leer: ") + path);
    }
    if (written != path) {
        // One step: the name holds the finished copy or nothing.
        std::error_code error;
        // A rename does not copy between file systems, so `aside` has to name a place on the same
        // one as the folder; otherwise this fails and the finished copy is deleted.
        std::filesystem::rename(written.toStdString(), path.toStdString(), error);
        if (error) {
            deleteDatabaseFiles(written);
            throw StateError(QStringLiteral("Sicherung nicht gespeichert: ") + path);
        }
    }
    // Pruning comes last, so a failed copy costs no earlier one. The new file is among the names
    // listed here and counts towards `keep`: with 3, it and two older ones stay.
    const QDir dir(directory);
    const QStringList names = plainFiles(directory);
    const QStringList surplus
        = m_options.series ? m_options.series->surplus(names) : updateBackupsBeyond(names, m_options.keep);
    for (const QString& old : surplus)
        QFile::remove(dir.filePath(old)); // one that resists is left; the next is tried
    return path;
}

void backUpBeforeUpdate(const QString& databasePath, const QString& directory, const QDateTime& now,
    const std::optional<QString>& targetVersion, std::function<void(std::optional<QString>, std::exception_ptr)> done)
{
    struct Outcome {
        std::optional<QString> path;
        std::exception_ptr error;
    };
    onWorker(
        [databasePath, directory, now, targetVersion]() -> Outcome {
            // The failure is carried as a value, so that `done` hears of it in the same way as of
            // a success.
            try {
                // A read connection of the worker's own: the till keeps writing on the UI
                // thread's connection while the copy is made.
                std::unique_ptr<Database> connection = Database::openReadOnly(databasePath);
                // The SQL callback borrows `connection`, which is declared first and therefore
                // outlives `backup`. Without `aside` the copy is written straight under its final
                // name.
                DatabaseBackup backup(
                    { .runSql = [&connection](const QString& sql,
                                    const std::vector<SqlValue>& args) { connection->execute(sql, args); },
                        .directory = [directory] { return directory; },
                        .now = [now] { return now; },
                        .keep = 3,
                        .series = std::nullopt });
                return { backup.run(targetVersion), nullptr };
            } catch (...) {
                return { std::nullopt, std::current_exception() };
            }
        },
        [done = std::move(done)](Outcome outcome) { done(std::move(outcome.path), outcome.error); });
}

} // namespace tarlex::backup
