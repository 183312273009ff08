#pragma once

// The update card of the about screen: what the self-updater found at its last check, an
// offered version with its notes and deadline, an installation in progress or a failure, and
// the buttons that start a check or an installation. It shows the updater's published state
// and starts its operations; it decides nothing about versions itself.

#include <QString>
#include <QWidget>

namespace tarlex::state {
class ProviderContainer;
}
namespace tarlex::ui {
class ProviderSubscriber;
}

namespace tarlex::settings_about {

class UpdateCard final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(UpdateCard)

public:
    explicit UpdateCard(state::ProviderContainer& container, QWidget* parent = nullptr);

    void check();
    void install();

private:
    void rebuild();
    QWidget* body(QWidget& parent);

    state::ProviderContainer& m_container;
    ui::ProviderSubscriber* m_subscriber = nullptr;
    QWidget* m_card = nullptr;
};

} // namespace tarlex::settings_about
