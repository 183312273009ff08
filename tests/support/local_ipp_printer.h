/*
 * Runs two child processes for a test: a private D-Bus daemon and an ippeveprinter that is pointed
 * at it. start() works in a fixed order, since each step uses the one before: configuration file,
 * bus, port, printer, then a probe until the printer accepts connections. Both processes keep
 * their files in one temporary directory, and the destructor stops them.
 */
#pragma once

#include "support/event_loop.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

namespace tarlex::test {

// ippeveprinter on a free loopback port, with a private message bus of its own so that its
// service announcement has a bus to talk to (announcing is switched off).
class LocalIppPrinter {
public:
    // On a free loopback port, or on `fixedPort` at `host` (631 at an address of a test's own
    // network).
    bool start(quint16 fixedPort = 0, const QString& host = QStringLiteral("localhost"))
    {
        // Without the ippeveprinter program or a usable temporary directory, start() returns false
        // before it launches anything.
        if (!QFile::exists(QStringLiteral("/usr/sbin/ippeveprinter")) || !m_dir.isValid()) {
            return false;
        }
        const QString root = m_dir.path();
        QDir(root).mkpath(QStringLiteral("spool"));
        QFile config(root + QStringLiteral("/bus.conf"));
        if (!config.open(QIODevice::WriteOnly)) {
            return false;
        }
        config.write(QStringLiteral(
            "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
            "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n<busconfig><type>session</type>"
            "<listen>unix:path=%1/bus</listen><auth>EXTERNAL</auth><policy context=\"default\">"
            "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/><allow own=\"*\"/>"
            "</policy></busconfig>\n")
                         .arg(root)
                         .toUtf8());
        // Closing flushes the text to disk before the daemon reads it.
        config.close();
        // With --nofork the daemon stays the direct child of m_bus, so the destructor can stop it.
        m_bus.start(QStringLiteral("/usr/bin/dbus-daemon"),
            { QStringLiteral("--config-file=") + root + QStringLiteral("/bus.conf"), QStringLiteral("--nofork") });
        // A started process is not yet a listening bus; the socket file shows that clients can
        // connect.
        if (!m_bus.waitForStarted(5000)
            || !test::processEventsUntil([&] { return QFile::exists(root + QStringLiteral("/bus")); }, 5000)) {
            return false;
        }
        if (fixedPort != 0) {
            port = fixedPort;
        } else {
            // Listening without a port number lets the system pick a free one. The probe closes at
            // the end of this block, which releases the port for ippeveprinter.
            QTcpServer probe;
            probe.listen(QHostAddress::LocalHost);
            port = probe.serverPort();
        }
        // The bus address goes into a copy of the environment that only the printer gets; the test
        // process keeps its own.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(
            QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), QStringLiteral("unix:path=") + root + QStringLiteral("/bus"));
        m_printer.setProcessEnvironment(environment);
        // -k keeps the received documents in the -d directory, so a test can look at them in
        // spool() after a job.
        m_printer.start(QStringLiteral("/usr/sbin/ippeveprinter"),
            { QStringLiteral("-r"), QStringLiteral("off"), QStringLiteral("-n"), host, QStringLiteral("-p"),
                QString::number(port), QStringLiteral("-d"), spool(), QStringLiteral("-k"), QStringLiteral("-f"),
                QStringLiteral("application/pdf"), QStringLiteral("Tarlex Test") });
        if (!m_printer.waitForStarted(5000)) {
            return false;
        }
        return test::processEventsUntil(
            [&] {
                QTcpSocket socket;
                // "localhost" may resolve to the IPv6 loopback first, so the probe names the IPv4
                // address outright.
                socket.connectToHost(host == QStringLiteral("localhost") ? QStringLiteral("127.0.0.1") : host, port);
                return socket.waitForConnected(200);
            },
            10000);
    }

    ~LocalIppPrinter()
    {
        // The printer goes before the bus it uses. A process that was never started, or has
        // already ended, is skipped.
        for (QProcess* process : { &m_printer, &m_bus }) {
            if (process->state() != QProcess::NotRunning) {
                process->terminate();
                // The process has five seconds to end by itself before it is killed.
                if (!process->waitForFinished(5000)) {
                    process->kill();
                    process->waitForFinished(2000);
                }
            }
        }
    }

    QString spool() const { return m_dir.path() + QStringLiteral("/spool"); }

    quint16 port = 0;

private:
    // Declared first and so destroyed last: the directory is removed after both process objects
    // are gone.
    QTemporaryDir m_dir;
    QProcess m_bus;
    QProcess m_printer;
};

} // namespace tarlex::test
