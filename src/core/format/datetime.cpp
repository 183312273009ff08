#include "core/format/datetime.h"

#include "core/errors.h"
#include "core/format/civil_time.h"
#include "core/format/locales.h"
#include "core/format/timezone.h"
#include "core/js_string.h"
#include "core/money/checked_math.h"

#include <QRegularExpression>
#include <QStringList>

namespace tarlex {

using namespace civil;

namespace {

const QChar kLrm(0x200E);

QString pad(int64_t value, int width)
{
    return QString::number(value).rightJustified(width, QLatin1Char('0'));
}

struct Wall {
    int64_t year;
    int month;
    int day;
    int hour;
    int minute;
};

// Wall times are 128-bit: an instant near either end of int64 shifted by its zone's offset
// can lie beyond it, and its day still has a date.
Wall wallOfMs(Int128 wallMs)
{
    Int128 days = wallMs / civil::kMsPerDay;
    if (wallMs % civil::kMsPerDay < 0)
        --days;
    const auto msOfDay = static_cast<int64_t>(wallMs - days * civil::kMsPerDay);
    const Date d = civilFromDays(static_cast<int64_t>(days));
    return { d.year, d.month, d.day, static_cast<int>(msOfDay / civil::kMsPerHour),
        static_cast<int>((msOfDay % civil::kMsPerHour) / civil::kMsPerMinute) };
}

// The store's wall clock at an instant: the instant shifted by the zone's offset there.
Wall wallAt(int64_t epochMs, const StoreZone& zone)
{
    return wallOfMs(Int128 { epochMs } + Int128 { zone.offsetMinutesAt(epochMs) } * civil::kMsPerMinute);
}

// The int64 instant nearest to a 128-bit one, for looking up a zone's offset.
int64_t nearestInstant(Int128 ms)
{
    if (ms > INT64_MAX)
        return INT64_MAX;
    if (ms < INT64_MIN)
        return INT64_MIN;
    return static_cast<int64_t>(ms);
}

QString dayKeyOf(const Wall& w)
{
    return pad(w.year, 4) + QLatin1Char('-') + pad(w.month, 2) + QLatin1Char('-') + pad(w.day, 2);
}

QString timeOf(const Wall& w)
{
    return pad(w.hour, 2) + QLatin1Char(':') + pad(w.minute, 2);
}

// The wall time W (as if UTC) brought to an instant: the offset is looked up at W, then
// once more at W shifted by it. East of UTC a gap time moves forward and an overlap time
// takes the later (standard) instant; west of UTC the reverse.
// Raises a RangeError when the instant does not fit int64.
int64_t wallToInstant(Int128 wallMs, const StoreZone& zone)
{
    const Int128 o1 = zone.offsetMinutesAt(nearestInstant(wallMs));
    const Int128 o2 = zone.offsetMinutesAt(nearestInstant(wallMs - o1 * civil::kMsPerMinute));
    return narrowToInt64(wallMs - o2 * civil::kMsPerMinute);
}

// An integer as the store's keys write it: optional sign and ASCII digits.
std::optional<int64_t> parseInteger(const QString& text)
{
    static const QRegularExpression form(QRegularExpression::anchoredPattern(QStringLiteral("[+-]?[0-9]{1,18}")));
    if (!form.match(text).hasMatch())
        return std::nullopt;
    return text.toLongLong();
}

// Wall milliseconds of a day key's midnight; every part is at most 18 digits, and the
// date they name is normalised in 128 bits (a key beyond any instant stays representable).
Int128 dayStartWall(const QString& dayKey)
{
    const QStringList parts = dayKey.split(QLatin1Char('-'));
    if (parts.size() < 3)
        throw RangeError(QStringLiteral("index"), QString::number(parts.size()),
            QStringLiteral("Ungültiger Tagesschlüssel: ") + dayKey);
    int64_t fields[3] = {};
    for (int i = 0; i < 3; ++i) {
        const auto v = parseInteger(parts.at(i));
        if (!v)
            throw FormatException(QStringLiteral("Ungültige Zahl im Tagesschlüssel: ") + parts.at(i), dayKey);
        fields[i] = *v;
    }
    // Months beyond a year's twelve move whole years first, so that the calendar arithmetic
    // sees a year of at most 19 digits; the days are added after it, in 128 bits.
    const int64_t m0 = fields[1] - 1;
    const int64_t carriedYears = floorDiv(m0, 12);
    const int64_t month = m0 - carriedYears * 12 + 1;
    const Int128 year = Int128 { fields[0] } + carriedYears;
    // Each 400 years are 146097 days; the calendar arithmetic runs on the year within its era.
    Int128 era = year / 400;
    if (year % 400 < 0)
        --era;
    const Int128 days
        = era * 146097 + daysFromCivil(static_cast<int64_t>(year - era * 400), month, 1) + (fields[2] - 1);
    return days * civil::kMsPerDay;
}

std::optional<QDateTime> dateOnly(const QString& text)
{
    static const QRegularExpression form(
        QRegularExpression::anchoredPattern(QStringLiteral("([0-9]{4})-([0-9]{2})-([0-9]{2})")));
    const auto m = form.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const int64_t days = daysFromCivil(m.capturedView(1).toInt(), m.capturedView(2).toInt(), m.capturedView(3).toInt());
    return instantFromMs(days * civil::kMsPerDay);
}

// ISO 8601 date and time, extended or basic, with an optional zone designator.
std::optional<QDateTime> isoDateTime(const QString& text)
{
    static const QRegularExpression form(QRegularExpression::anchoredPattern(QStringLiteral(
        R"(([+-]?[0-9]{4,6})-?([0-9]{2})-?([0-9]{2}))"
        R"((?:[ T]([0-9]{2})(?::?([0-9]{2})(?::?([0-9]{2})(?:[.,]([0-9]+))?)?)?( ?[zZ]| ?([-+])([0-9]{2})(?::?([0-9]{2}))?)?)?)")));
    const auto m = form.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const auto num
        = [&m](int group) { return m.capturedView(group).isEmpty() ? 0 : m.capturedView(group).toLongLong(); };
    int64_t millis = 0;
    if (!m.capturedView(7).isEmpty()) {
        // Milliseconds from the first three fraction digits; QDateTime holds no finer time.
        const QString fraction = m.captured(7).left(3).leftJustified(3, QLatin1Char('0'));
        millis = fraction.toInt();
    }
    const int64_t wallMs = daysFromCivil(num(1), num(2), num(3)) * civil::kMsPerDay + num(4) * civil::kMsPerHour
        + num(5) * civil::kMsPerMinute + num(6) * 1000 + millis;

    if (m.capturedView(8).isEmpty()) {
        // No zone designator: the wall time is read in the device's own zone.
        const int64_t days = floorDiv(wallMs, civil::kMsPerDay);
        const int64_t msOfDay = wallMs - days * civil::kMsPerDay;
        const Date d = civilFromDays(days);
        if (d.year < -9999 || d.year > 999999)
            return std::nullopt;
        const QDate date(static_cast<int>(d.year), d.month, d.day);
        const QTime time = QTime::fromMSecsSinceStartOfDay(static_cast<int>(msOfDay));
        const QDateTime local(date, time, Qt::LocalTime);
        if (local.isValid())
            return local.toUTC();
        // A wall time in the device's spring-forward gap is still a time the user wrote:
        // resolve it as store zones resolve theirs (offset at the wall time read as UTC,
        // then once more at the shifted instant), which moves it forward east of UTC.
        const auto deviceOffsetMs = [](int64_t ms) {
            return int64_t { QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime).offsetFromUtc() } * 1000;
        };
        const int64_t o1 = deviceOffsetMs(wallMs);
        const int64_t o2 = deviceOffsetMs(wallMs - o1);
        return instantFromMs(wallMs - o2);
    }
    int64_t offsetMinutes = 0;
    if (!m.capturedView(9).isEmpty()) {
        offsetMinutes = num(10) * 60 + num(11);
        if (m.capturedView(9) == QLatin1String("-"))
            offsetMinutes = -offsetMinutes;
    }
    return instantFromMs(wallMs - offsetMinutes * civil::kMsPerMinute);
}

bool yearFirst(const QString& locale)
{
    return isRtlLocale(languageOf(locale));
}

QString dayText(const Wall& w, const QString& locale)
{
    if (yearFirst(locale))
        return kLrm + pad(w.year, 4) + QLatin1Char('.') + pad(w.month, 2) + QLatin1Char('.') + pad(w.day, 2);
    return pad(w.day, 2) + QLatin1Char('.') + pad(w.month, 2) + QLatin1Char('.') + pad(w.year, 4);
}

QString dayShortText(const Wall& w, const QString& locale)
{
    if (yearFirst(locale))
        return kLrm + pad(w.month, 2) + QLatin1Char('.') + pad(w.day, 2);
    return pad(w.day, 2) + QLatin1Char('.') + pad(w.month, 2);
}

std::optional<Wall> wallOfValue(const QVariant& value, const ZoneSetting& timeZone)
{
    const auto instant = toInstant(value);
    if (!instant)
        return std::nullopt;
    return wallAt(instant->toMSecsSinceEpoch(), *StoreZone::resolve(timeZone));
}

} // namespace

