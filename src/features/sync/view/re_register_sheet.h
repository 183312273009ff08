#pragma once

// Signs a device that the cloud service signed out in again, with the e-mail address and
// password of the owner or a manager. The data stays on the device; on success syncing
// resumes. The password is read from its field when the form is sent and kept nowhere else.

#include "data/sync/device_reregistration.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

namespace tarlex {
class AppLocalizations;
}
namespace tarlex::state {
class ProviderContainer;
}
namespace tarlex::ui {
class AdaptiveSheet;
class AppButton;
class KTextField;
} // namespace tarlex::ui

namespace tarlex::sync_screen {

// The banner text of a refusal.
QString reRegisterErrorText(const AppLocalizations& l, ReRegisterError error);

class ReRegisterForm final : public QWidget {
public:
    ReRegisterForm(state::ProviderContainer& container, ui::AdaptiveSheet* sheet, QWidget* parent = nullptr);

    bool busy() const { return m_busy; }
    const std::optional<ReRegisterFailed>& failure() const { return m_failure; }
    void submit();

private:
    void rebuildBanner();
    void finished(const ReRegisterOutcome& outcome);

    state::ProviderContainer& m_container;
    QPointer<ui::AdaptiveSheet> m_sheet;
    ui::KTextField* m_email = nullptr;
    ui::KTextField* m_password = nullptr;
    ui::AppButton* m_send = nullptr;
    QWidget* m_banner = nullptr;
    bool m_busy = false;
    std::optional<ReRegisterFailed> m_failure;
};

// Opens the sheet; `done` hears true when it closed after a successful sign-in, else false.
void showReRegisterSheet(QWidget* context, state::ProviderContainer& container, std::function<void(bool)> done = {});

} // namespace tarlex::sync_screen
