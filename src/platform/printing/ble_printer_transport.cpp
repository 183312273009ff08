/*
 * Prints to a Bluetooth LE printer and finds such printers by scanning. A print is a chain of
 * callbacks over one shared BleWriteJob: ensureReady, connect, pick the characteristic, then
 * writeNextChunk coming back to itself until the chunks run out; success and failure both report
 * through finish. The discovery also waits for the central first, then turns the scan's lists into
 * transports, and discover is a watch whose latest list is kept until it ends. Destroying a
 * print's guard closes its link; destroying a watch's handle stops its scan.
 */
#include "platform/printing/ble_printer_transport.h"

#include "platform/printing/printer_failure.h"

#include <QPointer>

#include <utility>

namespace tarlex::printing {

namespace {

// One print on one device: ready, connect, pick the characteristic, write every chunk in order.
struct BleWriteJob {
    std::shared_ptr<BleCentral> central;
    std::shared_ptr<PrintScheduler> scheduler;
    QString deviceId;
    QByteArray bytes;
    PrintDone done;
    // Null once the caller's context has gone and taken the guard with it, hence the check in
    // finish.
    QPointer<BleJobGuard> guard;
    std::shared_ptr<BleSession> session;
    BleWritable target;
    bool withoutResponse = false;
    std::vector<QByteArray> chunks;
    // Index of the chunk being written; it moves on only after that chunk's write reported no
    // error.
    std::size_t next = 0;
    bool finished = false;

