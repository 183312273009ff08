#pragma once

#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace tarlex {

// When a customer was last seen; UTC epoch milliseconds filled by the caller.
struct VisitInput {
    int64_t createdAtMs = 0;
    std::optional<int64_t> lastOrderMs; // latest order that is not voided
    std::optional<int64_t> lastLedgerMs; // latest charge, payment, manual charge or cash-out
};

struct Absence {
    int64_t lastVisitMs = 0;
    int64_t days = 0; // whole store days since the last visit, never negative
    bool neverBought = false;

    nlohmann::ordered_json toJson() const; // {"lastVisitMs", "days", "neverBought"}
    friend bool operator==(const Absence&, const Absence&) = default;
};

struct AbsentCustomer {
    QString customerId;
    Absence absence;

    friend bool operator==(const AbsentCustomer&, const AbsentCustomer&) = default;
};

using CustomerVisit = std::pair<QString, VisitInput>;

std::optional<int64_t> lastVisit(const VisitInput& visit);
std::optional<Absence> absence(const VisitInput& visit, int64_t nowMs, const std::optional<QString>& timeZone);

// Customers away at least minDays store days: most days first, then the longer gone, then id.
std::vector<AbsentCustomer> rankAbsent(
    const std::vector<CustomerVisit>& items, int64_t nowMs, const std::optional<QString>& timeZone, int64_t minDays);

struct AbsentView {
    bool anyLongAbsent = false; // someone away 30 days or more, before onlyIds
    std::vector<AbsentCustomer> customers;
};

AbsentView absentView(const std::vector<CustomerVisit>& items, int64_t nowMs, const std::optional<QString>& timeZone,
    int64_t minDays, const std::optional<std::set<QString>>& onlyIds);

} // namespace tarlex
