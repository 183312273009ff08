#pragma once

// The sync screen at "/settings/sync": how far this device's sales and changes got on their
// way to the cloud service, the records it refused with what can be done about them, and the
// device's code and server. Outside cloud mode it says that nothing is synced.

#include "data/sync/sync_issues.h"

#include <QPointer>
#include <QWidget>

#include <memory>

namespace tarlex::state {
class ProviderContainer;
}
namespace tarlex::app_state {
class ScreenRegistry;
}
namespace tarlex::ui {
class AppButton;
class ProviderSubscriber;
class SettingsPage;
} // namespace tarlex::ui

namespace tarlex::sync_screen {

class SyncIssueActions;

class SyncScreen final : public QWidget {
public:
    explicit SyncScreen(state::ProviderContainer& container, QWidget* parent = nullptr);
    ~SyncScreen() override;

    // The header's "Sync now": one run at a time.
    void syncNow();
    bool syncRunning() const { return m_syncRunning; }
    void retry(const SyncIssue& issue);
    void retryAll();
    void dismiss(const SyncIssue& issue);
    void reRegister();

private:
    void rebuild();

    state::ProviderContainer& m_container;
    std::unique_ptr<SyncIssueActions> m_actions;
    ui::ProviderSubscriber* m_subscriber = nullptr;
    QPointer<ui::SettingsPage> m_page;
    bool m_syncRunning = false;
};

void registerSyncScreen(app_state::ScreenRegistry& registry);

} // namespace tarlex::sync_screen
