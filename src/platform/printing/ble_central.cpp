/*
 * Drives Bluetooth LE printing over a PlatformBleApi in separate steps: check permission and
 * adapter, scan, connect, then write through a session. Each step is a chain of callbacks whose
 * state lives in a shared or caller-owned object rather than in the central, and timers from the
 * PrintScheduler bound the permission prompt, the adapter wait and the scan. Success and failure
 * arrive through the callbacks: what the platform throws or reports is caught here and either
 * converted with bleFailure, logged or dropped. Connecting stops a running scan first, and a
 * session exists only after the link, the MTU and the services are settled.
 */
#include "platform/printing/ble_central.h"

#include "platform/printing/printer_failure.h"
#include "platform/printing/printer_transport.h"

#include <QDebug>
#include <QPointer>

#include <utility>

namespace tarlex::printing {

// Only the adapter wait differs: macOS gets 30 s, every other platform keeps the defaults of the
// struct.
BleCentralSettings BleCentralSettings::forPlatform()
{
    BleCentralSettings settings;
    if (currentPrinterPlatform() == PrinterPlatform::macos) {
        settings.availabilityWait = std::chrono::milliseconds(30000);
    }
    return settings;
}

// The second name counts only when the first is blank after trimming: "  " with " P58 " gives
// "P58". The name can still end up empty. Service UUIDs are put in lower case so that later
// comparisons need not care how the platform spells them.
BleSeen bleSeenOf(const BleAdvertisement& advertisement)
{
    BleSeen seen;
    seen.id = advertisement.id;
    seen.name = advertisement.name.trimmed();
    if (seen.name.isEmpty()) {
        seen.name = advertisement.secondName.trimmed();
    }
    for (const QString& service : advertisement.services) {
        seen.services.push_back(service.toLower());
    }
    return seen;
}

namespace {

std::exception_ptr guarded(const std::exception_ptr& error)
{
    return std::make_exception_ptr(bleFailure(error));
}

// For failures that do not stop the work: they leave a trace in the debug log and the caller is
// not told.
void logBle(const char* prefix, const std::exception_ptr& error)
{
    qDebug().noquote() << QString::fromUtf8(prefix) + errorText(error);
}

// One readiness check: the permission prompt, then the adapter's state.
struct ReadyCheck {
    std::shared_ptr<PlatformBleApi> api;
    std::shared_ptr<PrintScheduler> scheduler;
    BleCentralSettings settings;
    BleStepDone done;
    // A QPointer, because the guard can be gone before the check ends; finish() then skips the
    // release.
    QPointer<BleJobGuard> job;
    bool finished = false;
    // Set by whichever comes first, the answer to the prompt or its time limit; the later one sees
    // it and does nothing.
    bool permissionAnswered = false;
    // True only from the start of the adapter watch until a settled state or the time limit ends
    // it, so just one of the two decides.
    bool waiting = false;
    BleAdapterState last = BleAdapterState::unknown;

    // Ends the check once; later calls return at the flag. The flag is set and the callback moved
    // out before it runs, so a callback that leads back here cannot be called twice.
    void finish(std::exception_ptr error)
    {
        if (finished) {
            return;
        }
        finished = true;
        if (job) {
            job->release();
        }
        if (done) {
            std::exchange(done, nullptr)(error);
        }
    }

    void fail(PrinterFailureKind kind, const char* message)
    {
        finish(std::make_exception_ptr(PrinterException(kind, QString::fromUtf8(message))));
    }

