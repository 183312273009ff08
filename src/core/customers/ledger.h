#pragma once

#include <QString>

#include <cstdint>
#include <utility>
#include <vector>

namespace tarlex {

// One entry of a customer's debt ledger. A positive amount raises what the customer owes
// (a charge), a negative one lowers it (a payment or credit); figures are per currency.
struct LedgerEntry {
    QString id;
    QString typeKey; // "OPENING", "CHARGE", "PAYMENT", ...; not looked at here
    QString currencyCode;
    int64_t amountMinor = 0;
    QString createdAt; // ISO 8601 UTC with milliseconds and "Z"; sorts in time order

    friend bool operator==(const LedgerEntry&, const LedgerEntry&) = default;
};

struct LedgerRow : LedgerEntry {
    int64_t balanceMinor = 0; // the currency's balance after this entry

    friend bool operator==(const LedgerRow&, const LedgerRow&) = default;
};

struct CreditCheck {
    int64_t balanceMinor = 0; // after the new amount
    int64_t limitMinor = 0; // 0 without a limit
    bool over = false; // reaching the limit exactly is not over
    int64_t headroomMinor = 0; // limit - new balance; 0 without a limit

    friend bool operator==(const CreditCheck&, const CreditCheck&) = default;
};

// Open debt by age: at most 30 days, 31-60, 61-90 and older.
struct AgingBuckets {
    int64_t current = 0;
    int64_t days30 = 0;
    int64_t days60 = 0;
    int64_t days90 = 0;

    // "AgingBuckets(current: 30, days30: 0, days60: 0, days90: 0)"
    QString toString() const;
    friend bool operator==(const AgingBuckets&, const AgingBuckets&) = default;
};

// The sums below run over entries read from the ledger and saturate at the ends of the 64-bit
// range, as the ledger's sums in SQL do (tarlex_sum): rows that hold more than the program
// writes still read, a statement and the debt book included.

// Currency code -> sum, in the order of each currency's first entry.
std::vector<std::pair<QString, int64_t>> balancesByCurrency(const std::vector<LedgerEntry>& entries);

// The currency's entries in time order (stable), each with the running balance.
std::vector<LedgerRow> withRunningBalance(const std::vector<LedgerEntry>& entries, const QString& currencyCode);

// Payments and credits settle the oldest charges first; what stays open is aged against
// nowMs. An unreadable createdAt raises a FormatException.
AgingBuckets agingBuckets(const std::vector<LedgerEntry>& entries, const QString& currencyCode, int64_t nowMs);

// A limit below 1 means none.
CreditCheck checkCredit(int64_t balanceMinor, int64_t amountMinor, int64_t limitMinor);

} // namespace tarlex
