/*
 * Finds the bundle that is running, unpacks the downloaded ZIP beside the download and leaves the
 * exchange to a detached bash script, since the bundle is to be replaced only after this process
 * has ended. The readiness check and the install both derive the bundle from the executable path,
 * so they refuse the same locations. The install keeps a fixed order: clear the staging folder,
 * unpack asynchronously, look for the new bundle, write the script, start it, then ask the program
 * to exit. A failure before the script starts leaves the installed bundle untouched.
 */
#include "platform/updater/installers/macos_installer.h"

#include "platform/updater/process_starter.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace tarlex::updater {

// For "/Applications/Tarlex.app/Contents/MacOS/Tarlex" the marker is found at 20, and the first 20
// + 4 characters give "/Applications/Tarlex.app". The last match counts, so a bundle nested in
// another one yields the inner bundle.
std::optional<QString> macosBundlePath(const QString& executablePath)
{
    const QString marker = QStringLiteral(".app/Contents/MacOS/");
    const qsizetype at = executablePath.lastIndexOf(marker);
    // Covers both no match (-1) and a marker at the very start (0), where no bundle name precedes
    // it.
    if (at <= 0)
        return std::nullopt;
    const QString bundle = executablePath.left(at + 4);
    // A relative path is refused too, because the script would resolve it against its own working
    // directory. The "/Volumes/" test also rules out a bundle on an external disk.
    if (!bundle.startsWith(QLatin1Char('/')) || bundle.contains(QLatin1String("/AppTranslocation/"))
        || bundle.startsWith(QLatin1String("/Volumes/")))
        return std::nullopt;
    return bundle;
}

