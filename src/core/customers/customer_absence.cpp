/*
 * Works out how many store days ago each customer was last seen and lists those away long enough.
 * Each visit is reduced to its latest moment, turned into a day count in the store's time zone,
 * then filtered and sorted. The view ranks once and takes both its flag and its list from that
 * ranking.
 */
#include "core/customers/customer_absence.h"

#include "core/format/calendar_days.h"
#include "core/format/datetime.h"

#include <QStringList>

#include <nlohmann/json.hpp>

#include <algorithm>

namespace tarlex {

namespace {

constexpr int64_t kLongAbsentDays = 30;

// Days from 1970-01-01 of a store day key.
int64_t dayNumber(const QString& dayKey)
{
    const QStringList parts = dayKey.split(QLatin1Char('-'));
    // A key that does not have three parts counts as day 0, the same as 1970-01-01.
    if (parts.size() != 3)
        return 0;
    return calendar_days::daysOf(parts[0].toLongLong(), parts[1].toLongLong(), parts[2].toLongLong());
}

} // namespace

nlohmann::ordered_json Absence::toJson() const
{
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    out["lastVisitMs"] = lastVisitMs;
    out["days"] = days;
    out["neverBought"] = neverBought;
    return out;
}

std::optional<int64_t> lastVisit(const VisitInput& visit)
{
    // Creation counts as a visit, so a customer who never bought is measured from the day they
    // were added.
    int64_t last = visit.createdAtMs;
    if (visit.lastOrderMs)
        last = std::max(last, *visit.lastOrderMs);
    if (visit.lastLedgerMs)
        last = std::max(last, *visit.lastLedgerMs);
    return last;
}

std::optional<Absence> absence(const VisitInput& visit, int64_t nowMs, const std::optional<QString>& timeZone)
{
    const auto last = lastVisit(visit);
    if (!last)
        return std::nullopt;
    // Calendar days are compared, not elapsed hours: a visit at 23:50 is one day ago at 00:10. A
    // last visit dated after today gives 0.
    const int64_t today = dayNumber(storeDayKey(nowMs, timeZone));
    const int64_t lastDay = dayNumber(storeDayKey(*last, timeZone));
    return Absence { *last, std::max<int64_t>(today - lastDay, 0), !visit.lastOrderMs && !visit.lastLedgerMs };
}

std::vector<AbsentCustomer> rankAbsent(
    const std::vector<CustomerVisit>& items, int64_t nowMs, const std::optional<QString>& timeZone, int64_t minDays)
{
    std::vector<AbsentCustomer> out;
    for (const auto& [id, visit] : items) {
        const auto a = absence(visit, nowMs, timeZone);
        if (a && a->days >= minDays)
            out.push_back({ id, *a });
    }
    std::sort(out.begin(), out.end(), [](const AbsentCustomer& x, const AbsentCustomer& y) {
        if (x.absence.days != y.absence.days)
            return x.absence.days > y.absence.days;
        if (x.absence.lastVisitMs != y.absence.lastVisitMs)
            return x.absence.lastVisitMs < y.absence.lastVisitMs;
        return QString::compare(x.customerId, y.customerId) < 0;
    });
    return out;
}

AbsentView absentView(const std::vector<CustomerVisit>& items, int64_t nowMs, const std::optional<QString>& timeZone,
    int64_t minDays, const std::optional<std::set<QString>>& onlyIds)
{
    // The flag needs everyone away 30 days, even when the list asks for more. With minDays 60 the
    // ranking starts at 30, a customer away 35 days sets the flag, and the loop below leaves them
    // out.
    const auto ranked = rankAbsent(items, nowMs, timeZone, std::min(minDays, kLongAbsentDays));
    AbsentView view;
    view.anyLongAbsent = std::any_of(
        ranked.begin(), ranked.end(), [](const AbsentCustomer& c) { return c.absence.days >= kLongAbsentDays; });
    for (const AbsentCustomer& c : ranked) {
        if (c.absence.days >= minDays && (!onlyIds || onlyIds->count(c.customerId) > 0))
            view.customers.push_back(c);
    }
    return view;
}

} // namespace tarlex
