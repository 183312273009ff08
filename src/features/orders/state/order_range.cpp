/*
 * Turns a chosen period into day keys and those into instants. days() anchors on the store's
 * current day and moves back from it with shiftDayKey(), and bounds() widens the resulting pair to
 * the start of the first day and the end of the last. A preset stores no days, so its span moves
 * along with `now`, while picked days stay as they are.
 */
#include "features/orders/state/order_range.h"

#include "core/errors.h"

#include <QDate>
#include <QStringList>

namespace tarlex::orders {

QString toString(RangePreset preset)
{
    switch (preset) {
    case RangePreset::today:
        return QStringLiteral("RangePreset.today");
    case RangePreset::days7:
        return QStringLiteral("RangePreset.days7");
    case RangePreset::days30:
        return QStringLiteral("RangePreset.days30");
    case RangePreset::custom:
        return QStringLiteral("RangePreset.custom");
    }
    return {};
}

OrderRange OrderRange::fixed(RangePreset preset)
{
    OrderRange range;
    // A custom range needs its days; asked for without them it is today.
    range.m_preset = preset == RangePreset::custom ? RangePreset::today : preset;
    return range;
}

OrderRange OrderRange::custom(const QString& a, const QString& b)
{
    OrderRange range;
    range.m_preset = RangePreset::custom;
    // Text order is date order only for zero-padded keys, the form shiftDayKey() writes:
    // 2024-02-09 sorts before 2024-02-10, but 2024-2-9 would sort after it.
    const bool ordered = QString::compare(a, b) <= 0;
    range.m_from = ordered ? a : b;
    range.m_to = ordered ? b : a;
    return range;
}

std::pair<QString, QString> OrderRange::days(const QDateTime& now, const ZoneSetting& zone) const
{
    const QString today = storeDayKey(now, zone);
    switch (m_preset) {
    case RangePreset::today:
        return { today, today };
    case RangePreset::days7:
        // Six back, since today is itself the seventh day: 2024-03-03 gives 2024-02-26 as the
        // first.
        return { shiftDayKey(today, -6), today };
    case RangePreset::days30:
        return { shiftDayKey(today, -29), today };
    case RangePreset::custom:
        return { m_from.value_or(today), m_to.value_or(today) };
    }
    return { today, today };
}

std::pair<QDateTime, QDateTime> OrderRange::bounds(const QDateTime& now, const ZoneSetting& zone) const
{
    const auto [first, last] = days(now, zone);
    return { startOfStoreDay(first, zone), endOfStoreDay(last, zone) };
}

QString shiftDayKey(const QString& dayKey, int days)
{
    const QStringList parts = dayKey.split(QLatin1Char('-'));
    if (parts.size() != 3)
        throw FormatException(QStringLiteral("Ungültiger Tagesschlüssel: ") + dayKey);
    bool okYear = false;
    bool okMonth = false;
    bool okDay = false;
    const int year = parts[0].toInt(&okYear);
    const int month = parts[1].toInt(&okMonth);
    const int day = parts[2].toInt(&okDay);
    // Only text that is no number is refused here; month 13 passes and is carried into January of
    // the next year.
    if (!okYear || !okMonth || !okDay)
        throw FormatException(QStringLiteral("Ungültiger Tagesschlüssel: ") + dayKey);
    // The first of the month shifted by the day's distance from it normalises overflow both
    // ways (day 0 is the last of the month before, 32 January is 1 February).
    const QDate first(year, 1, 1);
    const QDate monthStart = first.addMonths(month - 1);
    // For 2024-03-01 and -1 this adds 1 - 1 - 1 = -1 day to the month's start, giving 2024-02-29.
    const QDate shifted = monthStart.addDays(static_cast<qint64>(day) - 1 + days);
    return QStringLiteral("%1-%2-%3")
        .arg(shifted.year(), 4, 10, QLatin1Char('0'))
        .arg(shifted.month(), 2, 10, QLatin1Char('0'))
        .arg(shifted.day(), 2, 10, QLatin1Char('0'));
}

} // namespace tarlex::orders
