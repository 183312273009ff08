#include "platform/autostart/windows_autostart.h"

namespace tarlex::autostart {

namespace {

const QString kName = QString::fromLatin1(kRunValueName);

} // namespace

std::optional<QString> registryStringFromBytes(const QByteArray& bytes)
{
    if (bytes.size() < 2)
        return std::nullopt;
    QString text(bytes.size() / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        text[i] = QChar(static_cast<char16_t>(
            static_cast<unsigned char>(bytes[2 * i]) | (static_cast<unsigned char>(bytes[2 * i + 1]) << 8)));
    while (!text.isEmpty() && text.back() == QChar(u'\0'))
        text.chop(1);
    return text;
}

QString windowsRunCommand(const QString& executablePath)
{
    return QLatin1Char('"') + executablePath + QLatin1Char('"');
}

bool windowsApprovalDisabled(const std::optional<QByteArray>& record)
{
    return record && !record->isEmpty() && (static_cast<unsigned char>(record->at(0)) & 1u) != 0;
}

WindowsAutostart::WindowsAutostart(std::shared_ptr<RunKeyRegistry> registry, QString executablePath)
    : m_registry(std::move(registry))
    , m_command(windowsRunCommand(executablePath))
{
}

AutostartStatus WindowsAutostart::currentStatus() const
{
    if (!m_registry->readRun(kName))
        return { true, false, std::nullopt };
    const bool off = windowsApprovalDisabled(m_registry->readApproval(kName));
    return { true, true, off ? std::optional<AutostartIssue>(AutostartIssue::disabledInSystem) : std::nullopt };
}

void WindowsAutostart::status(Answer done)
{
    try {
        done(currentStatus());
    } catch (...) {
        done({ true, false, AutostartIssue::failed });
    }
}

void WindowsAutostart::setEnabled(bool on, Answer done)
{
    try {
        const bool changed = on ? m_registry->writeRun(kName, m_command) : m_registry->deleteRun(kName);
        // Switching on here also lifts a switch-off made in the system's startup list.
        m_registry->deleteApproval(kName);
        if (changed) {
            done(currentStatus());
            return;
        }
        done({ true, currentStatus().enabled, AutostartIssue::failed });
    } catch (...) {
        done({ true, false, AutostartIssue::failed });
    }
}

void WindowsAutostart::repair()
{
    try {
        const std::optional<QString> current = m_registry->readRun(kName);
        if (current && *current != m_command)
            m_registry->writeRun(kName, m_command);
    } catch (...) {
        // A stale entry stays stale; the switch still shows it as on.
    }
}

} // namespace tarlex::autostart