    // Turns an adapter state into the result; only poweredOn succeeds. Resetting and unknown get
    // here only when the wait has run out, since readAvailability holds them back until then.
    void decide(BleAdapterState state)
    {
        switch (state) {
        case BleAdapterState::poweredOn:
            finish(nullptr);
            return;
        case BleAdapterState::poweredOff:
            finish(std::make_exception_ptr(PrinterException(PrinterFailureKind::adapterOff)));
            return;
        case BleAdapterState::unauthorized:
            finish(std::make_exception_ptr(PrinterException(PrinterFailureKind::permissionDenied)));
            return;
        case BleAdapterState::unsupported:
            finish(std::make_exception_ptr(PrinterException(PrinterFailureKind::unsupported)));
            return;
        case BleAdapterState::resetting:
            fail(PrinterFailureKind::adapterOff, "reset");
            return;
        // Leaves the switch for the timeout below: an adapter that never told its state is
        // reported differently from one stuck in a reset.
        case BleAdapterState::unknown:
            break;
        }
        fail(PrinterFailureKind::timeout, "adapter");
    }
};

// Decides at once on a settled state. Unknown and resetting are passing states, so for these it
// watches the adapter until it settles or availabilityWait is over.
void readAvailability(const std::shared_ptr<ReadyCheck>& check)
{
    try {
        check->last = check->api->adapterState();
        if (check->last != BleAdapterState::unknown && check->last != BleAdapterState::resetting) {
            check->decide(check->last);
            return;
        }
        // Set before the watch starts: a state reported from inside watchAdapterState would
        // otherwise be ignored.
        check->waiting = true;
        check->api->watchAdapterState(
            [check](BleAdapterState state) {
                if (!check->waiting) {
                    return;
                }
                // Kept even for a passing state, because the timer decides on the last one seen:
                // unknown, then resetting until the end, gives adapterOff and not timeout.
                check->last = state;
                if (state != BleAdapterState::unknown && state != BleAdapterState::resetting) {
                    check->waiting = false;
                    check->decide(state);
                }
            },
            check->job);
        check->scheduler->after(check->settings.availabilityWait, check->job, [check] {
            if (check->waiting) {
                check->waiting = false;
                check->decide(check->last);
            }
        });
    } catch (...) {
        check->finish(guarded(std::current_exception()));
    }
}

// A connected device with its discovered services; writes go to one characteristic.
class PlatformBleSession final : public BleSession {
public:
    PlatformBleSession(
        std::shared_ptr<PlatformBleApi> api, QString deviceId, std::vector<BleServiceInfo> services, int mtu)
        : m_api(std::move(api))
        , m_deviceId(std::move(deviceId))
        , m_services(std::move(services))
        , m_mtu(mtu)
    {
    }

    int mtu() const override { return m_mtu; }

    // Lists the characteristics that accept some kind of write, in discovery order; those that can
    // only be read or notify are left out. The UUIDs are in lower case, and write() hands them
    // back to the platform in that form.
    std::vector<BleWritable> writables() const override
    {
        std::vector<BleWritable> writables;
        for (const BleServiceInfo& service : m_services) {
            for (const BleCharacteristicInfo& c : service.characteristics) {
                if (c.canWrite || c.canWriteWithoutResponse) {
                    writables.push_back(
                        { service.uuid.toLower(), c.uuid.toLower(), c.canWrite, c.canWriteWithoutResponse });
                }
            }
        }
        return writables;
    }

    // Passes the bytes on in one call: nothing here splits them to the MTU or compares
    // withoutResponse with what the characteristic supports, so the caller must do both.
    void write(const BleWritable& writable, const QByteArray& bytes, bool withoutResponse, BleStepDone done,
        QObject* context) override
    {
        // The callback sits in a shared holder because the platform gets a copy of once while the
        // catch below uses another. The first call empties the holder, so a platform that reports
        // and then throws still yields one result.
        auto report = std::make_shared<BleStepDone>(std::move(done));
        auto once = [report](std::exception_ptr error) {
            if (*report) {
                std::exchange(*report, nullptr)(error ? guarded(error) : nullptr);
            }
        };
        try {
            m_api->write(m_deviceId, writable.service, writable.characteristic, bytes, withoutResponse, once, context);
        } catch (...) {
            once(std::current_exception());
        }
    }

    // Errors are dropped, so callers can use this in any cleanup path without handling a failure.
    void disconnect() override
    {
        try {
            m_api->disconnect(m_deviceId);
        } catch (...) {
        }
    }

private:
    std::shared_ptr<PlatformBleApi> m_api;
    QString m_deviceId;
    std::vector<BleServiceInfo> m_services;
    int m_mtu;
};

// One scan: the system's connected printers first, then the platform's scan for the duration.
class BleScanRun final : public QObject {
public:
    BleScanRun(std::shared_ptr<PlatformBleApi> api, std::shared_ptr<PrintScheduler> scheduler,
        std::chrono::milliseconds duration, std::function<void(const std::vector<BleSeen>&)> onList,
        std::function<void(std::exception_ptr)> onError, std::function<void()> onEnd)
        : m_api(std::move(api))
        , m_scheduler(std::move(scheduler))
        , m_duration(duration)
        , m_onList(std::move(onList))
        , m_onError(std::move(onError))
        , m_onEnd(std::move(onEnd))
    {
    }
    // Deleting the run is how a caller cancels: the platform scan stops and onEnd is not called.
    ~BleScanRun() override { finish(false); }
    Q_DISABLE_COPY_MOVE(BleScanRun)