QDateTime instantFromMs(int64_t epochMs)
{
    return QDateTime::fromMSecsSinceEpoch(epochMs, Qt::UTC);
}

std::optional<QDateTime> toInstant(const QVariant& value)
{
    if (value.metaType() == QMetaType::fromType<QDateTime>()) {
        const QDateTime dt = value.toDateTime();
        if (!dt.isValid())
            return std::nullopt;
        return dt;
    }
    if (value.metaType() != QMetaType::fromType<QString>())
        return std::nullopt;
    const QString text = trimSpace(value.toString());
    if (text.isEmpty())
        return std::nullopt;
    if (auto d = dateOnly(text))
        return d;
    return isoDateTime(text);
}

QString storeDayKey(int64_t epochMs, const ZoneSetting& timeZone)
{
    return dayKeyOf(wallAt(epochMs, *StoreZone::resolve(timeZone)));
}

QString storeDayKey(const QDateTime& instant, const ZoneSetting& timeZone)
{
    return storeDayKey(instant.toMSecsSinceEpoch(), timeZone);
}

std::pair<QString, QString> storeLocalParts(int64_t epochMs, const ZoneSetting& timeZone)
{
    const Wall w = wallAt(epochMs, *StoreZone::resolve(timeZone));
    return { dayKeyOf(w), timeOf(w) };
}

