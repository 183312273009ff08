#pragma once

// The store's customers and their debt ledger. A balance is never stored: it is the sum of
// the customer's ledger entries per currency, computed whenever it is asked for; above 0
// the customer owes the store.

#include "data/repositories/repo_support.h"

#include <map>
#include <memory>
#include <optional>

namespace tarlex {

// A refusal with one code: "forbidden" (the acting member's role lacks the right the
// entry needs, or nobody is acting).
class CustomerException : public RepositoryException {
public:
    explicit CustomerException(QString code)
        : RepositoryException(QStringLiteral("CustomerException"), std::move(code))
    {
    }
};

struct CustomerDraft {
    std::optional<QString> id; // none creates a new customer
    QString name;
    std::optional<QString> phone;
    std::optional<QString> address;
    int64_t creditLimitMinor = 0; // 0: no limit
    std::optional<QString> creditLimitCurrency;
    std::optional<QString> note;
    // Absent keeps the stored status (a new customer gets the default one); present none
    // clears it; a present id sets it.
    std::optional<std::optional<QString>> statusId;
};

using Balances = std::map<QString, int64_t>; // currency code -> balance in minor units

struct CustomerWithBalance {
    CustomerRow customer;
    Balances balances; // only currencies the customer has entries in
    bool hasDebt() const;
    int64_t balanceIn(const QString& currencyCode) const;
    friend bool operator==(const CustomerWithBalance&, const CustomerWithBalance&) = default;
};

// A ledger entry as the callers pass it; the repository stamps id, store and time.
struct LedgerEntryDraft {
    int64_t amountMinor = 0; // signed: above 0 raises the debt
    QString currencyCode;
    QString customerId;
    QString typeKey;
    std::optional<QString> userId;
    std::optional<QString> methodKey;
    std::optional<QString> note;
    std::optional<QString> refId;
    std::optional<QString> refType;
    std::optional<int64_t> rateMicros;
};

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
    // (import, demo data) pass Actor::system(), whose entries keep the draft's user.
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
