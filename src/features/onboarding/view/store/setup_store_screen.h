#pragma once

#include <QWidget>

#include <functional>
#include <memory>

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::ui {
class KTextField;
}

namespace tarlex::onboarding {

class SetupStoreFlow;

// The local set-up at "/setup/store": the store form, the owner's name and PIN, then the
// creation; an existing shop only leads on to the lock screen.
class SetupStoreScreen final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SetupStoreScreen)

public:
    SetupStoreScreen(
        state::ProviderContainer& container, std::function<void(const QString&)> go, QWidget* parent = nullptr);
    ~SetupStoreScreen() override;

    SetupStoreFlow& flow() const { return *m_flow; }

private:
    void showStep();
    QWidget* storeStep();
    QWidget* ownerStep();
    QWidget* pinStep();
    QWidget* creatingStep();
    QWidget* failedStep();
    QWidget* existsStep();
    QString stepOf(int step) const;

    state::ProviderContainer& m_container;
    std::function<void(const QString&)> m_go;
    std::unique_ptr<SetupStoreFlow> m_flow;
    QWidget* m_page = nullptr;
    ui::KTextField* m_owner = nullptr;
};

} // namespace tarlex::onboarding
