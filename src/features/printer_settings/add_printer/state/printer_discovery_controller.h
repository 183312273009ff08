#pragma once

// Every printer source of the platform searches at once when the add printer flow opens. The
// controller keeps, per source, what its last run found, whether it still searches and why it
// failed; each run is bounded to 20 seconds, and only the newest run of a source may change
// what the source shows.

#include "platform/printing/printer_failure.h"
#include "platform/printing/printer_registry.h"

#include <QObject>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tarlex::printing {
class PrintScheduler;
}

namespace tarlex::printer_settings {

// A running watch of a streaming source; destroying it cancels the watch.
using WatchHandle = std::unique_ptr<QObject>;
// Starts a watch: the complete list found so far with every event, then its end or an error.
using WatchStart = std::function<WatchHandle(std::function<void(const printing::TransportList& found)> onList,
    std::function<void(std::exception_ptr error)> onError, std::function<void()> onEnd)>;
// The watch of a streaming source, empty for a source that answers once.
using WatchOf = std::function<WatchStart(const printing::PrinterSource& source)>;

// The network and Bluetooth LE sources stream; every other source answers once.
WatchStart registryWatchOf(const printing::PrinterSource& source);

// "network", "ble", "cups", ...: the source kind as the debug log names it.
QString printerSourceKindName(printing::PrinterSourceKind kind);

class PrinterDiscoveryController final {
public:
    static constexpr std::chrono::milliseconds kSearchTimeout { 20000 };

    PrinterDiscoveryController(std::shared_ptr<printing::PrinterRegistry> registry,
        std::shared_ptr<printing::PrintScheduler> scheduler, WatchOf watchOf = registryWatchOf);
    ~PrinterDiscoveryController();
    PrinterDiscoveryController(const PrinterDiscoveryController&) = delete;
    PrinterDiscoveryController& operator=(const PrinterDiscoveryController&) = delete;

    // Runs every source side by side, in the registry's order, waiting for none of them.
    void start();
    bool anySearching() const;
    std::vector<printing::PrinterGroup> groups() const;
    // The transports of the group from all sources, in the sources' order; a transport belongs
    // to the group of its connection, and of two with one id the first wins.
    printing::TransportList entries(printing::PrinterGroup group) const;
    bool searching(printing::PrinterGroup group) const;
    // The failure of the first source of the group that has one.
    std::optional<printing::PrinterFailureKind> failure(printing::PrinterGroup group) const;
    std::shared_ptr<printing::PrinterRestorer> discoveryOf(printing::PrinterSourceKind kind) const;
    const std::shared_ptr<printing::PrinterRegistry>& registry() const { return m_registry; }

    // Called after every change; returns an id for removeListener.
    int addListener(std::function<void()> listener);
    void removeListener(int id);
    // Cancels every timer and watch; nothing is told anything afterwards.
    void dispose();
    bool disposed() const { return m_disposed; }

private:
    struct SourceState {
        printing::PrinterSource source;
        WatchStart watch;
        printing::TransportList found;
        bool isSearching = false;
        std::optional<printing::PrinterFailureKind> failureKind;
        WatchHandle subscription;
        // Cleared when the subscription is cancelled, so that nothing it still reports counts.
        std::shared_ptr<bool> live;
        std::unique_ptr<QObject> timer;
        int generation = 0;
    };

    void run(std::size_t index);
    void runStream(std::size_t index, int generation);
    void runOnce(std::size_t index, int generation);
    void finish(std::size_t index, int generation, std::optional<printing::PrinterFailureKind> kind);
    void timeout(std::size_t index, int generation);
    void failed(std::size_t index, int generation, std::exception_ptr error, bool clearFound);
    void cancelSubscription(SourceState& state, bool fromWatch = false);
    bool current(std::size_t index, int generation) const;
    void notify();

    std::shared_ptr<printing::PrinterRegistry> m_registry;
    std::shared_ptr<printing::PrintScheduler> m_scheduler;
    std::vector<SourceState> m_states;
    std::vector<std::pair<int, std::function<void()>>> m_listeners;
    int m_nextListener = 0;
    bool m_disposed = false;
    // One-shot searches report into this; it goes with the controller.
    std::unique_ptr<QObject> m_context;
};

} // namespace tarlex::printer_settings
