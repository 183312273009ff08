/*
 * Plays the desktop's screen saver service on D-Bus: the constructor claims the service name and
 * exports the slots, and the destructor gives both up if that succeeded. Inhibit adds a cookie to
 * the set from which UnInhibit removes it.
 */
#include "support/fake_screen_saver.h"

namespace tarlex::test {

namespace {

QDBusConnection busAt(const QString& address)
{
    if (address.isEmpty())
        return QDBusConnection::sessionBus();
    // connectToBus returns the existing connection for a name already in use, so each call needs a
    // new name.
    static int connections = 0;
    return QDBusConnection::connectToBus(address, QStringLiteral("tarlex-fake-screen-saver-%1").arg(++connections));
}

} // namespace

FakeScreenSaver::FakeScreenSaver(const QString& address)
    : m_bus(busAt(address))
{
    m_serving = m_bus.isConnected() && m_bus.registerService(QStringLiteral("org.freedesktop.ScreenSaver"))
        && m_bus.registerObject(QStringLiteral("/org/freedesktop/ScreenSaver"), this, QDBusConnection::ExportAllSlots);
}

FakeScreenSaver::~FakeScreenSaver()
{
    if (m_serving) {
        m_bus.unregisterObject(QStringLiteral("/org/freedesktop/ScreenSaver"));
        m_bus.unregisterService(QStringLiteral("org.freedesktop.ScreenSaver"));
    }
}

uint FakeScreenSaver::Inhibit(const QString&, const QString&)
{
    ++m_inhibits;
    const uint cookie = m_next++;
    m_cookies.insert(cookie);
    return cookie;
}

void FakeScreenSaver::UnInhibit(uint cookie)
{
    // Counted even for a cookie that is not held; removing that one changes nothing.
    ++m_releases;
    m_cookies.remove(cookie);
}

} // namespace tarlex::test