// Between single quotes bash expands nothing, so spaces, "$" and backticks in a path stay literal.
// An inner quote closes the text, adds an escaped quote and reopens it: it's becomes 'it'\''s'.
QString shellQuote(const QString& text)
{
    QString quoted = text;
    quoted.replace(QLatin1String("'"), QLatin1String("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

// Paths enter the script only through the quoted assignments at its top; the commands below use
// the variables in double quotes. A new path parameter must go through shellQuote in the same way.
QString buildMacosSwapScript(const QString& logPath, const QString& newAppPath, qint64 processId,
    const QString& stagingDir, const QString& bundlePath)
{
    // "kill -0" only tests whether the process exists. The wait gives up after 600 pauses of 0.2
    // s, about two minutes, with nothing swapped. The old bundle is renamed within its folder and
    // deleted only once ditto has succeeded; after a failed copy the partial target is removed and
    // the old bundle moved back. Both branches then reach the final open, so a program starts
    // again either way.
    const QStringList lines {
        QStringLiteral("#!/bin/bash"),
        QStringLiteral("# TARLEX · Selbst-Update auf dem Mac (von der App erzeugt)."),
        QStringLiteral("# Wartet auf das Ende der alten App, tauscht Tarlex.app aus, startet neu."),
        QStringLiteral("set -u"),
        QStringLiteral("PID=") + QString::number(processId),
        QStringLiteral("NEW=") + shellQuote(newAppPath),
        QStringLiteral("TARGET=") + shellQuote(bundlePath),
        QStringLiteral("STAGING=") + shellQuote(stagingDir),
        QStringLiteral("LOG=") + shellQuote(logPath),
        QStringLiteral("OLD=\"$TARGET.vor-update\""),
        QStringLiteral("exec >>\"$LOG\" 2>&1"),
        QStringLiteral("echo \"$(date '+%F %T') Update: warte auf PID $PID\""),
        QStringLiteral("i=0"),
        QStringLiteral("while kill -0 \"$PID\" 2>/dev/null; do"),
        QStringLiteral("  i=$((i + 1))"),
        QStringLiteral("  if [ \"$i\" -gt 600 ]; then"),
        QStringLiteral("    echo \"App beendet sich nicht - nichts getauscht\""),
        QStringLiteral("    exit 1"),
        QStringLiteral("  fi"),
        QStringLiteral("  sleep 0.2"),
        QStringLiteral("done"),
        QStringLiteral("rm -rf \"$OLD\""),
        QStringLiteral("if ! mv \"$TARGET\" \"$OLD\"; then"),
        QStringLiteral("  echo \"Alte App nicht verschiebbar - nichts getauscht\""),
        QStringLiteral("  /usr/bin/open -n \"$TARGET\""),
        QStringLiteral("  exit 1"),
        QStringLiteral("fi"),
        QStringLiteral("if /usr/bin/ditto \"$NEW\" \"$TARGET\"; then"),
        QStringLiteral("  rm -rf \"$OLD\""),
        QStringLiteral("  echo \"Neue App eingesetzt\""),
        QStringLiteral("else"),
        QStringLiteral("  echo \"Kopieren gescheitert - alte App zurueck\""),
        QStringLiteral("  rm -rf \"$TARGET\""),
        QStringLiteral("  mv \"$OLD\" \"$TARGET\""),
        QStringLiteral("fi"),
        QStringLiteral("/usr/bin/xattr -dr com.apple.quarantine \"$TARGET\" 2>/dev/null || true"),
        QStringLiteral("rm -rf \"$STAGING\""),
        QStringLiteral("/usr/bin/open -n \"$TARGET\""),
        QStringLiteral("echo \"$(date '+%F %T') fertig\""),
    };
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

MacosInstaller::MacosInstaller(InstallerParts parts)
    : m_parts(std::move(parts))
{
}

void MacosInstaller::readiness(Readiness done)
{
    const std::optional<QString> bundle = macosBundlePath(m_parts.executablePath());
    if (!bundle) {
        done(UpdateIssue::notInApplications);
        return;
    }
    // The swap moves the bundle within its folder: that folder must be writable by us.
    const QString probe = QFileInfo(*bundle).absoluteDir().filePath(QStringLiteral(".tarlex-update-probe"));
    // Creating a real file tests the actual access to the folder. Truncate lets a probe left by an
    // earlier run be reused.
    QFile file(probe);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        done(UpdateIssue::notInApplications);
        return;
    }
    file.close();
    // Removal must work as well, because the script renames and deletes entries in this folder.
    if (!file.remove()) {
        done(UpdateIssue::notInApplications);
        return;
    }
    done(std::nullopt);
}

void MacosInstaller::install(const QString& file, const QString& version, Outcome done)
{
    const std::optional<QString> bundle = macosBundlePath(m_parts.executablePath());
    if (!bundle) {
        done(InstallFailed { UpdateIssue::notInApplications, QString() });
        return;
    }
    const QDir downloads = QFileInfo(file).absoluteDir();
    const QString staging = downloads.filePath(QStringLiteral("macos-") + version);
    QDir stagingDir(staging);
    // Leftovers of an earlier attempt at the same version must go, or the search below could pick
    // up an old bundle.
    if (stagingDir.exists() && !stagingDir.removeRecursively()) {
        done(InstallFailed { UpdateIssue::install, QStringLiteral("Staging nicht löschbar: ") + staging });
        return;
    }
    if (!QDir().mkpath(staging)) {
        done(InstallFailed { UpdateIssue::install, QStringLiteral("Staging nicht angelegt: ") + staging });
        return;
    }
    // The callback runs after this method may have returned, so it captures copies and not this
    // object.
    InstallerParts parts = m_parts;
    const QString bundlePath = *bundle;
    m_parts.processes->run(QStringLiteral("/usr/bin/ditto"),
        { QStringLiteral("-x"), QStringLiteral("-k"), file, staging },
        [parts, downloads, staging, bundlePath, done](ProcessResult unpacked) {
            // Also catches -1, which the process starter reports when ditto could not start or
            // crashed.
            if (unpacked.exitCode != 0) {
                done(InstallFailed { UpdateIssue::install, QStringLiteral("ditto: ") + unpacked.errorOutput });
                return;
            }
            QString newApp;
            // Takes the first match by name. The ending ".app" is not enough: the entry must also
            // hold a Contents/MacOS folder.
            for (const QFileInfo& entry :
                QDir(staging).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name)) {
                if (entry.filePath().endsWith(QLatin1String(".app"))
                    && QFileInfo(QDir(entry.filePath()).filePath(QStringLiteral("Contents/MacOS"))).isDir()) {
                    newApp = entry.filePath();
                    break;
                }
            }
            if (newApp.isEmpty()) {
                done(InstallFailed { UpdateIssue::install, QStringLiteral("keine .app im ZIP") });
                return;
            }
            const QString scriptPath = downloads.filePath(QStringLiteral("tarlex-update.sh"));
            QSaveFile script(scriptPath);
            // The log lies beside the staging folder, not in it, because the script deletes that
            // folder while still writing to the log.
            const QByteArray text = buildMacosSwapScript(
                downloads.filePath(QStringLiteral("macos-update.log")), newApp, parts.processId(), staging, bundlePath)
                                        .toUtf8();
            // QSaveFile puts the file in place only on commit, which is reached only after a
            // complete write, so bash does not get a half-written script.
            if (!script.open(QIODevice::WriteOnly) || script.write(text) != text.size() || !script.commit()) {
                done(InstallFailed {
                    UpdateIssue::install, QStringLiteral("Skript nicht geschrieben: ") + script.errorString() });
                return;
            }
            // The script is passed to bash as an argument and therefore needs no execute
            // permission.
            if (const std::optional<QString> error
                = parts.processes->startDetached(QStringLiteral("/bin/bash"), { scriptPath })) {
                done(InstallFailed { UpdateIssue::install, *error });
                return;
            }
            // The script is now waiting for this process id, so the program has to end for the
            // swap to happen.
            done(InstallHandedOver { true });
        });
}

void MacosInstaller::openLink(const QString& url, std::function<void(bool)> done)
{
    // Without a link opener the answer is false.
    done(m_parts.openLink && m_parts.openLink(url, false));
}

} // namespace tarlex::updater
