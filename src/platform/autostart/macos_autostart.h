#pragma once

#include "platform/autostart/autostart.h"

namespace tarlex::autostart {

inline constexpr char kLaunchAgentLabel[] = "com.brontive.tarlex.autostart";

// The launch agent that opens the bundle at login; the path is escaped for XML.
QString macosAutostartPlist(const QString& bundlePath);

// "<home>/Library/LaunchAgents/com.brontive.tarlex.autostart.plist".
class MacosAutostart final : public Autostart {
public:
    MacosAutostart(QString home, QString executablePath);

    void status(Answer done) override;
    void setEnabled(bool on, Answer done) override;
    void repair() override;

    QString entryPath() const;

private:
    AutostartStatus currentStatus() const;
    void writeEntry(const QString& bundlePath) const;

    QString m_home;
    std::optional<QString> m_bundlePath;
};

} // namespace tarlex::autostart
