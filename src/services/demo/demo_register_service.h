#pragma once

// Registers a demo with the cloud service once, pings it at most every 6 hours while the
// device stays in demo mode, and sends a forget request, again and again, until the service
// has taken it. Nothing here ever fails a screen: an attempt that does not succeed leaves the
// keys as they were and the next run repeats it. The demo's token is a credential: it goes
// to the service only, never into a log.

#include "core/state/provider.h"
#include "core/time/app_clock.h"
#include "data/cloud/demo_api.h"
#include "data/repositories/kv_repository.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <vector>

namespace tarlex::services {

// What the service tells about the device: the description sent with a registration and
// the versions sent with a ping.
struct DemoDeviceFacts {
    nlohmann::ordered_json description = nlohmann::ordered_json::object();
    QString appVersion {};
    QString osVersion {};
};
using DemoDeviceFactsLoader = std::function<void(std::function<void(const DemoDeviceFacts&)>)>;
// The demo's usage counts when a ping goes out; database errors are raised.
using DemoCountersReader = std::function<DemoCounters()>;

// True when some detail's path, trimmed and split at ".", begins with "contact".
bool demoContactStepRejected(const std::vector<DemoApiDetail>& details);

inline constexpr int64_t kDemoPingEveryMs = 6LL * 60 * 60 * 1000;

class DemoRegisterService final : public std::enable_shared_from_this<DemoRegisterService> {
public:
    // Without a clock the device's own time is used; without a counters reader every count is 0.
    DemoRegisterService(std::shared_ptr<KvRepository> kv, std::shared_ptr<DemoApi> api, DemoDeviceFactsLoader device,
        std::shared_ptr<AppClock> clock, bool appStoreRules, DemoCountersReader counters = {});

    // One run: a pending forget request, then (in demo mode) the registration or a due ping.
    // A call while a run is under way joins it; `done` runs once it is over.
    void run(std::function<void()> done = {});
    // Drops the demo's identity and contact on this device, keeps a forget request for the
    // service and starts a run that sends it.
    void forget();
    // Only the identity and contact part of forget(), raising database errors, so that a
    // caller can make it part of its own transaction; start run() afterwards.
    void dropIdentity();
    // True once after the service did not know the referral code sent.
    bool takeReferralUnknownNotice();

    bool running() const { return m_running; }

private:
    void sendPendingForget(std::function<void()> next);
    void afterForget();
    void registerDemo();
    void pingIfDue();
    void finish();
    int64_t nowMillis() const;

    std::shared_ptr<KvRepository> m_kv;
    std::shared_ptr<DemoApi> m_api;
    DemoDeviceFactsLoader m_device;
    DemoCountersReader m_counters;
    std::shared_ptr<AppClock> m_clock;
    bool m_appStoreRules;
    bool m_running = false;
    std::vector<std::function<void()>> m_waiters;
    bool m_noticeBusy = false;
};

// The device as the demo registration describes it; tests put in their own.
extern const state::Provider<DemoDeviceFactsLoader> demoDeviceFactsProvider;
// The usage counts of the sample shop in the app's database (countDemoUsage).
extern const state::Provider<DemoCountersReader> demoCountersProvider;
extern const state::Provider<std::shared_ptr<DemoRegisterService>> demoRegisterServiceProvider;

} // namespace tarlex::services
