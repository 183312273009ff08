#pragma once

#include <QWidget>

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::app_state {
class ScreenRegistry;
}

namespace tarlex::ui {
class ProviderSubscriber;
}

namespace tarlex::lock {

class LockScreen;

// The lock screen over the session side: the members who may sign in, the device's PIN
// attempts, the store, the last member and the app mode, followed as they change; a right
// PIN or a tap signs the member in through the session.
class LockRoute final : public QWidget {
public:
    LockRoute(state::ProviderContainer& container, QWidget* parent = nullptr);

    LockScreen* screen() const { return m_screen; }

private:
    void refresh();

    state::ProviderContainer& m_container;
    ui::ProviderSubscriber* m_subscriber = nullptr;
    LockScreen* m_screen = nullptr;
};

// Registers the lock screen for the route "/lock".
void registerLockScreen(app_state::ScreenRegistry& registry);

} // namespace tarlex::lock
