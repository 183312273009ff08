#pragma once

// The two platform dialogs through which a backup file leaves or enters the program.

#include "core/state/provider.h"

#include <QByteArray>
#include <QRect>
#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace tarlex {

// This platform's dialog never yields `shared`; callers treat it like `saved`.
enum class BackupSaveOutcome { shared, saved, cancelled, failed };

// The file the user chose: where it is, and its name. It is read from there (entry by entry,
// never whole), so it stays where it is.
struct PickedBackupFile {
    QString path;
    QString name;
};

// Both dialogs are non-modal and answer once through their callback, also on cancel.
class BackupFileActions {
public:
    using SaveDone = std::function<void(BackupSaveOutcome)>;
    // None when the user cancelled; the error when the chosen file could not be read.
    using PickDone = std::function<void(std::optional<PickedBackupFile> file, std::exception_ptr error)>;

    virtual ~BackupFileActions() = default;
    // Offers to save the finished file at `path` under a place the user chooses, proposing
    // `suggestedName`; `origin` is the control that asked (an anchor for share sheets). The
    // file at `path` stays where it is.
    virtual void save(
        QWidget* context, const QString& suggestedName, const QRect& origin, const QString& path, SaveDone done)
        = 0;
    // Offers the open dialog for ".tarlex" and ".zip" files; a chosen file that cannot be
    // opened for reading answers the error.
    virtual void pick(QWidget* context, PickDone done) = 0;
};

class PlatformBackupFileActions final : public BackupFileActions {
public:
    void save(QWidget* context, const QString& suggestedName, const QRect& origin, const QString& path,
        SaveDone done) override;
    void pick(QWidget* context, PickDone done) override;
};

// Copies the file at `from` to `to` through a temporary file moved into place, so that a
// failed copy leaves whatever was at `to` as it was. False on any failure.
bool copyFileReplacing(const QString& from, const QString& to);

extern const state::Provider<std::shared_ptr<BackupFileActions>> backupFileActionsProvider;

} // namespace tarlex
