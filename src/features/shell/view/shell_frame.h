#pragma once

#include "app_state/router/screen_registry.h"
#include "features/shell/state/shell_entries.h"
#include "features/shell/view/app_shell.h"

#include <QPointer>
#include <QString>

#include <optional>
#include <vector>

namespace tarlex::ui {
class ProviderSubscriber;
}

namespace tarlex::shell {

// The shell frame of the router: an AppShell over the signed-in member, the store's profile,
// switches and name, rebuilt when any of them changes; the routed pages live in a content
// area that survives the rebuilds.
class AppShellFrame final : public app_state::ShellFrame {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AppShellFrame)

public:
    AppShellFrame(app_state::Router& router, state::ProviderContainer& container, QWidget* parent = nullptr);

    QWidget& contentArea() override { return *m_content; }
    void setLocation(const app_state::Location& location) override;
    AppShell* shell() const { return m_shell; }

protected:
    void changeEvent(QEvent* event) override;

private:
    // What the shell was last built from; a refresh that changes none of it keeps the shell.
    struct Inputs {
        std::vector<ShellEntry> entries {};
        std::optional<QString> accountsKey {};
        std::optional<QString> storeName {};
        std::optional<QImage> storeLogo {};
        QString memberName {};
        QString roleKey {};
        QString languageTag {};
        int themeMode = 0;
        bool accountAvailable = false;
        std::optional<QString> updateVersion {};
        bool operator==(const Inputs&) const = default;
    };
    Inputs inputsNow() const;
    void refresh();
    void followOwnShift(const QString& userId);

    app_state::Router& m_router;
    state::ProviderContainer& m_container;
    // No layout of its own: the router view stacks the pages in it.
    QWidget* m_content = nullptr;
    QPointer<AppShell> m_shell;
    ui::ProviderSubscriber* m_subscriber = nullptr;
    ui::ProviderSubscriber* m_shiftSubscriber = nullptr;
    QString m_shiftUser;
    QString m_path;
    std::optional<Inputs> m_built;
};

// Registers the app shell as the router's shell frame.
void registerShellFrame(app_state::ScreenRegistry& registry);

} // namespace tarlex::shell