    // The one place that reports. More than one path can lead here for the same job, such as a
    // write that calls back with an error and then throws, so the first call wins and later ones
    // return at once.
    void finish(std::exception_ptr error)
    {
        if (finished) {
            return;
        }
        // Set before the calls below, so that a callback they trigger finds the job closed.
        finished = true;
        if (session) {
            // Emptied as it is closed: the guard's abandon action looks at the same field and must
            // not disconnect a second time.
            std::exchange(session, nullptr)->disconnect();
        }
        if (guard) {
            guard->release();
        }
        if (done) {
            // Taken out of the job before the call, so that step callbacks still holding the job
            // do not keep alive what the caller's callback captured.
            std::exchange(done, nullptr)(
                error ? std::make_exception_ptr(asPrinterException(error, PrinterFailureKind::notFound)) : nullptr);
        }
    }
};

// Sends one chunk and is called again from its callback, so chunks go out one after another. 500
// bytes cut at 244 make writes of 244, 244 and 12 bytes; without response that adds three pauses
// of 8 ms and then the settling pause of 600 ms before the link closes.
void writeNextChunk(const std::shared_ptr<BleWriteJob>& job)
{
    if (job->finished) {
        return;
    }
    // An empty job arrives here at once: it has no chunks and ends without a write or a settling
    // pause.
    if (job->next == job->chunks.size()) {
        if (job->withoutResponse && !job->chunks.empty()) {
            // Without acknowledgements the printer may still hold data in its buffer when
            // the link drops: give it time to take the rest.
            job->scheduler->after(BlePrinterTransport::kSettlePause, job->guard, [job] { job->finish(nullptr); });
        } else {
            job->finish(nullptr);
        }
        return;
    }
    const QByteArray& chunk = job->chunks[job->next];
    // A write can fail on the spot as well as through its callback; both end in finish.
    try {
        job->session->write(
            job->target, chunk, job->withoutResponse,
            [job](std::exception_ptr error) {
                if (error) {
                    job->finish(error);
                    return;
                }
                ++job->next;
                // Without a response nothing tells whether the printer has taken the chunk, so a
                // short pause spaces the writes; with one, the answer itself sets the pace.
                if (job->withoutResponse) {
                    job->scheduler->after(BlePrinterTransport::kChunkPause, job->guard, [job] { writeNextChunk(job); });
                } else {
                    writeNextChunk(job);
                }
            },
            job->guard);
    } catch (...) {
        job->finish(std::current_exception());
    }
}

void writeOnSession(const std::shared_ptr<BleWriteJob>& job)
{
    const std::optional<BleWritable> target = pickPrinterCharacteristic(job->session->writables());
    if (!target) {
        job->finish(std::make_exception_ptr(
            PrinterException(PrinterFailureKind::rejected, QStringLiteral("keine beschreibbare Eigenschaft"))));
        return;
    }
    job->target = *target;
    // A characteristic that offers both kinds of write is written without response.
    job->withoutResponse = target->canWriteWithoutResponse;
    // The MTU belongs to this link, so the job can be cut only now that the link is open.
    job->chunks = bleChunks(job->bytes, bleChunkSize(job->session->mtu()));
    writeNextChunk(job);
}

} // namespace

BlePrinterTransport::BlePrinterTransport(QString deviceId, QString label, std::shared_ptr<BleCentral> central,
    bool isLikelyPrinter, std::shared_ptr<PrintScheduler> scheduler)
    : m_deviceId(std::move(deviceId))
    , m_label(std::move(label))
    , m_central(std::move(central))
    , m_isLikelyPrinter(isLikelyPrinter)
    , m_scheduler(std::move(scheduler))
{
}

void BlePrinterTransport::write(const QByteArray& bytes, PrintDone done, QObject* context) const
{
    // Once this method returns, the pending callbacks hold the job, so it lives as long as a step
    // is outstanding. A new one per call keeps prints on the same transport apart.
    auto job = std::make_shared<BleWriteJob>();
    job->central = m_central;
    job->scheduler = m_scheduler;
    job->deviceId = m_deviceId;
    job->bytes = bytes;
    job->done = std::move(done);
    // A caller that goes mid-job still leaves the link closed.
    std::weak_ptr<BleWriteJob> weak = job;
    // Weak, so that the guard does not keep the job and its bytes alive. The action closes the
    // link but does not call done, because the caller is on its way out.
    job->guard = new BleJobGuard(context, [weak] {
        if (const auto abandoned = weak.lock(); abandoned && abandoned->session) {
            std::exchange(abandoned->session, nullptr)->disconnect();
        }
    });
    try {
        m_central->ensureReady(
            [job](std::exception_ptr error) {
                if (error) {
                    job->finish(error);
                    return;
                }
                // This callback may run after write() has returned, when the outer try no longer
                // covers it, so connect needs its own.
                try {
                    job->central->connect(
                        job->deviceId, kConnectTimeout,
                        [job](std::shared_ptr<BleSession> session, std::exception_ptr error) {
                            if (error || !session) {
                                job->finish(error);
                                return;
                            }
                            // Stored before anything is written: finish and the abandon action
                            // close the link they find in this field.
                            job->session = std::move(session);
                            writeOnSession(job);
                        },
                        job->guard);
                } catch (...) {
                    job->finish(std::current_exception());
                }
            },
            job->guard);
    } catch (...) {
        QPointer<BleJobGuard> guard = job->guard;
        reportLater(
            guard ? guard.data() : context, [job](std::exception_ptr error) { job->finish(error); },
            std::current_exception());
    }
}

// The flag of a scanned device also covers its advertised services, which the label cannot show: a
// "Lampe 7" with a known printer service counts as likely here, though its name alone would not.
bool isLikelyBlePrinter(const PrinterTransport& transport)
{
    if (const auto* ble = dynamic_cast<const BlePrinterTransport*>(&transport)) {
        return ble->isLikelyPrinter();
    }
    return looksLikePrinterName(transport.label());
}

BlePrinterDiscovery::BlePrinterDiscovery(std::shared_ptr<BleCentral> central, std::shared_ptr<PrintScheduler> scheduler,
    std::chrono::milliseconds scanDuration)
    : m_central(std::move(central))
    , m_scheduler(std::move(scheduler))
    , m_scanDuration(scanDuration)
{
}

namespace {

// A watch: the readiness check, then the scan it holds; destroying it stops the scan.
class BleWatchRun final : public QObject {
public:
    std::unique_ptr<QObject> scan;
};

} // namespace

std::unique_ptr<QObject> BlePrinterDiscovery::watch(std::function<void(const TransportList&)> listener,
    std::function<void(std::exception_ptr)> onError, std::function<void(std::exception_ptr)> onEnd)
{
    auto run = std::make_unique<BleWatchRun>();
    // Does not own the run, which belongs to the caller; it turns null when the caller destroys
    // the handle.
    QPointer<BleWatchRun> self(run.get());
    auto central = m_central;
    auto duration = m_scanDuration;
    // Shared by the copies of `end` below, so that onEnd runs at most once whichever copy gets
    // there first.
    auto ended = std::make_shared<std::function<void(std::exception_ptr)>>(std::move(onEnd));
    auto end = [ended](std::exception_ptr error) {
        if (*ended) {
            std::exchange(*ended, nullptr)(error);
        }
    };
    // The transports share this discovery's central and scheduler.
    auto make = [central, scheduler = m_scheduler](const BleSeen& seen) -> TransportPtr {
        return std::make_shared<const BlePrinterTransport>(
            seen.id, seen.name.trimmed(), central, looksLikePrinter(seen), scheduler);
    };
    try {
        central->ensureReady(
            [self, central, duration, listener, onError, end, make](std::exception_ptr error) {
                // The handle went while the central was getting ready: no scan is started and
                // nothing is reported.
                if (!self) {
                    return;
                }
                if (error) {
                    end(error);
                    return;
                }
                // Kept in the run, so that destroying the handle destroys the scan with it.
                self->scan = central->scan(
                    duration,
                    [listener, make](const std::vector<BleSeen>& seen) {
                        TransportList found;
                        // Devices without a name fall out here, so the listener can get an empty
                        // list although the scan saw something.
                        for (const BleSeen& device : sortForPrinters(seen)) {
                            found.push_back(make(device));
                        }
                        if (listener) {
                            listener(found);
                        }
                    },
                    onError, [end] { end(nullptr); });
            },
            run.get());
    } catch (...) {
        // The caller does not have its handle yet, so the failure goes through reportLater, tied
        // to the run, instead of straight to onEnd.
        reportLater(run.get(), end, std::make_exception_ptr(bleFailure(std::current_exception())));
    }
    return run;
}

void BlePrinterDiscovery::discover(DiscoverDone done, QObject* context)
{
    struct Run {
        // Replaced and not added to, because a watch hands over the complete list each time.
        TransportList last;
        std::unique_ptr<QObject> watch;
        bool finished = false;
    };
    auto run = std::make_shared<Run>();
    QPointer<QObject> guard(context);
    // Serves as both onError and onEnd, so the first error ends the search and drops what was
    // found so far. The callbacks hold the run and the run holds the watch; unless the watch is
    // let go here, it would stay as long as one of them does.
    auto finish = [run, done, guard](std::exception_ptr error) {
        if (run->finished) {
            return;
        }
        run->finished = true;
        // The scan may still be inside its own call: let it go on the next turn.
        if (QObject* watch = run->watch.release()) {
            watch->deleteLater();
        }
        if (guard && done) {
            done(error ? TransportList {} : run->last, error);
        }
    };
    run->watch = watch([run](const TransportList& found) { run->last = found; }, finish, finish);
    // The watch may have ended before it returned its handle. finish then found no watch to let
    // go, so that is made up for here.
    if (run->finished) {
        if (QObject* watch = run->watch.release()) {
            watch->deleteLater();
        }
    } else if (context) {
        // A context that goes first takes the scan with it.
        QObject::connect(context, &QObject::destroyed, run->watch.get(), [run] { run->watch.reset(); });
    }
}

// Takes apart what BlePrinterTransport::id() builds: "ble:AB12" gives the device id "AB12", while
// "ble:" alone or another prefix gives null. There are no advertised services to look at, so the
// label alone decides the likely flag.
TransportPtr BlePrinterDiscovery::restore(const QString& id, const QString& label) const
{
    const QString prefix = QStringLiteral("ble:");
    if (!id.startsWith(prefix) || id.size() == prefix.size()) {
        return nullptr;
    }
    return transportFor(id.mid(prefix.size()), label, looksLikePrinterName(label));
}

std::shared_ptr<const BlePrinterTransport> BlePrinterDiscovery::transportFor(
    const QString& deviceId, const QString& name, bool isLikelyPrinter) const
{
    return std::make_shared<const BlePrinterTransport>(deviceId, name, m_central, isLikelyPrinter, m_scheduler);
}

} // namespace tarlex::printing
