#pragma once

// Documents are built from plain data records, never from database rows: the loader reads
// what one document needs through the repositories and turns it into those records.

#include "core/receipt/model.h"
#include "core/receipt/receipt_input.h"
#include "data/db/generated/store_tables.g.h"
#include "platform/printing/payslip_blocks.h"
#include "platform/printing/shift_report_blocks.h"
#include "platform/printing/statement_blocks.h"
#include "platform/printing/ticket_blocks.h"

#include <QString>

#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace tarlex {

class AppDatabase;
class Database;
class SchemaTables;
class CurrencyRepository;
class CustomerRepository;
class EmployeeRepository;
class OrderRepository;
class PayrollRepository;
class ShiftRepository;
class StoreRepository;
class TableBillRepository;

// What a receipt is built from; every copy of one receipt shows the same data.
struct ReceiptSource {
    BuildReceiptInput input; // copy flag false
    bool paidCash = false; // a payment's method key is "cash" or begins with "cash_"

    ReceiptDoc build(bool copy) const;
};

// A payment method that took cash from the customer.
bool isCashMethod(const QString& methodKey);

// The zone that printed times are read in: the store's own, or the default store zone while
// the store has none.
QString printTimeZone(const std::optional<StoreRow>& store);

// One ticket for one kitchen station, as the till's kitchen actions hand it over.
struct StationPrintJob {
    QString stationId;
    printing::StationTicketData data;
};

struct ReceiptUnit {
    QString key;
    std::optional<QString> name; // the store unit's own name; none for a built-in unit

    friend bool operator==(const ReceiptUnit&, const ReceiptUnit&) = default;
};

// The two receipt look-ups over product ids from the order's lines (empty ids are skipped,
// duplicates count once). Every id is a bound parameter: ids of synced orders come from
// other devices.
// Both read `db`, the program's connection or a worker's.
std::map<QString, ReceiptUnit> receiptUnits(
    AppDatabase& database, const std::vector<std::optional<QString>>& productIds);
std::map<QString, ReceiptUnit> receiptUnits(Database& db, const std::vector<std::optional<QString>>& productIds);
// A product priced above 0 in a currency other than the order's: the first such currency
// by code.
std::map<QString, QString> foreignPriceCurrencies(
    AppDatabase& database, const std::vector<std::optional<QString>>& productIds, const QString& orderCurrency);
std::map<QString, QString> foreignPriceCurrencies(
    Database& db, const std::vector<std::optional<QString>>& productIds, const QString& orderCurrency);

struct OrderDetail;

// All that a receipt reads of the file for one order, read together on one connection: on a
// worker's, so that the till's print after a sale holds the interface thread for none of it.
struct ReceiptReads {
    std::optional<StoreRow> store;
    std::vector<CurrencyRow> currencies; // every currency row, registered where the receipt is made
    std::shared_ptr<const OrderDetail> detail; // none when no order has the id
    std::optional<QString> cashierName;
    std::optional<QString> terminalName;
    std::optional<QString> customerName;
    std::map<QString, QString> foreignPriceCurrencies;
    std::map<QString, ReceiptUnit> units;
    bool demo = false;
};

// The reads of the order `orderId` on `db`, the program's connection or a worker's; `tables`
// names the tables. Throws what the file throws.
ReceiptReads readReceipt(Database& db, const SchemaTables& tables, const QString& orderId);
// The same around an order already read (a table's merged bill).
ReceiptReads readReceiptAround(Database& db, const SchemaTables& tables, std::optional<OrderDetail> detail);
// The reads of a table's whole open bill as one receipt: the lines and amounts of all its open
// orders in the first order's currency, without payments. No order when the table has no open
// bill.
ReceiptReads readTableBillReceipt(Database& db, const SchemaTables& tables, const QString& tableId);

// What a kitchen ticket reads: the store, for the printer's language and paper, and the round.
struct KitchenTicketReads {
    std::optional<StoreRow> store;
    std::optional<printing::KitchenTicketData> ticket; // none without an open bill or for a round without items
};
KitchenTicketReads readKitchenTicket(
    Database& db, const SchemaTables& tables, const QString& tableId, const QString& roundId);

// The receipt made from `reads` in `languageCode` for a roll of `widthMm`; none when the order
// or the store is missing. Registers the currencies read, as every print does: on the thread
// that prints.
std::optional<ReceiptSource> receiptFromReads(const ReceiptReads& reads, const QString& languageCode, int widthMm);

// The store, order, lines and payments of a receipt as the order was booked, the same for a
// printed receipt and one shown on screen; the caller adds the people, the language and the
// currency digits.
void fillReceiptFromOrder(BuildReceiptInput& input, const StoreRow& store, int paperMm, const OrderDetail& detail,
    const std::map<QString, QString>& foreignPriceCurrencies, const std::map<QString, ReceiptUnit>& units);

