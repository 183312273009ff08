/*
 * Computes the pay from a base amount and its entries, and finds the month a payout is meant for.
 * computePayroll divides the entries into applied and skipped and splits the balance into net pay
 * or deficit. payoutTarget steps from the current month past the paid ones with nextMonthKey.
 * Month keys of an instant use the store zone's offset, so near midnight they can differ from the
 * month in UTC.
 */
#include "core/back_office/payroll.h"

#include "core/format/calendar_days.h"
#include "core/format/timezone.h"
#include "core/js_string.h"
#include "core/money/checked_math.h"
#include "core/money/input.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace tarlex {

namespace {

int64_t absChecked(int64_t v)
{
    return v < 0 ? checkedNeg(v) : v;
}

// The text of a number as the month keys are written: its digits when whole, else its
// ECMAScript text ("NaN" for not a number).
QString numberText(double x)
{
    return jsNumberText(x);
}

} // namespace

PayrollResult computePayroll(const PayrollInput& input)
{
    PayrollResult r;
    r.currencyCode = input.currencyCode;
    r.baseMinor = input.baseMinor;
    for (const PayrollEntry& e : input.entries) {
        // Tested before the currency, so a settled entry in another currency is reported as
        // alreadySettled.
        if (e.settled) {
            r.skipped.push_back({ e.id, e.currencyCode, SkipReason::alreadySettled });
            continue;
        }
        if (e.currencyCode != input.currencyCode) {
            r.skipped.push_back({ e.id, e.currencyCode, SkipReason::otherCurrency });
            continue;
        }
        // The type decides whether an entry adds or subtracts, so its own sign is dropped:
        // advances of -500 and 500 both lower the pay by 500.
        const int64_t amount = absChecked(e.amountMinor);
        if (e.type == QLatin1String("bonus"))
            r.bonusesMinor = checkedAdd(r.bonusesMinor, amount);
        else if (e.type == QLatin1String("advance"))
            r.advancesMinor = checkedAdd(r.advancesMinor, amount);
        else if (e.type == QLatin1String("penalty"))
            r.penaltiesMinor = checkedAdd(r.penaltiesMinor, amount);
        r.appliedEntryIds.push_back(e.id);
    }
    const int64_t balance
        = checkedSub(checkedSub(checkedAdd(r.baseMinor, r.bonusesMinor), r.advancesMinor), r.penaltiesMinor);
    // At most one of the two is above zero: a base of 1000, a bonus of 200 and an advance of 1500
    // leave -300, so net pay is 0 and the deficit 300.
    r.netPayableMinor = balance > 0 ? balance : 0;
    r.deficitMinor = balance < 0 ? checkedNeg(balance) : 0;
    return r;
}

std::chrono::minutes storeUtcOffset(const std::optional<QString>& timeZone, const QDateTime& instant)
{
    return std::chrono::minutes(StoreZone::resolve(timeZone)->offsetMinutesAt(instant.toMSecsSinceEpoch()));
}

QString monthKey(int64_t epochMs, const std::optional<QString>& timeZone)
{
    const int64_t offsetMs = int64_t { StoreZone::resolve(timeZone)->offsetMinutesAt(epochMs) } * 60'000;
    // Shifts to local time first, then floors to whole days. Flooring matters before 1970: at
    // offset 0, -1 ms is day -1, 1969-12-31, where plain division would give day 0.
    const auto date = calendar_days::ymdOf(calendar_days::floorDiv(checkedAdd(epochMs, offsetMs), 86'400'000));
    // Drops the day part; a negative year has a leading minus sign and so needs one character
    // more.
    return calendar_days::dayKeyText(date).left(date.year < 0 ? 8 : 7);
}

QString monthKey(const QDateTime& instant, const std::optional<QString>& timeZone)
{
    return monthKey(instant.toMSecsSinceEpoch(), timeZone);
}

namespace payroll {

QString nextMonthKey(const QString& key)
{
    const QStringList parts = key.split(QLatin1Char('-'));
    // A key that cannot be stepped comes back unchanged, which payoutTargetMonth takes as its
    // signal to stop.
    if (parts.size() < 2)
        return key;
    bool yearOk = false;
    bool monthOk = false;
    const qlonglong year = parts.at(0).toLongLong(&yearOk);
    const qlonglong month = parts.at(1).toLongLong(&monthOk);
    // The largest year is refused because year + 1 would overflow.
    if (!yearOk || !monthOk || year == std::numeric_limits<qlonglong>::max())
        return key;
    // "2024-09" becomes "2024-10" with the month padded to two digits, and "2024-12" goes on to
    // "2025-01".
    if (month < 12)
        return QString::number(year) + QLatin1Char('-')
            + QString::number(month + 1).rightJustified(2, QLatin1Char('0'));
    return QString::number(year + 1) + QStringLiteral("-01");
}

QString previousMonthKey(const QString& key)
{
    const QStringList parts = key.split(QLatin1Char('-'));
    const double year = parseJsNumber(parts.at(0));
    const double month = parts.size() > 1 ? parseJsNumber(parts.at(1)) : std::nan("");
    // NaN compares false with everything, so it needs its own test to stay in this branch: "2024"
    // without a month gives "2024-NaN". Otherwise "2024-03" gives "2024-02", and "2024-01" falls
    // through to "2023-12".
    if (std::isnan(month) || month > 1)
        return numberText(year) + QLatin1Char('-') + numberText(month - 1).rightJustified(2, QLatin1Char('0'));
    return numberText(year - 1) + QStringLiteral("-12");
}

} // namespace payroll

QString payoutTargetMonth(const QString& currentMonth, const std::vector<QString>& paidMonths)
{
    QString month = currentMonth;
    // Takes the first unpaid month: from "2024-11" with "2024-11" and "2024-12" paid it reaches
    // "2025-01". The bound ends the search after 1200 months, a hundred years.
    for (int step = 0; step < 1200; ++step) {
        if (std::find(paidMonths.begin(), paidMonths.end(), month) == paidMonths.end())
            break;
        const QString next = payroll::nextMonthKey(month);
        if (next == month)
            break;
        month = next;
    }
    return month;
}

PayoutTarget payoutTarget(
    const QString& currentMonth, const std::vector<QString>& paidMonths, int64_t appliedEntryCount)
{
    PayoutTarget t;
    t.month = payoutTargetMonth(currentMonth, paidMonths);
    t.isOtherMonth = t.month != currentMonth;
    t.isNextMonth = t.month == payroll::nextMonthKey(currentMonth);
    // Another month is chosen only when the current one is paid, so settled means paid with no
    // entry applied; a single applied entry makes it false.
    t.isSettled = t.isOtherMonth && appliedEntryCount == 0;
    return t;
}

} // namespace tarlex
