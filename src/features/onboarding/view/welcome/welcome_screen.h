#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::ui {
class ProviderSubscriber;
}

namespace tarlex::onboarding {

// The first screen of a device without a shop: the interface language first, then how to
// start (a cloud account, the demo, or a shop on this device alone). The step and its notice
// live in the root's onboarding state, so a return here shows the step last set.
class WelcomeScreen final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WelcomeScreen)

public:
    WelcomeScreen(
        state::ProviderContainer& container, std::function<void(const QString&)> go, QWidget* parent = nullptr);

    // The language the tiles show as chosen.
    QString selectedLanguage() const;

protected:
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void rebuild();
    QWidget* languageStep();
    QWidget* modeStep();
    void pickLanguage(const QString& code);
    void stepLanguage(int step);
    void next();
    void openCloud(bool signUp);

    state::ProviderContainer& m_container;
    std::function<void(const QString&)> m_go;
    ui::ProviderSubscriber* m_subscriber = nullptr;
    QWidget* m_page = nullptr;
    std::optional<QString> m_tapped;
    QString m_builtFor;
};

} // namespace tarlex::onboarding
