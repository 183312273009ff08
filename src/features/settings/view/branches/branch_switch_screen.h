#pragma once

// The owner's walk through a branch switch at "/settings/branches": nothing may block it, the
// owner proves who they are (PIN, or the account password without one), picks a branch,
// confirms, and the switch runs behind a working view that cannot be left. Success returns to
// "/settings" with the new branch's name.

#include "data/cloud/device_records.h"
#include "features/settings/flow/branches/branch_switch_service.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;

namespace tarlex {
class AppLocalizations;
}
namespace tarlex::state {
class ProviderContainer;
}
namespace tarlex::app_state {
class Router;
}
namespace tarlex::ui {
class AppButton;
class KTextField;
class PinPad;
class ProviderSubscriber;
class SettingsPage;
} // namespace tarlex::ui

namespace tarlex::settings_branches {

QString branchSwitchErrorText(const AppLocalizations& l, const BranchSwitchFailure& failure);

class BranchSwitchScreen final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BranchSwitchScreen)

public:
    enum class Step { checking, blocked, secret, pick, working };

    // Without a service the program's own is made.
    BranchSwitchScreen(state::ProviderContainer& container, app_state::Router* router, QWidget* parent = nullptr,
        std::shared_ptr<BranchSwitchService> service = {});
    ~BranchSwitchScreen() override;

    Step step() const { return m_step; }
    bool pinMode() const { return m_pinMode; }
    bool busy() const { return m_busy; }
    bool holdsTicket() const { return m_ticket.has_value(); }
    const QString& errorText() const { return m_error; }
    std::optional<BranchSwitchBlock> block() const { return m_block; }

    // The actions of the steps, also for tests.
    void check();
    void submitSecret(const QString& secret, std::function<void(bool)> answer = {});
    void toggleSecretMode();
    void choose(const QString& branchId);

protected:
    void changeEvent(QEvent* event) override;

private:
    bool allowed() const;
    void rebuild();
    std::vector<QWidget*> sections(QWidget& parent);
    QWidget* secretView(QWidget& parent);
    QWidget* pickView(QWidget& parent);
    void setError(const QString& error);
    void runSwitch(const BranchEntry& branch, int rejected);

    state::ProviderContainer& m_container;
    QPointer<app_state::Router> m_router;
    std::shared_ptr<BranchSwitchService> m_service;
    ui::ProviderSubscriber* m_subscriber = nullptr;
    QPointer<ui::SettingsPage> m_page;

    Step m_step = Step::checking;
    std::optional<BranchSwitchBlock> m_block;
    QString m_error;
    bool m_busy = false;
    bool m_pinMode = true;
    std::optional<BranchTicket> m_ticket;
    // Counts the checks, so that a late answer of an earlier one is dropped.
    int m_checks = 0;

    QPointer<ui::PinPad> m_pin;
    QPointer<ui::KTextField> m_password;
    QPointer<QLabel> m_errorLabel;
    QPointer<QWidget> m_errorNote;
    QPointer<ui::AppButton> m_submit;
    QPointer<ui::AppButton> m_toggle;
};

} // namespace tarlex::settings_branches
