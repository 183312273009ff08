#pragma once

// The tickets of a restaurant's rounds: the kitchen ticket of a round (a round that reached
// its printer is marked as printed in the kitchen; one only shared or previewed stays
// pending), and the station tickets of an order, one printer after another, each station
// answered with what became of its tickets.

#include "services/print_service/print_service.h"

#include <memory>
#include <optional>
#include <vector>

class QObject;

namespace tarlex {

class PrintDelivery;
class PrintJobReader;
class TableBillRepository;
struct KitchenTicketReads;

class KitchenPrintJobs final {
public:
    // `context` is the service's; the reader and the delivery are the service's too.
    KitchenPrintJobs(
        PrintJobReader& reader, PrintDelivery& delivery, std::shared_ptr<PrintDataLoader> loader, QObject* context);
    KitchenPrintJobs(const KitchenPrintJobs&) = delete;
    KitchenPrintJobs& operator=(const KitchenPrintJobs&) = delete;

    void printKitchenTicket(const QString& tableId, const QString& roundId, PrintResultDone done);
    void printOnKitchenPrinter(
        const QString& tableId, const QString& roundId, KitchenTicketPrinter::KitchenPrintDone done);
    void printStationTickets(const std::vector<StationPrintJob>& jobs, bool directOnly,
        const std::optional<QString>& defaultStationId, StationResultsDone done);

private:
    void kitchenJobFrom(const printing::SavedPrinter& printer, const KitchenTicketReads& reads,
        TableBillRepository* bills, const QString& tableId, const QString& roundId, PrintResultDone done);
    void stationJob(const std::vector<StationPrintJob>& jobs, size_t index, bool directOnly,
        std::optional<QString> defaultStationId, const printing::PrinterSettings& settings,
        const std::optional<StoreRow>& store, std::shared_ptr<StationResults> results, StationResultsDone done);

    PrintJobReader& m_reader;
    PrintDelivery& m_delivery;
    std::shared_ptr<PrintDataLoader> m_loader;
    QObject* m_context;
};

} // namespace tarlex
