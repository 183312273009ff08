#pragma once

// The records that cross the customer repository: a customer as the form hands it over, a
// customer with the balances of its ledger, a ledger entry as the callers pass it, and the
// repository's refusal.

#include "data/db/generated/customer_tables.g.h"
#include "data/repositories/repo_support.h"

#include <QString>

#include <cstdint>
#include <map>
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

} // namespace tarlex
