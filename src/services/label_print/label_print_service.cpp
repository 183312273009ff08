/*
 * Turns label data into print output in two stages: a worker renders the distinct labels to
 * bitmaps, then these go out as batches of rows to a transport or as one PDF to the print backend.
 * printData runs both stages, printRendered enters at the second. From there a shared Run carries
 * items, progress and the final callback from step to step, and each step starts the next from its
 * completion callback, which keeps one print in order without blocking. A cancel is looked at
 * between steps, so a batch under way is still written.
 */
#include "services/label_print/label_print_service.h"

#include "platform/printing/labels/label_pdf.h"
#include "platform/printing/labels/label_renderer.h"
#include "platform/printing/printer_failure.h"

#include <QCoreApplication>
#include <QDebug>
#include <QHash>
#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <algorithm>
#include <climits>
#include <limits>
#include <utility>

namespace tarlex::labels {

using namespace printing;

namespace {

// Bounds what still comes out after a cancel, which takes hold only between batches: 25 rows go
// out as 10, 10 and 5.
constexpr size_t kRowsPerJob = 10;
const QString kJobName = QStringLiteral("TARLEX");
const QString kPdfFileName = QStringLiteral("tarlex-labels.pdf");

void logFailure(const QString& prefix, const std::exception_ptr& error)
{
    qDebug().noquote() << prefix + errorText(error) + QLatin1Char('\n');
}

PrintResult failedOf(const std::exception_ptr& error)
{
    return PrintResult::failedWith(printerFailureOf(error));
}

// Hands a progress step from any thread to the application's thread; dropped when the
// service has gone meanwhile.
void postProgress(
    const QPointer<QObject>& guard, const LabelProgressCallback& onProgress, const LabelProgress& progress)
{
    if (!onProgress || !QCoreApplication::instance()) {
        return;
    }
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [guard, onProgress, progress] {
            // Asked at delivery and not when posting, since the service can be destroyed while the
            // call waits in the queue.
            if (guard) {
                onProgress(progress);
            }
        },
        Qt::QueuedConnection);
}

// Summed in 64 bits and capped at the int maximum, so that large counts do not overflow. Negative
// copies count as zero: 3, -1 and 2 give 5.
int totalCopies(const std::vector<JobItem>& items)
{
    long long total = 0;
    for (const JobItem& item : items) {
        total += std::max(0, item.copies);
    }
    return static_cast<int>(std::min<long long>(total, std::numeric_limits<int>::max()));
}

// Written by the worker and read by printData's completion callback. After an error or a cancel
// the lists may be half filled, and the callback then leaves them unused.
struct Rendering {
    std::vector<JobItem> items;
    std::vector<QString> unprintableIds;
    std::exception_ptr error;
    bool cancelled = false;
};

// Renders each distinct label once, in entry order; checks for a cancel before each label.
void renderEntries(const std::vector<LabelPrintEntry>& entries, const LabelSettings& settings, const LabelPrintJob& job,
    Rendering& out, const std::function<void(int done, int total)>& step)
{
    long long total = 0;
    for (const LabelPrintEntry& entry : entries) {
        total += std::max(0, entry.copies);
    }
    struct Done {
        LabelBitmap bitmap;
        bool dropped = false;
    };
    QHash<QString, Done> rendered;
    long long done = 0;
    for (const LabelPrintEntry& entry : entries) {
        // An entry without copies is neither rendered nor reported as unprintable, and adds
        // nothing to the total.
        if (entry.copies < 1) {
            continue;
        }
        if (job.cancelled()) {
            out.cancelled = true;
            return;
        }
        // Entries with equal keys share one bitmap but stay items of their own. With 2 and 3
        // copies of the same label it is drawn once, and the steps report 2 of 5, then 5 of 5.
        const QString key = entry.data.key();
        auto found = rendered.find(key);
        if (found == rendered.end()) {
            RenderedLabel label = renderLabel(settings, entry.data);
            found = rendered.insert(
                key, { std::make_shared<const MonoBitmap>(std::move(label.bitmap)), label.barcodeDropped });
        }
        // Asked for each entry, not for each rendering, so two products that share a label are
        // both listed. The label is still added to the items and printed.
        if (found->dropped) {
            out.unprintableIds.push_back(entry.productId);
        }
        out.items.push_back({ key, found->bitmap, entry.copies });
        done += entry.copies;
        step(static_cast<int>(std::min(done, total)), static_cast<int>(std::min<long long>(total, INT_MAX)));
    }
}

} // namespace

