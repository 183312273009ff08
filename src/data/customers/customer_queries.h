#pragma once

// The read side of the customers area: the debt book, the open charges behind the age of
// the debt, one page of a customer's ledger with running balances, one page of the customer
// list, the visit data and one page of the customers who stayed away. Each load reads the
// connection it is given, so that the heavy ones can run on a worker's connection; each
// watch re-runs its load after every committed write to the tables it reads.

#include "core/customers/customer_absence.h"
#include "core/format/datetime.h"
#include "data/customers/debt_book.h"

#include <QHashFunctions>

#include <map>

namespace tarlex {

struct TimelineEntry {
    LedgerEntryRow entry;
    int64_t balanceAfter = 0; // the balance in the entry's currency just after it

    friend bool operator==(const TimelineEntry&, const TimelineEntry&) = default;
};

// 1 for no rows, else total ÷ pageSize rounded up.
int64_t pageCount(int64_t total, int64_t pageSize);

struct LedgerPage {
    std::vector<TimelineEntry> entries; // newest first
    int64_t total = 0; // all entries of the customer, every currency
    int64_t page = 1; // after clamping
    int64_t pageSize = 25;
    std::map<QString, QString> orderNumbers; // order id -> invoice number, for this page

    int64_t pages() const { return pageCount(total, pageSize); }
    friend bool operator==(const LedgerPage&, const LedgerPage&) = default;
};

struct CustomerListQuery {
    std::optional<QString> statusId;
    QString search;
    int64_t page = 1;

    friend bool operator==(const CustomerListQuery&, const CustomerListQuery&) = default;
};
size_t qHash(const CustomerListQuery& query, size_t seed = 0) noexcept;

inline constexpr int64_t kCustomerPageSize = 50;

struct CustomerPage {
    std::vector<CustomerWithBalance> items; // zero balances included
    int64_t total = 0;
    int64_t page = 1;
    int64_t pageSize = kCustomerPageSize;

    int64_t pages() const { return pageCount(total, pageSize); }
    friend bool operator==(const CustomerPage&, const CustomerPage&) = default;
};

struct AbsentQuery {
    int64_t minDays = 0;
    std::optional<QString> search;
    int64_t page = 1;
    std::optional<QString> statusId;

    friend bool operator==(const AbsentQuery&, const AbsentQuery&) = default;
};
size_t qHash(const AbsentQuery& query, size_t seed = 0) noexcept;

struct AbsentItem {
    CustomerWithBalance customer;
    AbsentCustomer absent;

    friend bool operator==(const AbsentItem&, const AbsentItem&) = default;
};

struct AbsentPage {
    std::vector<AbsentItem> items;
    int64_t total = 0;
    int64_t page = 1;
    int64_t pageSize = kCustomerPageSize;
    bool hasLongAbsent = false; // someone away 30 store days or more, whatever the filters

    int64_t pages() const { return pageCount(total, pageSize); }
    friend bool operator==(const AbsentPage&, const AbsentPage&) = default;
};

// Per customer and currency, the sum of the entries; customers without entries are absent.
std::map<QString, Balances> balancesOn(Database& db, const std::vector<QString>& customerIds);

// The charges in `currencyCode` that the balance has not yet paid off, payments settling
// the oldest charges first, prepared with agingInput; only customers who owe in it.
OpenCharges openChargesIn(
    Database& db, const QString& currencyCode, const std::optional<QString>& customerId = std::nullopt);

DebtBook loadDebtBook(Database& db, int64_t nowMs, const QString& primaryCode, const std::optional<RateContext>& rate,
    const std::vector<QString>& debtCurrencies);
// Lets go of a book on a worker once the present turn of the event loop is over: a large
// store's book is tens of thousands of rows, and freeing them would hold the loop up.
void retireDebtBook(DebtBook book);
// Re-run on a worker after every change of customers or their ledger.
Watch<DebtBook> watchDebtBook(Database& db, int64_t nowMs, QString primaryCode, std::optional<RateContext> rate,
    std::vector<QString> debtCurrencies, WatchListener<DebtBook> listener);

// A page of at least 1 entry; pages past either end are clamped.
LedgerPage loadLedgerPage(Database& db, const QString& customerId, int64_t pageSize, int64_t page = 1);
inline constexpr int64_t kLedgerPageSize = 25;
Watch<LedgerPage> watchLedgerPage(Database& db, QString customerId, int64_t page, WatchListener<LedgerPage> listener);

CustomerPage loadCustomerPage(Database& db, const CustomerListQuery& query);
Watch<CustomerPage> watchCustomerPage(Database& db, CustomerListQuery query, WatchListener<CustomerPage> listener);

// Every live customer with its creation, its last unvoided order and its last visit in the
// ledger (a charge, payment, manual charge or cash-out not made by a sale since voided).
std::vector<CustomerVisit> loadVisitData(Database& db);

AbsentPage loadAbsentPage(Database& db, const AbsentQuery& query, int64_t nowMs, const ZoneSetting& timeZone);
// Re-run on a worker after every change of customers, orders or the ledger.
Watch<AbsentPage> watchAbsentPage(
    Database& db, AbsentQuery query, int64_t nowMs, ZoneSetting timeZone, WatchListener<AbsentPage> listener);

} // namespace tarlex
