#include "platform/autostart/macos_autostart.h"

#include "core/errors.h"
#include "platform/updater/installers/macos_installer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tarlex::autostart {

namespace {

QString xmlEscaped(QString text)
{
    text.replace(QLatin1String("&"), QLatin1String("&amp;"));
    text.replace(QLatin1String("<"), QLatin1String("&lt;"));
    text.replace(QLatin1String(">"), QLatin1String("&gt;"));
    text.replace(QLatin1String("\""), QLatin1String("&quot;"));
    return text;
}

} // namespace

QString macosAutostartPlist(const QString& bundlePath)
{
    const QStringList lines {
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"),
        QStringLiteral("<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                       "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">"),
        QStringLiteral("<plist version=\"1.0\">"),
        QStringLiteral("<dict>"),
        QStringLiteral("  <key>Label</key>"),
        QStringLiteral("  <string>com.brontive.tarlex.autostart</string>"),
        QStringLiteral("  <key>ProgramArguments</key>"),
        QStringLiteral("  <array>"),
        QStringLiteral("    <string>/usr/bin/open</string>"),
        QStringLiteral("    <string>-a</string>"),
        QStringLiteral("    <string>") + xmlEscaped(bundlePath) + QStringLiteral("</string>"),
        QStringLiteral("  </array>"),
        QStringLiteral("  <key>RunAtLoad</key>"),
        QStringLiteral("  <true/>"),
        QStringLiteral("  <key>LimitLoadToSessionType</key>"),
        QStringLiteral("  <string>Aqua</string>"),
        QStringLiteral("  <key>AssociatedBundleIdentifiers</key>"),
        QStringLiteral("  <array>"),
        QStringLiteral("    <string>com.brontive.tarlex</string>"),
        QStringLiteral("  </array>"),
        QStringLiteral("</dict>"),
        QStringLiteral("</plist>"),
    };
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

MacosAutostart::MacosAutostart(QString home, QString executablePath)
    : m_home(std::move(home))
    , m_bundlePath(updater::macosBundlePath(executablePath))
{
}

QString MacosAutostart::entryPath() const
{
    return QDir(m_home).filePath(
        QStringLiteral("Library/LaunchAgents/") + QLatin1String(kLaunchAgentLabel) + QStringLiteral(".plist"));
}

AutostartStatus MacosAutostart::currentStatus() const
{
    const bool enabled = QFileInfo::exists(entryPath());
    return { true, enabled,
        enabled && !m_bundlePath ? std::optional<AutostartIssue>(AutostartIssue::notInApplications) : std::nullopt };
}

void MacosAutostart::writeEntry(const QString& bundlePath) const
{
    const QString path = entryPath();
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        throw StateError(QStringLiteral("LaunchAgents nicht angelegt"));
    const QString temporary = path + QStringLiteral(".tmp");
    QFile file(temporary);
    const QByteArray text = macosAutostartPlist(bundlePath).toUtf8();
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size() || !file.flush())
        throw StateError(QStringLiteral("Startdatei nicht geschrieben: ") + file.errorString());
    file.close();
    if (QFileInfo::exists(path) && !QFile::remove(path))
        throw StateError(QStringLiteral("Alte Startdatei nicht ersetzbar"));
    if (!QFile::rename(temporary, path))
        throw StateError(QStringLiteral("Startdatei nicht umbenannt"));
}

void MacosAutostart::status(Answer done)
{
    try {
        done(currentStatus());
    } catch (...) {
        done({ true, false, AutostartIssue::failed });
    }
}

void MacosAutostart::setEnabled(bool on, Answer done)
{
    try {
        if (on) {
            if (!m_bundlePath) {
                done({ true, false, AutostartIssue::notInApplications });
                return;
            }
            writeEntry(*m_bundlePath);
        } else if (QFileInfo::exists(entryPath()) && !QFile::remove(entryPath())) {
            throw StateError(QStringLiteral("Startdatei nicht gelöscht"));
        }
        done(currentStatus());
    } catch (...) {
        bool exists = false;
        try {
            exists = QFileInfo::exists(entryPath());
        } catch (...) {
        }
        done({ true, exists, AutostartIssue::failed });
    }
}

void MacosAutostart::repair()
{
    try {
        if (!m_bundlePath || !QFileInfo::exists(entryPath()))
            return; // an entry the user removed stays removed
        QFile file(entryPath());
        if (!file.open(QIODevice::ReadOnly))
            return;
        const QString current = QString::fromUtf8(file.readAll());
        file.close();
        if (current != macosAutostartPlist(*m_bundlePath))
            writeEntry(*m_bundlePath);
    } catch (...) {
        // Repair is a courtesy at start-up: a failure leaves the entry as it was.
    }
}

} // namespace tarlex::autostart
