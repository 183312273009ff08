#pragma once

// Month names and month titles ("March 2024") for the calendar, expenses, payroll and the
// payslip. Templates over the catalogue type, like the domain labels.

#include <QString>

#include <optional>

namespace tarlex {

namespace month_detail {
struct MonthKey {
    QString year; // four ASCII digits, as written
    int month; // 1..12
};
// Reads a month key "YYYY-MM" (month 01 to 12); nothing may stand before or after it.
std::optional<MonthKey> parseMonthKey(const QString& text);
} // namespace month_detail

// The name of month 1 to 11; 12 and any other number give December.
template <typename L> QString monthName(const L& l, int month)
{
    switch (month) {
    case 1:
        return l.expensesMonth01();
    case 2:
        return l.expensesMonth02();
    case 3:
        return l.expensesMonth03();
    case 4:
        return l.expensesMonth04();
    case 5:
        return l.expensesMonth05();
    case 6:
        return l.expensesMonth06();
    case 7:
        return l.expensesMonth07();
    case 8:
        return l.expensesMonth08();
    case 9:
        return l.expensesMonth09();
    case 10:
        return l.expensesMonth10();
    case 11:
        return l.expensesMonth11();
    default:
        return l.expensesMonth12();
    }
}

// The title of a month key: the month's name, a blank and the year as written in the key
// (ASCII digits in every language); any other text unchanged.
template <typename L> QString monthTitle(const L& l, const QString& text)
{
    const std::optional<month_detail::MonthKey> key = month_detail::parseMonthKey(text);
    if (!key)
        return text;
    return monthName(l, key->month) + u' ' + key->year;
}

} // namespace tarlex
