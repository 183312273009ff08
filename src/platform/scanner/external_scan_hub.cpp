/*
 * Passes each added code on to the listeners registered at that moment. subscribe stores a
 * listener under a fresh id and returns a handle that removes it again when reset or destroyed.
 * Handles reach the hub through a weak pointer, so they may outlive it.
 */
#include "platform/scanner/external_scan_hub.h"

#include "core/state/ref.h"

#include <utility>
#include <vector>

namespace tarlex::scanner {

ExternalScanHub::Subscription::Subscription(std::weak_ptr<ExternalScanHub*> hub, int id)
    : m_hub(std::move(hub))
    , m_id(id)
{
}

// Taking the id leaves the source with 0, so its destructor unsubscribes nothing.
ExternalScanHub::Subscription::Subscription(Subscription&& other) noexcept
    : m_hub(std::move(other.m_hub))
    , m_id(std::exchange(other.m_id, 0))
{
}

ExternalScanHub::Subscription& ExternalScanHub::Subscription::operator=(Subscription&& other) noexcept
{
    if (this != &other) {
        // Ends the subscription held so far before the new one replaces it.
        reset();
        m_hub = std::move(other.m_hub);
        m_id = std::exchange(other.m_id, 0);
    }
    return *this;
}

ExternalScanHub::Subscription::~Subscription()
{
    reset();
}

void ExternalScanHub::Subscription::reset()
{
    // The lock fails once the hub is gone. Clearing both members afterwards makes a second reset
    // harmless.
    if (const std::shared_ptr<ExternalScanHub*> hub = m_hub.lock(); hub && m_id != 0)
        (*hub)->unsubscribe(m_id);
    m_hub.reset();
    m_id = 0;
}

ExternalScanHub::ExternalScanHub()
    : m_self(std::make_shared<ExternalScanHub*>(this))
{
}

ExternalScanHub::~ExternalScanHub() = default;

ExternalScanHub::Subscription ExternalScanHub::subscribe(Listener listener)
{
    const int id = m_nextId++;
    m_listeners.emplace(id, std::move(listener));
    return Subscription(m_self, id);
}

void ExternalScanHub::add(const QString& code)
{
    // A listener may subscribe or leave while it hears the code.
    std::vector<Listener> now;
    now.reserve(m_listeners.size());
    // Iterating over the copies keeps changes to the map from invalidating the loop. A listener
    // removed during the call still hears this code, and one added hears only the next.
    for (const auto& [id, listener] : m_listeners)
        now.push_back(listener);
    for (const Listener& listener : now) {
        if (listener)
            listener(code);
    }
}

void ExternalScanHub::unsubscribe(int id)
{
    m_listeners.erase(id);
}

const state::Provider<std::shared_ptr<ExternalScanHub>> externalScanHubProvider(
    [](state::Ref&) { return std::make_shared<ExternalScanHub>(); }, { .name = "externalScanHubProvider" });

const state::Provider<std::shared_ptr<AndroidBroadcastScanner>> androidBroadcastScannerProvider(
    [](state::Ref&) { return std::make_shared<AndroidBroadcastScanner>(); },
    { .name = "androidBroadcastScannerProvider" });

// The value is constant; the watch is what matters.
const state::Provider<bool> androidBroadcastScannerLinkProvider(
    [](state::Ref& ref) {
        ref.watch(androidBroadcastScannerProvider);
        return true;
    },
    { .name = "androidBroadcastScannerLinkProvider" });

} // namespace tarlex::scanner
