/*
 * Runs the steps behind the backup screen: saving and sharing a backup, restoring one and opening
 * a catalog import, with the file names and texts they need. Each flow checks what it can first,
 * then goes on through callbacks from the picker, the reader or a sheet. The screen may close in
 * between, so it is held as a QPointer and tested again before it is used for messages or sheets.
 * The container is captured by reference and has to outlive the callbacks. Restore and import
 * share readOrSay(), which differs for them in how much of the file is loaded.
 */
#include "features/backup/face/backup_flows.h"

#include "app_state/router/routes.h"
#include "app_state/session/app_session.h"
#include "core/format/datetime.h"
#include "core/state/provider_container.h"
#include "core/support/on_worker.h"
#include "data/backup/backup_service.h"
#include "data/backup/catalog_import.h"
#include "data/backup/disk_space.h"
#include "data/db/app_database.h"
#include "data/providers/data_providers.h"
#include "features/backup/face/import_sheet.h"
#include "features/backup/face/restore_sheet.h"
#include "features/pos/state/pos_cart_controller.h"
#include "platform/files/backup_file_actions.h"
#include "ui/catalogue.h"

#include <QFileInfo>
#include <QLoggingCategory>
#include <QPointer>
#include <QTimeZone>

namespace tarlex::backup {

namespace {

Q_LOGGING_CATEGORY(flowLog, "tarlex.backup.flows")

bool forbiddenInBackupName(QChar c)
{
    // Control characters and those Windows does not allow in file names; the slash would also
    // split the name into folders.
    return c.unicode() < 0x20 || QStringLiteral("\\/:*?\"<>|").contains(c);
}

// What a read gave, as a plain value that can pass from a worker to the screen: `content` on
// success, otherwise one of the two errors.
struct BackupReadOutcome {
    std::shared_ptr<const TarlexContent> content;
    std::optional<TarlexError> error;
    QString other; // an error that is no reading error of the file
};

// Catches the exceptions here because it may run on a worker, where the flow's own code could not
// handle them. It touches no widget.
BackupReadOutcome readBackupNow(const QString& path, bool withSqlite)
{
    BackupReadOutcome outcome;
    try {
        // A restore takes the database: its sections are checked, not held in memory. An import
        // reads the catalog's products from the file again, one at a time, as it plans and writes.
        outcome.content = std::make_shared<const TarlexContent>(
            readTarlexFile(path, withSqlite, withSqlite ? TarlexSections::checkedOnly : TarlexSections::rowsStreamed));
    } catch (const TarlexFileException& e) {
        outcome.error = e.kind();
    } catch (const std::exception& e) {
        outcome.other = QString::fromUtf8(e.what());
    }
    return outcome;
}

} // namespace

// Builds "tarlex-", the cleaned store name, a dash and the day as year, month and day. "Bar: Nord"
// first becomes "Bar", two spaces, "Nord", then "Bar-Nord", so the file name starts with
// "tarlex-Bar-Nord-".
QString tarlexName(const QString& storeName, const QDateTime& time, const std::optional<QString>& timeZone)
{
    // The day in the store's time zone, which near midnight can differ from the UTC day of `time`.
    const QDate day = QDate::fromString(storeDayKey(time, timeZone), Qt::ISODate);
    QString cleaned;
    bool inRun = false;
    for (const QChar c : storeName.trimmed()) {
        if (forbiddenInBackupName(c)) {
            // A run of forbidden characters leaves one space: "A//B" becomes "A B".
            if (!inRun)
                cleaned.append(QLatin1Char(' '));
            inRun = true;
            continue;
        }
        inRun = false;
        cleaned.append(c);
    }
    QString dashed;
    // Second pass: spaces from the name and those put in above now lie side by side, and a run of
    // them becomes one dash.
    inRun = false;
    for (const QChar c : cleaned) {
        if (c.isSpace()) {
            if (!inRun)
                dashed.append(QLatin1Char('-'));
            inRun = true;
            continue;
        }
        inRun = false;
        dashed.append(c);
    }
    // Limits the store's part alone; the prefix, the day and the extension come on top.
    if (dashed.size() > 40)
        dashed.truncate(40);
    QString name = QStringLiteral("tarlex-");
    // A blank store name adds nothing, not even its dash, so the day follows "tarlex-" directly.
    if (!dashed.isEmpty())
        name += dashed + QLatin1Char('-');
    return name + QString::number(day.year()) + QStringLiteral("%1").arg(day.month(), 2, 10, QLatin1Char('0'))
        + QStringLiteral("%1").arg(day.day(), 2, 10, QLatin1Char('0')) + QStringLiteral(".tarlex");
}

QString isolateText(const QString& text)
{
    // First strong isolate and its closing mark: the text finds its own direction and does not
    // reorder the sentence around it.
    return QChar(0x2068) + text + QChar(0x2069);
}

QString backupDate(const QWidget* context, const QDateTime& time, const std::optional<QString>& timeZone)
{
    return formatDayTime(QVariant::fromValue(time), ui::catalogueOf(context).localeName(), timeZone);
}

// Units step by 1024: 1023 gives "1023 B", 1024 gives "1 KB" and 1,572,864 gives "1.5 MB".
// Kilobytes are rounded to whole numbers, so 1,048,575 still reads "1024 KB".
QString formatBytes(int64_t bytes)
{
    if (bytes < 1024)
        return QString::number(bytes) + QStringLiteral(" B");
    if (bytes >= 1048576)
        return QString::number(double(bytes) / 1048576.0, 'f', 1) + QStringLiteral(" MB");
    return QString::number(qRound64(double(bytes) / 1024.0)) + QStringLiteral(" KB");
}

// Rethrows the error to learn its type: lack of space names the missing amount, anything else gets
// the general text. A null `error` is allowed and gets the general text too.
QString backupFailureText(const AppLocalizations& l, const std::exception_ptr& error)
{
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const BackupSpaceError& tooLittle) {
        // A left-to-right isolate keeps number and unit in order inside a right-to-left sentence.
        return l.backupErrorNoSpace(QChar(0x2066) + formatBytes(tooLittle.missingBytes()) + QChar(0x2069));
    } catch (...) {
    }
    return l.backupFailed();
}

