#pragma once

// Finding printers on the local network: every address of the device's first two private
// IPv4 subnets is probed with a short TCP connect, 48 at a time. Probes send nothing.

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace tarlex::printing {

// Opens a TCP connection to host:port within the time limit and reports whether it was
// accepted, once, on the event loop; the attempt lives as a child of `context`.
using ProbeConnector = std::function<void(
    const QString& host, quint16 port, int timeoutMs, std::function<void(bool accepted)> done, QObject* context)>;

// The device's interface addresses (text form) without loopback and link-local ones; may
// throw, which ends a scan with no hosts.
using InterfaceAddressLister = std::function<QStringList()>;

struct LanScanEnvironment {
    InterfaceAddressLister addresses; // default: the system's interfaces
    ProbeConnector connect; // default: a real TCP connect
};

InterfaceAddressLister systemInterfaceAddresses();
ProbeConnector tcpProbeConnector();

// The hosts a scan probes, in probing order: for the first two private /24 prefixes among the
// addresses, .1 to .254 without the device's own addresses.
QStringList lanScanCandidates(const QStringList& addresses);

// One running scan. Hosts are reported in the order their connects succeed, then the end.
// cancel() (or destroying the scan) stops taking candidates and drops late answers.
class LanScan final : public QObject {
public:
    static constexpr int kWorkers = 48;
    static constexpr int kConnectTimeoutMs = 450;

    LanScan(int port, LanScanEnvironment environment, std::function<void(const QString&)> onHost,
        std::function<void()> onEnd);
    ~LanScan() override;
    Q_DISABLE_COPY_MOVE(LanScan)

    void start();
    void cancel();

private:
    void runWorker();
    void workerDone();

    int m_port;
    LanScanEnvironment m_environment;
    std::function<void(const QString&)> m_onHost;
    std::function<void()> m_onEnd;
    QStringList m_candidates;
    qsizetype m_cursor = 0;
    int m_running = 0;
    bool m_stopped = false;
    bool m_ended = false;
};

// Starts a scan of port `port` (9100 for receipt printers, 631 for IPP printers).
std::unique_ptr<LanScan> scanLanForPrinters(std::function<void(const QString&)> onHost, std::function<void()> onEnd,
    int port = 9100, LanScanEnvironment environment = {});

} // namespace tarlex::printing
