/*
 * Saves a finished backup to a place the user chooses, or lets the user choose one to read. Both
 * actions open a dialog, return at once and answer later from the dialog's signals. Saving copies
 * the file through copyFileReplacing, while picking only tests that the file opens and passes on
 * its path.
 */
#include "platform/files/backup_file_actions.h"

#include "core/errors.h"
#include "platform/files/file_dialog.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace tarlex {

namespace {

const QString kSaveFilter = QStringLiteral("TARLEX (*.tarlex)");
const QString kOpenFilter = QStringLiteral("TARLEX (*.tarlex *.zip)");

QFileDialog* makeDialog(QWidget* context, QFileDialog::AcceptMode mode, const QString& filter)
{
    QFileDialog* dialog = makeFileDialog(context, mode);
    dialog->setNameFilter(filter);
    return dialog;
}

} // namespace

bool copyFileReplacing(const QString& from, const QString& to)
{
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly))
        return false;
    QSaveFile target(to);
    if (!target.open(QIODevice::WriteOnly))
        return false;
    // One MiB at a time keeps memory use small for large backups: a file of 2.5 MiB takes three
    // reads.
    constexpr qint64 chunk = 1 << 20;
    while (!source.atEnd()) {
        const QByteArray bytes = source.read(chunk);
        // An empty read fails the copy only when the source reports an error.
        if (bytes.isEmpty() && source.error() != QFileDevice::NoError) {
            target.cancelWriting();
            return false;
        }
        if (target.write(bytes) != bytes.size()) {
            target.cancelWriting();
            return false;
        }
    }
    // Only here does the new content take the target's place; every earlier return leaves the old
    // file untouched.
    return target.commit();
}

void PlatformBackupFileActions::save(
    QWidget* context, const QString& suggestedName, const QRect& /*origin*/, const QString& path, SaveDone done)
{
    QFileDialog* dialog = makeDialog(context, QFileDialog::AcceptSave, kSaveFilter);
    // A name typed without an extension gets one: "monday" becomes "monday.tarlex".
    dialog->setDefaultSuffix(QStringLiteral("tarlex"));
    dialog->selectFile(suggestedName);
    // Shared by both handlers, so whichever signal comes first answers and the other stays silent.
    auto answered = std::make_shared<bool>(false);
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [answered, path, done](const QString& target) {
        if (*answered)
            return;
        *answered = true;
        if (target.isEmpty()) {
            done(BackupSaveOutcome::cancelled);
            return;
        }
        // The source is read only now, so the file at `path` has to exist until the answer; the
        // copy finishes before `done` is called.
        done(copyFileReplacing(path, target) ? BackupSaveOutcome::saved : BackupSaveOutcome::failed);
    });
    QObject::connect(dialog, &QFileDialog::rejected, dialog, [answered, done] {
        if (*answered)
            return;
        *answered = true;
        done(BackupSaveOutcome::cancelled);
    });
    showFileDialog(*dialog);
}

void PlatformBackupFileActions::pick(QWidget* context, PickDone done)
{
    QFileDialog* dialog = makeDialog(context, QFileDialog::AcceptOpen, kOpenFilter);
    dialog->setFileMode(QFileDialog::ExistingFile);
    auto answered = std::make_shared<bool>(false);
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [answered, done](const QString& chosen) {
        if (*answered)
            return;
        *answered = true;
        // The chosen file is only ever read, whatever it is.
        QFile file(chosen);
        // A trial open that reports an unreadable file at once. It is closed again, so a later
        // open can still fail and the reader must handle that.
        if (!file.open(QIODevice::ReadOnly)) {
            done(std::nullopt, std::make_exception_ptr(StateError(QStringLiteral("Datei nicht lesbar: ") + chosen)));
            return;
        }
        file.close();
        done(PickedBackupFile { chosen, QFileInfo(chosen).fileName() }, nullptr);
    });
    QObject::connect(dialog, &QFileDialog::rejected, dialog, [answered, done] {
        if (*answered)
            return;
        *answered = true;
        // No file and no error together mean that the user cancelled.
        done(std::nullopt, nullptr);
    });
    showFileDialog(*dialog);
}

const state::Provider<std::shared_ptr<BackupFileActions>> backupFileActionsProvider(
    [](state::Ref&) -> std::shared_ptr<BackupFileActions> { return std::make_shared<PlatformBackupFileActions>(); },
    { .name = "backupFileActionsProvider" });

} // namespace tarlex
