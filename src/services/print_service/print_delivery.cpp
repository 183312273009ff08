/*
 * Turns finished print blocks into printer bytes and reports the outcome as one PrintResult.
 * deliver() splits on the printer's kind: raster printers get page bitmaps packed into one ESC/POS
 * job, the others a PDF that deliverPdf() and deliverIpp() pass to the backend or the network.
 * Drawing runs through the work runner in two closures, a draw step and a follow-up on the
 * context, which share the bytes and a stored exception through shared pointers. The draw closures
 * own their data and touch no member. Refusals found before any work starts go through
 * finishPrintLater(), while results of started work are passed on from its callback.
 */
#include "services/print_service/print_delivery.h"

#include "platform/printing/escpos.h"
#include "platform/printing/ipp_print.h"
#include "platform/printing/print_layout.h"
#include "platform/printing/printer_failure.h"

#include <QDebug>
#include <QObject>
#include <QTimer>

#include <utility>

namespace tarlex {

using namespace printing;

namespace {

// Releases a layout's pixel buffers when the scope ends, also when rendering throws.
struct DisposeLayout {
    PrintLayout& layout;
    ~DisposeLayout() { layout.dispose(); }
};

// Each page is turned into its 1-bit picture and let go before the next is rendered, so a
// long receipt in several copies holds one page image at a time.
QByteArray renderEscPos(
    const std::vector<PrintBlocks>& documents, const PageSpec& page, bool cut, int feed, bool kickDrawer, bool rtl)
{
    // Bitmaps of all documents collect here in document and then page order, so several copies
    // become one job and one write.
    std::vector<MonoBitmap> bitmaps;
    for (const PrintBlocks& blocks : documents) {
        PrintLayout layout = PrintLayout::of(blocks, page, rtl);
        // Declared after the layout, so it is destroyed first and disposes a layout that still
        // exists.
        DisposeLayout release { layout };
        for (size_t i = 0; i < layout.pages().size(); ++i) {
            QImage image = layout.renderPage(static_cast<int>(i));
            bitmaps.push_back(pageBitmap(image));
        }
    }
    return escPosJob(bitmaps, cut, feed, kickDrawer);
}

struct RenderedPdf {
    // Written by the draw step and moved out by the follow-up.
    QByteArray bytes;
    // Pixel height of the first page, from which the page format is later worked out; 0 when there
    // are no pages.
    int firstHeightPx = 0;
};

RenderedPdf renderPdf(const std::vector<PrintBlocks>& documents, const PageSpec& page, bool rtl, const QString& title)
{
    // The layouts outlive their images until the PDF is written: their drawing goes beneath
    // each page image as the PDF's text.
    std::vector<PrintLayout> layouts;
    // Must stay below `layouts`: locals are destroyed in reverse order, so the layouts are
    // disposed before their vector goes, also when a later document throws.
    struct DisposeAll {
        std::vector<PrintLayout>& layouts;
        ~DisposeAll()
        {
            for (PrintLayout& layout : layouts)
                layout.dispose();
        }
    } release { layouts };
    QList<QImage> images;
    // Maps the flat image index back to its source. Two documents of 2 and 1 pages give (0,0),
    // (0,1), (1,0), so image 2 is page 0 of layout 1.
    std::vector<std::pair<size_t, int>> pageOf; // layout and page of each image
    // Reserved up front so that growing the vector never moves layouts already rendered.
    layouts.reserve(documents.size());
    for (const PrintBlocks& blocks : documents) {
        layouts.push_back(PrintLayout::of(blocks, page, rtl));
        int index = 0;
        for (QImage& image : layouts.back().renderAll()) {
            images.push_back(std::move(image));
            pageOf.emplace_back(layouts.size() - 1, index++);
        }
    }
    RenderedPdf pdf;
    pdf.firstHeightPx = images.isEmpty() ? 0 : images.front().height();
    // The callback holds references to locals, which is enough only because they live until
    // imagesToPdf has returned the bytes.
    pdf.bytes = imagesToPdf(images, page, title, [&layouts, &pageOf](QPainter& painter, qsizetype i) {
        const auto [layout, index] = pageOf[static_cast<size_t>(i)];
        layouts[layout].paintPage(painter, index);
    });
    return pdf;
}

} // namespace

void logPrintFailure(const QString& prefix, const std::exception_ptr& error)
{
    qDebug().noquote() << prefix + errorText(error);
}

// Needs a real exception; callers pass either the one being handled or one a callback reported.
PrintResult failedPrintOf(const std::exception_ptr& error)
{
    return PrintResult::failedWith(printerFailureOf(error));
}

void finishPrintLater(QObject* context, const PrintResultDone& done, PrintResult result)
{
    // A zero timer runs on the next turn of the event loop, so a caller never hears `done` before
    // its own call has returned. Both values are copied into the closure because the caller's are
    // gone by then.
    QTimer::singleShot(0, context, [done, result] {
        if (done)
            done(result);
    });
}

void guardPrintJob(QObject* context, const PrintResultDone& done, const std::function<void(PrintResultDone)>& job)
{
    // Catches only what `job` throws before it returns; later failures must reach `done` through
    // the job's own callbacks. A job must not throw once it has arranged for `done`, or `done`
    // would hear two results.
    try {
        job(done);
    } catch (...) {
        logPrintFailure(QStringLiteral("Drucken fehlgeschlagen: "), std::current_exception());
        finishPrintLater(context, done, failedPrintOf(std::current_exception()));
    }
}

QString printLanguageOf(const SavedPrinter& printer, const std::optional<StoreRow>& store)
{
    // An empty locale counts as not set, for the printer and for the store alike.
    if (printer.locale && !printer.locale->isEmpty())
        return *printer.locale;
    if (store && !store->displayLocale.isEmpty())
        return store->displayLocale;
    return QStringLiteral("ar");
}

PaperSize printPaperOf(const SavedPrinter& printer, const std::optional<StoreRow>& store)
{
    // Without a store the width handed over is 80 mm.
    return printer.effectivePaper(store ? static_cast<int>(store->receiptWidthMm) : 80);
}

PrintDelivery::PrintDelivery(std::shared_ptr<PrintBackend> backend, std::shared_ptr<PrinterRegistry> registry,
    std::shared_ptr<PrintWorkRunner> worker, QObject* context)
    : m_backend(std::move(backend))
    , m_registry(std::move(registry))
    , m_worker(std::move(worker))
    , m_context(context)
{
}

void PrintDelivery::kickDrawer(const SavedPrinter& printer, PrintResultDone done)
{
    TransportPtr transport;
    // Resolving can throw, and here it is caught on the spot, so the failure is logged under the
    // drawer's own prefix.
    try {
        transport = m_registry->resolve(printer.id, printer.label, printer.connection);
    } catch (...) {
        logPrintFailure(QStringLiteral("Kassenlade: "), std::current_exception());
        return finishPrintLater(m_context, done, failedPrintOf(std::current_exception()));
    }
    if (!transport)
        return finishPrintLater(m_context, done, PrintResult::failedWith(PrinterFailureKind::notFound));
    // Written straight from here without the worker, since there is nothing to draw.
    transport->write(
        escPosDrawerOnlyJob(),
        [done](std::exception_ptr error) {
            if (error)
                logPrintFailure(QStringLiteral("Kassenlade: "), error);
            if (done)
                done(error ? failedPrintOf(error) : PrintResult::of(PrintOutcome::printed));
        },
        m_context);
}

std::shared_ptr<PrintWorkRunner> PrintDelivery::worker() const
{
    return m_worker ? m_worker : workerPrintRunner();
}

void PrintDelivery::deliver(PrintDeliveryJob d, PrintResultDone done)
{
    // For use inside callbacks, which already run later than deliver(), so it calls `done`
    // directly instead of queueing it again.
    auto reportError = [done](std::exception_ptr error) {
        logPrintFailure(QStringLiteral("Drucken fehlgeschlagen: "), error);
        if (done)
            done(failedPrintOf(error));
    };

    // The paper type is checked before the transport is resolved, so an A4 printer set up as a
    // raster one is refused without touching a connection.
    if (d.printer.kind == PrinterKind::escPos) {
        // Raster printers print on rolls only.
        if (d.printer.type == PrinterType::a4)
            return finishPrintLater(m_context, done, PrintResult::failedWith(PrinterFailureKind::unsupported));
        TransportPtr transport
            = d.via ? d.via : m_registry->resolve(d.printer.id, d.printer.label, d.printer.connection);
        if (!transport)
            return finishPrintLater(m_context, done, PrintResult::failedWith(PrinterFailureKind::notFound));
        // Anything but a 58 mm roll is drawn for 80 mm: an A5 choice, for example, becomes roll80.
        const PageSpec page = PageSpec::forPaper(d.paper == PaperSize::roll58 ? PaperSize::roll58 : PaperSize::roll80);
        // Drawn on a worker as a PDF is: a customer's statement of a few thousand entries took
        // about a second to draw on a roll, and a payslip longer than a frame.
        auto bytes = std::make_shared<QByteArray>();
        // An exception can't cross from the worker to the context by itself, so the draw step
        // stores it here and the follow-up looks at it before using the bytes.
        auto failure = std::make_shared<std::exception_ptr>();
        // Everything the drawing needs is moved or copied in, because `d` is gone once deliver()
        // returns.
        std::function<void()> draw
            = [bytes, failure, documents = std::move(d.documents), page, cut = d.printer.cutAfterPrint,
                  feed = d.printer.feedLines, kickDrawer = d.kickDrawer, rtl = d.rtl] {
                  try {
                      *bytes = renderEscPos(documents, page, cut, feed, kickDrawer, rtl);
                  } catch (...) {
                      *failure = std::current_exception();
                  }
              };
        std::function<void()> then = [this, transport, bytes, failure, done, reportError] {
            if (*failure)
                return reportError(*failure);
            transport->write(
                *bytes,
                [done, reportError](std::exception_ptr error) {
                    if (error)
                        return reportError(error);
                    if (done)
                        done(PrintResult::of(PrintOutcome::printed));
                },
                m_context);
        };
        worker()->run(std::move(draw), std::move(then), m_context);
        return;
    }

    PageSpec page = PageSpec::forPaper(d.paper);
    if (d.narrow)
        page = page.withColumnMm();
    // Drawn and written on a worker: a receipt's PDF takes longer than a frame to make, and the
    // print dialog's path held the till for it. The documents are the worker's from here on.
    auto pdf = std::make_shared<RenderedPdf>();
    auto failure = std::make_shared<std::exception_ptr>();
    std::vector<PrintBlocks> documents = std::move(d.documents);
    // A moved-from vector has no promised content; clearing it makes sure the job carried into the
    // follow-up holds no documents.
    d.documents.clear();
    // Must be built before the follow-up, which moves `d` away; the title and direction are copied
    // out of it here.
    std::function<void()> draw = [pdf, failure, documents = std::move(documents), page, rtl = d.rtl, title = d.title] {
        try {
            *pdf = renderPdf(documents, page, rtl, title);
        } catch (...) {
            *failure = std::current_exception();
        }
    };
    // Mutable so that `done` can be moved on; the bytes are moved out too, so this closure is good
    // for one run.
    std::function<void()> then = [this, d = std::move(d), page, pdf, failure, done, reportError]() mutable {
        if (*failure)
            return reportError(*failure);
        deliverPdf(d, std::move(pdf->bytes), pageFormatFor(page, pdf->firstHeightPx), std::move(done));
    };
    worker()->run(std::move(draw), std::move(then), m_context);
}

void PrintDelivery::deliverPdf(const PrintDeliveryJob& d, QByteArray pdf, PdfPageFormat format, PrintResultDone done)
{
    auto reportError = [done](std::exception_ptr error) {
        logPrintFailure(QStringLiteral("Drucken fehlgeschlagen: "), error);
        if (done)
            done(failedPrintOf(error));
    };

    switch (d.printer.kind) {
    case PrinterKind::dialog:
        m_backend->layoutPdf(
            pdf, format, d.title,
            [done, reportError](bool printed, std::exception_ptr error, const QString& file) {
                // An error outranks the flag. Without one, not printed means the user closed the
                // dialog, which is a cancelled print and not a failure.
                if (error)
                    return reportError(error);
                if (done)
                    done(printed ? PrintResult::savedTo(file) : PrintResult::of(PrintOutcome::cancelled));
            },
            m_context);
        return;
    case PrinterKind::systemPrinter: {
        const QString prefix = QStringLiteral("pdf:printer:");
        // The name is what follows the prefix: "pdf:printer:Office" gives "Office". An id without
        // the prefix, or with nothing after it, gives an empty name and ends as noPrinter.
        const QString name = d.printer.id.startsWith(prefix) ? d.printer.id.mid(prefix.size()) : QString();
        if (name.isEmpty())
            return finishPrintLater(m_context, done, PrintResult::of(PrintOutcome::noPrinter));
        const SystemPrinter target { name, d.printer.label.isEmpty() ? name : d.printer.label };
        m_backend->directPrintPdf(
            pdf, format, d.title, target,
            [done, reportError](bool accepted, std::exception_ptr error) {
                if (error)
                    return reportError(error);
                // A refusal without an error is reported as a printer not found.
                if (done)
                    done(accepted ? PrintResult::of(PrintOutcome::printed)
                                  : PrintResult::failedWith(PrinterFailureKind::notFound));
            },
            m_context);
        return;
    }
    case PrinterKind::share:
        m_backend->sharePdf(
            pdf, d.fileName,
            [done, reportError](bool shared, std::exception_ptr error) {
                if (error)
                    return reportError(error);
                if (done)
                    done(PrintResult::of(shared ? PrintOutcome::shared : PrintOutcome::cancelled));
            },
            m_context);
        return;
    case PrinterKind::ipp: {
        const std::optional<std::pair<QString, int>> address = PdfPrinterChoice::parseIppId(d.printer.id);
        if (!address)
            return finishPrintLater(m_context, done, PrintResult::of(PrintOutcome::noPrinter));
        // Only A5 paper asks for A5 media; every other size, rolls included, is sent as A4.
        deliverIpp(address->first, address->second, std::move(pdf), format,
            d.paper == PaperSize::a5 ? kMediaA5 : kMediaA4, d.title, std::move(done));
        return;
    }
    // deliver() handles raster printers itself and returns before making a PDF, so this case only
    // completes the switch.
    case PrinterKind::escPos:
        break;
    }
}

void PrintDelivery::deliverIpp(const QString& host, int port, QByteArray pdf, PdfPageFormat format, QString media,
    QString title, PrintResultDone done)
{
    // The last resort of both failure paths below. It keeps its own copies because it may run long
    // after this function has returned; copying a QByteArray only shares its data.
    auto toDialog = [this, pdf, format, title, done] {
        m_backend->layoutPdf(
            pdf, format, title,
            [done](bool printed, std::exception_ptr error, const QString& file) {
                PrintResult result = error ? failedPrintOf(error)
                    : printed              ? PrintResult::savedTo(file)
                                           : PrintResult::of(PrintOutcome::cancelled);
                if (error)
                    logPrintFailure(QStringLiteral("Drucken fehlgeschlagen: "), error);
                // Set for printed, cancelled and failed alike, so the caller can tell that the
                // dialog stood in for the network printer.
                result.usedDialogFallback = true;
                if (done)
                    done(result);
            },
            m_context);
    };
    sendPdfViaIpp(
        host, port, pdf, media, title,
        [this, host, port, pdf, format, title, done, toDialog](std::exception_ptr error) {
            if (!error) {
                if (done)
                    done(PrintResult::of(PrintOutcome::printed));
                return;
            }
            // Logged here because the result the caller finally gets comes from the fallback and
            // no longer carries this error.
            logPrintFailure(
                QStringLiteral("IPP ") + host + QLatin1Char(':') + QString::number(port) + QStringLiteral(": "), error);
            // Only iOS has the AirPrint step in between; other platforms go straight to the
            // dialog.
            if (m_registry->platform() != PrinterPlatform::ios)
                return toDialog();
            const SystemPrinter airPrint { PdfPrinterChoice::ippUrl(host, port), host };
            m_backend->directPrintPdf(
                pdf, format, title, airPrint,
                [host, done, toDialog](bool printed, std::exception_ptr airError) {
                    if (airError)
                        logPrintFailure(QStringLiteral("AirPrint ") + host + QStringLiteral(": "), airError);
                    // Both conditions are needed: a refusal without an error also moves on to the
                    // dialog.
                    if (printed && !airError) {
                        if (done)
                            done(PrintResult::of(PrintOutcome::printed));
                        return;
                    }
                    toDialog();
                },
                m_context);
        },
        m_context);
}

} // namespace tarlex
