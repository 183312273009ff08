#pragma once

// Our own view of the platform's Bluetooth LE central: what a printer transport needs of it and
// nothing more. A platform that lacks a facility (a permission prompt, the list of devices the
// system already holds, an MTU request) answers with the error code `notImplemented`, so that
// the callers fall back instead of failing.

#include "core/errors.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <chrono>
#include <exception>
#include <functional>
#include <optional>
#include <vector>

class QObject;

namespace tarlex::printing {

class PrinterException;

enum class BleAdapterState { unknown, resetting, unsupported, unauthorized, poweredOff, poweredOn };

// The error codes the platform reports, grouped by the failure kind they stand for.
enum class BleErrorCode {
    bluetoothNotAvailable,
    notSupported,
    notImplemented,
    operationNotSupported,
    webBluetoothDisabled,
    bluetoothNotEnabled,
    bluetoothNotAllowed,
    unauthorized,
    accessDenied,
    connectionTimeout,
    operationTimeout,
    deviceNotFound,
    deviceDisconnected,
    connectionFailed,
    connectionRejected,
    connectionTerminated,
    connectionLimitExceeded,
    connectionInProgress,
    operationInProgress,
    writeRequestBusy,
    serviceNotFound,
    characteristicNotFound,
    writeFailed,
    writeNotPermitted,
    writeModeUnsupported, // neither the requested write nor write without response
    other,
};
QString bleErrorCodeName(BleErrorCode code);

// An error of the platform's Bluetooth LE central, with the platform's own text.
class BlePlatformError : public TarlexError {
public:
    BlePlatformError(BleErrorCode code, QString platformMessage);

    BleErrorCode code() const noexcept { return m_code; }
    const QString& platformMessage() const noexcept { return m_platformMessage; }

private:
    BleErrorCode m_code;
    QString m_platformMessage;
};

// The guard around every platform call: a printer exception passes unchanged, a platform
// error is mapped by its code (message "<code>: <platform text>"), anything else by its text.
PrinterException bleFailure(const std::exception_ptr& error);
// True for a platform error that says the facility does not exist on this platform.
bool isBleNotImplemented(const std::exception_ptr& error);

// One advertisement or system device as the platform reports it.
struct BleAdvertisement {
    QString id;
    QString name;
    QString secondName; // another name the platform knows (the advertised local name)
    QStringList services;
};

struct BleCharacteristicInfo {
    QString uuid;
    bool canWrite = false;
    bool canWriteWithoutResponse = false;
};

struct BleServiceInfo {
    QString uuid;
    std::vector<BleCharacteristicInfo> characteristics;
};

using BleStepDone = std::function<void(std::exception_ptr error)>;

// Every asynchronous call reports once on the event loop, unless `context` goes first.
class PlatformBleApi {
public:
    virtual ~PlatformBleApi() = default;

    virtual void requestPermissions(BleStepDone done, QObject* context) = 0;
    virtual BleAdapterState adapterState() = 0;
    // Each later change of the adapter's state, until `context` goes.
    virtual void watchAdapterState(std::function<void(BleAdapterState)> changed, QObject* context) = 0;
    // Devices the system is already connected to that offer one of the services.
    virtual void connectedDevices(const QStringList& services,
        std::function<void(std::vector<BleAdvertisement>, std::exception_ptr)> done, QObject* context)
        = 0;
    // An unfiltered scan in the fastest mode, until stopScan(); throws when it cannot start.
    virtual void startScan(
        std::function<void(const BleAdvertisement&)> onResult, std::function<void(std::exception_ptr)> onError)
        = 0;
    virtual void stopScan() = 0;
    virtual void connect(const QString& deviceId, std::chrono::milliseconds timeout, BleStepDone done, QObject* context)
        = 0;
    // Reports the MTU the link agreed on.
    virtual void requestMtu(
        const QString& deviceId, int mtu, std::function<void(int mtu, std::exception_ptr)> done, QObject* context)
        = 0;
    // The MTU the link uses now, where the platform tells it.
    virtual std::optional<int> linkMtu(const QString& deviceId) = 0;
    virtual void discoverServices(const QString& deviceId,
        std::function<void(std::vector<BleServiceInfo>, std::exception_ptr)> done, QObject* context)
        = 0;
    virtual void write(const QString& deviceId, const QString& service, const QString& characteristic,
        const QByteArray& bytes, bool withoutResponse, BleStepDone done, QObject* context)
        = 0;
    virtual void disconnect(const QString& deviceId) = 0;
};

} // namespace tarlex::printing
