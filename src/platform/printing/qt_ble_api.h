#pragma once

// The platform's Bluetooth LE central on Qt Bluetooth (6.4): scanning, connecting with a time
// limit, service discovery, writes with and without response and the link's MTU. Qt 6.4 has
// no permission prompt, no list of devices the system already holds and no MTU request; those
// answer `notImplemented`. A machine without an adapter reads as unsupported.

#include "platform/printing/platform_ble_api.h"
#include "platform/printing/print_scheduler.h"

#include <memory>

namespace tarlex::printing {

class QtBleApi final : public PlatformBleApi {
public:
    // Nothing of the radio is touched until the first call.
    explicit QtBleApi(std::shared_ptr<PrintScheduler> scheduler);
    ~QtBleApi() override;
    QtBleApi(const QtBleApi&) = delete;
    QtBleApi& operator=(const QtBleApi&) = delete;

    void requestPermissions(BleStepDone done, QObject* context) override;
    BleAdapterState adapterState() override;
    void watchAdapterState(std::function<void(BleAdapterState)> changed, QObject* context) override;
    void connectedDevices(const QStringList& services,
        std::function<void(std::vector<BleAdvertisement>, std::exception_ptr)> done, QObject* context) override;
    void startScan(std::function<void(const BleAdvertisement&)> onResult,
        std::function<void(std::exception_ptr)> onError) override;
    void stopScan() override;
    void connect(
        const QString& deviceId, std::chrono::milliseconds timeout, BleStepDone done, QObject* context) override;
    void requestMtu(
        const QString& deviceId, int mtu, std::function<void(int, std::exception_ptr)> done, QObject* context) override;
    std::optional<int> linkMtu(const QString& deviceId) override;
    void discoverServices(const QString& deviceId,
        std::function<void(std::vector<BleServiceInfo>, std::exception_ptr)> done, QObject* context) override;
    void write(const QString& deviceId, const QString& service, const QString& characteristic, const QByteArray& bytes,
        bool withoutResponse, BleStepDone done, QObject* context) override;
    void disconnect(const QString& deviceId) override;

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};

// A central for one printer registry, which keeps it for the program's life; it goes with the
// registry's owner, before the application.
std::shared_ptr<PlatformBleApi> makeQtBleApi();

} // namespace tarlex::printing
