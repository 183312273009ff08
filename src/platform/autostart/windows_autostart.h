#pragma once

#include "platform/autostart/autostart.h"

#include <QByteArray>

namespace tarlex::autostart {

// The two per-user values under HKEY_CURRENT_USER: "...\CurrentVersion\Run" (REG_SZ, the
// start command) and "...\Explorer\StartupApproved\Run" (REG_BINARY, the system's on/off
// record). Every caller uses the value name "Tarlex". On Windows advapi32 answers; here a
// fake does.
class RunKeyRegistry {
public:
    virtual ~RunKeyRegistry() = default;
    virtual bool writeRun(const QString& name, const QString& command) = 0;
    virtual std::optional<QString> readRun(const QString& name) = 0;
    virtual std::optional<QByteArray> readApproval(const QString& name) = 0;
    // Success also when the value did not exist.
    virtual bool deleteRun(const QString& name) = 0;
    virtual bool deleteApproval(const QString& name) = 0;
};

inline constexpr char kRunValueName[] = "Tarlex";

// A REG_SZ value's bytes as text: under 2 bytes is no value; trailing NUL units are cut.
std::optional<QString> registryStringFromBytes(const QByteArray& bytes);
// The executable path between two double quotes, nothing else.
QString windowsRunCommand(const QString& executablePath);
// The record is present, not empty and its first byte odd: switched off in the system.
bool windowsApprovalDisabled(const std::optional<QByteArray>& record);

class WindowsAutostart final : public Autostart {
public:
    WindowsAutostart(std::shared_ptr<RunKeyRegistry> registry, QString executablePath);

    void status(Answer done) override;
    void setEnabled(bool on, Answer done) override;
    void repair() override;

private:
    AutostartStatus currentStatus() const;

    std::shared_ptr<RunKeyRegistry> m_registry;
    QString m_command;
};

} // namespace tarlex::autostart
