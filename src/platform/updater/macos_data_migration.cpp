/*
 * Copies the first older data folder that holds a database into the current support folder, file
 * by file. The database file serves as the marker on both sides: its presence in the destination
 * stops the migration, and its absence rules out a candidate.
 */
#include "platform/updater/macos_data_migration.h"

#include <QDebug>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace tarlex::updater {

namespace {

const QString kMarker = QStringLiteral("tarlex.sqlite");

// Compares cleaned absolute paths as text, so "/a/./b" equals "/a/b"; symbolic links are not
// resolved.
bool samePath(const QString& a, const QString& b)
{
    return QDir::cleanPath(QFileInfo(a).absoluteFilePath()) == QDir::cleanPath(QFileInfo(b).absoluteFilePath());
}

} // namespace

// The bundle id appears twice: once for the container and once for the data folder inside it.
QString macosSandboxSupportPath(const QString& home, const QString& bundleId)
{
    return QDir(home).filePath(QStringLiteral("Library/Containers/") + bundleId
        + QStringLiteral("/Data/Library/Application Support/") + bundleId);
}

QStringList macosLegacySupportPaths(const QString& home)
{
    return { QDir(home).filePath(QStringLiteral("Library/Application Support/com.tarlex.pos")),
        macosSandboxSupportPath(home, QStringLiteral("com.brontive.tarlex")),
        macosSandboxSupportPath(home, QStringLiteral("com.tarlex.pos")) };
}

bool migrateMacosSandboxData(const QString& supportDir, const std::function<QString()>& readHome)
{
    try {
        const QString home = readHome();
        // With an empty home the candidates would become relative paths below the working
        // directory.
        if (home.isEmpty())
            return false;
        if (QFileInfo::exists(QDir(supportDir).filePath(kMarker)))
            return false;
        QString source;
        for (const QString& candidate : macosLegacySupportPaths(home)) {
            // The support folder may itself be one of the candidates and must not serve as its own
            // source.
            if (!samePath(candidate, supportDir) && QFileInfo::exists(QDir(candidate).filePath(kMarker))) {
                source = candidate;
                break;
            }
        }
        if (source.isEmpty())
            return false;
        if (!QDir().mkpath(supportDir))
            return false;
        const QDir from(source);
        const QDir to(supportDir);
        // Walks files only, hidden ones included, so empty folders are not carried over.
        QDirIterator walk(source, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (walk.hasNext()) {
            const QString file = walk.next();
            // Keeps the layout: "/old/img/1.png" becomes "/new/img/1.png".
            const QString target = to.filePath(from.relativeFilePath(file));
            // Files already in the destination win and are not overwritten.
            if (QFileInfo::exists(target))
                continue;
            // QFile::copy does not create folders, so the parent comes first.
            if (!QDir().mkpath(QFileInfo(target).absolutePath()) || !QFile::copy(file, target)) {
                qWarning().noquote() << "[update] Übernahme der alten Daten abgebrochen bei" << file;
                return false;
            }
        }
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace tarlex::updater
