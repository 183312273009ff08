#pragma once

#include <QDateTime>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

// Date arithmetic and filters of the reservation calendar. Day keys are "YYYY-MM-DD";
// the arithmetic works on plain calendar dates (weeks begin on Monday). The functions
// that take a key raise a StateError for a text that is not four, two and two digits
// joined by hyphens; free input is tested with isDayKey first.
namespace tarlex::reservation_calendar {

enum class CalendarView { month, week, day };

enum class StatusFilter { active, all, booked, seated, noshow, cancelled };

// all: every status; active: "booked" and "seated"; the others: their own name.
bool statusMatches(StatusFilter filter, const QString& status);

struct CalendarFilter {
    std::optional<QString> areaId;
    std::optional<QString> tableId;
    StatusFilter status = StatusFilter::active;
    QString q;

    // Anything narrower than the default (no area, no table, active, blank text).
    bool active() const;

    // Only the given fields change; areaId and tableId can be reset to none explicitly
    // with an engaged empty optional.
    struct Change {
        std::optional<std::optional<QString>> areaId = std::nullopt;
        std::optional<std::optional<QString>> tableId = std::nullopt;
        std::optional<StatusFilter> status = std::nullopt;
        std::optional<QString> q = std::nullopt;
    };
    CalendarFilter copyWith(const Change& change) const;

    friend bool operator==(const CalendarFilter&, const CalendarFilter&) = default;
};

// A reservation as the calendar sees it.
struct CalendarEntry {
    QString id;
    std::optional<QString> tableId;
    QString areaId; // empty without a table
    QString guestName;
    std::optional<QString> phone;
    std::optional<QString> note;
    QString status; // "booked", "seated", "noshow" or "cancelled"
    QDateTime startsAt;
};

// Years 2000 to 2100 with a real date only.
bool isDayKey(const std::optional<QString>& text);
QString addDays(const QString& dayKey, int64_t days);
// The same day n months on, cut to the target month's length.
QString addMonths(const QString& dayKey, int64_t months);
// 0 for Sunday up to 6 for Saturday.
int weekdayOf(const QString& dayKey);
// The Monday on or before the day.
QString startOfWeek(const QString& dayKey);
std::vector<QString> weekDays(const QString& dayKey);
// 1, 2, 3, 4, 5, 6, 0: Monday to Saturday, then Sunday.
const std::vector<int>& weekdayColumns();
QString monthKeyOf(const QString& dayKey);
// Whole weeks, Monday to Sunday, covering the day's month (four to six rows).
std::vector<std::vector<QString>> monthGrid(const QString& dayKey);
QString stepPeriod(CalendarView view, const QString& dayKey, int64_t steps);
// First day key and exclusive end day key of what the view shows.
std::pair<QString, QString> visibleRange(CalendarView view, const QString& dayKey);

// Day key -> number of entries, keys in the order they first appear.
std::vector<std::pair<QString, int64_t>> countByDay(
    const std::vector<CalendarEntry>& entries, const std::function<QString(const QDateTime&)>& dayKeyOf);

bool entryMatches(const CalendarEntry& entry, const CalendarFilter& filter);

// The items whose entries match, by start and then id.
template <typename Item, typename EntryOf>
std::vector<Item> filterEntries(const std::vector<Item>& items, const CalendarFilter& filter, EntryOf entryOf)
{
    std::vector<std::pair<CalendarEntry, const Item*>> kept;
    for (const Item& item : items) {
        CalendarEntry e = entryOf(item);
        if (entryMatches(e, filter))
            kept.emplace_back(std::move(e), &item);
    }
    std::stable_sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) {
        if (a.first.startsAt != b.first.startsAt)
            return a.first.startsAt < b.first.startsAt;
        return QString::compare(a.first.id, b.first.id) < 0;
    });
    std::vector<Item> out;
    out.reserve(kept.size());
    for (const auto& k : kept)
        out.push_back(*k.second);
    return out;
}

} // namespace tarlex::reservation_calendar