    void start()
    {
        QPointer<BleScanRun> self(this);
        QStringList services;
        for (const QString& service : kKnownPrinterServices) {
            services.push_back(service);
        }
        try {
            // A failure here is only logged, and the scan proper still follows.
            m_api->connectedDevices(
                services,
                [self](std::vector<BleAdvertisement> devices, std::exception_ptr error) {
                    if (!self) {
                        return;
                    }
                    if (error) {
                        logBle("BLE verbundene Geräte: ", error);
                    }
                    bool changed = false;
                    for (const BleAdvertisement& device : devices) {
                        const BleSeen seen = bleSeenOf(device);
                        // Connected devices without a name are skipped here; advertisements of the
                        // later scan go to mergeBleSeen with or without one.
                        if (!seen.name.isEmpty()) {
                            // The merge must stand left of the ||. The other way round, the first
                            // change would short-circuit the rest and later devices would never be
                            // merged.
                            changed = mergeBleSeen(self->m_seen, seen) || changed;
                        }
                    }
                    if (changed) {
                        self->emitList();
                    }
                    // Checked again because onList is the caller's code and may have deleted the
                    // run.
                    if (self) {
                        self->beginScan();
                    }
                },
                this);
        } catch (...) {
            logBle("BLE verbundene Geräte: ", std::current_exception());
            beginScan();
        }
    }

private:
    void emitList()
    {
        if (m_onList) {
            m_onList(m_seen);
        }
    }

    void beginScan()
    {
        if (m_finished) {
            return;
        }
        QPointer<BleScanRun> self(this);
        // The duration counts from here, after the connected devices have answered, so the whole
        // run can last longer. The timer is armed before the scan starts; if starting fails,
        // finish() has already run and the timer changes nothing.
        m_scheduler->after(m_duration, this, [self] {
            if (self) {
                self->finish(true);
            }
        });
        try {
            // Set before the call so that a finish() reached from inside startScan also stops the
            // scan.
            m_started = true;
            m_api->startScan(
                [self](const BleAdvertisement& advertisement) {
                    if (self && !self->m_finished && mergeBleSeen(self->m_seen, bleSeenOf(advertisement))) {
                        self->emitList();
                    }
                },
                [self](std::exception_ptr error) {
                    // An error reported during the scan does not end it; the run goes on until its
                    // timer or its deletion.
                    if (self && !self->m_finished && self->m_onError) {
                        self->m_onError(guarded(error));
                    }
                });
        } catch (...) {
            // Nothing was started, so finish() must not call stopScan.
            m_started = false;
            if (m_onError) {
                m_onError(guarded(std::current_exception()));
            }
            if (self) {
                finish(true);
            }
        }
    }

    // Runs its body once, for the timer, a failed start or the destructor. Marking the run
    // finished before stopScan makes advertisements that still arrive count for nothing.
    void finish(bool report)
    {
        if (m_finished) {
            return;
        }
        m_finished = true;
        if (m_started) {
            try {
                m_api->stopScan();
            } catch (...) {
                logBle("BLE-Suche anhalten: ", std::current_exception());
            }
        }
        if (report && m_onEnd) {
            // onEnd may delete this run. Moved out first, the function outlives the member it came
            // from, and the destructor's own finish() returns at the flag.
            std::exchange(m_onEnd, nullptr)();
        }
    }

