/*
 * Starts a dbus-daemon child, reads the address it prints on standard output and exports it for
 * connections opened later; the destructor ends the child.
 */
#include "support/session_bus.h"

namespace tarlex::test {

PrivateSessionBus::PrivateSessionBus()
{
    m_daemon.setProgram(QStringLiteral("dbus-daemon"));
    m_daemon.setArguments({ QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--nopidfile"),
        QStringLiteral("--print-address=1") });
    m_daemon.start();
    if (!m_daemon.waitForStarted(5000))
        return;
    // One ready read may bring only part of the line, so the wait repeats until a whole one is
    // there.
    while (m_address.isEmpty() && m_daemon.waitForReadyRead(5000)) {
        if (m_daemon.canReadLine())
            m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    }
    if (!m_address.isEmpty())
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_address.toUtf8());
}

PrivateSessionBus::~PrivateSessionBus()
{
    if (m_daemon.state() != QProcess::NotRunning) {
        m_daemon.terminate();
        if (!m_daemon.waitForFinished(2000))
            m_daemon.kill();
        m_daemon.waitForFinished(2000);
    }
}

} // namespace tarlex::test