QString restoreBlockText(const AppLocalizations& l, RestoreBlock block)
{
    // No default case, so the compiler can warn when a new block has no text; the return after the
    // switch covers values outside the enum.
    switch (block) {
    case RestoreBlock::demo:
        return l.backupRestoreFailed();
    case RestoreBlock::cloud:
        return l.backupRestoreCloud();
    case RestoreBlock::busy:
        return l.backupErrorBusy();
    case RestoreBlock::noSnapshot:
        return l.backupErrorNoSnapshot();
    case RestoreBlock::demoFile:
        return l.backupErrorDemoFile();
    case RestoreBlock::tooNew:
        return l.backupErrorTooNew();
    }
    return l.backupRestoreFailed();
}

QString tarlexErrorText(const AppLocalizations& l, TarlexError error)
{
    switch (error) {
    case TarlexError::notTarlex:
        return l.backupErrorNotTarlex();
    case TarlexError::tooNew:
        return l.backupErrorTooNew();
    case TarlexError::damaged:
        return l.backupErrorDamaged();
    }
    return l.backupErrorDamaged();
}

void showBackupMessage(const QWidget* context, const QString& message, ui::NoticeKind kind)
{
    ui::showNotice(context, message, kind);
}

// Reads the file and passes its content to `done`, or null when reading failed. Once the screen is
// gone `done` is not called.
void readOrSay(QWidget* context, const QString& path, bool withSqlite,
    std::function<void(std::shared_ptr<const TarlexContent>)> done)
{
    QPointer<QWidget> screen(context);
    auto finish = [screen, done = std::move(done)](const BackupReadOutcome& outcome) {
        if (!screen)
            return;
        if (outcome.error)
            showBackupMessage(screen, tarlexErrorText(ui::catalogueOf(screen), *outcome.error));
        else if (!outcome.content)
            qCWarning(flowLog) << "reading a backup file failed:" << outcome.other;
        done(outcome.content);
    };
    // A small file is read at once, so `done` has already run when this function returns; for a
    // larger one it runs later. Callers must cope with both. A missing file has size 0 and takes
    // the short way, where the read reports the failure.
    if (QFileInfo(path).size() < kBackgroundReadBytes) {
        finish(readBackupNow(path, withSqlite));
        return;
    }
    // The worker part captures the path and the flag alone; everything that touches the screen
    // stays in `finish`.
    onWorker([path, withSqlite] { return readBackupNow(path, withSqlite); }, std::move(finish));
}

