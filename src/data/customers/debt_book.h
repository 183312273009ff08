#pragma once

// Who owes the store what: customers' balances and open charges turned into the debt book
// (debtors, totals per currency, age of the debt, limits passed), one customer's credit
// check and standing, and the order in which currencies are listed. Pure rules over rows
// that the customer loads read; nothing here touches the database.

#include "core/customers/ledger.h"
#include "core/money/currency.h"
#include "data/repositories/customer_repository.h"

#include <QString>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace tarlex {

// Currency code -> signed minor units, in display order.
using OrderedBalances = std::vector<std::pair<QString, int64_t>>;

enum class CustomerStanding { settled, inCredit, open, overLimit };
// "CustomerStanding.overLimit"
QString toString(CustomerStanding standing);

struct DebtorRow {
    CustomerRow customer;
    OrderedBalances balances; // positive balances only
    AgingBuckets aging; // open charges in the primary currency
    std::optional<CreditCheck> credit; // none without a credit limit
    int64_t debtInPrimary = 0; // unconvertible balances count 0

    friend bool operator==(const DebtorRow&, const DebtorRow&) = default;
};

// The debtors of a book, one list that every copy of the book shares. A book of a large store
// holds thousands of rows and travels from the worker that reads it to the provider and each
// screen that looks at it, all on the event loop: copies take a reference, and two books that
// share their list are equal without walking it.
class DebtorRows {
public:
    DebtorRows() = default;
    DebtorRows(std::vector<DebtorRow> rows) // NOLINT(google-explicit-constructor): a book is built from its list
        : m_rows(std::make_shared<const std::vector<DebtorRow>>(std::move(rows)))
    {
    }

    const std::vector<DebtorRow>& list() const;
    operator const std::vector<DebtorRow>&() const { return list(); } // NOLINT(google-explicit-constructor)
    std::size_t size() const { return list().size(); }
    bool empty() const { return list().empty(); }
    std::vector<DebtorRow>::const_iterator begin() const { return list().begin(); }
    std::vector<DebtorRow>::const_iterator end() const { return list().end(); }
    const DebtorRow& operator[](std::size_t index) const { return list()[index]; }

    friend bool operator==(const DebtorRows& a, const DebtorRows& b)
    {
        return a.m_rows == b.m_rows || a.list() == b.list();
    }

private:
    std::shared_ptr<const std::vector<DebtorRow>> m_rows;
};

struct DebtBook {
    DebtorRows rows; // most debt first, then name, then id
    OrderedBalances totals; // per currency, in display order
    AgingBuckets aging;

    int64_t overLimitCount() const;
    friend bool operator==(const DebtBook&, const DebtBook&) = default;
};

// Customer id -> its open charges in one currency, oldest first, ready for agingBuckets.
using OpenCharges = std::map<QString, std::vector<LedgerEntry>>;

// Distinct codes: the primary currency, then the store's (`debtCurrencies`) in their order,
// then any other code alphabetically.
std::vector<QString> orderCurrencies(
    const std::vector<QString>& codes, const QString& primaryCode, const std::vector<QString>& debtCurrencies);

// The non-zero balances in display order.
OrderedBalances nonZeroBalances(
    const Balances& balances, const QString& primaryCode, const std::vector<QString>& debtCurrencies);

// The amount in `toCode`, or 0 when the pair cannot be converted.
int64_t convertedOrZero(
    int64_t amountMinor, const QString& fromCode, const QString& toCode, const std::optional<RateContext>& rate);

// None without a limit (below 1). Every balance, credit included, counts against the limit
// once converted into the limit currency (the primary one when none is set).
std::optional<CreditCheck> creditOf(const CustomerRow& customer, const Balances& balances, const QString& primaryCode,
    const std::optional<RateContext>& rate);

CustomerStanding standingOf(const Balances& balances, const std::optional<CreditCheck>& credit);
CustomerStanding standingOf(const OrderedBalances& balances, const std::optional<CreditCheck>& credit);

// The kept charges of a customer (oldest first) with, when they add up to more than the
// balance, one offsetting payment dated at the oldest charge, so that only the unpaid part
// of the oldest one is aged. A balance below 1 gives none.
std::vector<LedgerEntry> agingInput(const std::vector<LedgerEntry>& charges, int64_t balanceMinor);

DebtBook buildDebtBook(const std::vector<CustomerWithBalance>& customers, const OpenCharges& openCharges, int64_t nowMs,
    const QString& primaryCode, const std::optional<RateContext>& rate, const std::vector<QString>& debtCurrencies);

// An entry made by a sale on credit or by the void of one.
bool refersToOrder(const LedgerEntryRow& entry);

} // namespace tarlex
