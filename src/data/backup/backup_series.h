#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

namespace tarlex::backup {

// The instant in UTC as YYYYMMDD-HHMMSS: the stamp in the names of backup files, which
// sorts like the time it encodes.
QString backupStamp(const QDateTime& time);

// A series of files in one folder named prefix + stamp + suffix, of which the newest `keep`
// are kept. Files of the folder whose names do not fit the series are never touched.
struct BackupSeries {
    QString prefix;
    QString suffix;
    int keep = 0;

    // The whole name is prefix, eight digits, "-", six digits, suffix.
    bool isMember(const QString& name) const;
    // The UTC time encoded in a member's name; none for a non-member or an impossible date.
    std::optional<QDateTime> timeOf(const QString& name) const;
    QString nameFor(const QDateTime& time) const;
    // The members among `names` beyond the newest `keep`, newest first.
    QStringList surplus(const QStringList& names) const;
    // Deletes the surplus members of the plain files in `folder`; a file that cannot be
    // deleted is left.
    void prune(const QString& folder) const;
};

// "tarlex-auto-" ... ".tarlex", the newest 7.
const BackupSeries& automaticBackupSeries();
// "tarlex-vor-restore-" ... ".sqlite", the newest 3: copies of the live database before a restore.
const BackupSeries& preRestoreSeries();

} // namespace tarlex::backup
