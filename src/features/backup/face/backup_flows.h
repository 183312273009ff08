#pragma once

// The user's side of backups: naming a saved file, reading a chosen one with the right
// message on failure, and the restore from a file with the session put into the state the
// restored device needs.

#include "data/backup/backup_restore.h"
#include "data/backup/tarlex_format.h"
#include "features/backup/flow/backup_failure_log.h"
#include "features/backup/state/backup_job_ports.h"
#include "ui/controls/notices.h"

#include <QByteArray>
#include <QDateTime>
#include <QRect>
#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace tarlex {
class AppLocalizations;
}

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::backup {

// The default name of a saved backup: "tarlex-" + the cleaned store name (at most 40 code
// units) + "-" + the store's day of `time` in its zone as YYYYMMDD + ".tarlex". The day is the
// one the shop lives in: a backup after midnight in Baghdad is named by that day, not by the
// UTC day before it.
QString tarlexName(const QString& storeName, const QDateTime& time, const std::optional<QString>& timeZone);
// The text between FIRST STRONG ISOLATE and POP DIRECTIONAL ISOLATE.
QString isolateText(const QString& text);
// The date and time of day in the catalogue's language and the given zone (the default
// zone when none is given).
QString backupDate(const QWidget* context, const QDateTime& time, const std::optional<QString>& timeZone = {});

QString restoreBlockText(const AppLocalizations& l, RestoreBlock block);
QString tarlexErrorText(const AppLocalizations& l, TarlexError error);

// 512 B, 13 KB (rounded), 1.5 MB (one decimal).
QString formatBytes(int64_t bytes);
// What the page says of a backup that was not made: how much room to free when the device
// had too little, else that it could not be made.
QString backupFailureText(const AppLocalizations& l, const std::exception_ptr& error);

void showBackupMessage(const QWidget* context, const QString& message, ui::NoticeKind kind = ui::NoticeKind::error);

// Reads the backup file at `path` (1 MiB or more on a worker thread), entry by entry; the
// content keeps the file open for its images and database. A file that is no readable backup
// shows its error as a notice and answers none; `done` is not called once `context` is gone.
void readOrSay(QWidget* context, const QString& path, bool withSqlite,
    std::function<void(std::shared_ptr<const TarlexContent>)> done);

// Files from this size on are read on a worker thread.
inline constexpr qsizetype kBackgroundReadBytes = 1048576;

struct PickAndRestoreOptions {
    // Leads to a location of the router ("/lock" after a restore).
    std::function<void(const QString&)> go;
    // The backup file already chosen; without one the open dialog asks.
    std::optional<QString> path {};
};

// Refuses with a warning notice when a restore is blocked, lets the user pick a backup file,
// reads and checks it, shows the restore sheet and, after a restore, clears the cart, resets
// the session to the restored store in offline mode, goes to "/lock" and shows
// backupRestored. `done` gets whether a restore happened (false as soon as the screen that
// started it is gone, except while a file is read, where it is not called then).
void pickAndRestore(QWidget* context, state::ProviderContainer& container, PickAndRestoreOptions options,
    std::function<void(bool)> done = {});

// Builds a backup named by tarlexName from the current store and the present time, offers
// it to the save dialog, deletes the exported file, records a saved or shared file as the
// last export and says how it went. `done` comes once the flow has ended.
void saveBackup(QWidget* context, state::ProviderContainer& container, bool includeImages, const QRect& origin,
    std::function<void()> done = {});

// Offers an automatic backup of this device to the save dialog; the file stays where it is.
void shareDeviceBackup(QWidget* context, state::ProviderContainer& container, const QString& path, const QString& name,
    const QRect& origin);

// Lets the user pick a backup file, reads it without its database and shows the import
// sheet. A member without "product.write" is told so before the dialog.
void openImport(QWidget* context, state::ProviderContainer& container);

} // namespace tarlex::backup
