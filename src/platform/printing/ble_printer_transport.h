#pragma once

// Receipt printers on Bluetooth LE: the transport that writes a job to one device in chunks
// of the link's size, and the source that finds such printers with a scan.

#include "platform/printing/ble_central.h"
#include "platform/printing/printer_transport.h"

#include <QString>

#include <chrono>
#include <functional>
#include <memory>

namespace tarlex::printing {

class BlePrinterTransport final : public PrinterTransport {
public:
    static constexpr std::chrono::milliseconds kChunkPause { 8 };
    static constexpr std::chrono::milliseconds kSettlePause { 600 };
    static constexpr std::chrono::milliseconds kConnectTimeout { 12000 };

    BlePrinterTransport(QString deviceId, QString label, std::shared_ptr<BleCentral> central, bool isLikelyPrinter,
        std::shared_ptr<PrintScheduler> scheduler);

    const QString& deviceId() const { return m_deviceId; }
    bool isLikelyPrinter() const { return m_isLikelyPrinter; }

    QString id() const override { return QStringLiteral("ble:") + m_deviceId; }
    QString label() const override { return m_label; }
    PrinterConnection connection() const override { return PrinterConnection::ble; }
    // Each print opens its own link and closes it on every way out; the job counts as printed
    // only when every chunk was written.
    void write(const QByteArray& bytes, PrintDone done, QObject* context) const override;

private:
    QString m_deviceId;
    QString m_label;
    std::shared_ptr<BleCentral> m_central;
    bool m_isLikelyPrinter;
    std::shared_ptr<PrintScheduler> m_scheduler;
};

// A Bluetooth LE transport's own flag; for any other transport, its label's look.
bool isLikelyBlePrinter(const PrinterTransport& transport);

class BlePrinterDiscovery final : public PrinterRestorer {
public:
    static constexpr std::chrono::milliseconds kScanDuration { 8000 };

    BlePrinterDiscovery(std::shared_ptr<BleCentral> central, std::shared_ptr<PrintScheduler> scheduler,
        std::chrono::milliseconds scanDuration = kScanDuration);

    // After the central is ready, the whole sorted list for every change the scan sees; ends
    // with the scan, or with the error that kept the central from getting ready (`onEnd` with
    // that error). Destroying the handle stops the scan without `onEnd`.
    std::unique_ptr<QObject> watch(std::function<void(const TransportList& found)> listener,
        std::function<void(std::exception_ptr error)> onError, std::function<void(std::exception_ptr error)> onEnd);
    // The last list of a watch run to its end; fails with the first error it reported.
    void discover(DiscoverDone done, QObject* context) override;
    TransportPtr restore(const QString& id, const QString& label) const override;
    std::shared_ptr<const BlePrinterTransport> transportFor(
        const QString& deviceId, const QString& name, bool isLikelyPrinter) const;

private:
    std::shared_ptr<BleCentral> m_central;
    std::shared_ptr<PrintScheduler> m_scheduler;
    std::chrono::milliseconds m_scanDuration;
};

} // namespace tarlex::printing
