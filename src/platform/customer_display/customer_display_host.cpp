#include "platform/customer_display/customer_display_host.h"

#include <QGuiApplication>
#include <QScreen>

namespace tarlex::platform {

DesktopScreensHost::DesktopScreensHost(ScreenCount screenCount)
    : m_screenCount(std::move(screenCount))
{
    if (!m_screenCount)
        m_screenCount = [] { return qGuiApp ? static_cast<int>(QGuiApplication::screens().size()) : 0; };
}

bool DesktopScreensHost::isSupported() const
{
    return m_screenCount() > 1;
}

const state::Provider<std::shared_ptr<const CustomerDisplayHost>> customerDisplayHostProvider(
    [](state::Ref&) -> std::shared_ptr<const CustomerDisplayHost> { return std::make_shared<DesktopScreensHost>(); },
    { .name = "customerDisplayHostProvider" });

} // namespace tarlex::platform