// Checks the right and the state of the app, gets a file, reads it, checks again with its manifest
// and then shows the restore sheet. `done` may be empty; it gets true only after a finished
// restore.
void pickAndRestore(QWidget* context, state::ProviderContainer& container, PickAndRestoreOptions options,
    std::function<void(bool)> done)
{
    QPointer<QWidget> screen(context);
    auto answer = [done](bool restored) {
        if (done)
            done(restored);
    };
    if (!mayRestore(container)) {
        showBackupMessage(screen, ui::catalogueOf(screen).backupRestoreNotAllowed(), ui::NoticeKind::warning);
        answer(false);
        return;
    }
    const std::optional<QString> appMode = storedAppMode(container);
    // A first check without a file, so that nobody picks one just to be refused.
    if (const std::optional<RestoreBlock> block = restoreBlockFor(appMode, saleOpen(container))) {
        showBackupMessage(screen, restoreBlockText(ui::catalogueOf(screen), *block), ui::NoticeKind::warning);
        answer(false);
        return;
    }
    // Used for a given path and for a picked one. `go` is copied out because `options` ends with
    // this function while the callbacks run later.
    auto withFile = [screen, &container, appMode, go = options.go, answer](const QString& path) {
        if (!screen) {
            answer(false);
            return;
        }
        readOrSay(screen, path, true,
            [screen, &container, appMode, go, answer](std::shared_ptr<const TarlexContent> content) {
                if (!content || !screen) {
                    answer(false);
                    return;
                }
                // Checked again because a sale may have been opened while the file was picked and
                // read, and because the manifest and the presence of a database are known only
                // now.
                const std::optional<RestoreBlock> block
                    = restoreBlockFor(appMode, saleOpen(container), &content->manifest, content->hasDatabase());
                if (block) {
                    showBackupMessage(
                        screen, restoreBlockText(ui::catalogueOf(screen), *block), ui::NoticeKind::warning);
                    answer(false);
                    return;
                }
                showRestoreSheet(
                    screen, container, content, [screen, &container, go, answer](std::optional<RestoreResult> result) {
                        // Without a result the cart, the session and the route stay as they are.
                        if (!result) {
                            answer(false);
                            return;
                        }
                        // Taken before leaving: the route change replaces the screen.
                        const std::optional<ui::Notices> notices = ui::Notices::maybeOf(screen);
                        const QString restored = ui::catalogueOf(screen).backupRestored();
                        // The cart was filled from the data that has just been replaced, so it is
                        // emptied before anything shows it again.
                        container.notifier(pos::posCartProvider).clear();
                        container.notifier(app_state::restoreRunningProvider).set(false);
                        app_state::SessionController& session = container.notifier(app_state::sessionProvider);
                        // Reset first, then configured with the restored store, and all of it
                        // before the lock route opens, so that the lock screen meets the new
                        // session.
                        session.reset();
                        session.configure(QStringLiteral("offline"), result->storeId);
                        if (go)
                            go(app_state::Routes::lock().toString());
                        if (notices)
                            notices->show(restored, ui::NoticeKind::success);
                        answer(true);
                    });
            });
    };
    if (options.path) {
        withFile(*options.path);
        return;
    }
    container.read(backupFileActionsProvider)
        ->pick(screen, [screen, withFile, answer](std::optional<PickedBackupFile> file, std::exception_ptr error) {
            if (error) {
                try {
                    std::rethrow_exception(error);
                } catch (const std::exception& e) {
                    qCWarning(flowLog) << "reading the chosen file failed:" << e.what();
                }
            }
            // No file, with or without an error, ends as not restored.
            if (!file || !screen) {
                answer(false);
                return;
            }
            withFile(file->path);
        });
}

