#pragma once

// The sign-in form of the cloud set-up, and the pieces the sign-up form shares with it: the
// alert of a failed registration, the password rules' message, the password-reset page and
// the wait for the device description.

#include "data/cloud/registration.h"
#include "features/onboarding/view/cloud/cloud_advanced.h"
#include "features/onboarding/view/cloud/form_keys.h"

#include <QDateTime>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace tarlex {
class AppLocalizations;
}
namespace tarlex::state {
class ProviderContainer;
}
namespace tarlex::ui {
class AppButton;
class KTextField;
} // namespace tarlex::ui

namespace tarlex::onboarding {

class CloudSetupController;

QString passwordProblemText(const AppLocalizations& l, const std::optional<QString>& reason);
// The base address with its path, one trailing "/" dropped, then "/<language>/forgot-password".
QUrl webPageUri(const QUrl& base, const QString& languageCode);
// The inline alert of a failed registration; `seconds` of a rate-limit wait.
QWidget* makeCloudErrorAlert(
    const RegisterFailed& failure, std::optional<int64_t> seconds, std::function<void()> signIn, QWidget* parent);
// Hands the device's registration JSON (with `name`, or its default name when blank) to `use`
// once the device description is known; nothing when `owner` is gone by then.
void withDeviceJson(state::ProviderContainer& container, QWidget* owner, const QString& name,
    std::function<void(nlohmann::ordered_json)> use);

class CloudLoginForm final : public QWidget {
public:
    CloudLoginForm(state::ProviderContainer& container, std::shared_ptr<CloudSetupController> controller,
        QWidget* parent = nullptr);
    ~CloudLoginForm() override;

    // Follows the controller's state: the alert, the busy and countdown state of the buttons.
    void refresh();
    void submit();
    CloudAdvancedSection* advanced() const { return m_advancedSection; }

private:
    void forgot();

    state::ProviderContainer& m_container;
    std::shared_ptr<CloudSetupController> m_controller;
    CloudAdvancedFields m_advanced;
    ui::KTextField* m_email = nullptr;
    ui::KTextField* m_password = nullptr;
    ui::AppButton* m_send = nullptr;
    ui::AppButton* m_signUp = nullptr;
    QWidget* m_alert = nullptr;
    CloudAdvancedSection* m_advancedSection = nullptr;
    std::unique_ptr<RetryTicker> m_ticker;
    FormKeys m_keys;
};

} // namespace tarlex::onboarding
