#pragma once

// A desktop session bus of the test's own: a dbus-daemon started for the process, whose
// address the environment names before anything asks for the session bus, so that the program
// talks to it as it talks to a desktop's bus. Stopped with the object.

#include <QProcess>
#include <QString>

namespace tarlex::test {

class PrivateSessionBus final {
public:
    PrivateSessionBus();
    ~PrivateSessionBus();
    PrivateSessionBus(const PrivateSessionBus&) = delete;
    PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;

    // Empty when the daemon could not be started.
    const QString& address() const { return m_address; }

private:
    QProcess m_daemon;
    QString m_address;
};

} // namespace tarlex::test
