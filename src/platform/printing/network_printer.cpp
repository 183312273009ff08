#include "platform/printing/network_printer.h"

#include "platform/printing/printer_failure.h"
#include "platform/printing/raw_send.h"

#include <QObject>
#include <QPointer>

#include <utility>

namespace tarlex::printing {

RawSender defaultRawSender()
{
    return [](const QString& host, quint16 port, const QByteArray& bytes, PrintDone done, QObject* context) {
        sendRawToPrinter(host, port, bytes, std::move(done), context);
    };
}

NetworkPrinterTransport::NetworkPrinterTransport(QString host, int port, RawSender send, std::optional<QString> label)
    : m_host(std::move(host))
    , m_port(port)
    , m_send(std::move(send))
    , m_label(std::move(label))
{
}

QString NetworkPrinterTransport::idFor(const QString& host, int port)
{
    return QStringLiteral("network:") + host + QLatin1Char(':') + QString::number(port);
}

std::optional<std::pair<QString, int>> NetworkPrinterTransport::parseId(const QString& id)
{
    return parseHostPortId(id, QStringLiteral("network:"));
}

std::optional<QString> NetworkPrinterTransport::detail() const
{
    return m_port == kDefaultPort ? m_host : m_host + QLatin1Char(':') + QString::number(m_port);
}

QString NetworkPrinterTransport::label() const
{
    return m_label && !m_label->trimmed().isEmpty() ? *m_label : detail().value_or(m_host);
}

void NetworkPrinterTransport::write(const QByteArray& bytes, PrintDone done, QObject* context) const
{
    // Shared, so that a send that throws before taking the callback still reports.
    auto report = std::make_shared<PrintDone>(std::move(done));
    PrintDone wrapped = [report](std::exception_ptr error) {
        if (!*report) {
            return;
        }
        PrintDone once = std::exchange(*report, nullptr);
        once(error ? std::make_exception_ptr(asPrinterException(error, PrinterFailureKind::notFound)) : nullptr);
    };
    try {
        m_send(m_host, static_cast<quint16>(m_port), bytes, wrapped, context);
    } catch (...) {
        reportLater(context, wrapped, std::current_exception());
    }
}

HostScanner lanHostScanner(int port, LanScanEnvironment environment)
{
    return [port, environment](std::function<void(const QString&)> onHost, std::function<void()> onEnd) {
        return std::unique_ptr<QObject>(scanLanForPrinters(std::move(onHost), std::move(onEnd), port, environment));
    };
}

NetworkPrinterDiscovery::NetworkPrinterDiscovery(RawSender send, HostScanner scan)
    : m_send(std::move(send))
    , m_scan(std::move(scan))
{
}

std::unique_ptr<QObject> NetworkPrinterDiscovery::watch(
    std::function<void(const TransportList&)> listener, std::function<void()> onEnd)
{
    auto found = std::make_shared<TransportList>();
    auto hosts = std::make_shared<QStringList>();
    if (listener) {
        listener(*found);
    }
    return m_scan(
        [send = m_send, found, hosts, listener](const QString& host) {
            if (hosts->contains(host)) {
                return; // a host that answers on two interfaces is listed once
            }
            hosts->push_back(host);
            found->push_back(std::make_shared<const NetworkPrinterTransport>(
                host, NetworkPrinterTransport::kDefaultPort, send, std::nullopt));
            if (listener) {
                listener(TransportList(*found));
            }
        },
        std::move(onEnd));
}

void NetworkPrinterDiscovery::discover(DiscoverDone done, QObject* context)
{
    struct Run {
        TransportList last;
        std::unique_ptr<QObject> scan;
    };
    auto run = std::make_shared<Run>();
    QPointer<QObject> guard(context);
    run->scan = watch([run](const TransportList& found) { run->last = found; },
        [run, done, guard]() {
            // The scan may still be inside its own call: let it go on the next turn.
            QObject* scan = run->scan.release();
            if (scan) {
                scan->deleteLater();
            }
            if (guard && done) {
                done(run->last, nullptr);
            }
        });
    if (run->scan && context) {
        // A context that goes first takes the scan with it.
        QObject::connect(context, &QObject::destroyed, run->scan.get(), [run] { run->scan.reset(); });
    }
}

TransportPtr NetworkPrinterDiscovery::restore(const QString& id, const QString& label) const
{
    const auto hostPort = NetworkPrinterTransport::parseId(id);
    if (!hostPort) {
        return nullptr;
    }
    return transportFor(hostPort->first, hostPort->second, label);
}

std::shared_ptr<const NetworkPrinterTransport> NetworkPrinterDiscovery::transportFor(
    const QString& host, int port, std::optional<QString> label) const
{
    return std::make_shared<const NetworkPrinterTransport>(host, port, m_send, std::move(label));
}

} // namespace tarlex::printing
