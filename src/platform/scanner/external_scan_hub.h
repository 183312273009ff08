#pragma once

// Codes that reach the program without being typed (a device's built-in scanner) are added
// to the one hub of the program; every listening screen hears them. Where a scan came from
// travels with it to the screens that show it.

#include "core/state/provider.h"

#include <QString>

#include <functional>
#include <map>
#include <memory>

namespace tarlex::scanner {

enum class ScanSource {
    keyboard, // a keyboard-wedge scanner
    builtIn, // a built-in device scanner, through the hub
    camera, // the camera scanner
};

class ExternalScanHub final {
public:
    using Listener = std::function<void(const QString& code)>;

    // Ends the subscription when dropped.
    class Subscription {
    public:
        Subscription() = default;
        Subscription(std::weak_ptr<ExternalScanHub*> hub, int id);
        Subscription(Subscription&& other) noexcept;
        Subscription& operator=(Subscription&& other) noexcept;
        ~Subscription();
        Subscription(const Subscription&) = delete;
        Subscription& operator=(const Subscription&) = delete;
        void reset();

    private:
        std::weak_ptr<ExternalScanHub*> m_hub;
        int m_id = 0;
    };

    ExternalScanHub();
    ~ExternalScanHub();
    ExternalScanHub(const ExternalScanHub&) = delete;
    ExternalScanHub& operator=(const ExternalScanHub&) = delete;

    [[nodiscard]] Subscription subscribe(Listener listener);
    // Hands the code to every subscriber of the moment, in the order they subscribed.
    void add(const QString& code);
    int subscribers() const { return static_cast<int>(m_listeners.size()); }

private:
    void unsubscribe(int id);

    std::shared_ptr<ExternalScanHub*> m_self;
    std::map<int, Listener> m_listeners;
    int m_nextId = 1;
};

// The program's one hub.
extern const state::Provider<std::shared_ptr<ExternalScanHub>> externalScanHubProvider;

// The built-in scanner of an Android device, which adds its codes to the hub. This build has
// no Android side: the service is only made and kept alive with the application services.
class AndroidBroadcastScanner final {
public:
    bool started() const { return m_started; }

private:
    bool m_started = false;
};
extern const state::Provider<std::shared_ptr<AndroidBroadcastScanner>> androidBroadcastScannerProvider;
// Watches the scanner so that it lives as long as whoever watches this link.
extern const state::Provider<bool> androidBroadcastScannerLinkProvider;

} // namespace tarlex::scanner