// What a shift report, a statement, a payslip, a station's ticket or the test page reads around
// its own data: the store, for the printer's language and paper, and every currency row, to be
// registered on the thread that prints.
struct StoreReads {
    std::optional<StoreRow> store;
    std::vector<CurrencyRow> currencies;
};
StoreReads readStoreReads(Database& db, const SchemaTables& tables);

// Registers each currency row the currency table does not know yet, on the thread that prints,
// and answers the minor digits of each.
std::map<QString, int> registerCurrencyRows(const std::vector<CurrencyRow>& rows);

// A document's data with what it reads around it; no data when what it is of or the store is
// missing.
template <class Data> struct DocumentReads {
    StoreReads around;
    std::optional<Data> data;
};
using ShiftReportReads = DocumentReads<printing::ShiftReportData>;
using StatementReads = DocumentReads<printing::StatementData>;
using PayslipReads = DocumentReads<printing::PayslipData>;

// The reads of one document on `db`, the program's connection or a worker's, so that a print
// holds the screens' thread for none of them; `tables` names the tables. Throw what the file
// throws. An open shift's count lines are its expected cash as of the read; a closed one's the
// stored counts.
ShiftReportReads readShiftReport(Database& db, const SchemaTables& tables, const QString& shiftId);
// The customer's ledger as of `asOf`.
StatementReads readStatement(
    Database& db, const SchemaTables& tables, const QString& customerId, const QDateTime& asOf);
// None also when the payout's employee is missing.
PayslipReads readPayslip(Database& db, const SchemaTables& tables, const QString& payoutId);

class PrintDataLoader {
public:
    // The table bill, payroll and employee repositories may be absent; kitchen tickets and
    // payslips are then never found, and so are shift reports without a shift repository.
    PrintDataLoader(std::shared_ptr<AppDatabase> database, std::shared_ptr<StoreRepository> stores,
        std::shared_ptr<CurrencyRepository> currencies, std::shared_ptr<OrderRepository> orders,
        std::shared_ptr<CustomerRepository> customers, std::shared_ptr<TableBillRepository> tableBills,
        std::shared_ptr<ShiftRepository> shifts = nullptr, std::shared_ptr<PayrollRepository> payroll = nullptr,
        std::shared_ptr<EmployeeRepository> employees = nullptr);

    std::optional<StoreRow> currentStore() const;
    // None when the order or the store is missing.
    std::optional<ReceiptSource> receipt(const QString& orderId, const QString& languageCode, int widthMm) const;
    // The whole open bill of a table as one receipt: the lines and amounts of all its open
    // orders in the first order's currency, without payments. None without a table bill
    // repository, an open bill or the store.
    std::optional<ReceiptSource> tableBillReceipt(
        const QString& tableId, const QString& languageCode, int widthMm) const;
    // None without a table bill repository, without an open bill, or for a round without items.
    std::optional<printing::KitchenTicketData> kitchenTicket(const QString& tableId, const QString& roundId) const;
    // None when the shift or the store is missing. An open shift's count lines are its expected
    // cash as of now; a closed one's are the stored counts.
    std::optional<printing::ShiftReportData> shiftReport(const QString& shiftId) const;
    // None when the customer or the store is missing.
    std::optional<printing::StatementData> statement(const QString& customerId, const QDateTime& asOf) const;
    // None without the payroll and employee repositories, or when the payout, its employee or the store is missing.
    std::optional<printing::PayslipData> payslip(const QString& payoutId) const;
    // Registers each store currency the currency table does not know yet, and answers the
    // minor digits of every store currency.
    std::map<QString, int> registerCurrencies() const;
    // The device runs the demo ("appMode" is "demo").
    bool demo() const;

    TableBillRepository* tableBills() const { return m_tableBills.get(); }
    // Whether shift reports, and payslips, can be found at all.
    bool readsShifts() const { return m_shifts != nullptr; }
    bool readsPayroll() const { return m_payroll && m_employees; }

    // Runs `work` once on a worker's connection to the program's file, in one read transaction,
    // then `done` on the interface thread with what `work` threw, if anything. Where no worker
    // can read the file (a database in memory) `work` runs on the program's connection, and
    // `done` before this returns. Once the handle returned is let go, nothing is answered.
    std::shared_ptr<void> readAside(std::function<void(Database& db, const SchemaTables& tables)> work,
        std::function<void(std::exception_ptr error)> done) const;

private:
    std::shared_ptr<AppDatabase> m_database;
    std::shared_ptr<StoreRepository> m_stores;
    std::shared_ptr<CurrencyRepository> m_currencies;
    std::shared_ptr<OrderRepository> m_orders;
    std::shared_ptr<CustomerRepository> m_customers;
    std::shared_ptr<TableBillRepository> m_tableBills;
    std::shared_ptr<ShiftRepository> m_shifts;
    std::shared_ptr<PayrollRepository> m_payroll;
    std::shared_ptr<EmployeeRepository> m_employees;
};

} // namespace tarlex
