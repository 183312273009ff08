#pragma once

#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace tarlex::expense_period {

// The parameters that select a period: ("period", "week"), ("from", day) ...
using PeriodParams = std::vector<std::pair<QString, QString>>;

// The expense screen's chosen week, month or custom range as concrete days.
struct ResolvedPeriod {
    QString kind; // "week", "month" or "custom"
    QString first; // inclusive day keys
    QString last;
    QString prevFirst; // the preceding period of the same kind and length
    QString prevLast;
    std::optional<PeriodParams> prev;
    std::optional<PeriodParams> next;
    std::optional<QString> month; // month periods only
    std::optional<QString> error; // "tooLong" or "invalid"

    // {"kind", "first", "last", "prevFirst", "prevLast", "prev", "next", "month", "error"}
    nlohmann::ordered_json toJson() const;
    friend bool operator==(const ResolvedPeriod&, const ResolvedPeriod&) = default;
};

// Day keys of any year with a real date ("YYYY-MM-DD"). The day functions raise
// ArgumentError("day", key, "kein Tag") for anything else.
bool isDayKey(const QString& text);
QString addDays(const QString& dayKey, int64_t days);
// Weeks begin on Saturday.
QString weekStart(const QString& dayKey);
// Days from the first to the second key, both counted.
int64_t inclusiveDays(const QString& first, const QString& last);

// `today` is the store's day key (a valid key); the other texts come from the screen.
ResolvedPeriod resolvePeriod(const QString& today, const std::optional<QString>& period = std::nullopt,
    const std::optional<QString>& from = std::nullopt, const std::optional<QString>& to = std::nullopt,
    const std::optional<QString>& month = std::nullopt);

} // namespace tarlex::expense_period