    std::shared_ptr<PlatformBleApi> m_api;
    std::shared_ptr<PrintScheduler> m_scheduler;
    std::chrono::milliseconds m_duration;
    std::function<void(const std::vector<BleSeen>&)> m_onList;
    std::function<void(std::exception_ptr)> m_onError;
    std::function<void()> m_onEnd;
    // Grows over both phases; onList gets the whole list each time, not just the new device.
    std::vector<BleSeen> m_seen;
    bool m_started = false;
    bool m_finished = false;
};

} // namespace

PlatformBleCentral::PlatformBleCentral(
    std::shared_ptr<PlatformBleApi> api, std::shared_ptr<PrintScheduler> scheduler, BleCentralSettings settings)
    : m_api(std::move(api))
    , m_scheduler(std::move(scheduler))
    , m_settings(settings)
{
}

// Asks for permission first and reads the adapter only after the answer. The two waits are
// separate: permissionLimit covers the prompt, availabilityWait starts afterwards.
void PlatformBleCentral::ensureReady(BleStepDone done, QObject* context)
{
    auto check = std::make_shared<ReadyCheck>();
    check->api = m_api;
    check->scheduler = m_scheduler;
    check->settings = m_settings;
    check->done = std::move(done);
    check->job = new BleJobGuard(context);
    try {
        m_api->requestPermissions(
            [check](std::exception_ptr error) {
                if (check->finished || check->permissionAnswered) {
                    return;
                }
                check->permissionAnswered = true;
                // A platform without a permission prompt has nothing to ask: go on to the adapter.
                if (error && !isBleNotImplemented(error)) {
                    check->finish(guarded(error));
                    return;
                }
                readAvailability(check);
            },
            check->job);
        m_scheduler->after(m_settings.permissionLimit, check->job, [check] {
            if (!check->permissionAnswered) {
                check->permissionAnswered = true;
                check->fail(PrinterFailureKind::timeout, "permission");
            }
        });
    } catch (...) {
        check->finish(guarded(std::current_exception()));
    }
}

// The returned object owns the scan, so the caller must keep it for as long as results are wanted.
// A platform that answers at once can trigger the callbacks before this function has returned.
std::unique_ptr<QObject> PlatformBleCentral::scan(std::chrono::milliseconds duration,
    std::function<void(const std::vector<BleSeen>&)> onList, std::function<void(std::exception_ptr)> onError,
    std::function<void()> onEnd)
{
    auto run = std::make_unique<BleScanRun>(
        m_api, m_scheduler, duration, std::move(onList), std::move(onError), std::move(onEnd));
    run->start();
    return run;
}

// Runs link, MTU and service discovery in that order, each started by the callback of the one
// before. The timeout is handed to the platform for the link alone; the later steps have no timer
// here.
void PlatformBleCentral::connect(
    const QString& deviceId, std::chrono::milliseconds timeout, BleSessionDone done, QObject* context)
{
    struct Connecting {
        std::shared_ptr<PlatformBleApi> api;
        QString deviceId;
        BleSessionDone done;
        QPointer<BleJobGuard> job;

        void finish(std::shared_ptr<BleSession> session, std::exception_ptr error)
        {
            if (job) {
                job->release();
            }
            if (done) {
                std::exchange(done, nullptr)(std::move(session), error);
            }
        }
        // Drops the half-open link before reporting. An error of the disconnect itself is
        // swallowed so that the caller sees the one that caused it.
        void failQuietly(std::exception_ptr error)
        {
            try {
                api->disconnect(deviceId);
            } catch (...) {
            }
            finish(nullptr, guarded(error));
        }
    };
    auto run = std::make_shared<Connecting>();
    run->api = m_api;
    run->deviceId = deviceId;
    run->done = std::move(done);
    // A caller that goes mid-connect leaves no link open behind it.
    run->job = new BleJobGuard(context, [api = m_api, deviceId] {
        try {
            api->disconnect(deviceId);
        } catch (...) {
        }
    });
    // The platform handles one radio job at a time: a running scan goes first.
    try {
        m_api->stopScan();
    } catch (...) {
    }
    auto discover = [run](int negotiated) {
        try {
            run->api->discoverServices(
                run->deviceId,
                [run, negotiated](std::vector<BleServiceInfo> services, std::exception_ptr error) {
                    if (error) {
                        run->failQuietly(error);
                        return;
                    }
                    // 23 is the smallest ATT MTU of Bluetooth LE, so lower values are raised to
                    // it: 0 and 22 become 23, while 185 stays 185.
                    run->finish(std::make_shared<PlatformBleSession>(
                                    run->api, run->deviceId, std::move(services), negotiated > 22 ? negotiated : 23),
                        nullptr);
                },
                run->job);
        } catch (...) {
            run->failQuietly(std::current_exception());
        }
    };
    // Copied out so that the callbacks need not capture this and can outlive the central.
    const int wantedMtu = m_settings.wantedMtu;
    auto requestMtu = [run, discover, wantedMtu] {
        // A failed MTU request never fails the connection; discovery goes on with the link's own
        // value or, if there is none, with 23.
        auto fallback = [run, discover](const std::exception_ptr& error) {
            logBle("BLE-MTU: ", error);
            // Where the platform cannot ask for an MTU, the one the link agreed on by itself
            // still holds; without it the smallest MTU is safe.
            std::optional<int> link;
            try {
                link = run->api->linkMtu(run->deviceId);
            } catch (...) {
            }
            discover(link.value_or(23));
        };
        try {
            run->api->requestMtu(
                run->deviceId, wantedMtu,
                [discover, fallback](int mtu, std::exception_ptr error) {
                    if (error) {
                        fallback(error);
                    } else {
                        discover(mtu);
                    }
                },
                run->job);
        } catch (...) {
            fallback(std::current_exception());
        }
    };
    try {
        m_api->connect(
            deviceId, timeout,
            [run, requestMtu](std::exception_ptr error) {
                if (error) {
                    run->failQuietly(error);
                    return;
                }
                requestMtu();
            },
            run->job);
    } catch (...) {
        run->failQuietly(std::current_exception());
    }
}

} // namespace tarlex::printing