// The state of one print from startRendered on. The callbacks of each step hold it by shared
// pointer, so it lives until the last of them is gone.
struct LabelPrintService::Run {
    std::shared_ptr<LabelPrintJob> job;
    LabelSettings settings;
    std::vector<JobItem> items;
    std::vector<JobRow> rows;
    LabelProgressCallback onProgress;
    TransportPtr via;
    int total = 0;
    // Labels sent so far, counted by full rows, so it can pass `total`; progress is capped when
    // reported.
    long long sent = 0;
    LabelOutcomeDone done;
    QPointer<QObject> context;

    void progress(int done, int all) const
    {
        if (onProgress) {
            onProgress({ LabelPrintPhase::sending, done, all });
        }
    }
    // Answers at once, for use in completion callbacks. Where the caller's own call may still be
    // on the stack, finishLater is the one to use.
    void finish(PrintResult result) const
    {
        if (done) {
            done(result);
        }
    }
    // The result on a later turn of the event loop, never inside the caller's call.
    void finishLater(PrintResult result) const
    {
        // The callback and the result are copied, so the queued call does not need the run itself.
        QMetaObject::invokeMethod(
            context.data(), [done = done, result] { done ? done(result) : void(); }, Qt::QueuedConnection);
    }
    void fail(const std::exception_ptr& error) const
    {
        logFailure(QStringLiteral("Etiketten drucken fehlgeschlagen: "), error);
        finish(failedOf(error));
    }
};

LabelPrintService::LabelPrintService(Parts parts)
    : m_parts(std::move(parts))
    , m_context(std::make_unique<QObject>())
{
    // The provider leaves the worker unset and gets this default; a runner passed in the parts is
    // kept.
    if (!m_parts.worker) {
        m_parts.worker = workerPrintRunner();
    }
}

LabelPrintService::~LabelPrintService() = default;

// Returns the job before the print is done, so that the caller can cancel while labels are
// rendered or sent. Settings that fail to load are reported through the event loop, so even then
// the caller holds the job before `done` runs.
std::shared_ptr<LabelPrintJob> LabelPrintService::printData(
    std::vector<LabelPrintEntry> entries, LabelPrintOptions options, LabelResultDone done)
{
    auto job = std::make_shared<LabelPrintJob>();
    LabelSettings settings;
    try {
        settings = options.override ? *options.override : m_parts.loadSettings();
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        logFailure(QStringLiteral("Etiketten rendern fehlgeschlagen: "), error);
        QMetaObject::invokeMethod(
            m_context.get(),
            [done, error] {
                done ? done({ PrintOutcome::failed, printerFailureOf(error), {}, {} }) : void();
            },
            Qt::QueuedConnection);
        return job;
    }
    // The font database is filled on the application's thread before the worker draws.
    registerLabelFonts();
    // Shared by the two callbacks below: the first fills it on the worker, the second reads it
    // once the first has ended.
    auto out = std::make_shared<Rendering>();
    const QPointer<QObject> guard(m_context.get());
    const LabelProgressCallback onProgress = options.onProgress;
    m_parts.worker->run(
        [out, entries = std::move(entries), settings, job, guard, onProgress] {
            try {
                renderEntries(entries, settings, *job, *out, [&](int rendered, int total) {
                    postProgress(guard, onProgress, { LabelPrintPhase::rendering, rendered, total });
                });
            } catch (...) {
                out->error = std::current_exception();
            }
        },
        [this, out, job, settings, options = std::move(options), done] {
            if (out->error) {
                logFailure(QStringLiteral("Etiketten rendern fehlgeschlagen: "), out->error);
                if (done)
                    done({ PrintOutcome::failed, printerFailureOf(out->error), {}, {} });
                return;
            }
            if (out->cancelled) {
                if (done)
                    done({ PrintOutcome::cancelled, std::nullopt, {}, {} });
                return;
            }
            auto run = std::make_shared<Run>();
            run->job = job;
            run->settings = settings;
            run->items = std::move(out->items);
            run->onProgress = options.onProgress;
            run->via = options.via;
            run->context = m_context.get();
            // Adds the unprintable ids, which a plain print result does not carry. A failed print
            // reports an empty list; after a cancel while sending the ids are still passed on.
            run->done = [done, ids = std::move(out->unprintableIds)](PrintResult result) {
                if (done)
                    done({ result.outcome, result.failure,
                        result.outcome == PrintOutcome::failed ? std::vector<QString>() : ids, result.file });
            };
            startRendered(std::move(run));
        },
        m_context.get());
    return job;
}