// Makes the backup file, hands it to the save or share step, deletes the working copy and reports.
// `done` runs on failure too, and also when the screen has closed.
void saveBackup(QWidget* context, state::ProviderContainer& container, bool includeImages, const QRect& origin,
    std::function<void()> done)
{
    QPointer<QWidget> screen(context);
    auto finish = [done] {
        if (done)
            done();
    };
    // Stands in when there is no store or it cannot be read; the name then starts with
    // "tarlex-tarlex-". The backup itself goes on, since the store is needed here for the file
    // name alone.
    QString storeName = QStringLiteral("tarlex");
    std::optional<QString> timeZone;
    try {
        if (const std::optional<StoreRow> store = backupStore(container)) {
            storeName = store->name;
            timeZone = store->timezone;
        }
    } catch (const std::exception& e) {
        qCWarning(flowLog) << "the store could not be read for the file name:" << e.what();
    }
    const QString fileName = tarlexName(storeName, QDateTime::currentDateTimeUtc(), timeZone);
    std::shared_ptr<BackupService> service = container.read(backupServiceProvider);
    std::shared_ptr<BackupFileActions> actions = container.read(backupFileActionsProvider);
    // The callbacks hold the service and the file actions as shared pointers, so both last until
    // the save has ended.
    service->exportFile(fileName, includeImages,
        [screen, service, actions, fileName, origin, finish](
            std::optional<ExportedBackup> exported, std::exception_ptr error) {
            // A missing result counts as a failure even without an error; backupFailureText()
            // accepts the null pointer.
            if (error || !exported) {
                if (error)
                    logBackupFailure(flowLog, "the backup could not be made:", error);
                if (screen)
                    showBackupMessage(screen, backupFailureText(ui::catalogueOf(screen), error));
                finish();
                return;
            }
            const QString path = exported->path;
            actions->save(screen, fileName, origin, path, [screen, service, path, finish](BackupSaveOutcome outcome) {
                // The save step is over, so the export is deleted whatever its outcome.
                service->files().deleteExport(path);
                // Only a file that was saved or shared counts as exported; a failed or abandoned
                // save leaves the mark as it was.
                const bool left = outcome == BackupSaveOutcome::saved || outcome == BackupSaveOutcome::shared;
                if (left)
                    service->markExported();
                if (screen) {
                    const AppLocalizations l = ui::catalogueOf(screen);
                    // Any other outcome, such as a cancelled save, shows no message.
                    if (outcome == BackupSaveOutcome::shared)
                        showBackupMessage(screen, l.backupShared(), ui::NoticeKind::success);
                    else if (outcome == BackupSaveOutcome::saved)
                        showBackupMessage(screen, l.backupSaved(), ui::NoticeKind::success);
                    else if (outcome == BackupSaveOutcome::failed)
                        showBackupMessage(screen, l.backupFailed());
                }
                finish();
            });
        });
}

// Passes on a backup that already lies at `path`. Unlike saveBackup() it leaves the file in place,
// and it shows a message only on failure.
void shareDeviceBackup(QWidget* context, state::ProviderContainer& container, const QString& path, const QString& name,
    const QRect& origin)
{
    QPointer<QWidget> screen(context);
    std::shared_ptr<BackupService> service = container.read(backupServiceProvider);
    container.read(backupFileActionsProvider)
        ->save(screen, name, origin, path, [screen, service](BackupSaveOutcome outcome) {
            if (outcome == BackupSaveOutcome::saved || outcome == BackupSaveOutcome::shared)
                service->markExported();
            else if (outcome == BackupSaveOutcome::failed && screen)
                showBackupMessage(screen, ui::catalogueOf(screen).backupFailed());
        });
}

void openImport(QWidget* context, state::ProviderContainer& container)
{
    QPointer<QWidget> screen(context);
    // The right is checked before the picker opens, so a user without it chooses no file in vain.
    if (!container.read(app_state::sessionProvider).can(QString::fromLatin1(kImportRight))) {
        showBackupMessage(screen, ui::catalogueOf(screen).backupImportNotAllowed(), ui::NoticeKind::warning);
        return;
    }
    container.read(backupFileActionsProvider)
        ->pick(screen, [screen, &container](std::optional<PickedBackupFile> file, std::exception_ptr error) {
            if (error)
                logBackupFailure(flowLog, "reading the chosen file failed:", error);
            if (!file || !screen)
                return;
            // `false` leaves the product rows in the file, to be read while the import plans and
            // writes, so the file must stay at its path until then.
            readOrSay(screen, file->path, false, [screen, &container](std::shared_ptr<const TarlexContent> content) {
                if (!content || !screen)
                    return;
                showImportSheet(screen, container, content);
            });
        });
}

} // namespace tarlex::backup
