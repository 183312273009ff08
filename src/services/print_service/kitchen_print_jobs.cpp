#include "services/print_service/kitchen_print_jobs.h"

#include "data/repositories/table_bill_repository.h"
#include "platform/printing/print_labels.h"
#include "platform/printing/ticket_blocks.h"
#include "services/print_service/print_delivery.h"
#include "services/print_service/print_job_reader.h"

#include <QObject>
#include <QTimer>

namespace tarlex {

using namespace printing;

namespace {

const QString kKitchenFile = QStringLiteral("tarlex-kitchen.pdf");

bool isProblem(const PrintResult& result)
{
    return result.outcome != PrintOutcome::printed && result.outcome != PrintOutcome::shared;
}

} // namespace

KitchenPrintJobs::KitchenPrintJobs(
    PrintJobReader& reader, PrintDelivery& delivery, std::shared_ptr<PrintDataLoader> loader, QObject* context)
    : m_reader(reader)
    , m_delivery(delivery)
    , m_loader(std::move(loader))
    , m_context(context)
{
}

void KitchenPrintJobs::printOnKitchenPrinter(
    const QString& tableId, const QString& roundId, KitchenTicketPrinter::KitchenPrintDone done)
{
    TableBillRepository* bills = m_loader->tableBills();
    // Whether a printer holds the kitchen role is read with the round: a round sent from the
    // till holds the interface thread for none of it.
    m_reader.readLater(
        true,
        [tableId, roundId, withRound = bills != nullptr](
            Database& db, const SchemaTables& tables, PrintJobReads& reads) {
            if (withRound)
                reads.kitchen = readKitchenTicket(db, tables, tableId, roundId);
        },
        [this, bills, tableId, roundId, done](std::shared_ptr<const PrintJobReads> reads) {
            const std::optional<SavedPrinter> printer = reads->settings.value_or(PrinterSettings {}).kitchenPrinter();
            // Settings that cannot be read name no kitchen printer: the round is not printed here.
            if (!printer || reads->settingsError) {
                if (done)
                    QTimer::singleShot(0, m_context, [done] { done(std::nullopt); });
                return;
            }
            const PrintResultDone answer = [done](PrintResult result) {
                if (done)
                    done(result);
            };
            if (!bills)
                return finishPrintLater(m_context, answer, PrintResult::failedWith(PrinterFailureKind::unknown));
            guardPrintJob(m_context, answer, [&](PrintResultDone finish) {
                if (reads->error)
                    std::rethrow_exception(reads->error);
                kitchenJobFrom(*printer, reads->kitchen, bills, tableId, roundId, std::move(finish));
            });
        });
}

void KitchenPrintJobs::printKitchenTicket(const QString& tableId, const QString& roundId, PrintResultDone done)
{
    // Without a table bill repository no round is ever found; nothing is read for it.
    TableBillRepository* bills = m_loader->tableBills();
    if (!bills)
        return finishPrintLater(m_context, done, PrintResult::failedWith(PrinterFailureKind::unknown));
    // The settings, the store and the table's bill are read on a worker: a round sent to the
    // kitchen from the till holds the interface thread for none of it.
    m_reader.readLater(
        true,
        [tableId, roundId](Database& db, const SchemaTables& tables, PrintJobReads& reads) {
            reads.kitchen = readKitchenTicket(db, tables, tableId, roundId);
        },
        [this, bills, tableId, roundId, done](std::shared_ptr<const PrintJobReads> reads) {
            guardPrintJob(m_context, done, [&](PrintResultDone finish) {
                // A ticket whose printer cannot be told is not printed anywhere else.
                if (reads->settingsError)
                    std::rethrow_exception(reads->settingsError);
                if (reads->error)
                    std::rethrow_exception(reads->error);
                const PrinterSettings settings = reads->settings.value_or(PrinterSettings {});
                const SavedPrinter printer = settings.kitchenPrinter()
                    ? *settings.kitchenPrinter()
                    : settings.receiptPrinter().value_or(SavedPrinter::builtInDefault());
                kitchenJobFrom(printer, reads->kitchen, bills, tableId, roundId, std::move(finish));
            });
        });
}

void KitchenPrintJobs::kitchenJobFrom(const SavedPrinter& printer, const KitchenTicketReads& reads,
    TableBillRepository* bills, const QString& tableId, const QString& roundId, PrintResultDone done)
{
    const std::optional<StoreRow>& store = reads.store;
    if (!store || !reads.ticket)
        return finishPrintLater(m_context, done, PrintResult::failedWith(PrinterFailureKind::unknown));
    const PrintLabels labels(printLanguageOf(printer, store));

    PrintDeliveryJob delivery;
    delivery.printer = printer;
    delivery.paper = printPaperOf(printer, store);
    delivery.rtl = labels.rtl();
    delivery.documents = { kitchenTicketBlocks(*reads.ticket, labels) };
    delivery.fileName = kKitchenFile;
    delivery.title = labels.l10n().tablesKitchenTicket();
    delivery.narrow = true;
    m_delivery.deliver(std::move(delivery), [done, bills, tableId, roundId](PrintResult result) {
        // A ticket only handed to the share sheet or a preview has not reached the kitchen:
        // the round stays pending so that it is printed again.
        if (result.outcome == PrintOutcome::printed && bills) {
            try {
                bills->markKitchenDone(tableId, roundId);
            } catch (...) {
                logPrintFailure(QStringLiteral("Küche abhaken: "), std::current_exception());
            }
        }
        if (done)
            done(result);
    });
}

void KitchenPrintJobs::printStationTickets(const std::vector<StationPrintJob>& jobs, bool directOnly,
    const std::optional<QString>& defaultStationId, StationResultsDone done)
{
    // The settings and the store are read on a worker, once for all the tickets: an order sent
    // to the kitchen from the till holds the interface thread for none of it.
    m_reader.readLater(
        true,
        [](Database& db, const SchemaTables& tables, PrintJobReads& reads) {
            reads.around = readStoreReads(db, tables);
        },
        [this, jobs, directOnly, defaultStationId, done](std::shared_ptr<const PrintJobReads> reads) {
            // A store that cannot be read fails each ticket that would print, as a missing one does.
            if (reads->error)
                logPrintFailure(QStringLiteral("Drucken: "), reads->error);
            stationJob(jobs, 0, directOnly, defaultStationId, reads->settings.value_or(PrinterSettings {}),
                reads->around.store, std::make_shared<StationResults>(), done);
        });
}

void KitchenPrintJobs::stationJob(const std::vector<StationPrintJob>& jobs, size_t index, bool directOnly,
    std::optional<QString> defaultStationId, const PrinterSettings& settings, const std::optional<StoreRow>& store,
    std::shared_ptr<StationResults> results, StationResultsDone done)
{
    if (index >= jobs.size()) {
        QTimer::singleShot(0, m_context, [done, results] {
            if (done)
                done(*results);
        });
        return;
    }
    const StationPrintJob& job = jobs[index];
    // A later ticket for the same station never hides that an earlier one did not arrive.
    auto record = [results, id = job.stationId](std::optional<PrintResult> result) {
        const auto found = results->find(id);
        if (found == results->end())
            results->emplace(id, result);
        else if (!found->second || !isProblem(*found->second))
            found->second = result;
    };
    auto next = [this, jobs, index, directOnly, defaultStationId, settings, store, results, done] {
        stationJob(jobs, index + 1, directOnly, defaultStationId, settings, store, results, done);
    };

    const StationTarget target = settings.stationTarget(job.stationId, job.stationId == defaultStationId);
    if (target.off) {
        record(std::nullopt);
        return next();
    }
    if (directOnly) {
        const bool direct = target.printer
            && (target.printer->kind == PrinterKind::escPos || target.printer->kind == PrinterKind::systemPrinter
                || target.printer->kind == PrinterKind::ipp);
        if (!direct) {
            record(PrintResult::of(PrintOutcome::noPrinter));
            return next();
        }
    }
    const SavedPrinter printer = target.printer.value_or(SavedPrinter::builtInDefault());
    const StationTicketData data = job.data;
    guardPrintJob(
        m_context,
        [record, next](PrintResult result) {
            record(result);
            next();
        },
        [&](PrintResultDone finish) {
            if (!store)
                return finishPrintLater(m_context, finish, PrintResult::failedWith(PrinterFailureKind::unknown));
            const PrintLabels labels(printLanguageOf(printer, store));
            PrintDeliveryJob delivery;
            delivery.printer = printer;
            delivery.paper = printPaperOf(printer, store);
            delivery.rtl = labels.rtl();
            delivery.documents = { stationTicketBlocks(data, labels) };
            delivery.fileName = kKitchenFile;
            delivery.title = data.stationName;
            delivery.narrow = true;
            m_delivery.deliver(std::move(delivery), std::move(finish));
        });
}

} // namespace tarlex
