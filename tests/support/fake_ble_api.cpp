/*
 * Plays a Bluetooth LE central from scripted fields. Calls with a done callback take their outcome
 * from the script at the moment of the call and queue the answer through bleLater, so changing the
 * script afterwards does not alter an answer under way. Scan results, scan errors and adapter
 * changes work differently: the test's own call runs the callbacks directly, before it returns.
 * Scan callbacks are held from startScan to stopScan, and links are counted from connect to
 * disconnect.
 */
#include "support/fake_ble_api.h"

#include "support/fake_print_scheduler.h"

#include <QMetaObject>

namespace tarlex::test {

using namespace printing;

namespace {

// Queued even on the same thread, so the caller returns before its answer arrives. Qt drops the
// call if the context is destroyed first.
void bleLater(QObject* context, std::function<void()> task)
{
    QMetaObject::invokeMethod(context, std::move(task), Qt::QueuedConnection);
}

} // namespace

std::exception_ptr blePlatformError(BleErrorCode code, const QString& text)
{
    return std::make_exception_ptr(BlePlatformError(code, text));
}

FakeBleApi::FakeBleApi(const FakePrintScheduler* clock)
    : m_clock(clock)
{
}

void FakeBleApi::changeState(BleAdapterState next)
{
    // Set before the callbacks run, so a watcher that asks adapterState sees the new value.
    state = next;
    // A copy: a callback may end a watch (its context) while the watchers are called.
    const auto watchers = m_watchers;
    for (const auto& [context, changed] : watchers) {
        if (context) {
            changed(next);
        }
    }
}

void FakeBleApi::advertise(const BleAdvertisement& advertisement)
{
    // Outside a scan the advertisement is dropped, not kept for the next one.
    if (scanning && m_onResult) {
        m_onResult(advertisement);
    }
}

void FakeBleApi::failScan(std::exception_ptr error)
{
    // Reporting an error does not end the scan: scanning stays true until stopScan is called.
    if (scanning && m_onError) {
        m_onError(error);
    }
}

void FakeBleApi::requestPermissions(BleStepDone done, QObject* context)
{
    log.push_back(QStringLiteral("permission"));
    // The request is still logged, but done is never called, which lets a test hold a flow at this
    // step.
    if (permissionNeverAnswers) {
        return;
    }
    bleLater(context, [done, error = permissionError] { done(error); });
}

BleAdapterState FakeBleApi::adapterState()
{
    return state;
}

void FakeBleApi::watchAdapterState(std::function<void(BleAdapterState)> changed, QObject* context)
{
    m_watchers.emplace_back(context, std::move(changed));
    // As the platform's watch does, this one lets go of its callback when its context goes: a
    // callback kept would keep what it holds (a readiness check holding this fake) for good.
    QObject::connect(context, &QObject::destroyed, &m_watchEnds, [this](QObject* gone) {
        std::erase_if(m_watchers, [gone](const auto& watcher) { return !watcher.first || watcher.first == gone; });
    });
}

void FakeBleApi::connectedDevices(const QStringList& wanted,
    std::function<void(std::vector<BleAdvertisement>, std::exception_ptr)> done, QObject* context)
{
    log.push_back(QStringLiteral("connected ") + QString::number(wanted.size()));
    bleLater(context, [done, devices = systemDevices, error = systemDevicesError] {
        // An error is delivered with an empty list, even if devices are scripted as well.
        done(error ? std::vector<BleAdvertisement> {} : devices, error);
    });
}

void FakeBleApi::startScan(
    std::function<void(const BleAdvertisement&)> onResult, std::function<void(std::exception_ptr)> onError)
{
    log.push_back(QStringLiteral("startScan"));
    // Throws before any state changes, so a start that fails leaves scanning as it was and stores
    // no callbacks.
    if (startScanThrows) {
        std::rethrow_exception(startScanThrows);
    }
    scanning = true;
    m_onResult = std::move(onResult);
    m_onError = std::move(onError);
}

void FakeBleApi::stopScan()
{
    log.push_back(QStringLiteral("stopScan"));
    scanning = false;
    m_onResult = nullptr;
    m_onError = nullptr;
    // Throws only after the scan is cleared, so even a failing stop leaves no callbacks behind.
    if (stopScanThrows) {
        std::rethrow_exception(stopScanThrows);
    }
}

void FakeBleApi::connect(const QString& deviceId, std::chrono::milliseconds timeout, BleStepDone done, QObject* context)
{
    log.push_back(QStringLiteral("connect ") + deviceId + QLatin1Char(' ') + QString::number(timeout.count()));
    const auto found = connectErrors.find(deviceId);
    const std::exception_ptr error = found == connectErrors.end() ? nullptr : found->second;
    if (!error) {
        // The link counts as open from the call itself, before the queued answer arrives. A
        // scripted error opens none.
        m_connected.push_back(deviceId);
    }
    bleLater(context, [done, error] { done(error); });
}

void FakeBleApi::requestMtu(
    const QString&, int mtu, std::function<void(int, std::exception_ptr)> done, QObject* context)
{
    log.push_back(QStringLiteral("mtu ") + QString::number(mtu));
    const std::optional<int> granted = grantedMtu;
    // The answer is the scripted size, whatever size was asked for; without one, done gets 0 and a
    // notImplemented error.
    bleLater(context, [done, granted] {
        if (granted) {
            done(*granted, nullptr);
        } else {
            done(0, blePlatformError(BleErrorCode::notImplemented, QStringLiteral("keine MTU-Anfrage")));
        }
    });
}

std::optional<int> FakeBleApi::linkMtu(const QString&)
{
    return linkMtuValue;
}

void FakeBleApi::discoverServices(const QString& deviceId,
    std::function<void(std::vector<BleServiceInfo>, std::exception_ptr)> done, QObject* context)
{
    log.push_back(QStringLiteral("discover ") + deviceId);
    bleLater(
        context, [done, found = services, error = discoverError] { done(error ? decltype(found) {} : found, error); });
}

void FakeBleApi::write(const QString&, const QString&, const QString& characteristic, const QByteArray& bytes,
    bool withoutResponse, BleStepDone done, QObject* context)
{
    log.push_back(QStringLiteral("write ") + QString::number(bytes.size()) + (withoutResponse ? " nr" : " wr"));
    // Recorded before the outcome is chosen, so a failing write is listed too. Without a clock its
    // time is 0.
    writes.push_back({ characteristic, bytes, withoutResponse, m_clock ? m_clock->nowMs() : 0 });
    const int index = m_writeCount++;
    // With failingWrite at 2, the third write fails and later ones succeed again. An unset
    // failingWrite matches no index.
    const std::exception_ptr error = failingWrite == index ? writeError : nullptr;
    bleLater(context, [done, error] { done(error); });
}

void FakeBleApi::disconnect(const QString& deviceId)
{
    log.push_back(QStringLiteral("disconnect ") + deviceId);
    // Removes every entry for the device, so connecting twice and disconnecting once leaves no
    // open link.
    m_connected.removeAll(deviceId);
}

} // namespace tarlex::test
