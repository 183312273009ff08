#pragma once

// The one way labels are printed. Each distinct label is rendered once, on a worker; then, by
// the settings' printer language, rows of labels go to the label printer's transport as TSPL
// or ESC/POS jobs of at most ten rows, or the labels become a PDF for system printing or
// sharing. Every print answers its own result, with the kind of its failure; nothing of one
// print is kept for the next.

#include "core/labels/label_data.h"
#include "platform/printing/labels/label_jobs.h"
#include "platform/printing/labels/label_settings.h"
#include "platform/printing/print_backend.h"
#include "platform/printing/print_work_runner.h"
#include "platform/printing/printer_registry.h"
#include "services/print_service/print_outcome.h"

#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QObject;

namespace tarlex::labels {

struct LabelPrintEntry {
    int copies = 1;
    LabelData data;
    QString productId; // what the entry is reported under: a product id, or a coupon code
};

struct LabelPrintResult {
    PrintOutcome outcome = PrintOutcome::failed;
    // Why this print failed; none for every other outcome and a failure of no known kind.
    std::optional<printing::PrinterFailureKind> failure;
    // The entries whose label had no room or no symbol for its barcode, in entry order; empty
    // after a failure.
    std::vector<QString> unprintableIds;
    // Printed from the dialog into this file rather than to a printer; empty otherwise.
    QString file;

    friend bool operator==(const LabelPrintResult&, const LabelPrintResult&) = default;
};

enum class LabelPrintPhase { rendering, sending };

// Labels count copies: `done` of `total` labels rendered, or sent.
struct LabelProgress {
    LabelPrintPhase phase = LabelPrintPhase::sending;
    int done = 0;
    int total = 0;

    friend bool operator==(const LabelProgress&, const LabelProgress&) = default;
};

using LabelProgressCallback = std::function<void(const LabelProgress& progress)>;
using LabelResultDone = std::function<void(LabelPrintResult result)>;
using LabelOutcomeDone = std::function<void(PrintResult result)>;

// A print under way. Cancelling stops it before its next label is rendered or its next job is
// sent; jobs sent already stay printed, and the print answers cancelled.
class LabelPrintJob {
public:
    void cancel() { m_cancelled = true; }
    bool cancelled() const { return m_cancelled; }

private:
    std::atomic<bool> m_cancelled = false;
};

struct LabelPrintOptions {
    LabelProgressCallback onProgress;
    std::optional<LabelSettings> override; // instead of the stored settings
    printing::TransportPtr via; // instead of the saved label printer
};

class LabelPrintService {
public:
    struct Parts {
        std::function<LabelSettings()> loadSettings; // the stored settings, read afresh
        std::shared_ptr<printing::PrintBackend> backend;
        std::shared_ptr<printing::PrinterRegistry> registry;
        std::shared_ptr<printing::PrintWorkRunner> worker; // Qt's pool when empty
    };

    explicit LabelPrintService(Parts parts);
    // Prints still under way are dropped without a report.
    ~LabelPrintService();
    LabelPrintService(const LabelPrintService&) = delete;
    LabelPrintService& operator=(const LabelPrintService&) = delete;

    // Renders and prints the entries (those with fewer than one copy are left out). `done`
    // runs once, on the event loop, after the call has returned.
    std::shared_ptr<LabelPrintJob> printData(
        std::vector<LabelPrintEntry> entries, LabelPrintOptions options, LabelResultDone done);

    // Prints labels rendered before.
    std::shared_ptr<LabelPrintJob> printRendered(std::vector<JobItem> items, LabelProgressCallback onProgress,
        LabelSettings settings, printing::TransportPtr via, LabelOutcomeDone done);

private:
    struct Run;
    void sendRows(std::shared_ptr<Run> run, printing::TransportPtr transport, size_t from);
    void sendPdf(std::shared_ptr<Run> run);
    void deliverPdf(std::shared_ptr<Run> run, const QByteArray& pdf);
    void startRendered(std::shared_ptr<Run> run);

    Parts m_parts;
    std::unique_ptr<QObject> m_context;
};

} // namespace tarlex::labels