std::pair<QString, QString> storeLocalParts(const QDateTime& instant, const ZoneSetting& timeZone)
{
    return storeLocalParts(instant.toMSecsSinceEpoch(), timeZone);
}

int64_t startOfStoreDayMs(const QString& dayKey, const ZoneSetting& timeZone)
{
    return wallToInstant(dayStartWall(dayKey), *StoreZone::resolve(timeZone));
}

int64_t endOfStoreDayMs(const QString& dayKey, const ZoneSetting& timeZone)
{
    const int64_t start = startOfStoreDayMs(dayKey, timeZone);
    return startOfStoreDayMs(storeDayKey(checkedAdd(start, 36 * civil::kMsPerHour), timeZone), timeZone);
}

QDateTime startOfStoreDay(const QString& dayKey, const ZoneSetting& timeZone)
{
    return instantFromMs(startOfStoreDayMs(dayKey, timeZone));
}

QDateTime endOfStoreDay(const QString& dayKey, const ZoneSetting& timeZone)
{
    return instantFromMs(endOfStoreDayMs(dayKey, timeZone));
}

QDateTime storeLocalToInstant(const QString& dayKey, const QString& time, const ZoneSetting& timeZone)
{
    const QStringList parts = time.split(QLatin1Char(':'));
    const auto part = [&parts](int i) -> int64_t {
        if (i >= parts.size())
            return 0;
        return parseInteger(parts.at(i)).value_or(0);
    };
    const Int128 wall
        = dayStartWall(dayKey) + Int128 { part(0) } * civil::kMsPerHour + Int128 { part(1) } * civil::kMsPerMinute;
    return instantFromMs(wallToInstant(wall, *StoreZone::resolve(timeZone)));
}

QString formatDay(const QVariant& value, const QString& locale, const ZoneSetting& timeZone)
{
    const auto w = wallOfValue(value, timeZone);
    return w ? dayText(*w, locale) : QString();
}

QString formatDayShort(const QVariant& value, const QString& locale, const ZoneSetting& timeZone)
{
    const auto w = wallOfValue(value, timeZone);
    return w ? dayShortText(*w, locale) : QString();
}

QString formatDayTime(const QVariant& value, const QString& locale, const ZoneSetting& timeZone)
{
    const auto w = wallOfValue(value, timeZone);
    return w ? dayText(*w, locale) + QLatin1Char(' ') + timeOf(*w) : QString();
}

QString formatTime(const QVariant& value, const ZoneSetting& timeZone)
{
    const auto w = wallOfValue(value, timeZone);
    return w ? timeOf(*w) : QString();
}

QString formatDayKey(const QString& dayKey, const QString& locale, bool shortForm)
{
    const auto midnight = dateOnly(dayKey);
    if (!midnight)
        return dayKey;
    const Wall w = wallOfMs(midnight->toMSecsSinceEpoch());
    return shortForm ? dayShortText(w, locale) : dayText(w, locale);
}

QString formatTypedDayKey(const QString& dayKey, const QString& locale)
{
    const auto midnight = dateOnly(dayKey);
    if (!midnight)
        return dayKey;
    const Wall w = wallOfMs(midnight->toMSecsSinceEpoch());
    const QString text = pad(w.day, 2) + QLatin1Char('.') + pad(w.month, 2) + QLatin1Char('.') + pad(w.year, 4);
    return yearFirst(locale) ? kLrm + text : text;
}

QString formatMonthKey(const QString& monthKey, const QString& locale)
{
    static const QRegularExpression form(QRegularExpression::anchoredPattern(QStringLiteral("([0-9]{4})-([0-9]{2})")));
    const auto m = form.match(monthKey);
    if (!m.hasMatch())
        return monthKey;
    const Date d = civilFromDays(daysFromCivil(m.capturedView(1).toInt(), m.capturedView(2).toInt(), 1));
    if (yearFirst(locale))
        return kLrm + pad(d.year, 4) + QLatin1Char('.') + pad(d.month, 2);
    return pad(d.month, 2) + QLatin1Char('.') + pad(d.year, 4);
}

} // namespace tarlex
