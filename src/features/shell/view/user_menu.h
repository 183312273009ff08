#pragma once

#include "ui/shell/display_sheets.h"

#include <QToolButton>

#include <functional>
#include <optional>

class QMenu;

namespace tarlex::shell {

// The last control of the shell's header: the member's avatar (with the name on expanded
// windows, and a dot while an update is available), opening a menu with the member, the way
// to the account and to the update, the language and theme choices, switching the member and
// locking.
class ShellUserMenu final : public QToolButton {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ShellUserMenu)

public:
    struct Options {
        QString memberName {};
        QString roleKey {};
        QString languageTag {};
        ThemeModeChoice themeMode = ThemeModeChoice::system;
        // The way to the cloud account, offered only when the member can manage it.
        bool accountAvailable = false;
        std::function<void()> openAccount {};
        // The offered version while an update is available (empty when the offer names none).
        std::optional<QString> updateVersion {};
        std::function<void()> openUpdate {};
        std::function<void()> chooseLanguage {};
        std::function<void()> chooseTheme {};
        // Forgets the last member, then locks, so the lock screen opens on the list.
        std::function<void()> switchUser {};
        std::function<void()> lock {};
    };

    explicit ShellUserMenu(Options options, QWidget* parent = nullptr);

    // The menu as it opens, for the header's tap and for tests.
    QMenu* buildMenu();

private:
    Options m_options;
};

} // namespace tarlex::shell
