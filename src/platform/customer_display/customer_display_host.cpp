/*
 * Chooses the customer display host for a platform and keeps the one in use in a single
 * process-wide slot. setActiveCustomerDisplayHost() fills the slot, and the provider reads it when
 * it is evaluated. That read watches nothing, so a host set later does not reach an already
 * evaluated provider by itself. The do-nothing host calls a given callback before it returns, so a
 * caller waiting for an answer still gets one.
 */
#include "platform/customer_display/customer_display_host.h"

#include "platform/customer_display/android_customer_display_host.h"
#include "platform/customer_display/desktop_customer_display_host.h"
#include "platform/customer_display/display_method_channel.h"

#include <QtGlobal>

namespace tarlex::platform {

namespace {

std::shared_ptr<CustomerDisplayHost>& activeHost()
{
    // Built on first use, so the slot already holds a host when the first reader or setter comes.
    static std::shared_ptr<CustomerDisplayHost> host = std::make_shared<NoCustomerDisplayHost>();
    return host;
}

} // namespace

void NoCustomerDisplayHost::show(std::optional<QString>, bool, std::function<void(bool)> done)
{
    if (done)
        done(false);
}

void NoCustomerDisplayHost::hide(std::function<void()> done)
{
    if (done)
        done();
}

void NoCustomerDisplayHost::send(const DisplayState&, std::function<void()> done)
{
    if (done)
        done();
}

void NoCustomerDisplayHost::screens(std::function<void(std::vector<DisplayScreen>)> done)
{
    if (done)
        done({});
}

HostPlatform currentHostPlatform()
{
#if defined(Q_OS_ANDROID)
    return HostPlatform::android;
#elif defined(Q_OS_WIN)
    return HostPlatform::windows;
#elif defined(Q_OS_MACOS)
    return HostPlatform::macos;
#elif defined(Q_OS_LINUX)
    return HostPlatform::desktopLinux;
#else
    return HostPlatform::other;
#endif
}

std::shared_ptr<CustomerDisplayHost> platformCustomerDisplayHost(HostPlatform platform)
{
    if (platform == HostPlatform::android)
        return std::make_shared<AndroidCustomerDisplayHost>(missingDisplayChannel());
    // An empty pointer here means a platform without a desktop host.
    if (std::shared_ptr<CustomerDisplayHost> native = nativeDisplayHost(platform))
        return native;
    return std::make_shared<NoCustomerDisplayHost>();
}

void setActiveCustomerDisplayHost(std::shared_ptr<CustomerDisplayHost> host)
{
    // A null host becomes the do-nothing one, so readers of the slot need no null check.
    activeHost() = host ? std::move(host) : std::make_shared<NoCustomerDisplayHost>();
}

std::shared_ptr<CustomerDisplayHost> activeCustomerDisplayHost()
{
    return activeHost();
}

const state::Provider<std::shared_ptr<CustomerDisplayHost>> customerDisplayHostProvider(
    [](state::Ref&) { return activeCustomerDisplayHost(); }, { .name = "customerDisplayHostProvider" });

} // namespace tarlex::platform
