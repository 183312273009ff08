/*
 * Runs a private cupsd out of a temporary folder, so that a test can print through a real spooler
 * to a listener of its own. start() lays out the folders, the backend and the two configuration
 * files, then launches the daemon and waits until its port answers. addRawQueue() needs that
 * running daemon, because lpadmin talks to it over server(). A queue's device URI leads to the
 * Python backend, which sends the job's bytes on unchanged.
 */
#pragma once

#include "support/event_loop.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

namespace tarlex::test {

// A scratch print spooler: its own folders and configuration, listening on a free loopback
// port, with a raw backend that forwards a job to a loopback listener. Started and stopped
// by the test; nothing of the system's spooler is read or written.
class ScratchCups {
public:
    bool start()
    {
        // False here means that nothing was launched: the machine has no cupsd, or the temporary
        // folder could not be made.
        if (!QFile::exists(QStringLiteral("/usr/sbin/cupsd")) || !m_dir.isValid()) {
            return false;
        }
        const QString root = m_dir.path();
        for (const char* sub : { "cache", "log", "spool/tmp", "state", "bin/backend" }) {
            QDir(root).mkpath(QString::fromUtf8(sub));
        }
        // ServerBin points at this bin folder, so cupsd looks for its helpers here too. The daemon
        // and notifier folders are linked from the system, while backend stays a real folder that
        // holds just the script below.
        QFile::link(QStringLiteral("/usr/lib/cups/daemon"), root + QStringLiteral("/bin/daemon"));
        QFile::link(QStringLiteral("/usr/lib/cups/notifier"), root + QStringLiteral("/bin/notifier"));
        writeFile(QStringLiteral("bin/backend/socket"), QByteArrayLiteral(R"(#!/usr/bin/python3
import os, socket, sys
if len(sys.argv) == 1:
    print('network socket "Unknown" "Loopback raw"')
    sys.exit(0)
host, port = os.environ['DEVICE_URI'].split('://', 1)[1].split('/', 1)[0].rsplit(':', 1)
data = open(sys.argv[6], 'rb').read() if len(sys.argv) > 6 else sys.stdin.buffer.read()
with socket.create_connection((host, int(port)), timeout=10) as s:
    s.sendall(data)
)"),
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // Chosen before cupsd.conf is written, since the Listen line and later server() both carry
        // it.
        port = freePort();
        writeFile(QStringLiteral("cupsd.conf"),
            QStringLiteral(
                "Listen 127.0.0.1:%1\nLogLevel warn\nWebInterface No\nBrowsing No\nDefaultAuthType None\n"
                "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                "<Policy default>\n  <Limit All>\n    Order deny,allow\n    Allow all\n  </Limit>\n</Policy>\n")
                .arg(port)
                .toUtf8());
        writeFile(QStringLiteral("cups-files.conf"),
            QStringLiteral("CacheDir %1/cache\nDataDir /usr/share/cups\nDocumentRoot /usr/share/cups/doc-root\n"
                           "ErrorLog %1/log/error_log\nAccessLog %1/log/access_log\nPageLog %1/log/page_log\n"
                           "RequestRoot %1/spool\nServerBin %1/bin\nServerRoot %1\nStateDir %1/state\n"
                           "TempDir %1/spool/tmp\nSystemGroup root\n")
                .arg(root)
                .toUtf8());
        m_daemon.setProgram(QStringLiteral("/usr/sbin/cupsd"));
        // With -f the daemon stays in the foreground, so the process QProcess holds is the spooler
        // itself and the destructor can stop it.
        m_daemon.setArguments({ QStringLiteral("-f"), QStringLiteral("-c"), root + QStringLiteral("/cupsd.conf"),
            QStringLiteral("-s"), root + QStringLiteral("/cups-files.conf") });
        m_daemon.start();
        if (!m_daemon.waitForStarted(5000)) {
            return false;
        }
        // A started process does not listen yet: a queue added at once could be refused. The port
        // is tried for up to ten seconds.
        return test::processEventsUntil([this] { return listening(); }, 10000);
    }

    ~ScratchCups()
    {
        // The daemon has to end before m_dir removes the folders it writes to. It gets five
        // seconds to stop in order, then is killed.
        if (m_daemon.state() != QProcess::NotRunning) {
            m_daemon.terminate();
            if (!m_daemon.waitForFinished(5000)) {
                m_daemon.kill();
                m_daemon.waitForFinished(2000);
            }
        }
    }

    QString server() const { return QStringLiteral("127.0.0.1:%1").arg(port); }

    bool addRawQueue(const QString& name, quint16 listenerPort)
    {
        QProcess admin;
        // -h aims lpadmin at the scratch daemon instead of the system's. -E after -p enables the
        // queue and lets it accept jobs.
        admin.start(QStringLiteral("/usr/sbin/lpadmin"),
            { QStringLiteral("-h"), server(), QStringLiteral("-p"), name, QStringLiteral("-E"), QStringLiteral("-v"),
                QStringLiteral("socket://127.0.0.1:%1").arg(listenerPort) });
        return admin.waitForFinished(15000) && admin.exitCode() == 0;
    }

    quint16 port = 0;

private:
    static quint16 freePort()
    {
        // Listening without a port number lets the system pick a free one. The probe closes on
        // return, which frees the port for cupsd.
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost);
        return probe.serverPort();
    }

    bool listening()
    {
        QTcpSocket socket;
        socket.connectToHost(QStringLiteral("127.0.0.1"), port);
        return socket.waitForConnected(200);
    }

    void writeFile(const QString& relative, const QByteArray& bytes,
        QFileDevice::Permissions permissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner)
    {
        // ASSERT_TRUE returns from the function it stands in, which therefore has to return void.
        QFile file(m_dir.path() + QLatin1Char('/') + relative);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        file.setPermissions(permissions);
    }

    QTemporaryDir m_dir;
    QProcess m_daemon;
};

} // namespace tarlex::test
