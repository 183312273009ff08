/*
 * Implements the BLE interface on Qt Bluetooth: scanning, connecting, discovering services and
 * writing to characteristics, with devices named by a text id. A scan fills `seen`, connect takes
 * the device from there and enters a controller in `links`, discoverServices adds service objects
 * to that link, and write looks its service up among them. Discovery therefore has to follow
 * connect and precede write. The results of these steps arrive through callbacks tied to the
 * caller's context, while the Qt objects belong to one root object and outlive the single call.
 * Requests that this class does not offer answer with notImplemented.
 */
#include "platform/printing/qt_ble_api.h"

#include <QBluetoothAddress>
#include <QBluetoothDeviceDiscoveryAgent>
#include <QBluetoothDeviceInfo>
#include <QBluetoothLocalDevice>
#include <QBluetoothUuid>
#include <QHash>
#include <QLowEnergyCharacteristic>
#include <QLowEnergyController>
#include <QLowEnergyService>
#include <QMetaObject>
#include <QPointer>

#include <utility>

namespace tarlex::printing {

namespace {

std::exception_ptr qtBleError(BleErrorCode code, const QString& text)
{
    return std::make_exception_ptr(BlePlatformError(code, text));
}

// Defers an answer that is already known to a later event-loop turn, so the caller's callback does
// not run inside the caller's own call. Destroying the context first drops the task.
void qtBleLater(QObject* context, std::function<void()> task)
{
    QMetaObject::invokeMethod(context, std::move(task), Qt::QueuedConnection);
}

BleErrorCode qtControllerCode(QLowEnergyController::Error error)
{
    switch (error) {
    case QLowEnergyController::UnknownRemoteDeviceError:
        return BleErrorCode::deviceNotFound;
    case QLowEnergyController::NetworkError:
    case QLowEnergyController::ConnectionError:
        return BleErrorCode::connectionFailed;
    case QLowEnergyController::InvalidBluetoothAdapterError:
        return BleErrorCode::bluetoothNotAvailable;
    case QLowEnergyController::RemoteHostClosedError:
        return BleErrorCode::connectionTerminated;
    case QLowEnergyController::AuthorizationError:
        return BleErrorCode::unauthorized;
    case QLowEnergyController::MissingPermissionsError:
        return BleErrorCode::bluetoothNotAllowed;
    // The remaining errors share one code; what went wrong is still told by the controller's
    // errorString, which both users of this mapping pass along.
    default:
        break;
    }
    return BleErrorCode::other;
}

BleErrorCode qtDiscoveryCode(QBluetoothDeviceDiscoveryAgent::Error error)
{
    switch (error) {
    case QBluetoothDeviceDiscoveryAgent::PoweredOffError:
        return BleErrorCode::bluetoothNotEnabled;
    case QBluetoothDeviceDiscoveryAgent::InvalidBluetoothAdapterError:
        return BleErrorCode::bluetoothNotAvailable;
    case QBluetoothDeviceDiscoveryAgent::UnsupportedPlatformError:
        return BleErrorCode::notSupported;
    case QBluetoothDeviceDiscoveryAgent::UnsupportedDiscoveryMethod:
        return BleErrorCode::operationNotSupported;
    case QBluetoothDeviceDiscoveryAgent::MissingPermissionsError:
        return BleErrorCode::bluetoothNotAllowed;
    default:
        break;
    }
    // Location services turned off and the rest: their text is classified by its words.
    return BleErrorCode::other;
}

// Lower case without braces is the form in which services are keyed in a link. write lowers its
// service argument to match, so both places have to change together.
QString qtUuidText(const QBluetoothUuid& uuid)
{
    return uuid.toString(QUuid::WithoutBraces).toLower();
}

// Apple systems do not reveal a device's Bluetooth address and give a UUID in its place, so an id
// stored there has a different form from one stored elsewhere.
QString qtDeviceId(const QBluetoothDeviceInfo& info)
{
#if defined(Q_OS_MACOS) || defined(Q_OS_IOS)
    return info.deviceUuid().toString(QUuid::WithoutBraces);
#else
    return info.address().toString();
#endif
}

BleAdvertisement qtAdvertisement(const QBluetoothDeviceInfo& info)
{
    BleAdvertisement advertisement;
    advertisement.id = qtDeviceId(info);
    advertisement.name = info.name();
    for (const QBluetoothUuid& uuid : info.serviceUuids()) {
        advertisement.services.push_back(qtUuidText(uuid));
    }
    return advertisement;
}

} // namespace

// One device's link: the controller and the service objects made for it.
struct QtBleLink {
    // A QPointer becomes null when its object is destroyed, so an entry whose controller is gone
    // reads as not connected.
    QPointer<QLowEnergyController> controller;
    QHash<QString, QPointer<QLowEnergyService>> services;
};

struct QtBleApi::Impl {
    std::shared_ptr<PrintScheduler> scheduler;
    // Parent of the agent, the controllers and the services, and receiver of the scan signals.
    // Children still alive when Impl goes are deleted with it.
    QObject root;
    QPointer<QBluetoothDeviceDiscoveryAgent> agent;
    QHash<QString, QBluetoothDeviceInfo> seen;
    QHash<QString, QtBleLink> links;

