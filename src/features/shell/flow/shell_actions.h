#pragma once

// The shell's workflows: the choices of the user menu (language, theme, another member,
// locking), the install from the update sheet and the start reminder's once-per-run decision
// with its put-off record. Plain C++ over the shell's ports.

#include "features/shell/state/shell_ports.h"

#include <QString>

#include <optional>

namespace tarlex {
struct UpdateState;
}

namespace tarlex::shell {

class ShellActions final {
public:
    explicit ShellActions(ShellPorts ports);

    void chooseLanguage(const QString& tag);
    void chooseTheme(app_state::ThemeMode mode);
    // The lock screen asks for a member again instead of offering the last one.
    void switchUser();
    void lock();
    // Whether an updater took the install.
    bool installUpdate();

    // Decides the start reminder for this run once: true when the sheet is to open for
    // `state` now (an important or required update, not put off recently for this version).
    // False, and nothing changes, when it was decided before.
    bool takeStartReminder(const UpdateState& state);
    // "Later" on the start reminder: keeps when and for which version it was put off.
    void putOffReminder(const std::optional<QString>& version);

private:
    ShellPorts m_ports;
};

} // namespace tarlex::shell
