/*
 * Checks month keys, expands one into its first and last day, steps to the next month and compares
 * two amounts. monthDays demands a complete month key, while nextMonthKey checks only for two
 * integer parts and leaves the arithmetic to payroll.
 */
#include "core/back_office/expense_month.h"

#include "core/back_office/payroll.h"
#include "core/errors.h"
#include "core/format/calendar_days.h"
#include "core/money/checked_math.h"

#include <QRegularExpression>
#include <QStringList>

namespace tarlex::expense_month {

namespace {

const QRegularExpression& monthPattern()
{
    // Anchored, so the whole text has to match: "2024-1" and "2024-13" both fail.
    static const QRegularExpression re(QRegularExpression::anchoredPattern(QStringLiteral("(\\d{4})-(0[1-9]|1[0-2])")));
    return re;
}

} // namespace

bool isMonthKey(const QString& text)
{
    return monthPattern().match(text).hasMatch();
}

std::pair<QString, QString> monthDays(const QString& key)
{
    if (!isMonthKey(key))
        throw ArgumentError(QStringLiteral("key"), key, QStringLiteral("kein Monat"));
    const int64_t year = key.left(4).toLongLong();
    const int64_t month = key.mid(5, 2).toLongLong();
    const int64_t last = calendar_days::daysInMonth(year, month);
    // For "2024-02" the last day is 29, which gives "2024-02-01" and "2024-02-29".
    return { key + QStringLiteral("-01"),
        key + QLatin1Char('-') + QString::number(last).rightJustified(2, QLatin1Char('0')) };
}

QString nextMonthKey(const QString& key)
{
    const QStringList parts = key.split(QLatin1Char('-'));
    // The parts are checked before their number, so "2024-x-1" raises the FormatException and
    // "2024-01-01" the StateError.
    for (const QString& part : parts) {
        bool ok = false;
        part.toLongLong(&ok);
        if (!ok)
            throw FormatException(QStringLiteral("Invalid radix-10 number"), part);
    }
    if (parts.size() != 2)
        throw StateError(QStringLiteral("Pattern matching error"));
    return payroll::nextMonthKey(key);
}

std::pair<int64_t, QString> monthDelta(int64_t a, int64_t b)
{
    const int64_t diff = checkedSub(a, b);
    const QString direction = a < b ? QStringLiteral("less") : a == b ? QStringLiteral("same") : QStringLiteral("more");
    // The distance carries no sign: 3 and 5 give 2 with "less", 5 and 3 give 2 with "more".
    return { diff < 0 ? checkedNeg(diff) : diff, direction };
}

} // namespace tarlex::expense_month
