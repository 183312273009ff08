/*
 * Resolves the expense screen's choice into inclusive days, the preceding period to compare with
 * and the parameters for stepping back or forward. resolvePeriod picks a month, week or custom
 * builder, and these do their day arithmetic by turning keys into day numbers and back. Unusable
 * texts from the screen fall back to a default period, whereas the day functions throw on a bad
 * key, so today has to be valid. Keys are compared as text, which equals date order because their
 * parts have a fixed width and run from year to day.
 */
#include "core/back_office/expense_period.h"

#include "core/back_office/expense_month.h"
#include "core/back_office/payroll.h"
#include "core/errors.h"
#include "core/format/calendar_days.h"

#include <QRegularExpression>

#include <nlohmann/json.hpp>

#include <cmath>

namespace tarlex::expense_period {

namespace {

using json = nlohmann::ordered_json;
namespace cd = calendar_days;

constexpr int64_t kMaxCustomDays = 366;

// Days from 1970-01-01 of a real day key.
int64_t dayNumber(const QString& key)
{
    static const QRegularExpression re(
        QRegularExpression::anchoredPattern(QStringLiteral("(\\d{4})-(0[1-9]|1[0-2])-(0[1-9]|[12]\\d|3[01])")));
    const QRegularExpressionMatch m = re.match(key);
    if (m.hasMatch()) {
        const int64_t year = m.captured(1).toLongLong();
        const int64_t month = m.captured(2).toLongLong();
        const int64_t day = m.captured(3).toLongLong();
        // The pattern alone lets "2023-02-30" through; it fails here because that month has 28
        // days.
        if (day <= cd::daysInMonth(year, month))
            return cd::daysOf(year, month, day);
    }
    throw ArgumentError(QStringLiteral("day"), key, QStringLiteral("kein Tag"));
}

QString keyOf(int64_t days)
{
    return cd::dayKeyText(cd::ymdOf(days));
}

json paramsJson(const std::optional<PeriodParams>& params)
{
    if (!params)
        return nullptr;
    json out = json::object();
    for (const auto& [k, v] : *params)
        out[k.toStdString()] = v.toStdString();
    return out;
}

json textJson(const std::optional<QString>& text)
{
    return text ? json(text->toStdString()) : json(nullptr);
}

ResolvedPeriod monthPeriod(const QString& today, const std::optional<QString>& month)
{
    const QString todayMonth = today.left(7);
    // A missing, malformed or future month falls back to the current one: with today in "2024-05",
    // "2024-03" is kept and "2024-06" becomes "2024-05".
    const QString chosen = month && expense_month::isMonthKey(*month) && *month <= todayMonth ? *month : todayMonth;
    const QString previous = payroll::previousMonthKey(chosen);
    ResolvedPeriod r;
    r.kind = QStringLiteral("month");
    std::tie(r.first, r.last) = expense_month::monthDays(chosen);
    std::tie(r.prevFirst, r.prevLast) = expense_month::monthDays(previous);
    r.prev
        = PeriodParams { { QStringLiteral("period"), QStringLiteral("month") }, { QStringLiteral("month"), previous } };
    // The current month gets no next, so the screen cannot step into the future.
    if (chosen < todayMonth)
        r.next = PeriodParams { { QStringLiteral("period"), QStringLiteral("month") },
            { QStringLiteral("month"), expense_month::nextMonthKey(chosen) } };
    r.month = chosen;
    return r;
}

ResolvedPeriod weekPeriod(const QString& today, const std::optional<QString>& from)
{
    // The reference is never after today, so the chosen week has always begun, though its last day
    // may still lie ahead.
    const QString reference = from && isDayKey(*from) && *from <= today ? *from : today;
    ResolvedPeriod r;
    r.kind = QStringLiteral("week");
    r.first = weekStart(reference);
    r.last = addDays(r.first, 6);
    r.prevFirst = addDays(r.first, -7);
    r.prevLast = addDays(r.first, -1);
    r.prev = PeriodParams { { QStringLiteral("period"), QStringLiteral("week") },
        { QStringLiteral("from"), r.prevFirst } };
    const QString nextFirst = addDays(r.first, 7);
    // The week's start decides: for Wednesday 2024-05-15 the week begins on 2024-05-11, and as
    // 2024-05-18 is after today, next stays empty.
    if (nextFirst <= today)
        r.next = PeriodParams { { QStringLiteral("period"), QStringLiteral("week") },
            { QStringLiteral("from"), nextFirst } };
    return r;
}

ResolvedPeriod customPeriod(const QString& today, const std::optional<QString>& from, const std::optional<QString>& to)
{
    const QString a = from.value_or(QString());
    const QString b = to.value_or(QString());
    const bool valid = isDayKey(a) && isDayKey(b) && a <= b;
    if (valid) {
        const int64_t days = inclusiveDays(a, b);
        // The limit counts both ends, so 2024-01-01 to 2024-12-31, a leap year with 366 days, is
        // still accepted.
        if (days <= kMaxCustomDays) {
            ResolvedPeriod r;
            r.kind = QStringLiteral("custom");
            r.first = a;
            r.last = b;
            // The comparison range ends the day before and has the same length: 2024-03-10 to
            // 2024-03-12 is 3 days, so it becomes 2024-03-07 to 2024-03-09. A custom range leaves
            // prev and next empty.
            r.prevLast = addDays(a, -1);
            r.prevFirst = addDays(r.prevLast, -(days - 1));
            return r;
        }
    }
    // A rejected range turns into the current month, kind "month" included, and error tells why.
    // When both texts are empty nothing was entered, so no error is set.
    ResolvedPeriod r = monthPeriod(today, std::nullopt);
    if (valid)
        r.error = QStringLiteral("tooLong");
    else if (!a.isEmpty() || !b.isEmpty())
        r.error = QStringLiteral("invalid");
    return r;
}

} // namespace

json ResolvedPeriod::toJson() const
{
    json out = json::object();
    out["kind"] = kind.toStdString();
    out["first"] = first.toStdString();
    out["last"] = last.toStdString();
    out["prevFirst"] = prevFirst.toStdString();
    out["prevLast"] = prevLast.toStdString();
    out["prev"] = paramsJson(prev);
    out["next"] = paramsJson(next);
    out["month"] = textJson(month);
    out["error"] = textJson(error);
    return out;
}

bool isDayKey(const QString& text)
{
    try {
        // Runs the same parser as the day functions, so a key accepted here does not make them
        // throw.
        dayNumber(text);
        return true;
    } catch (const ArgumentError&) {
        return false;
    }
}

QString addDays(const QString& dayKey, int64_t days)
{
    // Going through day numbers handles month and year ends: "2024-02-28" plus 2 is "2024-03-01".
    return keyOf(dayNumber(dayKey) + days);
}

QString weekStart(const QString& dayKey)
{
    const int64_t n = dayNumber(dayKey);
    // Sunday counts 1 up to Saturday 7; Saturday stays, Friday goes back six days.
    const int d = cd::isoWeekdayOf(n) % 7 + 1;
    // Wednesday 2024-05-15 is ISO weekday 3, so d is 4 and the week starts on 2024-05-11.
    return keyOf(n - d % 7);
}

int64_t inclusiveDays(const QString& first, const QString& last)
{
    // The same key twice gives 1; a last key before the first gives zero or less, so customPeriod
    // checks the order beforehand.
    return dayNumber(last) - dayNumber(first) + 1;
}

ResolvedPeriod resolvePeriod(const QString& today, const std::optional<QString>& period,
    const std::optional<QString>& from, const std::optional<QString>& to, const std::optional<QString>& month)
{
    if (period == QStringLiteral("week"))
        return weekPeriod(today, from);
    if (period == QStringLiteral("custom"))
        return customPeriod(today, from, to);
    // An absent or unknown period also ends up here.
    return monthPeriod(today, month);
}

} // namespace tarlex::expense_period
