#pragma once

// What drives a customer display on this device. The till never draws the display itself:
// it asks the device's host to open the display on a screen, to show it one state after
// another and to close it, and the host knows which screens it could use.

#include "core/state/provider.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tarlex {
struct DisplayState;
}

namespace tarlex::platform {

// A screen the display could be opened on; `id` is what the settings keep.
struct DisplayScreen {
    QString id;
    QString name;
    int width = 0;
    int height = 0;

    friend bool operator==(const DisplayScreen&, const DisplayScreen&) = default;
};

// Every operation answers through its callback on the caller's event loop; a callback may
// be empty.
class CustomerDisplayHost {
public:
    virtual ~CustomerDisplayHost() = default;
    // Whether this host can drive a customer display at all.
    virtual bool isSupported() const = 0;
    // Opens the display on `screen` (none: the first secondary screen); `force` opens it even
    // without a secondary screen. Answers whether the display is (now) up.
    virtual void show(std::optional<QString> screen, bool force, std::function<void(bool)> done) = 0;
    virtual void hide(std::function<void()> done) = 0;
    // Hands the display one state; never waits for the display.
    virtual void send(const DisplayState& state, std::function<void()> done) = 0;
    virtual void screens(std::function<void(std::vector<DisplayScreen>)> done) = 0;
};

// A device that cannot drive a customer display.
class NoCustomerDisplayHost final : public CustomerDisplayHost {
public:
    bool isSupported() const override { return false; }
    void show(std::optional<QString> screen, bool force, std::function<void(bool)> done) override;
    void hide(std::function<void()> done) override;
    void send(const DisplayState& state, std::function<void()> done) override;
    void screens(std::function<void(std::vector<DisplayScreen>)> done) override;
};

// The platforms this program knows; the host is chosen by them.
enum class HostPlatform { desktopLinux, windows, macos, android, other };
HostPlatform currentHostPlatform();

// The host of the platform: on Android the presentation host, on the desktops (Linux,
// Windows, macOS) a second process of this program fed over the loopback link; otherwise none.
std::shared_ptr<CustomerDisplayHost> platformCustomerDisplayHost(HostPlatform platform = currentHostPlatform());

// The host in use. It starts as the host that does nothing; the program's entry sets it once,
// before the screen tree is built, to platformCustomerDisplayHost().
void setActiveCustomerDisplayHost(std::shared_ptr<CustomerDisplayHost> host);
std::shared_ptr<CustomerDisplayHost> activeCustomerDisplayHost();

// The active host. Tests override it with a fake.
extern const state::Provider<std::shared_ptr<CustomerDisplayHost>> customerDisplayHostProvider;

} // namespace tarlex::platform
