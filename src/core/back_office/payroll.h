#pragma once

#include <QDateTime>
#include <QString>

#include <chrono>
#include <optional>

#include <cstdint>
#include <vector>

namespace tarlex {

// A bonus, advance or penalty of an employee.
struct PayrollEntry {
    QString id;
    QString type; // "bonus", "advance" or "penalty"
    QString currencyCode;
    int64_t amountMinor = 0; // its sign is ignored
    bool settled = false; // already part of a salary payout
};

struct PayrollInput {
    int64_t baseMinor = 0;
    QString currencyCode; // the salary currency
    std::vector<PayrollEntry> entries;
};

enum class SkipReason { alreadySettled, otherCurrency };

struct SkippedEntry {
    QString entryId;
    QString currencyCode;
    SkipReason reason = SkipReason::alreadySettled;

    friend bool operator==(const SkippedEntry&, const SkippedEntry&) = default;
};

struct PayrollResult {
    QString currencyCode;
    int64_t baseMinor = 0;
    int64_t bonusesMinor = 0;
    int64_t advancesMinor = 0;
    int64_t penaltiesMinor = 0;
    int64_t netPayableMinor = 0; // never negative
    int64_t deficitMinor = 0; // never negative
    std::vector<QString> appliedEntryIds;
    std::vector<SkippedEntry> skipped;
};

struct PayoutTarget {
    QString month;
    bool isOtherMonth = false;
    bool isNextMonth = false;
    bool isSettled = false; // the current month is paid and nothing is open

    friend bool operator==(const PayoutTarget&, const PayoutTarget&) = default;
};

// Exact integer sums (checked); never fails otherwise.
PayrollResult computePayroll(const PayrollInput& input);

// The store zone's offset at an instant (a missing or unreadable setting means Baghdad).
std::chrono::minutes storeUtcOffset(const std::optional<QString>& timeZone, const QDateTime& instant);
// The instant's month in store time, "YYYY-MM": the current payroll month.
QString monthKey(const QDateTime& instant, const std::optional<QString>& timeZone);
QString monthKey(int64_t epochMs, const std::optional<QString>& timeZone);

namespace payroll {

// The month after a month key; a key that does not read as year and month comes back unchanged.
QString nextMonthKey(const QString& key);
// The month before a month key, read leniently; see the implementation for odd keys.
QString previousMonthKey(const QString& key);

} // namespace payroll

// The first month from the current one that has no payout (at most 1200 steps).
QString payoutTargetMonth(const QString& currentMonth, const std::vector<QString>& paidMonths);
PayoutTarget payoutTarget(
    const QString& currentMonth, const std::vector<QString>& paidMonths, int64_t appliedEntryCount);

} // namespace tarlex
