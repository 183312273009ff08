#pragma once

#include "core/money/checked_math.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace tarlex {

// A store's time zone from the system's own small zone model: every device computes the
// same offset for the same instant whatever its own zone data. Offsets are whole minutes
// east of UTC; instants are UTC epoch milliseconds.
class StoreZone {
public:
    explicit StoreZone(QString name)
        : m_name(std::move(name))
    {
    }
    virtual ~StoreZone() = default;

    const QString& name() const { return m_name; }
    virtual int offsetMinutesAt(int64_t epochMs) const = 0;
    // "StoreZone(Asia/Baghdad)"
    QString toString() const;

    // The zone of a setting: a name of the zone table (exact case), a UTC alias, an
    // "Etc/GMT±N" name or an offset text such as "+3", "GMT-0530", "UTC+05:30";
    // nullptr for anything else (and for null or blank settings).
    static std::shared_ptr<const StoreZone> tryParse(const std::optional<QString>& setting);
    // As tryParse, falling back to Asia/Baghdad; never null.
    static std::shared_ptr<const StoreZone> resolve(const std::optional<QString>& setting);

private:
    QString m_name;
};

class FixedZone final : public StoreZone {
public:
    FixedZone(QString name, int offsetMinutes)
        : StoreZone(std::move(name))
        , m_offset(offsetMinutes)
    {
    }
    int offsetMinutes() const { return m_offset; }
    int offsetMinutesAt(int64_t) const override { return m_offset; }

private:
    int m_offset;
};

// Standard and summer offset with yearly rules; summer time applies from summerStart(Y)
// to summerEnd(Y) of the instant's UTC year Y, across the new year when start > end. The
// rules give epoch milliseconds in 128 bits: in the first and last year of the int64 range
// a summer start or end can lie outside it, and every int64 instant has its offset.
class RuleZone final : public StoreZone {
public:
    using YearRule = std::function<Int128(int64_t year)>;

    RuleZone(QString name, int standardMinutes, int summerMinutes, std::optional<int> fromYear, YearRule summerStart,
        YearRule summerEnd);
    int standardMinutes() const { return m_standard; }
    int summerMinutes() const { return m_summer; }
    int offsetMinutesAt(int64_t epochMs) const override;

private:
    int m_standard;
    int m_summer;
    std::optional<int> m_fromYear;
    YearRule m_start;
    YearRule m_end;
};

// An initial offset and ascending transitions (from epoch minute, offset).
class TableZone final : public StoreZone {
public:
    using Transition = std::pair<int64_t, int>;

    TableZone(QString name, int initialMinutes, std::vector<Transition> transitions);
    const std::vector<Transition>& transitions() const { return m_transitions; }
    int offsetMinutesAt(int64_t epochMs) const override;

private:
    int m_initial;
    std::vector<Transition> m_transitions;
};

// The names of the zone table in their fixed order.
std::vector<QString> storeZoneNames();

} // namespace tarlex
