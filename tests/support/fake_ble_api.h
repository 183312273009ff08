#pragma once

#include "platform/printing/platform_ble_api.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace tarlex::test {

class FakePrintScheduler;

// A scripted Bluetooth LE central. Answers come on the event loop, as the platform's do; the
// test sets what each call answers and reads the calls in `log` ("connect AA", "write 20 nr",
// "disconnect AA", ...).
class FakeBleApi final : public printing::PlatformBleApi {
public:
    explicit FakeBleApi(const FakePrintScheduler* clock = nullptr);

    // Script.
    std::exception_ptr permissionError; // none: granted
    bool permissionNeverAnswers = false;
    printing::BleAdapterState state = printing::BleAdapterState::poweredOn;
    std::vector<printing::BleAdvertisement> systemDevices;
    std::exception_ptr systemDevicesError;
    std::exception_ptr startScanThrows;
    std::exception_ptr stopScanThrows;
    std::map<QString, std::exception_ptr> connectErrors; // by device id
    std::optional<int> grantedMtu; // none: the request fails as not implemented
    std::optional<int> linkMtuValue;
    std::vector<printing::BleServiceInfo> services;
    std::exception_ptr discoverError;
    // The write (counted from 0 over the whole run) that fails, and with what.
    std::optional<int> failingWrite;
    std::exception_ptr writeError;

    // Drive.
    void changeState(printing::BleAdapterState next);
    void advertise(const printing::BleAdvertisement& advertisement);
    void failScan(std::exception_ptr error);

    // Read.
    QStringList log;
    struct Write {
        QString characteristic;
        QByteArray bytes;
        bool withoutResponse;
        int64_t atMs;
    };
    std::vector<Write> writes;
    bool scanning = false;
    int openLinks() const { return static_cast<int>(m_connected.size()); }

    void requestPermissions(printing::BleStepDone done, QObject* context) override;
    printing::BleAdapterState adapterState() override;
    void watchAdapterState(std::function<void(printing::BleAdapterState)> changed, QObject* context) override;
    void connectedDevices(const QStringList& services,
        std::function<void(std::vector<printing::BleAdvertisement>, std::exception_ptr)> done,
        QObject* context) override;
    void startScan(std::function<void(const printing::BleAdvertisement&)> onResult,
        std::function<void(std::exception_ptr)> onError) override;
    void stopScan() override;
    void connect(const QString& deviceId, std::chrono::milliseconds timeout, printing::BleStepDone done,
        QObject* context) override;
    void requestMtu(
        const QString& deviceId, int mtu, std::function<void(int, std::exception_ptr)> done, QObject* context) override;
    std::optional<int> linkMtu(const QString& deviceId) override;
    void discoverServices(const QString& deviceId,
        std::function<void(std::vector<printing::BleServiceInfo>, std::exception_ptr)> done, QObject* context) override;
    void write(const QString& deviceId, const QString& service, const QString& characteristic, const QByteArray& bytes,
        bool withoutResponse, printing::BleStepDone done, QObject* context) override;
    void disconnect(const QString& deviceId) override;

private:
    const FakePrintScheduler* m_clock;
    std::vector<std::pair<QPointer<QObject>, std::function<void(printing::BleAdapterState)>>> m_watchers;
    // The receiver of the watch contexts' ends, gone with the fake.
    QObject m_watchEnds;
    std::function<void(const printing::BleAdvertisement&)> m_onResult;
    std::function<void(std::exception_ptr)> m_onError;
    QStringList m_connected;
    int m_writeCount = 0;
};

// A platform error, as the fake's script needs it.
std::exception_ptr blePlatformError(printing::BleErrorCode code, const QString& text = QStringLiteral("x"));

} // namespace tarlex::test
