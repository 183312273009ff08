#pragma once

// The page at "/setup/cloud": one of the two cloud forms, the list of shops to choose from,
// the wait for the first pull and its failure, and the PIN step, as the set-up controller
// moves on. When the flow is done it leaves for the start guide (a new account) or home.

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

namespace tarlex::state {
class ProviderContainer;
}
namespace tarlex::ui {
class ProviderSubscriber;
}

namespace tarlex::onboarding {

class CloudSetupController;
struct OnboardingPorts;

class SetupCloudScreen final : public QWidget {
public:
    using Go = std::function<void(const QString& location)>;

    // Without `ports` the program's own are used.
    SetupCloudScreen(state::ProviderContainer& container, Go go, QWidget* parent = nullptr,
        std::function<OnboardingPorts(state::ProviderContainer&)> ports = {});
    ~SetupCloudScreen() override;

    CloudSetupController& controller() const { return *m_controller; }

private:
    void stateChanged();
    void rebuild();
    QWidget* storeList();
    QWidget* syncProgress();
    QWidget* syncFailed();
    QWidget* pinStep();

    state::ProviderContainer& m_container;
    Go m_go;
    std::shared_ptr<CloudSetupController> m_controller;
    ui::ProviderSubscriber* m_subscriber = nullptr;
    QPointer<QWidget> m_page;
    QPointer<QWidget> m_form;
    int m_shownPhase = -1;
    int m_shownEntry = -1;
    bool m_left = false;
};

} // namespace tarlex::onboarding
