#pragma once

// The till's full-screen mode (restored when the till opens, toggled from its header) and
// keeping the display awake while the till is open.

#include "core/state/notifier_provider.h"
#include "core/state/provider.h"

#include <QString>

#include <functional>
#include <memory>

class QWidget;

namespace tarlex::app_state {

// The window's full-screen control. Operations complete through their callback on the UI
// thread; a failure is reported as an exception pointer.
class FullScreenPlatform {
public:
    virtual ~FullScreenPlatform() = default;
    virtual bool supported() const = 0;
    virtual bool isOn() = 0;
    virtual void set(bool on) = 0;
};

// Over the application's main window (the top-level of `window`).
std::shared_ptr<FullScreenPlatform> windowFullScreen(QWidget& window);

// Set by the host once the main window exists; without it full screen is unsupported.
extern const state::Provider<std::shared_ptr<FullScreenPlatform>> fullScreenPlatformProvider;

class FullScreenController final : public state::Notifier<bool> {
public:
    bool build(state::Ref& ref) override;
    ~FullScreenController() override;

    bool supported();
    // Enters the saved full screen ("device.fullScreen" = "1"); errors are logged.
    void restore();
    // Switches full screen and stores the choice; errors are logged.
    void toggle();

private:
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

extern const state::NotifierProvider<FullScreenController> fullScreenProvider;

class ScreenAwake {
public:
    virtual ~ScreenAwake() = default;
    virtual void keepAwake(bool on) = 0;
};

// Logs when the platform cannot keep the display awake; a no-op where nothing is needed.
std::shared_ptr<ScreenAwake> platformScreenAwake();

extern const state::Provider<std::shared_ptr<ScreenAwake>> screenAwakeProvider;

} // namespace tarlex::app_state
