#include "platform/printing/lan_scan.h"

#include <QHostAddress>
#include <QNetworkInterface>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace tarlex::printing {

namespace {

// The four numbers of a dotted IPv4 text; false for anything else (IPv6 among them).
bool dottedQuad(const QString& address, int (&parts)[4])
{
    const QStringList pieces = address.split(QLatin1Char('.'));
    if (pieces.size() != 4) {
        return false;
    }
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        parts[i] = pieces[i].toInt(&ok);
        if (!ok) {
            return false;
        }
    }
    return true;
}

bool isPrivate(const int (&parts)[4])
{
    return parts[0] == 10 || (parts[0] == 172 && parts[1] >= 16 && parts[1] <= 31)
        || (parts[0] == 192 && parts[1] == 168);
}

// One probe: a socket that reports once whether it connected within the limit.
class Probe final : public QObject {
public:
    Probe(std::function<void(bool)> done, QObject* parent)
        : QObject(parent)
        , m_done(std::move(done))
        , m_socket(new QTcpSocket(this))
    {
        connect(m_socket, &QTcpSocket::connected, this, [this] { finish(true); });
        connect(m_socket, &QTcpSocket::errorOccurred, this, [this] { finish(false); });
        m_timer.setSingleShot(true);
        connect(&m_timer, &QTimer::timeout, this, [this] { finish(false); });
    }

    void start(const QString& host, quint16 port, int timeoutMs)
    {
        m_timer.start(timeoutMs);
        m_socket->connectToHost(host, port);
    }

private:
    void finish(bool accepted)
    {
        if (m_finished) {
            return;
        }
        m_finished = true;
        m_timer.stop();
        // Nothing is sent: the printer sees a connect and an immediate close.
        m_socket->disconnect(this);
        m_socket->abort();
        deleteLater();
        auto done = std::move(m_done);
        done(accepted);
    }

    std::function<void(bool)> m_done;
    QTcpSocket* m_socket;
    QTimer m_timer;
    bool m_finished = false;
};

} // namespace

InterfaceAddressLister systemInterfaceAddresses()
{
    return [] {
        QStringList addresses;
        const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
        for (const QNetworkInterface& interface : interfaces) {
            if (interface.flags().testFlag(QNetworkInterface::IsLoopBack)) {
                continue;
            }
            const QList<QNetworkAddressEntry> entries = interface.addressEntries();
            for (const QNetworkAddressEntry& entry : entries) {
                const QHostAddress ip = entry.ip();
                if (ip.isLoopback() || ip.isLinkLocal()) {
                    continue;
                }
                addresses.push_back(ip.toString());
            }
        }
        return addresses;
    };
}

ProbeConnector tcpProbeConnector()
{
    return [](const QString& host, quint16 port, int timeoutMs, std::function<void(bool)> done, QObject* context) {
        auto* probe = new Probe(std::move(done), context);
        probe->start(host, port, timeoutMs);
    };
}

QStringList lanScanCandidates(const QStringList& addresses)
{
    QStringList own;
    QStringList prefixes;
    for (const QString& address : addresses) {
        int parts[4] = {};
        if (!dottedQuad(address, parts) || !isPrivate(parts)) {
            continue;
        }
        own.push_back(address);
        const QString prefix = QStringLiteral("%1.%2.%3").arg(parts[0]).arg(parts[1]).arg(parts[2]);
        if (!prefixes.contains(prefix)) {
            prefixes.push_back(prefix);
        }
    }
    QStringList candidates;
    // A third private subnet is not scanned: two /24 prefixes keep a scan near five seconds.
    for (qsizetype p = 0; p < std::min<qsizetype>(prefixes.size(), 2); ++p) {
        for (int n = 1; n <= 254; ++n) {
            QString host = prefixes[p] + QLatin1Char('.') + QString::number(n);
            if (!own.contains(host)) {
                candidates.push_back(std::move(host));
            }
        }
    }
    return candidates;
}

LanScan::LanScan(
    int port, LanScanEnvironment environment, std::function<void(const QString&)> onHost, std::function<void()> onEnd)
    : m_port(port)
    , m_environment(std::move(environment))
    , m_onHost(std::move(onHost))
    , m_onEnd(std::move(onEnd))
{
    if (!m_environment.addresses) {
        m_environment.addresses = systemInterfaceAddresses();
    }
    if (!m_environment.connect) {
        m_environment.connect = tcpProbeConnector();
    }
}

LanScan::~LanScan()
{
    m_stopped = true;
}

void LanScan::start()
{
    try {
        m_candidates = lanScanCandidates(m_environment.addresses());
    } catch (...) {
        m_candidates.clear(); // a device whose interfaces cannot be listed finds nothing
    }
    if (m_candidates.isEmpty()) {
        QTimer::singleShot(0, this, [this] { workerDone(); });
        m_running = 1;
        return;
    }
    const int workers = static_cast<int>(std::min<qsizetype>(kWorkers, m_candidates.size()));
    m_running = workers;
    for (int i = 0; i < workers; ++i) {
        runWorker();
    }
}

void LanScan::cancel()
{
    m_stopped = true;
}

void LanScan::runWorker()
{
    if (m_stopped || m_cursor >= m_candidates.size()) {
        workerDone();
        return;
    }
    // Taken and advanced without a wait in between, so no candidate is tried twice.
    const QString host = m_candidates[m_cursor++];
    m_environment.connect(
        host, static_cast<quint16>(m_port), kConnectTimeoutMs,
        [this, host](bool accepted) {
            if (accepted && !m_stopped && m_onHost) {
                QPointer<LanScan> self(this);
                m_onHost(host);
                if (!self) {
                    return;
                }
            }
            runWorker();
        },
        this);
}

void LanScan::workerDone()
{
    if (--m_running > 0 || m_ended) {
        return;
    }
    m_ended = true;
    auto onEnd = std::move(m_onEnd);
    if (onEnd) {
        onEnd(); // may destroy this scan: nothing runs after it
    }
}

std::unique_ptr<LanScan> scanLanForPrinters(
    std::function<void(const QString&)> onHost, std::function<void()> onEnd, int port, LanScanEnvironment environment)
{
    auto scan = std::make_unique<LanScan>(port, std::move(environment), std::move(onHost), std::move(onEnd));
    scan->start();
    return scan;
}

} // namespace tarlex::printing
