/*
 * Builds the ordered list of printer sources for a platform and turns saved printer ids back into
 * transports. forPlatform puts the hardware sources first and the system choices last, and resolve
 * asks them in that same order. Transports handed to remember go into a cache keyed by id, which
 * resolve consults before the sources. The system source turns a backend's printer list into PDF
 * choices and answers a throw from the backend with a shorter list.
 */
#include "platform/printing/printer_registry.h"

#include "platform/printing/android_printers.h"
#include "platform/printing/ble_printer_transport.h"
#include "platform/printing/cups_printers.h"
#include "platform/printing/network_printer.h"
#include "platform/printing/qt_ble_api.h"
#include "platform/printing/windows_printers.h"

#include <QPointer>

#include <algorithm>
#include <array>
#include <utility>

namespace tarlex::printing {

SystemPrintDiscovery::SystemPrintDiscovery(std::shared_ptr<PrintBackend> backend, bool listPrinters, bool share)
    : m_backend(std::move(backend))
    , m_listPrinters(listPrinters)
    , m_share(share)
{
}

void SystemPrintDiscovery::discover(DiscoverDone done, QObject* context)
{
    const bool share = m_share;
    // Holds copies of the callback and the flag instead of this, so it stays usable if the
    // discovery object is gone when the backend answers. The order is fixed: dialog, listed
    // printers, share.
    auto finish = [done, share](const std::vector<SystemPrinter>& printers) {
        TransportList choices { PdfPrinterChoice::dialog() };
        for (const SystemPrinter& printer : printers) {
            choices.push_back(PdfPrinterChoice::systemPrinter(printer.url, printer.name));
        }
        if (share) {
            choices.push_back(PdfPrinterChoice::share());
        }
        if (done) {
            done(std::move(choices), nullptr);
        }
    };
    // With no list to fetch, finish runs on an empty list, so the caller still gets the dialog
    // and, where enabled, share.
    if (!m_listPrinters || !m_backend) {
        reportLater(
            context, [finish](std::exception_ptr) { finish({}); }, nullptr);
        return;
    }
    // A throw while starting the listing ends as an empty list too, and done gets a null error.
    try {
        m_backend->listPrinters(finish, context);
    } catch (...) {
        reportLater(
            context, [finish](std::exception_ptr) { finish({}); }, nullptr);
    }
}

TransportPtr SystemPrintDiscovery::restore(const QString& id, const QString& label) const
{
    // Does not look at m_listPrinters or m_share, so a saved choice can come back even where
    // discovery would not offer it.
    return PdfPrinterChoice::parse(id, label);
}

PrinterRegistry::PrinterRegistry(PrinterPlatform platform, std::vector<PrinterSource> sources)
    : m_platform(platform)
    , m_sources(std::move(sources))
{
}

std::shared_ptr<PrinterRegistry> PrinterRegistry::forPlatform(PrinterPlatform platform,
    const std::shared_ptr<PlatformPrintBackend>& backend, std::shared_ptr<CommandRunner> runner,
    PrinterPlatformParts parts)
{
    // These two flags matter only to the system source at the end: desktops list printers, mobiles
    // offer share, and the web, being neither, keeps just the dialog.
    const bool desktop = platform == PrinterPlatform::windows || platform == PrinterPlatform::macos
        || platform == PrinterPlatform::linux;
    const bool mobile = platform == PrinterPlatform::android || platform == PrinterPlatform::ios;
    // Filled in before the sources are built, because the BLE central and the BLE discovery are
    // given the same scheduler.
    if (!parts.scheduler) {
        parts.scheduler = qtPrintScheduler();
    }
    std::vector<PrinterSource> sources;
    if (platform == PrinterPlatform::android) {
        const auto channel = std::make_shared<const AndroidPrinterChannel>(
            parts.androidChannel ? parts.androidChannel : missingPrinterChannel());
        // One scan object for both sources, so that a discovery run asks the host once.
        const auto share = std::make_shared<AndroidScanShare>(AndroidPrinterDiscovery(channel));
        sources.push_back({ PrinterSourceKind::androidUsb, std::make_shared<AndroidUsbSource>(share) });
        sources.push_back({ PrinterSourceKind::androidBluetooth, std::make_shared<AndroidBluetoothSource>(share) });
    }
    if (platform == PrinterPlatform::windows) {
        const auto api = parts.win32 ? parts.win32 : systemWin32PrintApi();
        const auto work = parts.workRunner ? parts.workRunner : workerPrintRunner();
        sources.push_back({ PrinterSourceKind::windowsSpooler, std::make_shared<WindowsSpoolerDiscovery>(api, work) });
        sources.push_back({ PrinterSourceKind::windowsSerial, std::make_shared<WindowsSerialDiscovery>(api, work) });
    }
    if (platform == PrinterPlatform::macos || platform == PrinterPlatform::linux) {
        sources.push_back({ PrinterSourceKind::cups, std::make_shared<CupsPrinterDiscovery>(runner) });
    }
    // backend is dereferenced in this block, so it must not be null except on the web, where
    // SystemPrintDiscovery accepts a null one.
    if (platform != PrinterPlatform::web) {
        // One central per registry, which lives as long as the program's printing does.
        const auto central
            = std::make_shared<PlatformBleCentral>(parts.ble ? parts.ble : makeQtBleApi(), parts.scheduler);
        sources.push_back({ PrinterSourceKind::ble, std::make_shared<BlePrinterDiscovery>(central, parts.scheduler) });
        sources.push_back({ PrinterSourceKind::network,
            std::make_shared<NetworkPrinterDiscovery>(backend->sendRaw(), lanHostScanner()) });
    }
    sources.push_back({ PrinterSourceKind::system, std::make_shared<SystemPrintDiscovery>(backend, desktop, mobile) });
    return std::make_shared<PrinterRegistry>(platform, std::move(sources));
}

TransportPtr PrinterRegistry::resolve(const QString& id, const QString& label, std::optional<PrinterConnection>) const
{
    // A cached transport keeps the label it was found with; the label argument reaches only the
    // sources.
    if (const auto cached = m_cache.constFind(id); cached != m_cache.constEnd()) {
        return cached.value();
    }
    for (const PrinterSource& source : m_sources) {
        if (TransportPtr transport = source.restorer->restore(id, label)) {
            return transport;
        }
    }
    return nullptr;
}

void PrinterRegistry::remember(const TransportList& transports)
{
    for (const TransportPtr& transport : transports) {
        if (transport) {
            // A later find with the same id replaces the earlier one, and nothing takes entries
            // out again.
            m_cache.insert(transport->id(), transport);
        }
    }
}

std::shared_ptr<PrinterRestorer> PrinterRegistry::network() const
{
    return sourceOf(PrinterSourceKind::network);
}

std::shared_ptr<PrinterRestorer> PrinterRegistry::sourceOf(PrinterSourceKind kind) const
{
    for (const PrinterSource& source : m_sources) {
        if (source.kind == kind) {
            return source.restorer;
        }
    }
    return nullptr;
}

std::vector<PrinterGroup> PrinterRegistry::groups() const
{
    std::vector<PrinterGroup> groups;
    // Walks the groups rather than the sources, so the result keeps this order and names a group
    // once even when several sources belong to it.
    for (PrinterGroup group : { PrinterGroup::usb, PrinterGroup::bluetooth, PrinterGroup::ble, PrinterGroup::network,
             PrinterGroup::system }) {
        if (std::any_of(m_sources.begin(), m_sources.end(),
                [group](const PrinterSource& source) { return printerGroupOf(source.kind) == group; })) {
            groups.push_back(group);
        }
    }
    return groups;
}

} // namespace tarlex::printing
