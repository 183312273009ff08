#pragma once

// The printer sources of the running platform in their fixed order, and the turn from a
// saved printer's id back into a transport. Transports that discovery found are remembered,
// so that a printer found by a scan is used as found.

#include "platform/printing/print_backend.h"
#include "platform/printing/printer_transport.h"

#include <QObject>

#include <QHash>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace tarlex::printing {

// The print dialog, the system's printers and the share sheet as PDF output choices.
class SystemPrintDiscovery final : public PrinterRestorer {
public:
    SystemPrintDiscovery(std::shared_ptr<PrintBackend> backend, bool listPrinters, bool share);

    // Never fails: a backend that cannot list printers gives a shorter list.
    void discover(DiscoverDone done, QObject* context) override;
    TransportPtr restore(const QString& id, const QString& label) const override;

private:
    std::shared_ptr<PrintBackend> m_backend;
    bool m_listPrinters;
    bool m_share;
};

class PlatformBleApi;
class PrinterMethodChannel;
class PrintScheduler;
class PrintWorkRunner;
class Win32PrintApi;

// What the platform's sources reach the system through; each left empty is the system's own
// (Qt Bluetooth, the host's printer channel, the Windows API, a worker pool, Qt timers).
struct PrinterPlatformParts {
    std::shared_ptr<PlatformBleApi> ble;
    std::shared_ptr<PrinterMethodChannel> androidChannel;
    std::shared_ptr<Win32PrintApi> win32;
    std::shared_ptr<PrintWorkRunner> workRunner;
    std::shared_ptr<PrintScheduler> scheduler;
};

class PrinterRegistry {
public:
    PrinterRegistry(PrinterPlatform platform, std::vector<PrinterSource> sources);

    // The platform's sources over the backend, in their fixed order: on Android the USB and
    // Bluetooth printers of the host's channel (sharing one scan), on Windows the spooler and
    // the serial ports, on macOS and Linux the print queues; then Bluetooth LE, the network and
    // the system choices (the web has the print dialog only).
    static std::shared_ptr<PrinterRegistry> forPlatform(PrinterPlatform platform,
        const std::shared_ptr<PlatformPrintBackend>& backend,
        std::shared_ptr<CommandRunner> runner = std::make_shared<ProcessCommandRunner>(),
        PrinterPlatformParts parts = {});

    PrinterPlatform platform() const { return m_platform; }
    const std::vector<PrinterSource>& sources() const { return m_sources; }

    // A remembered transport as it was found, else the first source that restores the id;
    // none for an unknown or malformed id. The connection does not change the result.
    TransportPtr resolve(const QString& id, const QString& label, std::optional<PrinterConnection> connection) const;
    void remember(const TransportList& transports);
    std::shared_ptr<PrinterRestorer> network() const;
    // The restorer of the first source of that kind; none when the platform has none.
    std::shared_ptr<PrinterRestorer> sourceOf(PrinterSourceKind kind) const;
    std::vector<PrinterGroup> groups() const;

private:
    PrinterPlatform m_platform;
    std::vector<PrinterSource> m_sources;
    QHash<QString, TransportPtr> m_cache;
};

} // namespace tarlex::printing
