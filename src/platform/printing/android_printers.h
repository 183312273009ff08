#pragma once

// Receipt printers of an Android device: paired classic Bluetooth printers and printers on a
// USB (OTG) cable, reached through the native printing code of the host. The two sources share
// one native scan; the transports write through the same channel.

#include "platform/printing/android_printer_channel.h"
#include "platform/printing/printer_transport.h"

#include <QObject>
#include <QPointer>

#include <memory>
#include <optional>
#include <vector>

namespace tarlex::printing {

using AndroidChannelPtr = std::shared_ptr<const AndroidPrinterChannel>;

class AndroidUsbPrinterTransport final : public PrinterTransport {
public:
    AndroidUsbPrinterTransport(
        int vendorId, int productId, std::optional<int> deviceId, QString label, AndroidChannelPtr channel);

    // "android-usb:<vendor>:<product>": a printer model, not one plug.
    static QString idFor(int vendorId, int productId);

    int vendorId() const { return m_vendorId; }
    int productId() const { return m_productId; }
    // The device printed to last (or found by the scan); not saved with the printer.
    std::optional<int> lastDeviceId() const { return *m_deviceId; }

    QString id() const override { return idFor(m_vendorId, m_productId); }
    QString label() const override { return m_label; }
    PrinterConnection connection() const override { return PrinterConnection::usb; }
    // Prints to the plugged-in device of this model printed to last, else the first listed,
    // asking for USB access first when the device lacks it.
    void write(const QByteArray& bytes, PrintDone done, QObject* context) const override;

private:
    int m_vendorId;
    int m_productId;
    std::shared_ptr<std::optional<int>> m_deviceId;
    QString m_label;
    AndroidChannelPtr m_channel;
};

class AndroidBluetoothPrinterTransport final : public PrinterTransport {
public:
    AndroidBluetoothPrinterTransport(QString address, QString label, AndroidChannelPtr channel);

    const QString& address() const { return m_address; }

    QString id() const override { return QStringLiteral("android-bt:") + m_address; }
    QString label() const override { return m_label; }
    PrinterConnection connection() const override { return PrinterConnection::bluetooth; }
    // A write refused for a missing permission is sent once more when the permission is then
    // granted; otherwise the first failure stands.
    void write(const QByteArray& bytes, PrintDone done, QObject* context) const override;

private:
    QString m_address;
    QString m_label;
    AndroidChannelPtr m_channel;
};

// Why the Bluetooth list is empty.
enum class AndroidBluetoothIssue { off, permissionDenied, permissionBlocked, unsupported, noneBonded };
QString androidBluetoothIssueName(AndroidBluetoothIssue issue);

struct AndroidPrinterScan {
    TransportList usb;
    TransportList bluetooth;
    std::optional<AndroidBluetoothIssue> issue;
    bool canUseUsb = false; // USB host, or at least one USB printer found
};

// Imaging devices and names that read like a printer's.
bool looksLikeBondedPrinter(const BondedBluetoothDevice& device);
// Bluetooth LE devices dropped (the native side speaks classic Bluetooth only), then devices of
// a class that is never a printer unless their name says so; the printers first, each half by
// name in lower case.
std::vector<BondedBluetoothDevice> sortBondedPrinters(std::vector<BondedBluetoothDevice> devices);

using AndroidScanDone = std::function<void(AndroidPrinterScan scan, std::exception_ptr error)>;

class AndroidPrinterDiscovery {
public:
    explicit AndroidPrinterDiscovery(AndroidChannelPtr channel);
    const AndroidChannelPtr& channel() const { return m_channel; }
    // Native failures become issues or empty lists; any other error of the channel fails it.
    void scan(AndroidScanDone done, QObject* context) const;

private:
    AndroidChannelPtr m_channel;
};

// One native scan at a time for both sources: a scan asked for while one runs waits for it.
class AndroidScanShare {
public:
    explicit AndroidScanShare(AndroidPrinterDiscovery discovery);
    const AndroidChannelPtr& channel() const { return m_discovery.channel(); }
    void scan(AndroidScanDone done, QObject* context);

private:
    struct Waiter {
        QPointer<QObject> context;
        AndroidScanDone done;
    };
    AndroidPrinterDiscovery m_discovery;
    std::unique_ptr<QObject> m_calls = std::make_unique<QObject>();
    std::shared_ptr<std::vector<Waiter>> m_waiters;
};

class AndroidUsbSource final : public PrinterRestorer {
public:
    explicit AndroidUsbSource(std::shared_ptr<AndroidScanShare> share);
    // Fails with unsupported ("kein OTG") on a device that can use no USB printer.
    void discover(DiscoverDone done, QObject* context) override;
    TransportPtr restore(const QString& id, const QString& label) const override;

private:
    std::shared_ptr<AndroidScanShare> m_share;
};

class AndroidBluetoothSource final : public PrinterRestorer {
public:
    explicit AndroidBluetoothSource(std::shared_ptr<AndroidScanShare> share);
    // An empty list for no paired printer; Bluetooth off, a refused permission or no
    // Bluetooth at all fail with their kind.
    void discover(DiscoverDone done, QObject* context) override;
    TransportPtr restore(const QString& id, const QString& label) const override;
    // The issue of the last discovery; none before the first.
    std::optional<AndroidBluetoothIssue> issue() const { return *m_issue; }
    // Native failures are ignored: the button simply does nothing.
    void openBluetoothSettings(QObject* context) const;
    void openAppSettings(QObject* context) const;

private:
    std::shared_ptr<AndroidScanShare> m_share;
    std::shared_ptr<std::optional<AndroidBluetoothIssue>> m_issue;
};

// The transport for an Android printer id; none for another kind or a malformed id.
TransportPtr androidPrinterTransportFromId(const QString& id, const QString& label, AndroidChannelPtr channel);

// The failure kind of any error of printing or discovering on Android.
PrinterFailureKind failureKindOf(const std::exception_ptr& error);

} // namespace tarlex::printing
