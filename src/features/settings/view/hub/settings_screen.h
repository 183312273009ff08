#pragma once

// The settings index at "/settings": every settings screen the signed-in member may open, by
// role, business profile, features and app mode, each tile with a line on what it is set to
// now, and the few settings that belong to this device itself (appearance, automatic lock,
// the member's own PIN).

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

namespace tarlex::state {
class ProviderContainer;
}
namespace tarlex::app_state {
class Router;
}
namespace tarlex::settings_device {
class DeviceSection;
}
namespace tarlex::ui {
class ProviderSubscriber;
class SettingsPage;
} // namespace tarlex::ui

namespace tarlex::settings_hub {

class SettingsScreen final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SettingsScreen)

public:
    SettingsScreen(state::ProviderContainer& container, app_state::Router* router, QWidget* parent = nullptr);
    ~SettingsScreen() override;

    // The tiles' actions, also for tests.
    void go(const QString& route);
    void chooseTheme();
    void chooseAutoLock();
    void changeOwnPin();

private:
    void rebuild();
    std::vector<QWidget*> sections(QWidget& parent);
    // Makes the parts from `next` on, one a turn, at the end of `column`.
    void addInTurns(
        QWidget& column, std::shared_ptr<const std::vector<std::function<QWidget*(QWidget&)>>> parts, size_t next);
    QWidget* shopGroup(QWidget& parent);
    QWidget* deviceGroup(QWidget& parent);
    QWidget* appGroup(QWidget& parent);

    state::ProviderContainer& m_container;
    QPointer<app_state::Router> m_router;
    ui::ProviderSubscriber* m_subscriber = nullptr;
    QPointer<ui::SettingsPage> m_page;
    // Until the hub's first sections are made.
    bool m_firstBuild = true;
    // Kept across rebuilds of the page: its switches remember a change under way.
    QPointer<settings_device::DeviceSection> m_device;
};

} // namespace tarlex::settings_hub
