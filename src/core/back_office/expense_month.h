#pragma once

#include <QString>

#include <cstdint>
#include <utility>

namespace tarlex::expense_month {

// "YYYY-MM" with a month 01..12.
bool isMonthKey(const QString& text);

// The first and last day keys of a month; a text that is not a month key raises
// ArgumentError("key", text, "kein Monat").
std::pair<QString, QString> monthDays(const QString& key);

// The month after a month key, strictly: a part that is not an integer raises a
// FormatException, anything but two parts a StateError "Pattern matching error".
QString nextMonthKey(const QString& key);

// The distance of two amounts and its direction: "less" (a < b), "same" or "more".
std::pair<int64_t, QString> monthDelta(int64_t a, int64_t b);

} // namespace tarlex::expense_month
