#pragma once

// The last card of the settings index: what belongs to this one device rather than to the
// store. The sound when an item goes into the cart, start at login, whether purchase prices
// stay here, the facts support staff ask for, and the way to reset the device. Each switch
// writes through the service that owns its value; the card stores nothing itself.

#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

namespace tarlex {
enum class DeviceProfileChange;
}
namespace tarlex::autostart {
struct AutostartStatus;
}
namespace tarlex::state {
class ProviderContainer;
}
namespace tarlex::app_state {
class Router;
}
namespace tarlex::ui {
class ProviderSubscriber;
}

namespace tarlex::settings_device {

class DeviceSection final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DeviceSection)

public:
    DeviceSection(state::ProviderContainer& container, app_state::Router* router, QWidget* parent = nullptr);
    ~DeviceSection() override;

    // The rows' changes, also for tests.
    void setAutostart(bool on);
    void setCostsOnDevice(bool on);
    bool autostartBusy() const { return m_autostartBusy; }
    bool costsBusy() const { return m_costsBusy; }

private:
    void rebuild();
    QWidget* soundRow(QWidget& parent);
    QWidget* autostartRow(QWidget& parent, const autostart::AutostartStatus& status);
    QWidget* costsRow(QWidget& parent);
    void applyCosts(bool on);

    state::ProviderContainer& m_container;
    QPointer<app_state::Router> m_router;
    ui::ProviderSubscriber* m_subscriber = nullptr;
    QWidget* m_card = nullptr;
    bool m_autostartBusy = false;
    bool m_costsBusy = false;
    std::optional<DeviceProfileChange> m_costsLast;
};

} // namespace tarlex::settings_device
