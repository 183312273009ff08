#pragma once

// The store's customers and their debt ledger. A balance is never stored: it is the sum of
// the customer's ledger entries per currency, computed whenever it is asked for; above 0
// the customer owes the store.

#include "data/repositories/customer_models.h"
#include "data/repositories/repo_support.h"

#include <map>
#include <memory>
#include <optional>

namespace tarlex {

// The repository's reads on `db`, the program's connection or a worker's (a statement is read
// aside, so that the screens' thread holds none of it); `tables` names the tables.
// The customer, deleted or not.
std::optional<CustomerRow> readCustomer(Database& db, const SchemaTables& tables, const QString& customerId);
// Oldest first.
std::vector<LedgerEntryRow> readLedgerEntries(Database& db, const SchemaTables& tables, const QString& customerId);

class CustomerRepository {
public:
    // An entry needs the right of what it does, of the session's member: a payment that
    // lowers the debt "debt.payment.record"; debt raised without a sale (given, cash handed
    // out, or booked as a charge or payment) "customer.give"; a balance lowered without a
    // payment, a correction or an opening balance "store.settings.write"; an unknown type no
    // right at all. Nobody signed in, or a member unknown or deactivated, is refused.
    explicit CustomerRepository(
        AppDatabase& database, AppClock* clock = nullptr, const SessionActor* session = nullptr);

    QString saveCustomer(const CustomerDraft& draft);
    // Sets or (with none) clears a live customer's status.
    void setCustomerStatus(const QString& customerId, const std::optional<QString>& statusId);
    // Appends one entry for a live customer in a known currency; gives its id. The entry's
    // right is checked for `actingFor`, by default the session's member, and the entry names
    // that member whatever the draft's user is; only callers that book for the system
    // (import, demo data) pass SetupAuthority::actor(), whose entries keep the draft's user.
    QString addLedgerEntry(const LedgerEntryDraft& entry, const std::optional<Actor>& actingFor = std::nullopt);
    // A debt booked by hand ("MANUAL_CHARGE") or cash handed to the customer ("CASH_OUT",
    // referred to the drawer's shift when one is given); the amount is above 0. It is booked
    // for the session's member, who is the entry's user; `userId` is the caller's idea of
    // that member and is not recorded.
    QString giveToCustomer(int64_t amountMinor, const QString& currencyCode, const QString& customerId,
        const QString& kind, const std::optional<QString>& note, std::optional<int64_t> rateMicros,
        const std::optional<QString>& shiftId, const std::optional<QString>& userId);

    // Deleted customers included; empty for an unknown one.
    Balances balanceOf(const QString& customerId);
    // Customers without entries are absent.
    std::map<QString, Balances> balancesFor(const std::vector<QString>& customerIds);
    // Deleted customers included.
    std::optional<CustomerRow> customerById(const QString& customerId);
    // Oldest first.
    std::vector<LedgerEntryRow> ledgerEntries(const QString& customerId);

    // Live customers with their balances, by search text; `query` keeps those whose search
    // text holds every word of it.
    std::vector<CustomerWithBalance> customers(bool onlyWithDebt = false, const std::optional<QString>& query = {});

    Watch<std::vector<CustomerWithBalance>> watchCustomers(WatchListener<std::vector<CustomerWithBalance>> listener,
        bool onlyWithDebt = false, std::optional<QString> query = {});
    // One customer, deleted or not; none when there is no such row.
    Watch<std::optional<CustomerWithBalance>> watchCustomer(
        const QString& customerId, WatchListener<std::optional<CustomerWithBalance>> listener);

private:
    void requireCustomerRight(const QString& permission, const Actor& actor) const;
    void checkStatus(const std::optional<QString>& statusId);
    std::vector<CustomerWithBalance> balanceQuery(
        const std::optional<QString>& id, const std::optional<QString>& query);

    RepoContext m_ctx;
    AppDatabase& m_app;
};

} // namespace tarlex
