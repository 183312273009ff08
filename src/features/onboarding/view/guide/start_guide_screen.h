#pragma once

#include "features/onboarding/state/start_guide_logic.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QVBoxLayout;

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::ui {
class ProviderSubscriber;
}

namespace tarlex::onboarding {

class StartGuideFlow;

// The short wizard after a new shop: one card per optional module, the chosen switches
// written in one update when the last card is left, then the "shop is ready" card. Skipping
// everything saves nothing; either way the guide is no longer due.
class StartGuideScreen final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StartGuideScreen)

public:
    StartGuideScreen(
        state::ProviderContainer& container, std::function<void(const QString&)> go, QWidget* parent = nullptr);
    ~StartGuideScreen() override;

    std::optional<GuideStep> currentStep() const;
    const std::optional<GuideValues>& edited() const { return m_edited; }
    int stepCount() const { return int(m_steps.size()); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void take();
    void rebuild();
    // Gives the keys to the control of that name, or to the step's first control.
    void takeTheKeys(const QString& focused);
    QWidget* stepCard(GuideStep step);
    QWidget* doneCard();
    void set(GuideField field, bool value);
    void createAccountFromDemo();
    void advance(const GuideValues& values);
    void skipStep();
    void skipAll();
    void leave();
    void clearFlag();

    state::ProviderContainer& m_container;
    std::function<void(const QString&)> m_go;
    std::unique_ptr<StartGuideFlow> m_flow;
    ui::ProviderSubscriber* m_subscriber = nullptr;
    QWidget* m_page = nullptr;
    std::optional<GuideValues> m_initial;
    std::optional<GuideValues> m_edited;
    std::vector<GuideStep> m_steps;
    int m_index = 0;
    // The step and the expenses card's cashier row as last shown, for the motions.
    int m_shownIndex = -1;
    std::optional<bool> m_cashierRowOpen;
    bool m_saving = false;
    bool m_leaving = false;
};

} // namespace tarlex::onboarding
