#pragma once

// Earlier macOS builds kept their data under an older bundle identifier or inside a sandbox
// container. A build that starts with no database of its own copies the first older data
// folder it finds, so that the shop carries over. Outside macOS no candidate exists and
// nothing happens. The sources are never changed.

#include <QString>
#include <QStringList>

#include <functional>

namespace tarlex::updater {

QString macosSandboxSupportPath(const QString& home, const QString& bundleId);
// The three older folders, in the order they are tried.
QStringList macosLegacySupportPaths(const QString& home);

// True when files were copied. `readHome` gives the environment's "HOME" (tests hand in
// their own). Never throws; runs before anything opens the database.
bool migrateMacosSandboxData(
    const QString& supportDir, const std::function<QString()>& readHome = [] { return qEnvironmentVariable("HOME"); });

} // namespace tarlex::updater
