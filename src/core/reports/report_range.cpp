/*
 * Validates report requests and resolves them into store days and instants. For custom days,
 * fromQuery applies the strict checks (real days, allowed years, limited span), while
 * resolveReportRange asks only for the day-key shape. A range is first settled as two inclusive
 * day keys, and the instants are derived from those keys at the end. Days and months outside their
 * range are allowed in the arithmetic and normalised through calendar_days.
 */
#include "core/reports/report_range.h"

#include "core/format/calendar_days.h"
#include "core/format/datetime.h"

#include <QRegularExpression>

#include <array>

namespace tarlex {

namespace {

constexpr std::array<const char*, 6> kNamedRanges { "today", "7d", "30d", "90d", "thisMonth", "lastMonth" };

struct DayParts {
    int64_t year;
    int64_t month;
    int64_t day;
};

// Expects text of the day-key shape; a part that is missing or not a number reads as 0.
DayParts partsOf(const QString& dayKey)
{
    const QStringList parts = dayKey.split(QLatin1Char('-'));
    return { parts.value(0).toLongLong(), parts.value(1).toLongLong(), parts.value(2).toLongLong() };
}

// The day key of a calendar date whose day or month may lie outside its range.
QString dayKeyOf(int64_t year, int64_t month, int64_t day)
{
    return calendar_days::dayKeyText(calendar_days::ymdOf(calendar_days::daysOf(year, month, day)));
}

// The years a report day may name, as the store's other calendars allow them.
constexpr int64_t kFirstReportYear = 2000;
constexpr int64_t kLastReportYear = 2100;
constexpr int64_t kMaxReportYears = 10;

} // namespace

bool isReportDayKey(const QString& text)
{
    // The shape comes first so that partsOf finds three numbers, and the month is checked before
    // daysInMonth is asked about it.
    if (!isDayKeyShape(text))
        return false;
    const auto [year, month, day] = partsOf(text);
    return year >= kFirstReportYear && year <= kLastReportYear && month >= 1 && month <= 12 && day >= 1
        && day <= calendar_days::daysInMonth(year, month);
}

bool isReportDaySpan(const QString& from, const QString& to)
{
    if (!isReportDayKey(from) || !isReportDayKey(to))
        return false;
    // Fixed-width, zero-padded keys sort as text in calendar order, so no date conversion is
    // needed.
    const bool ordered = QString::compare(from, to) <= 0;
    const auto [year, month, day] = partsOf(ordered ? from : to);
    const auto last = partsOf(ordered ? to : from);
    // The limit is inclusive: from 2015-03-01, the day 2025-03-01 passes and 2025-03-02 does not.
    return calendar_days::daysOf(last.year, last.month, last.day)
        <= calendar_days::daysOf(year + kMaxReportYears, month, day);
}

bool isDayKeyShape(const QString& text)
{
    static const QRegularExpression shape(
        QRegularExpression::anchoredPattern(QStringLiteral("[0-9]{4}-[0-9]{2}-[0-9]{2}")));
    return shape.match(text).hasMatch();
}

bool isNamedReportRange(const QString& key)
{
    for (const char* named : kNamedRanges) {
        if (key == QLatin1String(named))
            return true;
    }
    return false;
}

QString ReportRequest::toString() const
{
    if (isCustom())
        return QStringLiteral("custom(%1..%2)").arg(from.value_or(QString()), to.value_or(QString()));
    return range;
}

ReportRequest ReportRequest::fromQuery(const std::map<QString, QString>& query)
{
    const auto from = query.find(QStringLiteral("from"));
    const auto to = query.find(QStringLiteral("to"));
    if (from != query.end() && to != query.end() && isReportDaySpan(from->second, to->second))
        return { QStringLiteral("custom"), from->second, to->second };
    const auto range = query.find(QStringLiteral("range"));
    if (range != query.end() && isNamedReportRange(range->second))
        return { range->second, std::nullopt, std::nullopt };
    return {};
}

std::map<QString, QString> ReportRequest::toQuery() const
{
    // A custom request that lacks a day is written as range=custom, which fromQuery does not
    // accept as a named range and so reads back as 30d.
    if (isCustom() && from && to)
        return { { QStringLiteral("from"), *from }, { QStringLiteral("to"), *to } };
    return { { QStringLiteral("range"), range } };
}

ReportRange resolveReportRange(const ReportRequest& request, const QDateTime& now, const std::optional<QString>& zone)
{
    ReportRange out;
    out.today = storeDayKey(now, zone);
    if (request.isCustom() && request.from && request.to && isDayKeyShape(*request.from)
        && isDayKeyShape(*request.to)) {
        const bool ordered = QString::compare(*request.from, *request.to) <= 0;
        out.range = QStringLiteral("custom");
        out.fromDay = ordered ? *request.from : *request.to;
        out.toDay = ordered ? *request.to : *request.from;
    } else {
        // A custom request with a missing or misshapen day also lands here; custom is not a named
        // key, so it becomes 30d.
        out.range = isNamedReportRange(request.range) ? request.range : QStringLiteral("30d");
        const auto [year, month, day] = partsOf(out.today);
        out.toDay = out.today;
        // Today counts as one of the days, hence one less than the number: 7d on 2025-03-03 asks
        // for day -3 of March, which is 2025-02-25.
        if (out.range == QLatin1String("today"))
            out.fromDay = out.today;
        else if (out.range == QLatin1String("7d"))
            out.fromDay = dayKeyOf(year, month, day - 6);
        else if (out.range == QLatin1String("30d"))
            out.fromDay = dayKeyOf(year, month, day - 29);
        else if (out.range == QLatin1String("90d"))
            out.fromDay = dayKeyOf(year, month, day - 89);
        else if (out.range == QLatin1String("thisMonth"))
            out.fromDay = dayKeyOf(year, month, 1);
        else {
            // Month 0 and day 0 rely on rolling back: in January 2025 these two lines give
            // 2024-12-01 and 2024-12-31.
            out.fromDay = dayKeyOf(year, month - 1, 1);
            out.toDay = dayKeyOf(year, month, 0);
        }
    }
    out.start = startOfStoreDay(out.fromDay, zone);
    out.end = endOfStoreDay(out.toDay, zone);
    return out;
}

QDate pickedOfDayKey(const QString& dayKey)
{
    if (!isDayKeyShape(dayKey))
        return {};
    const auto [year, month, day] = partsOf(dayKey);
    // The trip through the day number turns a day the calendar lacks into a real one: 2025-02-30
    // becomes 2025-03-02.
    const calendar_days::Ymd date = calendar_days::ymdOf(calendar_days::daysOf(year, month, day));
    return QDate(int(date.year), int(date.month), int(date.day));
}

} // namespace tarlex