// The second stage alone, for labels already drawn. It makes its own job and answers with the
// plain print result, without a list of unprintable ids.
std::shared_ptr<LabelPrintJob> LabelPrintService::printRendered(std::vector<JobItem> items,
    LabelProgressCallback onProgress, LabelSettings settings, TransportPtr via, LabelOutcomeDone done)
{
    auto run = std::make_shared<Run>();
    run->job = std::make_shared<LabelPrintJob>();
    run->settings = std::move(settings);
    run->items = std::move(items);
    run->onProgress = std::move(onProgress);
    run->via = std::move(via);
    run->context = m_context.get();
    run->done = std::move(done);
    std::shared_ptr<LabelPrintJob> job = run->job;
    startRendered(std::move(run));
    return job;
}

void LabelPrintService::startRendered(std::shared_ptr<Run> run)
{
    run->total = totalCopies(run->items);
    // Decided before a printer is resolved: the PDF goes through the print backend, so neither
    // `via` nor the registry is used for it.
    if (run->settings.language == LabelLanguage::pdf) {
        return sendPdf(std::move(run));
    }
    try {
        const std::optional<SavedPrinter>& printer = run->settings.printer;
        TransportPtr transport = run->via;
        // A transport given by the caller wins over the saved printer; with neither, the print
        // fails as not found.
        if (!transport && printer) {
            transport = m_parts.registry->resolve(printer->id, printer->label, printer->connection);
        }
        if (!transport) {
            return run->finishLater(PrintResult::failedWith(PrinterFailureKind::notFound));
        }
        // Planned once for the whole print. The batches are ranges of indexes into these rows, so
        // they must not change until the last batch is built.
        run->rows = planRows(run->items, run->settings.columns, gapDotsFor(run->settings));
        sendRows(std::move(run), std::move(transport), 0);
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        logFailure(QStringLiteral("Etiketten drucken fehlgeschlagen: "), error);
        run->finishLater(failedOf(error));
    }
}

// One job of at most ten rows at a time, each written before the next is built.
void LabelPrintService::sendRows(std::shared_ptr<Run> run, TransportPtr transport, size_t from)
{
    // Stands before the cancel check on purpose of order: once the last batch is written, a late
    // cancel no longer changes the result from printed to cancelled.
    if (from >= run->rows.size()) {
        return run->finishLater(PrintResult::of(PrintOutcome::printed));
    }
    if (run->job->cancelled()) {
        return run->finishLater(PrintResult::of(PrintOutcome::cancelled));
    }
    const size_t to = std::min(run->rows.size(), from + kRowsPerJob);
    // Carry the worker's outcome to the completion callback. An exception is caught on the worker
    // and raised as a failed result only there.
    auto bytes = std::make_shared<QByteArray>();
    auto error = std::make_shared<std::exception_ptr>();
    m_parts.worker->run(
        [run, from, to, bytes, error] {
            try {
                const std::vector<JobRow> batch(run->rows.begin() + static_cast<std::ptrdiff_t>(from),
                    run->rows.begin() + static_cast<std::ptrdiff_t>(to));
                *bytes = run->settings.language == LabelLanguage::escpos ? buildEscposLabelJob(run->settings, batch)
                                                                         : buildTsplJob(run->settings, batch);
            } catch (...) {
                *error = std::current_exception();
            }
        },
        [this, run, transport, from, to, bytes, error] {
            if (*error) {
                return run->fail(*error);
            }
            transport->write(
                *bytes,
                [this, run, transport, from, to](std::exception_ptr writeError) {
                    if (writeError) {
                        return run->fail(writeError);
                    }
                    long long copies = 0;
                    for (size_t i = from; i < to; ++i) {
                        copies += run->rows[i].copies;
                    }
                    // Each row counts as full, even when its last cells are empty. With 3 columns,
                    // 2 labels in one row of one copy make 3 sent, and the cap below reports 2 of
                    // 2.
                    run->sent += std::max(1, run->settings.columns) * copies;
                    run->progress(static_cast<int>(std::min<long long>(run->sent, run->total)), run->total);
                    // Started only after the write succeeded, which keeps the rows in order and
                    // ends the print at the first failed batch.
                    sendRows(run, transport, to);
                },
                m_context.get());
        },
        m_context.get());
}

