#pragma once

// What the shell's flows need from the program: the member's language and theme, the
// session's lock, the updater's install, and the setting and clock of the start reminder.
// Made from the provider container; tests fill it by hand.

#include "app_state/preferences/preferences.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::shell {

struct ShellPorts {
    std::function<void(const QString& tag)> setLocale;
    std::function<void(app_state::ThemeMode)> setThemeMode;
    // Forgets the member the lock screen offers first.
    std::function<void()> forgetLastUser;
    std::function<void()> lock;
    // Starts the install of the offered update; false when no updater runs.
    std::function<bool()> installUpdate;
    // A setting of the open database, read and written at each call.
    std::function<std::optional<QString>(const QString& key)> readSetting;
    std::function<void(const QString& key, const QString& value)> writeSetting;
    // The time an update deadline is read against (updateDeadlineNow).
    std::function<QDateTime()> deadlineNow;
    // Whether the start reminder has been decided in this run, and deciding it.
    std::function<bool()> reminderDecided;
    std::function<void()> decideReminder;
};

ShellPorts shellPorts(state::ProviderContainer& container);

} // namespace tarlex::shell
