#pragma once

// The native Android printing code, reached over the method channel "tarlex/printer": the
// channel as the program sees it, the records its answers become, and the errors it raises.

#include "platform/printing/printer_failure.h"

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QObject;

namespace tarlex::printing {

// A named method channel of the host: a method name and an argument map in, a value out.
class PrinterMethodChannel {
public:
    virtual ~PrinterMethodChannel() = default;
    virtual QString name() const = 0;
    // Reports once on the event loop, unless `context` goes first. A native error arrives as a
    // PlatformChannelError, a channel without a native handler as a MissingPluginError.
    virtual void invoke(const QString& method, const QVariantMap& arguments,
        std::function<void(QVariant result, std::exception_ptr error)> done, QObject* context)
        = 0;
};

inline const QString kPrinterChannelName = QStringLiteral("tarlex/printer");

class PlatformChannelError : public TarlexError {
public:
    PlatformChannelError(QString code, QString message);
    const QString& code() const noexcept { return m_code; }
    const QString& channelMessage() const noexcept { return m_message; }

private:
    QString m_code;
    QString m_message;
};

class MissingPluginError : public TarlexError {
public:
    using TarlexError::TarlexError;
};

// A channel that has no native side (every build but Android's): each call reports a missing
// handler, which reads as unsupported everywhere.
std::shared_ptr<PrinterMethodChannel> missingPrinterChannel(const QString& name = kPrinterChannelName);

enum class AndroidPrinterError { noPermission, notPaired, notFound, ioError, timeout, bluetoothOff, unsupported };
QString androidPrinterErrorWireCode(AndroidPrinterError error);
// The first value whose wire code equals the code; ioError for any other code.
AndroidPrinterError parseAndroidPrinterError(const QString& code);
PrinterFailureKind androidPrinterErrorKind(AndroidPrinterError error);

// A failure of the native side. It is a printer exception of the kind its error stands for, so
// that whoever classifies a print's failure sees that kind; its text form is
// "AndroidPrinterException(<wire code>: <message>)".
class AndroidPrinterException : public PrinterException {
public:
    explicit AndroidPrinterException(AndroidPrinterError error, std::optional<QString> message = std::nullopt);
    AndroidPrinterError error() const noexcept { return m_error; }

private:
    AndroidPrinterError m_error;
};

struct AndroidBluetoothState {
    bool supported = false;
    bool enabled = false;
    bool permissionGranted = false;
    bool usbHost = false;

    friend bool operator==(const AndroidBluetoothState&, const AndroidBluetoothState&) = default;
};

enum class BluetoothPermissionResult { granted, denied, blocked };
enum class BluetoothDeviceKind { classic, le, dual, unknown };

struct BondedBluetoothDevice {
    QString address; // trimmed, upper case
    QString name; // trimmed; the address when there is none
    BluetoothDeviceKind kind = BluetoothDeviceKind::unknown;
    std::optional<int> majorClass;

    friend bool operator==(const BondedBluetoothDevice&, const BondedBluetoothDevice&) = default;
};

struct UsbPrinterDevice {
    int deviceId = -1;
    int vendorId = 0;
    int productId = 0;
    QString name;
    bool hasPermission = false;

    friend bool operator==(const UsbPrinterDevice&, const UsbPrinterDevice&) = default;
};

// Upper-case hexadecimal, at least four digits.
QString usbIdHex(int value);

// The readings of the channel's answers; whatever is not of the expected type counts as missing.
AndroidBluetoothState parseBluetoothState(const QVariant& result);
BluetoothPermissionResult parseBluetoothPermission(const QVariant& result);
std::vector<BondedBluetoothDevice> parseBondedPrinters(const QVariant& result);
std::vector<UsbPrinterDevice> parseUsbPrinters(const QVariant& result);

using AndroidStepDone = std::function<void(std::exception_ptr error)>;

// The printer methods of the channel. A native error becomes an AndroidPrinterException of its
// code; a missing handler one of `unsupported`; any other error passes unchanged.
class AndroidPrinterChannel {
public:
    explicit AndroidPrinterChannel(std::shared_ptr<PrinterMethodChannel> channel);

    void bluetoothState(std::function<void(AndroidBluetoothState, std::exception_ptr)> done, QObject* context) const;
    void requestBluetoothPermission(
        std::function<void(BluetoothPermissionResult, std::exception_ptr)> done, QObject* context) const;
    void bondedBluetoothPrinters(
        std::function<void(std::vector<BondedBluetoothDevice>, std::exception_ptr)> done, QObject* context) const;
    void usbPrinters(
        std::function<void(std::vector<UsbPrinterDevice>, std::exception_ptr)> done, QObject* context) const;
    void requestUsbPermission(int deviceId, std::function<void(bool, std::exception_ptr)> done, QObject* context) const;
    void printBluetooth(const QString& address, const QByteArray& bytes, AndroidStepDone done, QObject* context) const;
    void printUsb(int deviceId, const QByteArray& bytes, AndroidStepDone done, QObject* context) const;
    void openBluetoothSettings(AndroidStepDone done, QObject* context) const;
    void openAppSettings(AndroidStepDone done, QObject* context) const;

private:
    void call(const QString& method, const QVariantMap& arguments,
        std::function<void(QVariant, std::exception_ptr)> done, QObject* context) const;

    std::shared_ptr<PrinterMethodChannel> m_channel;
};

} // namespace tarlex::printing
