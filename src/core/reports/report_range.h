#pragma once

// The range a sales report covers: the request as the user picked it (a named range or two
// custom days) and the range it resolves to in the store's time zone.

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QString>

#include <cstddef>
#include <map>
#include <optional>

namespace tarlex {

// True for a text of the day-key shape YYYY-MM-DD; the calendar is not checked.
bool isDayKeyShape(const QString& text);

// A real calendar day of the years 2000 to 2100 in the day-key shape.
bool isReportDayKey(const QString& text);
// Two report day keys, in either order, at most ten years apart.
bool isReportDaySpan(const QString& from, const QString& to);

struct ReportRequest {
    QString range = QStringLiteral("30d"); // a named range key or "custom"
    std::optional<QString> from {};
    std::optional<QString> to {};

    bool isCustom() const { return range == QLatin1String("custom"); }
    // "custom(2025-03-01..2025-03-10)" for a custom request, else the range key.
    QString toString() const;

    // Both "from" and "to" real report days at most ten years apart (a link can carry any
    // text): a custom request of exactly those two texts, in their order; otherwise the
    // named "range" when it is one of the six, else "30d".
    static ReportRequest fromQuery(const std::map<QString, QString>& query);
    // "from" and "to" for a custom request with both days, else "range".
    std::map<QString, QString> toQuery() const;

    friend bool operator==(const ReportRequest&, const ReportRequest&) = default;
};

// The six named range keys, in the order the range selector offers them.
bool isNamedReportRange(const QString& key);

struct ReportRange {
    QString range; // effective key: one of the six named keys, or "custom"
    QString fromDay; // first store day
    QString toDay; // last store day, inclusive
    QDateTime start; // 00:00 store time of fromDay (UTC)
    QDateTime end; // 00:00 store time of the day after toDay (UTC); the range is [start, end)
    QString today; // the store day at which the range was resolved

    bool isCustom() const { return range == QLatin1String("custom"); }
    bool isSingleDay() const { return fromDay == toDay; }
    bool endsToday() const { return toDay == today; }
    // The last instant the day buckets step to.
    QDateTime lastInstant() const { return end.addSecs(-1); }

    friend bool operator==(const ReportRange&, const ReportRange&) = default;
};

// Resolves a request at `now` in the store's zone (a missing or unreadable zone name is
// Asia/Baghdad). A malformed request falls back to "30d"; custom days are ordered, never
// clamped, and may name days the calendar lacks (their instants roll over).
ReportRange resolveReportRange(const ReportRequest& request, const QDateTime& now, const std::optional<QString>& zone);

// The device-local date of a day key's year, month and day (an invalid date for a text of
// another shape).
QDate pickedOfDayKey(const QString& dayKey);

} // namespace tarlex

template <> struct std::hash<tarlex::ReportRequest> {
    size_t operator()(const tarlex::ReportRequest& request) const noexcept { return qHash(request.toString()); }
};