    // Takes the entry out of `links` first, so a lookup during the teardown finds no link. An
    // unknown id yields an empty link and nothing happens. The objects go through deleteLater
    // because a caller may disconnect from within a callback, while one of these same objects is
    // still emitting its signal.
    void dropLink(const QString& deviceId)
    {
        QtBleLink link = links.take(deviceId);
        for (const QPointer<QLowEnergyService>& service : std::as_const(link.services)) {
            if (service) {
                service->deleteLater();
            }
        }
        if (link.controller) {
            // Cuts only receivers on root. Handlers bound to a caller's context stay attached, so
            // a connect or discovery still waiting can hear of the drop.
            link.controller->disconnect(&root);
            link.controller->disconnectFromDevice();
            link.controller->deleteLater();
        }
    }
};

QtBleApi::QtBleApi(std::shared_ptr<PrintScheduler> scheduler)
    : m(std::make_unique<Impl>())
{
    m->scheduler = std::move(scheduler);
}

QtBleApi::~QtBleApi()
{
    // keys() returns a copy, needed because dropLink removes entries from `links` during the loop.
    // Objects waiting for deleteLater are still children of root and are deleted with it at the
    // latest.
    const QStringList ids = m->links.keys();
    for (const QString& id : ids) {
        m->dropLink(id);
    }
}

void QtBleApi::requestPermissions(BleStepDone done, QObject* context)
{
    qtBleLater(context, [done] {
        done(qtBleError(BleErrorCode::notImplemented, QStringLiteral("Qt 6.4 fragt keine Bluetooth-Berechtigung an")));
    });
}

BleAdapterState QtBleApi::adapterState()
{
    if (QBluetoothLocalDevice::allDevices().isEmpty()) {
        return BleAdapterState::unsupported;
    }
    const QBluetoothLocalDevice local;
    if (!local.isValid()) {
        return BleAdapterState::unsupported;
    }
    // Every host mode other than HostPoweredOff counts as on, whether the adapter is merely
    // connectable or also discoverable.
    return local.hostMode() == QBluetoothLocalDevice::HostPoweredOff ? BleAdapterState::poweredOff
                                                                     : BleAdapterState::poweredOn;
}

void QtBleApi::watchAdapterState(std::function<void(BleAdapterState)> changed, QObject* context)
{
    // The context owns this object, so the watch ends with the context. It reports changes only;
    // the state at the start has to be asked from adapterState.
    auto* local = new QBluetoothLocalDevice(context);
    QObject::connect(
        local, &QBluetoothLocalDevice::hostModeStateChanged, context, [changed](QBluetoothLocalDevice::HostMode mode) {
            changed(mode == QBluetoothLocalDevice::HostPoweredOff ? BleAdapterState::poweredOff
                                                                  : BleAdapterState::poweredOn);
        });
}

void QtBleApi::connectedDevices(
    const QStringList&, std::function<void(std::vector<BleAdvertisement>, std::exception_ptr)> done, QObject* context)
{
    qtBleLater(context, [done] {
        done({}, qtBleError(BleErrorCode::notImplemented, QStringLiteral("Qt 6.4 nennt keine verbundenen Geräte")));
    });
}

void QtBleApi::startScan(
    std::function<void(const BleAdvertisement&)> onResult, std::function<void(std::exception_ptr)> onError)
{
    if (!m->agent) {
        m->agent = new QBluetoothDeviceDiscoveryAgent(&m->root);
        m->agent->setLowEnergyDiscoveryTimeout(0); // until stopped
    }
    QBluetoothDeviceDiscoveryAgent* agent = m->agent;
    // The agent is reused between scans. Without this cut, handlers of an earlier scan would stay
    // connected and each device would be reported to them as well.
    agent->disconnect(&m->root);
    auto report = [this, onResult](const QBluetoothDeviceInfo& info) {
        // Tests the low energy bit, not equality, so a device that speaks both classic Bluetooth
        // and low energy passes too.
        if (!(info.coreConfigurations() & QBluetoothDeviceInfo::LowEnergyCoreConfiguration)) {
            return;
        }
        const BleAdvertisement advertisement = qtAdvertisement(info);
        // Stored before the report, so onResult can connect to this id at once. Entries stay after
        // the scan ends, and a repeated sighting replaces the older info.
        m->seen.insert(advertisement.id, info);
        onResult(advertisement);
    };
    QObject::connect(agent, &QBluetoothDeviceDiscoveryAgent::deviceDiscovered, &m->root, report);
    // Details such as the name can arrive after the first sighting, so an update is reported like
    // a new find. onResult must expect the same id several times.
    QObject::connect(agent, &QBluetoothDeviceDiscoveryAgent::deviceUpdated, &m->root,
        [report](const QBluetoothDeviceInfo& info, QBluetoothDeviceInfo::Fields) { report(info); });
    QObject::connect(agent, &QBluetoothDeviceDiscoveryAgent::errorOccurred, &m->root,
        [agent, onError](QBluetoothDeviceDiscoveryAgent::Error error) {
            onError(qtBleError(qtDiscoveryCode(error), agent->errorString()));
        });
    agent->start(QBluetoothDeviceDiscoveryAgent::LowEnergyMethod);
    // A start refused at once leaves as an exception, with the handlers cut first so that nothing
    // more is reported for this scan. onError may already have been called from within start.
    if (agent->error() != QBluetoothDeviceDiscoveryAgent::NoError) {
        const BleErrorCode code = qtDiscoveryCode(agent->error());
        const QString text = agent->errorString();
        agent->disconnect(&m->root);
        throw BlePlatformError(code, text);
    }
}

void QtBleApi::stopScan()
{
    if (m->agent && m->agent->isActive()) {
        // Cut before stopping, so neither late finds nor errors reach the caller. The agent and
        // `seen` are kept for the next scan and for connect.
        m->agent->disconnect(&m->root);
        m->agent->stop();
    }
}

void QtBleApi::connect(const QString& deviceId, std::chrono::milliseconds timeout, BleStepDone done, QObject* context)
{
    // Ends any earlier link to this device. The insert below would otherwise overwrite its entry
    // and leave the old controller running where dropLink cannot find it.
    m->dropLink(deviceId);
    QBluetoothDeviceInfo info = m->seen.value(deviceId);
    if (!info.isValid()) {
        // A printer restored from its id after a restart: its address is the id.
        const QBluetoothAddress address(deviceId);
        // Text that is no Bluetooth address gives a null address. That includes ids in UUID form,
        // so such a device has to be seen in a scan before it can be connected.
        if (address.isNull()) {
            qtBleLater(context, [done, deviceId] {
                done(qtBleError(BleErrorCode::deviceNotFound, QStringLiteral("Gerät ") + deviceId));
            });
            return;
        }
        info = QBluetoothDeviceInfo(address, QString(), 0);
        // Infos from a scan carry this flag already, since startScan keeps no others; a rebuilt
        // one has to be marked by hand.
        info.setCoreConfigurations(QBluetoothDeviceInfo::LowEnergyCoreConfiguration);
    }
    QLowEnergyController* controller = QLowEnergyController::createCentral(info, &m->root);
    // Entered before the connection stands, so disconnect can also end an attempt that is still
    // under way.
    m->links.insert(deviceId, { controller, {} });
    auto report = std::make_shared<BleStepDone>(std::move(done));
    // Success, error, disconnection and timeout compete to answer, and the first one wins. The
    // stored function is emptied before it is called, so a signal raised from inside the callback
    // finds nothing left to call.
    auto once = [report](std::exception_ptr error) {
        if (*report) {
            std::exchange(*report, nullptr)(error);
        }
    };
    QObject::connect(controller, &QLowEnergyController::connected, context, [once] { once(nullptr); });
    QObject::connect(controller, &QLowEnergyController::errorOccurred, context,
        [once, controller](QLowEnergyController::Error error) {
            once(qtBleError(qtControllerCode(error), controller->errorString()));
        });
    QObject::connect(controller, &QLowEnergyController::disconnected, context,
        [once] { once(qtBleError(BleErrorCode::deviceDisconnected, QStringLiteral("getrennt"))); });
    // The timeout only reports. The controller stays in `links` until disconnect or another
    // connect for this device drops it.
    m->scheduler->after(timeout, context,
        [once] { once(qtBleError(BleErrorCode::connectionTimeout, QStringLiteral("Verbindung zu langsam"))); });
    // Started only after the handlers are in place, so an early failure is not missed.
    controller->connectToDevice();
}

void QtBleApi::requestMtu(const QString&, int, std::function<void(int, std::exception_ptr)> done, QObject* context)
{
    qtBleLater(context,
        [done] { done(0, qtBleError(BleErrorCode::notImplemented, QStringLiteral("Qt 6.4 fragt keine MTU an"))); });
}

std::optional<int> QtBleApi::linkMtu(const QString& deviceId)
{
    const QtBleLink link = m->links.value(deviceId);
    // Qt gives -1 while no MTU is known, so values of zero or less count as none.
    if (!link.controller || link.controller->mtu() <= 0) {
        return std::nullopt;
    }
    return link.controller->mtu();
}

void QtBleApi::discoverServices(const QString& deviceId,
    std::function<void(std::vector<BleServiceInfo>, std::exception_ptr)> done, QObject* context)
{
    QPointer<QLowEnergyController> controller = m->links.value(deviceId).controller;
    if (!controller) {
        qtBleLater(context,
            [done] { done({}, qtBleError(BleErrorCode::deviceDisconnected, QStringLiteral("keine Verbindung"))); });
        return;
    }
    // State of one discovery, shared by its signal handlers. `pending` counts the services whose
    // details are still open, plus the hold of the loop that asks for them.
    struct Discovery {
        std::function<void(std::vector<BleServiceInfo>, std::exception_ptr)> done;
        std::vector<QPointer<QLowEnergyService>> services;
        int pending = 0;
    };
    auto run = std::make_shared<Discovery>();
    run->done = std::move(done);
    // Answers at most once. An error yields an empty list; otherwise each service object that
    // still exists is listed, with the characteristics known by then.
    auto finish = [run](std::exception_ptr error) {
        if (!run->done) {
            return;
        }
        std::vector<BleServiceInfo> infos;
        if (!error) {
            for (const QPointer<QLowEnergyService>& service : run->services) {
                if (!service) {
                    continue;
                }
                BleServiceInfo info { qtUuidText(service->serviceUuid()), {} };
                for (const QLowEnergyCharacteristic& c : service->characteristics()) {
                    const auto properties = c.properties();
                    info.characteristics.push_back(
                        { qtUuidText(c.uuid()), properties.testFlag(QLowEnergyCharacteristic::Write),
                            properties.testFlag(QLowEnergyCharacteristic::WriteNoResponse) });
                }
                infos.push_back(std::move(info));
            }
        }
        std::exchange(run->done, nullptr)(std::move(infos), error);
    };
    // The handler can use this raw pointer because the controller that signals it is a child of
    // impl->root and cannot outlive Impl.
    Impl* impl = m.get();
    QObject::connect(controller, &QLowEnergyController::errorOccurred, context,
        [finish, controller](QLowEnergyController::Error error) {
            finish(qtBleError(qtControllerCode(error), controller ? controller->errorString() : QString()));
        });
    QObject::connect(controller, &QLowEnergyController::disconnected, context,
        [finish] { finish(qtBleError(BleErrorCode::deviceDisconnected, QStringLiteral("getrennt"))); });
    QObject::connect(controller, &QLowEnergyController::discoveryFinished, context,
        [impl, deviceId, controller, run, finish, context] {
            if (!controller) {
                return;
            }
            // The loop holds one count itself, so that a service settling at once cannot end
            // the discovery before the others are asked.
            ++run->pending;
            for (const QBluetoothUuid& uuid : controller->services()) {
                QLowEnergyService* service = controller->createServiceObject(uuid, &impl->root);
                if (!service) {
                    continue;
                }
                impl->links[deviceId].services.insert(qtUuidText(uuid), service);
                run->services.push_back(service);
                ++run->pending;
                // One service may signal both an error and a final state; the flag makes it lower
                // the count only once.
                auto once = std::make_shared<bool>(false);
                auto settled = [run, finish, once] {
                    if (std::exchange(*once, true)) {
                        return;
                    }
                    // With two services the count rises from 1 to 3, the end of the loop lowers it
                    // to 2, and the second service to settle brings 0 and finishes. A service
                    // settling inside the loop only takes it from 2 to 1.
                    if (--run->pending == 0) {
                        finish(nullptr);
                    }
                };
                QObject::connect(service, &QLowEnergyService::stateChanged, context,
                    [settled](QLowEnergyService::ServiceState state) {
                        if (state == QLowEnergyService::RemoteServiceDiscovered
                            || state == QLowEnergyService::InvalidService) {
                            settled();
                        }
                    });
                // A service whose details fail is left without characteristics.
                QObject::connect(service, &QLowEnergyService::errorOccurred, context,
                    [settled](QLowEnergyService::ServiceError) { settled(); });
                // Only UUIDs and properties are reported, so the characteristics' values are not
                // read from the device.
                service->discoverDetails(QLowEnergyService::SkipValueDiscovery);
            }
            // Releases the loop's own count. With no services it falls from 1 to 0 here, and the
            // discovery ends with an empty list.
            if (--run->pending == 0) {
                finish(nullptr);
            }
        });
    controller->discoverServices();
}

void QtBleApi::write(const QString& deviceId, const QString& service, const QString& characteristic,
    const QByteArray& bytes, bool withoutResponse, BleStepDone done, QObject* context)
{
    QPointer<QLowEnergyService> target = m->links.value(deviceId).services.value(service.toLower());
    if (!target) {
        qtBleLater(context, [done, service] { done(qtBleError(BleErrorCode::serviceNotFound, service)); });
        return;
    }
    const QLowEnergyCharacteristic c = target->characteristic(QBluetoothUuid(characteristic));
    if (!c.isValid()) {
        qtBleLater(context,
            [done, characteristic] { done(qtBleError(BleErrorCode::characteristicNotFound, characteristic)); });
        return;
    }
    // On this path a null error means that the bytes were handed to Qt, not that the printer
    // received them.
    if (withoutResponse) {
        target->writeCharacteristic(c, bytes, QLowEnergyService::WriteWithoutResponse);
        // No acknowledgement comes; the caller paces the chunks.
        qtBleLater(context, [done] { done(nullptr); });
        return;
    }
    // The answers of this one write go to an object of its own, gone with the answer.
    auto* receiver = new QObject(context);
    auto report = std::make_shared<BleStepDone>(std::move(done));
    auto once = [report, receiver](std::exception_ptr error) {
        if (*report) {
            // deleteLater, because this can run inside a signal being delivered to the receiver.
            // Until it is gone, further signals find the report empty.
            receiver->deleteLater();
            std::exchange(*report, nullptr)(error);
        }
    };
    const QBluetoothUuid uuid = c.uuid();
    QObject::connect(target, &QLowEnergyService::characteristicWritten, receiver,
        [once, uuid](const QLowEnergyCharacteristic& written, const QByteArray&) {
            // The signal is raised for every characteristic of the service, so others are filtered
            // out. Two open writes to the same characteristic would both be answered by the first
            // acknowledgement; callers have to wait for one answer before the next write.
            if (written.uuid() == uuid) {
                once(nullptr);
            }
        });
    QObject::connect(target, &QLowEnergyService::errorOccurred, receiver, [once](QLowEnergyService::ServiceError) {
        once(qtBleError(BleErrorCode::writeFailed, QStringLiteral("Schreiben abgelehnt")));
    });
    // A link that drops mid-write answers neither way; the service then becomes invalid.
    QObject::connect(target, &QLowEnergyService::stateChanged, receiver, [once](QLowEnergyService::ServiceState state) {
        if (state == QLowEnergyService::InvalidService) {
            once(qtBleError(BleErrorCode::deviceDisconnected, QStringLiteral("Verbindung verloren")));
        }
    });
    // Sent after the handlers are connected, so a refusal raised during this call is heard too.
    target->writeCharacteristic(c, bytes, QLowEnergyService::WriteWithResponse);
}

void QtBleApi::disconnect(const QString& deviceId)
{
    m->dropLink(deviceId);
}

std::shared_ptr<PlatformBleApi> makeQtBleApi()
{
    // The scheduler supplies the timer behind connect's timeout.
    return std::make_shared<QtBleApi>(qtPrintScheduler());
}

} // namespace tarlex::printing
