#pragma once

// The one seam every screen and service prints through, split by role so that each caller
// depends only on what it uses. Callers name what to print and get back what became of
// exactly that job: its outcome and, for a failure, its reason. Nothing is shared between
// jobs, so two jobs that interleave at their waits never see each other's failure.

#include "platform/printing/printer_settings.h"
#include "services/print_service/print_data_loader.h"
#include "services/print_service/print_outcome.h"

#include <QString>

#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace tarlex {

// Every report arrives on the event loop after the call has returned, never inside it.
using PrintResultDone = std::function<void(PrintResult result)>;

// A receipt that a screen has read already, off the interface thread, with the printer
// settings and the store as they stood: what a reprint needs, so that it reads nothing again.
struct ReadReceipt {
    printing::PrinterSettings settings;
    StoreRow store;
    ReceiptSource source; // the language and the paper are the printer's to set
};

class PrintService {
public:
    virtual ~PrintService() = default;
    // The order's receipt on the receipt printer: with `reprint` one copy marked as a copy,
    // else the printer's number of copies (the first not marked).
    virtual void printReceipt(const QString& orderId, bool reprint, PrintResultDone done) = 0;
    // The order's receipt once more, one copy marked as a copy, built from `read` when given:
    // the settings, the store and the order are then not read again. Without it, and in a
    // service that cannot take it, the same as printReceipt(orderId, true).
    virtual void reprintReceipt(const QString& orderId, const std::optional<ReadReceipt>& read, PrintResultDone done);
    // The order's receipt once through the system's print dialog, whatever printer is saved: the
    // way out when the receipt printer failed or none is set up. A service without a dialog
    // reports the path as unsupported.
    virtual void printReceiptThroughDialog(const QString& orderId, PrintResultDone done);
    // A table's whole open bill (every open order of the table) on the receipt printer, for
    // the guests to check before they pay: never a drawer pulse. A service that cannot print
    // bills reports a failure.
    virtual void printTableBill(const QString& tableId, PrintResultDone done);
    // The shift's report on the receipt printer (the print dialog when none is saved).
    virtual void printShiftReport(const QString& shiftId, PrintResultDone done) = 0;
    // The customer's ledger statement as of now: on a roll as pairs, on a sheet as a table.
    virtual void printCustomerStatement(const QString& customerId, PrintResultDone done) = 0;
    virtual void printTestPage(PrintResultDone done) = 0;
};

// What after-sale printing did: the receipt job when one ran, and the drawer-only job when
// the drawer was opened on its own. Both none: nothing was printed or opened.
struct AfterSaleResult {
    std::optional<PrintResult> receipt;
    std::optional<PrintResult> drawer;

    friend bool operator==(const AfterSaleResult&, const AfterSaleResult&) = default;
};
using AfterSaleDone = std::function<void(AfterSaleResult result)>;

class SaleReceiptPrinter {
public:
    virtual ~SaleReceiptPrinter() = default;
    // The automatic receipt and the cash drawer pulse as the receipt printer is set up, for
    // the order of a sale just booked.
    virtual void afterSale(const QString& orderId, AfterSaleDone done) = 0;
};

class KitchenTicketPrinter {
public:
    virtual ~KitchenTicketPrinter() = default;
    // One round of a table bill on the kitchen printer (the receipt printer when none). Only a
    // ticket that reached a printer marks the round as printed in the kitchen.
    virtual void printKitchenTicket(const QString& tableId, const QString& roundId, PrintResultDone done) = 0;
    // A printer holds the kitchen role; false when the settings cannot be read.
    virtual bool hasKitchenPrinter() = 0;
    // The round's ticket as printKitchenTicket prints it, but only on a printer that holds the
    // kitchen role: none, and nothing printed, when no printer does or the settings cannot be
    // read. The service reads the settings with the round, off the interface thread; the one
    // here asks hasKitchenPrinter first.
    using KitchenPrintDone = std::function<void(std::optional<PrintResult> result)>;
    virtual void printOnKitchenPrinter(const QString& tableId, const QString& roundId, KitchenPrintDone done);
};

// Station id -> what became of its tickets; none for a station whose printing is off.
using StationResults = std::map<QString, std::optional<PrintResult>>;
using StationResultsDone = std::function<void(StationResults results)>;

class StationTicketPrinter {
public:
    virtual ~StationTicketPrinter() = default;
    // One ticket per job, in order, each on its station's printer; one failing station does not
    // stop the others. With `directOnly` nothing that needs the dialog or the share sheet is
    // opened. Several jobs for one station answer the first that did not reach its printer, else
    // the last.
    virtual void printStationTickets(const std::vector<StationPrintJob>& jobs, bool directOnly,
        const std::optional<QString>& defaultStationId, StationResultsDone done)
        = 0;
};

class PayslipPrinter {
public:
    virtual ~PayslipPrinter() = default;
    // The slip of a salary payout on the receipt printer (the print dialog when none is saved).
    virtual void printPayslip(const QString& payoutId, PrintResultDone done) = 0;
};

// Whether to print the receipt now and whether to send the drawer pulse.
struct AfterSalePlan {
    bool print = false;
    bool kickDrawer = false;

    friend bool operator==(const AfterSalePlan&, const AfterSalePlan&) = default;
    // "AfterSalePlan(print: true, kickDrawer: false)"
    QString toString() const;
};
size_t qHash(const AfterSalePlan& plan, size_t seed = 0) noexcept;

// Print when the printer prints automatically; pulse only for a sale that took cash on a
// raster receipt printer whose drawer is switched on.
AfterSalePlan planAfterSale(const printing::SavedPrinter& printer, bool tookCash);

} // namespace tarlex