void LabelPrintService::sendPdf(std::shared_ptr<Run> run)
{
    auto bitmaps = std::make_shared<std::vector<LabelBitmap>>();
    // One page cell per copy, repeating the shared bitmap and not its pixels: 2 copies of A and 1
    // of B give A, A, B.
    for (const JobItem& item : run->items) {
        bitmaps->insert(bitmaps->end(), static_cast<size_t>(std::max(0, item.copies)), item.bitmap);
    }
    // With no copies at all there is nothing to lay out, so the backend is not called and the
    // print counts as cancelled.
    if (bitmaps->empty()) {
        return run->finishLater(PrintResult::of(PrintOutcome::cancelled));
    }
    auto pdf = std::make_shared<QByteArray>();
    auto error = std::make_shared<std::exception_ptr>();
    m_parts.worker->run(
        [run, bitmaps, pdf, error] {
            try {
                *pdf = labelsToPdf(run->settings, *bitmaps);
            } catch (...) {
                *error = std::current_exception();
            }
        },
        [this, run, pdf, error] {
            if (*error) {
                return run->fail(*error);
            }
            // The last look at the job. Once the PDF is with the backend, cancelling the job has
            // no effect on it.
            if (run->job->cancelled()) {
                return run->finish(PrintResult::of(PrintOutcome::cancelled));
            }
            deliverPdf(run, *pdf);
        },
        m_context.get());
}

void LabelPrintService::deliverPdf(std::shared_ptr<Run> run, const QByteArray& pdf)
{
    const PdfPageFormat format = labelPageFormat(run->settings);
    const std::optional<SavedPrinter>& printer = run->settings.printer;
    // Without a saved printer the dialog is used, which is the way A4 coupon sheets take.
    const PrinterKind kind = printer ? printer->kind : PrinterKind::dialog;
    if (kind == PrinterKind::systemPrinter) {
        const auto choice = PdfPrinterChoice::parse(printer->id, printer->label);
        // A saved id that does not name a system printer with a queue ends as no printer; it does
        // not fall back to the dialog.
        if (!choice || choice->output() != PdfOutput::systemPrinter || !choice->url()) {
            return run->finish(PrintResult::of(PrintOutcome::noPrinter));
        }
        const QString queue = *choice->url();
        const SystemPrinter target { queue, printer->label.isEmpty() ? queue : printer->label };
        m_parts.backend->directPrintPdf(
            pdf, format, kJobName, target,
            [run](bool accepted, std::exception_ptr error) {
                if (error) {
                    return run->fail(error);
                }
                run->progress(run->total, run->total);
                // A refusal without an error is reported as a printer not found.
                run->finish(accepted ? PrintResult::of(PrintOutcome::printed)
                                     : PrintResult::failedWith(PrinterFailureKind::notFound));
            },
            m_context.get());
        return;
    }
    if (kind == PrinterKind::share) {
        m_parts.backend->sharePdf(
            pdf, kPdfFileName,
            [run](bool shared, std::exception_ptr error) {
                if (error) {
                    return run->fail(error);
                }
                // Sharing reports no sending progress, only its result; a share that did not go
                // through counts as cancelled.
                run->finish(PrintResult::of(shared ? PrintOutcome::shared : PrintOutcome::cancelled));
            },
            m_context.get());
        return;
    }
    // Reached for the dialog and for each kind not handled above. The file the backend names
    // travels on in the result, and a dialog left without printing counts as cancelled.
    m_parts.backend->layoutPdf(
        pdf, format, kJobName,
        [run](bool printed, std::exception_ptr error, const QString& file) {
            if (error) {
                return run->fail(error);
            }
            run->progress(run->total, run->total);
            run->finish(printed ? PrintResult::savedTo(file) : PrintResult::of(PrintOutcome::cancelled));
        },
        m_context.get());
}

} // namespace tarlex::labels
