#include "features/backup/flow/restore_job.h"

#include "core/support/on_worker.h"
#include "data/backup/backup_files.h"
#include "data/backup/restore_copy.h"
#include "data/db/app_database.h"
#include "data/db/database.h"
#include "data/images/product_image_store.h"
#include "data/repositories/kv_repository.h"
#include "data/telemetry/activity_queue.h"

#include <QLoggingCategory>

namespace tarlex::backup {

namespace {

Q_LOGGING_CATEGORY(restoreLog, "tarlex.backup.restore")

} // namespace

RestoreJob::RestoreJob(RestorePorts ports, std::shared_ptr<const TarlexContent> content)
    : m_ports(std::move(ports))
    , m_content(std::move(content))
{
}

RestoreJob::~RestoreJob()
{
    unlockTill();
}

void RestoreJob::lockTill()
{
    if (m_lockedTill)
        return;
    m_ports.setRestoreRunning(true);
    m_lockedTill = true;
}

void RestoreJob::unlockTill()
{
    if (!m_lockedTill)
        return;
    m_lockedTill = false;
    m_ports.setRestoreRunning(false);
}

bool RestoreJob::refused()
{
    // The sale and the right are asked again now: a sale may have opened and the member may
    // have changed while the sum was being answered.
    std::optional<Refusal> refusal;
    if (!m_ports.mayRestore())
        refusal = Refusal::notAllowed;
    else if (m_ports.saleOpen())
        refusal = Refusal::saleOpen;
    if (!refusal)
        return false;
    unlockTill();
    if (m_events.refused)
        m_events.refused(*refusal);
    return true;
}

void RestoreJob::fail(std::optional<TarlexError> fileError)
{
    unlockTill();
    if (m_events.failed)
        m_events.failed(fileError);
}

void RestoreJob::run(Events events)
{
    m_events = std::move(events);
    if (refused())
        return;
    std::shared_ptr<BackupFiles> files;
    try {
        files = m_ports.files();
    } catch (const std::exception& error) {
        qCWarning(restoreLog) << "restore failed:" << error.what();
        fail();
        return;
    }
    if (!m_content->hasDatabase()) {
        copyIn(files, {});
        return;
    }
    // Writing out and checking a large shop's database takes seconds: it is done on a worker,
    // with the till locked, and only the copy into the live tables is left for this thread.
    // From a backup file the database is streamed into the staging file and its hash checked on
    // the way: a file that changed since it was read is refused there, before anything is touched.
    struct Staged {
        QString path;
        QString error;
        std::optional<TarlexError> fileError;
    };
    std::weak_ptr<RestoreJob> self = weak_from_this();
    onWorker(
        [files, content = m_content] {
            Staged staged;
            try {
                staged.path = files->stageSqlite(*content);
            } catch (const TarlexFileException& error) {
                staged.fileError = error.kind();
                staged.error = QString::fromUtf8(error.what());
            } catch (const std::exception& error) {
                staged.error = QString::fromUtf8(error.what());
            }
            return staged;
        },
        [self, files](const Staged& staged) {
            const std::shared_ptr<RestoreJob> job = self.lock();
            if (!job) {
                if (!staged.path.isEmpty())
                    deleteDatabaseFiles(staged.path);
                return;
            }
            if (!staged.error.isEmpty()) {
                qCWarning(restoreLog) << "restore failed:" << staged.error;
                job->fail(staged.fileError);
                return;
            }
            job->copyIn(files, staged.path);
        });
}

void RestoreJob::copyIn(const std::shared_ptr<BackupFiles>& files, const QString& stagedPath)
{
    if (refused()) {
        if (!stagedPath.isEmpty())
            deleteDatabaseFiles(stagedPath);
        return;
    }
    std::shared_ptr<AppDatabase> database;
    std::shared_ptr<KvRepository> kv;
    RestoreOptions options { .stagedPath = stagedPath };
    std::optional<QString> appMode;
    try {
        database = m_ports.database();
        kv = m_ports.kv();
        options.intoDamagedFile = m_ports.intoDamagedFile();
        if (std::shared_ptr<ProductImageStore> images = m_ports.images()) {
            options.putImage = [images](const QString& reference, const QByteArray& bytes) {
                images->put(reference, bytes, [reference](const std::optional<QString>& error) {
                    if (error)
                        qCWarning(restoreLog) << "a restored image was not saved:" << reference << *error;
                });
            };
        }
        // The restore counts for the member who started it; the session is reset afterwards.
        if (const ActivityRecorder recorder = m_ports.recorder()) {
            options.recordActivity = [recorder](const QString& activity, const std::optional<QString>& actor) {
                recorder(activity, actor, {});
            };
        }
        if (const std::optional<QString> member = m_ports.memberId())
            options.actorUserId = *member;
        appMode = kv->read(QStringLiteral("appMode"));
    } catch (const std::exception& error) {
        qCWarning(restoreLog) << "restore failed:" << error.what();
        if (!stagedPath.isEmpty())
            deleteDatabaseFiles(stagedPath);
        fail();
        return;
    }
    // A database that is not a file of its own (in memory) has no second connection to copy
    // over: its restore stays here.
    if (stagedPath.isEmpty() || !database->db().watches().readsOffThread()) {
        std::optional<RestoreResult> result;
        try {
            result = restoreBackup(*database, *kv, *files, *m_content, options);
        } catch (const std::exception& error) {
            qCWarning(restoreLog) << "restore failed:" << error.what();
        }
        finish(result);
        return;
    }
    // The safety copy and the table copy (or, for a file found damaged, the restored database
    // made beside it and written over it) take seconds for a large shop: they run on a worker
    // over a connection of its own. This connection's writes are held meanwhile (the till is
    // locked), so that nothing written here can slip between the two or wait on the copy.
    try {
        database->db().holdWrites(QStringLiteral("Wiederherstellen läuft"));
    } catch (const std::exception& error) {
        qCWarning(restoreLog) << "restore failed:" << error.what();
        deleteDatabaseFiles(stagedPath);
        fail();
        return;
    }
    struct Copied {
        std::optional<RestoreResult> result;
        QString error;
    };
    RestoreOptions tableOptions = options;
    tableOptions.putImage = {}; // the images are written here, after the copy
    tableOptions.recordActivity = {}; // and the restore is recorded here
    std::weak_ptr<RestoreJob> self = weak_from_this();
    onWorker(
        [path = database->db().path(), files, content = m_content, appMode, tableOptions] {
            Copied copied;
            try {
                AppDatabase own(Database::open(path));
                copied.result = restoreTables(own, appMode, *files, *content, tableOptions);
            } catch (const std::exception& error) {
                deleteDatabaseFiles(tableOptions.stagedPath);
                copied.error = QString::fromUtf8(error.what());
            }
            return copied;
        },
        [self, database, kv, content = m_content, options](const Copied& copied) {
            try {
                database->db().releaseWrites();
            } catch (const std::exception& error) {
                qCWarning(restoreLog) << "writes not released after the restore:" << error.what();
            }
            if (copied.result) {
                // Every watched read loads the restored tables; the images and the backup time follow,
                // also when the job has gone meanwhile.
                announceRestoredTables(database->db());
                try {
                    finishRestore(*kv, *content, options);
                } catch (const std::exception& error) {
                    qCWarning(restoreLog) << "restore finished without its last steps:" << error.what();
                }
            } else {
                qCWarning(restoreLog) << "restore failed:" << copied.error;
            }
            if (const std::shared_ptr<RestoreJob> job = self.lock())
                job->finish(copied.result);
        });
}

void RestoreJob::finish(const std::optional<RestoreResult>& result)
{
    if (!result) {
        fail();
        return;
    }
    // The answer may end the job's owner; nothing of the job is used after it.
    const auto restored = m_events.restored;
    if (restored)
        restored(*result);
}

} // namespace tarlex::backup
