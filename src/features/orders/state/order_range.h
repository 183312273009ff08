#pragma once

// The period of store days that the sales history shows: today, the last 7 or 30 days
// (today included), or two days the user picked. It gives its first and last day keys and the
// half-open span of instants from the start of the first store day to the start of the day
// after the last, always in the store's own zone, never the device's.

#include "core/format/datetime.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <utility>

namespace tarlex::orders {

enum class RangePreset { today, days7, days30, custom };

// "RangePreset.today" and so on.
QString toString(RangePreset preset);

class OrderRange {
public:
    // The starting range of the screen: today.
    OrderRange() = default;
    static OrderRange fixed(RangePreset preset);
    // The smaller key (as text) becomes the first day; equal keys give one day.
    static OrderRange custom(const QString& a, const QString& b);

    RangePreset preset() const { return m_preset; }
    const std::optional<QString>& from() const { return m_from; }
    const std::optional<QString>& to() const { return m_to; }

    // (first day key, last day key) for the instant `now` in the store zone.
    std::pair<QString, QString> days(const QDateTime& now, const ZoneSetting& zone) const;
    // (start, end): the end is the first instant of the store day after the last day.
    std::pair<QDateTime, QDateTime> bounds(const QDateTime& now, const ZoneSetting& zone) const;

    friend bool operator==(const OrderRange&, const OrderRange&) = default;

private:
    RangePreset m_preset = RangePreset::today;
    std::optional<QString> m_from;
    std::optional<QString> m_to;
};

// The day key `days` calendar days after `dayKey` (before it for a negative number), by pure
// calendar arithmetic with no zone involved.
QString shiftDayKey(const QString& dayKey, int days);

} // namespace tarlex::orders
