#pragma once

#include "platform/updater/update_installer.h"

#include <QString>

#include <optional>

namespace tarlex::updater {

// The application bundle that holds the executable ("/Applications/Tarlex.app"); none for a
// program outside a bundle, run from a mounted disk image or from a translocated copy.
std::optional<QString> macosBundlePath(const QString& executablePath);

// The text between single quotes, each single quote inside written as '\''.
QString shellQuote(const QString& text);

// The script that waits for the old program to end, swaps the bundle and starts the new one.
QString buildMacosSwapScript(const QString& logPath, const QString& newAppPath, qint64 processId,
    const QString& stagingDir, const QString& bundlePath);

class MacosInstaller final : public UpdateInstaller {
public:
    explicit MacosInstaller(InstallerParts parts);

    void readiness(Readiness done) override;
    void install(const QString& file, const QString& version, Outcome done) override;
    void openLink(const QString& url, std::function<void(bool)> done) override;

private:
    InstallerParts m_parts;
};

} // namespace tarlex::updater
