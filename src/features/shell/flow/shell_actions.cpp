/*
 * Passes most choices straight to a port and keeps no state of its own. The start reminder spans
 * two calls: takeStartReminder reads the stored record and settles the decision for this run,
 * while putOffReminder writes the record that a later run reads.
 */
#include "features/shell/flow/shell_actions.h"

#include "features/shell/state/update_reminder.h"
#include "services/update/update_state.h"

namespace tarlex::shell {

ShellActions::ShellActions(ShellPorts ports)
    : m_ports(std::move(ports))
{
}

void ShellActions::chooseLanguage(const QString& tag)
{
    m_ports.setLocale(tag);
}

void ShellActions::chooseTheme(app_state::ThemeMode mode)
{
    m_ports.setThemeMode(mode);
}

void ShellActions::switchUser()
{
    // Forgotten before the lock, so that the lock screen opens on the member list.
    m_ports.forgetLastUser();
    m_ports.lock();
}

void ShellActions::lock()
{
    m_ports.lock();
}

bool ShellActions::installUpdate()
{
    return m_ports.installUpdate();
}

bool ShellActions::takeStartReminder(const UpdateState& state)
{
    if (m_ports.reminderDecided())
        return false;
    const QString key = QString::fromLatin1(kUpdateReminderKey);
    const std::optional<ReminderDismissed> record = decodeReminderDismissed(m_ports.readSetting(key));
    // Marked whatever the answer turns out to be, so a false result also uses up this run's one
    // decision. The stored record is not changed here; only putOffReminder writes it.
    m_ports.decideReminder();
    return shouldRemindAtStart(record, m_ports.deadlineNow(), state.tier(), state.version);
}

void ShellActions::putOffReminder(const std::optional<QString>& version)
{
    m_ports.writeSetting(
        QString::fromLatin1(kUpdateReminderKey), encodeReminderDismissed(version, m_ports.deadlineNow()));
}

} // namespace tarlex::shell
