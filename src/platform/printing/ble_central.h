#pragma once

// The program's Bluetooth LE central: get the radio ready, scan for devices, and open a
// session on one device to write to it. PlatformBleCentral implements it over the
// platform's central (PlatformBleApi); every failure leaves it as a PrinterException.

#include "platform/printing/ble_printers.h"
#include "platform/printing/platform_ble_api.h"
#include "platform/printing/print_scheduler.h"

#include <QObject>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace tarlex::printing {

// A step's own object: the platform's answers are bound to it, and when it is destroyed before
// `release()` (its owner went mid-step) it runs its abandon action, so that a link opened for a
// job that nobody waits for any more is still closed.
class BleJobGuard final : public QObject {
public:
    explicit BleJobGuard(QObject* parent, std::function<void()> onAbandon = {})
        : QObject(parent)
        , m_onAbandon(std::move(onAbandon))
    {
    }
    ~BleJobGuard() override
    {
        if (m_onAbandon) {
            std::exchange(m_onAbandon, nullptr)();
        }
    }
    Q_DISABLE_COPY_MOVE(BleJobGuard)

    void setOnAbandon(std::function<void()> onAbandon) { m_onAbandon = std::move(onAbandon); }
    // Done: nothing to abandon; the object goes on the next turn.
    void release()
    {
        m_onAbandon = nullptr;
        deleteLater();
    }

private:
    std::function<void()> m_onAbandon;
};

class BleSession {
public:
    virtual ~BleSession() = default;
    virtual int mtu() const = 0;
    // Every characteristic that takes writes, in discovery order.
    virtual std::vector<BleWritable> writables() const = 0;
    virtual void write(
        const BleWritable& writable, const QByteArray& bytes, bool withoutResponse, BleStepDone done, QObject* context)
        = 0;
    // Errors of the platform are not reported: the link is gone either way.
    virtual void disconnect() = 0;
};

using BleSessionDone = std::function<void(std::shared_ptr<BleSession> session, std::exception_ptr error)>;

class BleCentral {
public:
    virtual ~BleCentral() = default;
    virtual void ensureReady(BleStepDone done, QObject* context) = 0;
    // Every event of `onList` is the complete list seen so far, in the order first seen;
    // `onError` does not end the scan, `onEnd` does. Destroying the handle stops the scan
    // without `onEnd`.
    virtual std::unique_ptr<QObject> scan(std::chrono::milliseconds duration,
        std::function<void(const std::vector<BleSeen>&)> onList, std::function<void(std::exception_ptr)> onError,
        std::function<void()> onEnd)
        = 0;
    virtual void connect(
        const QString& deviceId, std::chrono::milliseconds timeout, BleSessionDone done, QObject* context)
        = 0;
};

struct BleCentralSettings {
    std::chrono::milliseconds permissionLimit { 60000 };
    // How long an adapter in an unknown or resetting state is waited for: 30 s on macOS, whose
    // radio reports late after start; 4 s elsewhere, where the state is known at once.
    std::chrono::milliseconds availabilityWait { 4000 };
    int wantedMtu = 512;

    static BleCentralSettings forPlatform();
};

class PlatformBleCentral final : public BleCentral {
public:
    PlatformBleCentral(std::shared_ptr<PlatformBleApi> api, std::shared_ptr<PrintScheduler> scheduler,
        BleCentralSettings settings = BleCentralSettings::forPlatform());

    void ensureReady(BleStepDone done, QObject* context) override;
    std::unique_ptr<QObject> scan(std::chrono::milliseconds duration,
        std::function<void(const std::vector<BleSeen>&)> onList, std::function<void(std::exception_ptr)> onError,
        std::function<void()> onEnd) override;
    void connect(
        const QString& deviceId, std::chrono::milliseconds timeout, BleSessionDone done, QObject* context) override;

private:
    std::shared_ptr<PlatformBleApi> m_api;
    std::shared_ptr<PrintScheduler> m_scheduler;
    BleCentralSettings m_settings;
};

// The advertisement as a seen device: the trimmed name, else the trimmed second name; the
// services in lower case.
BleSeen bleSeenOf(const BleAdvertisement& advertisement);

} // namespace tarlex::printing
