#pragma once

// Receipt printers set up as queues of the system's print spooler (CUPS): listed with lpstat,
// written to with lp and the raw option.

#include "platform/printing/command_runner.h"
#include "platform/printing/printer_transport.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace tarlex::printing {

struct CupsQueue {
    QString name;
    QString device; // the queue's device URI, "" when unknown

    friend bool operator==(const CupsQueue&, const CupsQueue&) = default;
};

// The queues of `lpstat -p` in order, with their URIs from `lpstat -v`, then the queues named
// only in the device listing.
std::vector<CupsQueue> parseLpstat(const QString& printerListing, const QString& deviceListing);
// The link behind a device URI; none for IPP and driver queues, which take no raw bytes.
std::optional<PrinterConnection> cupsConnection(const QString& deviceUri);

class CupsPrinterTransport final : public PrinterTransport {
public:
    CupsPrinterTransport(QString queue, std::shared_ptr<CommandRunner> runner, std::optional<QString> label,
        PrinterConnection connection);

    const QString& queue() const { return m_queue; }

    QString id() const override { return QStringLiteral("cups:") + m_queue; }
    // The queue name with blanks for underscores when no label was given.
    QString label() const override;
    PrinterConnection connection() const override { return m_connection; }
    void write(const QByteArray& bytes, PrintDone done, QObject* context) const override;

private:
    QString m_queue;
    std::shared_ptr<CommandRunner> m_runner;
    std::optional<QString> m_label;
    PrinterConnection m_connection;
};

class CupsPrinterDiscovery final : public PrinterRestorer {
public:
    explicit CupsPrinterDiscovery(std::shared_ptr<CommandRunner> runner);

    // Fails with unsupported when a listing tool cannot be run.
    void discover(DiscoverDone done, QObject* context) override;
    TransportPtr restore(const QString& id, const QString& label) const override;

private:
    std::shared_ptr<CommandRunner> m_runner;
};

} // namespace tarlex::printing
