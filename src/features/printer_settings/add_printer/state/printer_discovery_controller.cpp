#include "features/printer_settings/add_printer/state/printer_discovery_controller.h"

#include "platform/printing/android_printers.h"
#include "platform/printing/ble_printer_transport.h"
#include "platform/printing/network_printer.h"
#include "platform/printing/print_scheduler.h"

#include <QDebug>
#include <QSet>
#include <QTimer>

#include <utility>

namespace tarlex::printer_settings {

using namespace tarlex::printing;

namespace {

// Destroying a watch's handle cancels it; from inside one of the watch's own reports it goes
// on the next turn instead, and what it still reports until then is dropped by the run's checks.
void releaseLater(WatchHandle handle)
{
    if (QObject* watch = handle.release()) {
        QTimer::singleShot(0, watch, [watch] { delete watch; });
    }
}

} // namespace

WatchStart registryWatchOf(const PrinterSource& source)
{
    if (auto network = std::dynamic_pointer_cast<NetworkPrinterDiscovery>(source.restorer)) {
        return [network](std::function<void(const TransportList&)> onList, std::function<void(std::exception_ptr)>,
                   std::function<void()> onEnd) { return network->watch(std::move(onList), std::move(onEnd)); };
    }
    if (auto ble = std::dynamic_pointer_cast<BlePrinterDiscovery>(source.restorer)) {
        return [ble](std::function<void(const TransportList&)> onList, std::function<void(std::exception_ptr)> onError,
                   std::function<void()> onEnd) {
            return ble->watch(std::move(onList), onError, [onError, onEnd](std::exception_ptr error) {
                if (error) {
                    onError(error);
                } else {
                    onEnd();
                }
            });
        };
    }
    return {};
}

QString printerSourceKindName(PrinterSourceKind kind)
{
    switch (kind) {
    case PrinterSourceKind::androidUsb:
        return QStringLiteral("androidUsb");
    case PrinterSourceKind::androidBluetooth:
        return QStringLiteral("androidBluetooth");
    case PrinterSourceKind::windowsSpooler:
        return QStringLiteral("windowsSpooler");
    case PrinterSourceKind::windowsSerial:
        return QStringLiteral("windowsSerial");
    case PrinterSourceKind::cups:
        return QStringLiteral("cups");
    case PrinterSourceKind::ble:
        return QStringLiteral("ble");
    case PrinterSourceKind::network:
        return QStringLiteral("network");
    case PrinterSourceKind::system:
        return QStringLiteral("system");
    }
    return {};
}

PrinterDiscoveryController::PrinterDiscoveryController(
    std::shared_ptr<PrinterRegistry> registry, std::shared_ptr<PrintScheduler> scheduler, WatchOf watchOf)
    : m_registry(std::move(registry))
    , m_scheduler(std::move(scheduler))
    , m_context(std::make_unique<QObject>())
{
    for (const PrinterSource& source : m_registry->sources()) {
        SourceState state;
        state.source = source;
        state.watch = watchOf ? watchOf(source) : WatchStart {};
        m_states.push_back(std::move(state));
    }
}

PrinterDiscoveryController::~PrinterDiscoveryController()
{
    dispose();
}

void PrinterDiscoveryController::start()
{
    for (std::size_t i = 0; i < m_states.size(); ++i) {
        run(i);
    }
}

void PrinterDiscoveryController::run(std::size_t index)
{
    if (m_disposed) {
        return;
    }
    SourceState& state = m_states[index];
    cancelSubscription(state);
    state.timer.reset();
    const int generation = ++state.generation;
    state.isSearching = true;
    state.failureKind.reset();
    if (state.watch) {
        state.found.clear();
    }
    notify();
    if (m_disposed) {
        return;
    }
    state.timer = std::make_unique<QObject>();
    m_scheduler->after(kSearchTimeout, state.timer.get(), [this, index, generation] { timeout(index, generation); });
    if (state.watch) {
        runStream(index, generation);
    } else {
        runOnce(index, generation);
    }
}

void PrinterDiscoveryController::runStream(std::size_t index, int generation)
{
    auto live = std::make_shared<bool>(true);
    m_states[index].live = live;
    WatchHandle handle = m_states[index].watch(
        [this, index, generation, live](const TransportList& found) {
            if (!*live || !current(index, generation)) {
                return;
            }
            m_states[index].found = found;
            m_registry->remember(found);
            notify();
        },
        [this, index, generation, live](std::exception_ptr error) {
            if (!*live) {
                return;
            }
            // The first error ends the watch.
            *live = false;
            if (current(index, generation)) {
                cancelSubscription(m_states[index], true);
            }
            failed(index, generation, error, false);
        },
        [this, index, generation, live] {
            if (!*live) {
                return;
            }
            *live = false;
            finish(index, generation, std::nullopt);
        });
    if (!*live || !current(index, generation)) {
        releaseLater(std::move(handle));
        return;
    }
    m_states[index].subscription = std::move(handle);
}

void PrinterDiscoveryController::runOnce(std::size_t index, int generation)
{
    m_states[index].source.restorer->discover(
        [this, index, generation](TransportList found, std::exception_ptr error) {
            if (error) {
                failed(index, generation, error, true);
                return;
            }
            if (!current(index, generation)) {
                return;
            }
            m_states[index].found = found;
            m_registry->remember(found);
            finish(index, generation, std::nullopt);
        },
        m_context.get());
}

void PrinterDiscoveryController::failed(std::size_t index, int generation, std::exception_ptr error, bool clearFound)
{
    qDebug().noquote() << QStringLiteral("Druckersuche ") + printerSourceKindName(m_states[index].source.kind)
            + QStringLiteral(": ") + errorText(error);
    if (!current(index, generation)) {
        return;
    }
    if (clearFound) {
        // A one-shot source that failed has nothing to show; a stream keeps what it found.
        m_states[index].found.clear();
    }
    finish(index, generation, failureKindOf(error));
}

void PrinterDiscoveryController::finish(std::size_t index, int generation, std::optional<PrinterFailureKind> kind)
{
    if (!current(index, generation)) {
        return;
    }
    SourceState& state = m_states[index];
    state.isSearching = false;
    state.failureKind = kind;
    state.timer.reset();
    notify();
}

void PrinterDiscoveryController::timeout(std::size_t index, int generation)
{
    if (!current(index, generation) || !m_states[index].isSearching) {
        return;
    }
    SourceState& state = m_states[index];
    cancelSubscription(state);
    finish(index, generation,
        state.found.empty() ? std::optional<PrinterFailureKind>(PrinterFailureKind::timeout) : std::nullopt);
}

void PrinterDiscoveryController::cancelSubscription(SourceState& state, bool fromWatch)
{
    if (state.live) {
        *state.live = false;
        state.live.reset();
    }
    if (fromWatch) {
        releaseLater(std::move(state.subscription));
    } else {
        state.subscription.reset();
    }
}

bool PrinterDiscoveryController::current(std::size_t index, int generation) const
{
    return !m_disposed && m_states[index].generation == generation;
}

bool PrinterDiscoveryController::anySearching() const
{
    for (const SourceState& state : m_states) {
        if (state.isSearching) {
            return true;
        }
    }
    return false;
}

std::vector<PrinterGroup> PrinterDiscoveryController::groups() const
{
    return m_registry->groups();
}

TransportList PrinterDiscoveryController::entries(PrinterGroup group) const
{
    TransportList result;
    QSet<QString> taken;
    for (const SourceState& state : m_states) {
        for (const TransportPtr& transport : state.found) {
            if (!transport || printerGroupOf(transport->connection()) != group) {
                continue;
            }
            const QString id = transport->id();
            if (taken.contains(id)) {
                continue;
            }
            taken.insert(id);
            result.push_back(transport);
        }
    }
    return result;
}

bool PrinterDiscoveryController::searching(PrinterGroup group) const
{
    for (const SourceState& state : m_states) {
        if (state.isSearching && printerGroupOf(state.source.kind) == group) {
            return true;
        }
    }
    return false;
}

std::optional<PrinterFailureKind> PrinterDiscoveryController::failure(PrinterGroup group) const
{
    for (const SourceState& state : m_states) {
        if (printerGroupOf(state.source.kind) == group && state.failureKind) {
            return state.failureKind;
        }
    }
    return std::nullopt;
}

std::shared_ptr<PrinterRestorer> PrinterDiscoveryController::discoveryOf(PrinterSourceKind kind) const
{
    return m_registry->sourceOf(kind);
}

int PrinterDiscoveryController::addListener(std::function<void()> listener)
{
    const int id = ++m_nextListener;
    m_listeners.emplace_back(id, std::move(listener));
    return id;
}

void PrinterDiscoveryController::removeListener(int id)
{
    std::erase_if(m_listeners, [id](const auto& entry) { return entry.first == id; });
}

void PrinterDiscoveryController::notify()
{
    if (m_disposed) {
        return;
    }
    // A listener may remove itself (or another) while being told.
    const auto listeners = m_listeners;
    for (const auto& [id, listener] : listeners) {
        if (listener) {
            listener();
        }
    }
}

void PrinterDiscoveryController::dispose()
{
    if (m_disposed) {
        return;
    }
    m_disposed = true;
    for (SourceState& state : m_states) {
        state.timer.reset();
        cancelSubscription(state);
    }
    m_context.reset();
    m_listeners.clear();
}

} // namespace tarlex::printer_settings
