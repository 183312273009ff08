#pragma once

// What drives a customer display on this device. The till never draws the display itself;
// it asks the device's host, which knows whether the device can show one at all.

#include "core/state/provider.h"

#include <functional>
#include <memory>

namespace tarlex::platform {

class CustomerDisplayHost {
public:
    virtual ~CustomerDisplayHost() = default;
    // Whether this device can drive a customer display at all.
    virtual bool isSupported() const = 0;
};

// A device that cannot drive a customer display.
class NoCustomerDisplayHost final : public CustomerDisplayHost {
public:
    bool isSupported() const override { return false; }
};

// The desktop: the display is a window of its own on a screen beside the till's, so a
// display can be driven while the desktop has a second screen. `screenCount` says how many
// screens the desktop has now (the screens of the running application when not given).
class DesktopScreensHost final : public CustomerDisplayHost {
public:
    using ScreenCount = std::function<int()>;

    explicit DesktopScreensHost(ScreenCount screenCount = {});
    bool isSupported() const override;

private:
    ScreenCount m_screenCount;
};

// The device's host, made once: the desktop host. Tests override it with a fixed one.
extern const state::Provider<std::shared_ptr<const CustomerDisplayHost>> customerDisplayHostProvider;

} // namespace tarlex::platform
