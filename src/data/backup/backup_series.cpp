/*
 * Names backup files after their UTC time and picks the old ones to delete. The stamp has a fixed
 * width with the largest unit first, so within one series comparing names as text compares times,
 * and no file's own date is read. Every name passes isMember before it is sorted, parsed or
 * deleted, which keeps foreign files in the folder out of reach.
 */
#include "data/backup/backup_series.h"

#include <QDir>
#include <QFile>
#include <QTimeZone>

#include <algorithm>

namespace tarlex::backup {

namespace {

// Only ASCII digits count; QChar::isDigit would also accept those of other scripts.
bool allDigits(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

} // namespace

QString backupStamp(const QDateTime& time)
{
    return time.toUTC().toString(QStringLiteral("yyyyMMdd-HHmmss"));
}

bool BackupSeries::isMember(const QString& name) const
{
    constexpr qsizetype stampLength = 15; // YYYYMMDD-HHMMSS
    // The exact length keeps prefix and suffix from overlapping and the slices below in range: 12
    // + 15 + 7 = 34 characters for an automatic backup.
    if (name.size() != prefix.size() + stampLength + suffix.size() || !name.startsWith(prefix)
        || !name.endsWith(suffix))
        return false;
    const QStringView stamp = QStringView(name).mid(prefix.size(), stampLength);
    return allDigits(stamp.first(8)) && stamp[8] == u'-' && allDigits(stamp.last(6));
}

std::optional<QDateTime> BackupSeries::timeOf(const QString& name) const
{
    if (!isMember(name))
        return std::nullopt;
    // isMember checks the shape alone, so a stamp such as 20240231-120000 gets this far and fails
    // here.
    QDateTime time = QDateTime::fromString(name.mid(prefix.size(), 15), QStringLiteral("yyyyMMdd-HHmmss"));
    if (!time.isValid())
        return std::nullopt;
    // The parsed value counts as local time; this keeps its digits and only relabels them, so
    // 120000 means 12:00 UTC.
    time.setTimeZone(QTimeZone::utc());
    return time;
}

QString BackupSeries::nameFor(const QDateTime& time) const
{
    return prefix + backupStamp(time) + suffix;
}

QStringList BackupSeries::surplus(const QStringList& names) const
{
    QStringList members;
    for (const QString& name : names) {
        if (isMember(name))
            members.append(name);
    }
    std::sort(members.begin(), members.end(), [](const QString& a, const QString& b) { return a > b; });
    // With keep at 3 and five members, the two oldest are returned.
    return keep < members.size() ? members.mid(keep) : QStringList();
}

void BackupSeries::prune(const QString& folder) const
{
    const QDir dir(folder);
    for (const QString& name : surplus(dir.entryList(QDir::Files | QDir::Hidden)))
        QFile::remove(dir.filePath(name));
}

const BackupSeries& automaticBackupSeries()
{
    static const BackupSeries series { QStringLiteral("tarlex-auto-"), QStringLiteral(".tarlex"), 7 };
    return series;
}

const BackupSeries& preRestoreSeries()
{
    static const BackupSeries series { QStringLiteral("tarlex-vor-restore-"), QStringLiteral(".sqlite"), 3 };
    return series;
}

} // namespace tarlex::backup
