#pragma once

// The about screen at "/settings/about": the product, its version, build and update channel,
// the device it runs on, the update card, and the licences of the software it contains.

#include <QPointer>
#include <QWidget>

namespace tarlex::state {
class ProviderContainer;
}
namespace tarlex::ui {
class ProviderSubscriber;
class SettingsPage;
} // namespace tarlex::ui

namespace tarlex::settings_about {

class AboutScreen final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AboutScreen)

public:
    explicit AboutScreen(state::ProviderContainer& container, QWidget* parent = nullptr);
    ~AboutScreen() override;

    void showLicences();

private:
    void rebuild();
    QWidget* productCard(QWidget& parent);

    state::ProviderContainer& m_container;
    ui::ProviderSubscriber* m_subscriber = nullptr;
    QPointer<ui::SettingsPage> m_page;
};

} // namespace tarlex::settings_about
