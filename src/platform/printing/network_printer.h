#pragma once

// Receipt printers on the local network that take ESC/POS bytes on a raw TCP port, and the
// source that finds them by probing the device's private subnets.

#include "platform/printing/lan_scan.h"
#include "platform/printing/printer_transport.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QObject;

namespace tarlex::printing {

// Sends bytes to host:port and reports once on the event loop (the print backend's raw send).
using RawSender
    = std::function<void(const QString& host, quint16 port, const QByteArray& bytes, PrintDone done, QObject* context)>;
// sendRawToPrinter with its own time limits (5 s to connect, to flush and to close).
RawSender defaultRawSender();

class NetworkPrinterTransport final : public PrinterTransport {
public:
    static constexpr int kDefaultPort = 9100;

    NetworkPrinterTransport(QString host, int port, RawSender send, std::optional<QString> label = std::nullopt);

    // "network:<host>:<port>".
    static QString idFor(const QString& host, int port);
    // Host and port of a network id, split at the last ":"; none for anything malformed.
    static std::optional<std::pair<QString, int>> parseId(const QString& id);

    const QString& host() const { return m_host; }
    int port() const { return m_port; }

    QString id() const override { return idFor(m_host, m_port); }
    // Empty for a scanned or typed printer: the screens then show the id.
    // The saved name, else the address: a found or typed printer has no name of its own.
    QString label() const override;
    PrinterConnection connection() const override { return PrinterConnection::network; }
    std::optional<QString> detail() const override;
    // A failure becomes a PrinterException of its classified kind, notFound for an unknown one.
    void write(const QByteArray& bytes, PrintDone done, QObject* context) const override;

private:
    QString m_host;
    int m_port;
    RawSender m_send;
    std::optional<QString> m_label;
};

// Starts a scan that reports each answering host and then its end; destroying the handle
// cancels it (nothing is reported afterwards).
using HostScanner = std::function<std::unique_ptr<QObject>(
    std::function<void(const QString& host)> onHost, std::function<void()> onEnd)>;
// scanLanForPrinters on the port with the system's interfaces and real probes.
HostScanner lanHostScanner(int port = NetworkPrinterTransport::kDefaultPort, LanScanEnvironment environment = {});

class NetworkPrinterDiscovery final : public PrinterRestorer {
public:
    explicit NetworkPrinterDiscovery(RawSender send = defaultRawSender(), HostScanner scan = lanHostScanner());

    // The empty list at once, then the whole list again for every new host; `onEnd` when the
    // scan has ended. Destroying the handle cancels the scan.
    std::unique_ptr<QObject> watch(
        std::function<void(const TransportList& found)> listener, std::function<void()> onEnd);
    // The last list of a watch run to its end; never fails.
    void discover(DiscoverDone done, QObject* context) override;
    TransportPtr restore(const QString& id, const QString& label) const override;
    std::shared_ptr<const NetworkPrinterTransport> transportFor(const QString& host,
        int port = NetworkPrinterTransport::kDefaultPort, std::optional<QString> label = std::nullopt) const;

private:
    RawSender m_send;
    HostScanner m_scan;
};

} // namespace tarlex::printing
