/*
 * Maps an instant to a UTC offset in minutes through three kinds of zone: a constant, a pair of
 * yearly rules, or a list of dated changes. One table of zones is built on first use and then
 * shared read-only by the name list, tryParse and resolve. A setting is trimmed and tried in turn
 * as a table name, a UTC alias, an Etc/GMT name and an offset text; a match in the last two builds
 * a new fixed zone. Rules and lists both rely on one helper that turns a wall time at a known
 * offset into epoch milliseconds.
 */
#include "core/format/timezone.h"

#include "core/format/civil_time.h"
#include "core/js_string.h"

#include <QRegularExpression>

#include <map>

namespace tarlex {

using namespace civil;

QString StoreZone::toString() const
{
    return QStringLiteral("StoreZone(") + m_name + QLatin1Char(')');
}

RuleZone::RuleZone(QString name, int standardMinutes, int summerMinutes, std::optional<int> fromYear,
    YearRule summerStart, YearRule summerEnd)
    : StoreZone(std::move(name))
    , m_standard(standardMinutes)
    , m_summer(summerMinutes)
    , m_fromYear(fromYear)
    , m_start(std::move(summerStart))
    , m_end(std::move(summerEnd))
{
}

int RuleZone::offsetMinutesAt(int64_t t) const
{
    const int64_t year = dateOfMs(t).year;
    // Years before the first rule year keep standard time throughout: with 2023 as the first year,
    // an instant in July 2022 gets m_standard.
    if (m_fromYear && year < *m_fromYear)
        return m_standard;
    const Int128 s = m_start(year);
    const Int128 e = m_end(year);
    // When the start precedes the end, summer is the half-open span between them. Otherwise it
    // wraps the new year, as with a start in October and an end in April: both January and
    // December are then summer, so either comparison is enough.
    const bool summer = s < e ? (s <= t && t < e) : (t >= s || t < e);
    return summer ? m_summer : m_standard;
}

TableZone::TableZone(QString name, int initialMinutes, std::vector<Transition> transitions)
    : StoreZone(std::move(name))
    , m_initial(initialMinutes)
    , m_transitions(std::move(transitions))
{
}

int TableZone::offsetMinutesAt(int64_t t) const
{
    // Floor division keeps instants before 1970 in the right minute: -1 ms belongs to minute -1,
    // where plain division would give 0.
    const int64_t m = floorDiv(t, civil::kMsPerMinute);
    int offset = m_initial;
    // The last transition already reached decides the offset. Stopping at the first later one is
    // correct only for an ascending list; an empty list leaves the initial offset.
    for (const auto& [fromMinute, minutes] : m_transitions) {
        if (fromMinute > m)
            break;
        offset = minutes;
    }
    return offset;
}

namespace {

// Epoch ms of the wall time year-month-day hour:00 at an offset (hour 24 is the next day),
// exact for every year of the int64 instants.
Int128 at(int64_t year, int month, int day, int hour, int offsetMinutes)
{
    // Subtracting the offset turns wall time into UTC: hour 24 at offset 180 is 21:00 UTC of the
    // given day. Widening the day count first makes the multiplication run in 128 bits.
    return Int128 { daysFromCivil(year, month, day) } * civil::kMsPerDay + hour * civil::kMsPerHour
        - offsetMinutes * civil::kMsPerMinute;
}

// Day of the month of the n-th Sunday.
int nthSunday(int64_t year, int month, int n)
{
    const int w = weekdayOfDays(daysFromCivil(year, month, 1));
    // (7 - w) % 7 is the distance from the 1st to the first Sunday. If the 1st is a Wednesday (3),
    // that is 4 days, so the first Sunday is the 5th and the second the 12th; if it is a Sunday,
    // the distance is 0.
    return 1 + (7 - w) % 7 + 7 * (n - 1);
}

// Day of the month of the last given weekday (1 Monday .. 7 Sunday).
int lastWeekday(int64_t year, int month, int weekday)
{
    const int last = daysInMonth(year, month);
    const int w = weekdayOfDays(daysFromCivil(year, month, last));
    // Steps back from the month's last day. With the 31st a Tuesday (2) and Sunday (7) wanted, (2
    // - 7 + 7) % 7 = 2 gives the 29th. Adding 7 keeps the dividend from going negative, since %
    // would keep its sign.
    return last - (w - weekday + 7) % 7;
}

// Both changes are given at 01:00 with offset 0, thus in UTC, so zones with different standard
// offsets switch at the same instant.
std::shared_ptr<const StoreZone> europeanZone(const char* name, int standard)
{
    return std::make_shared<RuleZone>(
        QString::fromLatin1(name), standard, standard + 60, std::nullopt,
        [](int64_t y) { return at(y, 3, lastWeekday(y, 3, 7), 1, 0); },
        [](int64_t y) { return at(y, 10, lastWeekday(y, 10, 7), 1, 0); });
}

// Each change is at 02:00 on the wall clock in force just before it, so the start uses the
// standard offset and the end the summer one. For -300 that is 07:00 UTC in March and 06:00 UTC in
// November. The lambdas capture by value because the zone keeps them after this function returns.
std::shared_ptr<const StoreZone> northAmericanZone(const char* name, int standard)
{
    return std::make_shared<RuleZone>(
        QString::fromLatin1(name), standard, standard + 60, std::nullopt,
        [standard](int64_t y) { return at(y, 3, nthSunday(y, 3, 2), 2, standard); },
        [standard](int64_t y) { return at(y, 11, nthSunday(y, 11, 1), 2, standard + 60); });
}

// A first and a second date as year, month, day. The second may lie in the next year, as in
// 2029-12-30 to 2030-02-10.
struct Period {
    int y1, m1, d1, y2, m2, d2;
};

// Alternating transitions: to `inside` at startHour UTC of each first date, back to
// `outside` at endHour UTC of each second date.
std::vector<TableZone::Transition> transitionsOf(
    std::initializer_list<Period> periods, int startHour, int endHour, int inside, int outside)
{
    std::vector<TableZone::Transition> out;
    for (const Period& p : periods) {
        // The helper yields whole minutes here, so the division loses nothing. Periods must be
        // listed in ascending order without overlap, because the lookup stops at the first later
        // transition.
        out.emplace_back(static_cast<int64_t>(at(p.y1, p.m1, p.d1, startHour, 0) / civil::kMsPerMinute), inside);
        out.emplace_back(static_cast<int64_t>(at(p.y2, p.m2, p.d2, endHour, 0) / civil::kMsPerMinute), outside);
    }
    return out;
}

// The periods here lower the offset: 0 inside them and 60 outside, which matches the zone's
// initial 60. After the last period the offset stays at 60.
std::vector<TableZone::Transition> casablancaTransitions()
{
    return transitionsOf(
        {
            { 2023, 3, 19, 2023, 4, 23 },
            { 2024, 3, 10, 2024, 4, 14 },
            { 2025, 2, 23, 2025, 4, 6 },
            { 2026, 2, 15, 2026, 3, 22 },
            { 2027, 2, 7, 2027, 3, 14 },
            { 2028, 1, 23, 2028, 3, 5 },
            { 2029, 1, 14, 2029, 2, 18 },
            { 2029, 12, 30, 2030, 2, 10 },
            { 2030, 12, 22, 2031, 1, 26 },
            { 2031, 12, 14, 2032, 1, 18 },
            { 2032, 11, 28, 2033, 1, 9 },
            { 2033, 11, 20, 2033, 12, 25 },
            { 2034, 11, 5, 2034, 12, 17 },
            { 2035, 10, 28, 2035, 12, 9 },
            { 2036, 10, 19, 2036, 11, 23 },
            { 2037, 10, 4, 2037, 11, 15 },
            { 2038, 9, 26, 2038, 10, 31 },
            { 2039, 9, 18, 2039, 10, 23 },
            { 2040, 9, 2, 2040, 10, 14 },
            { 2041, 8, 25, 2041, 9, 29 },
            { 2042, 8, 10, 2042, 9, 21 },
            { 2043, 8, 2, 2043, 9, 13 },
            { 2044, 7, 24, 2044, 8, 28 },
            { 2045, 7, 9, 2045, 8, 20 },
            { 2046, 7, 1, 2046, 8, 5 },
            { 2047, 6, 23, 2047, 7, 28 },
            { 2048, 6, 7, 2048, 7, 19 },
            { 2049, 5, 30, 2049, 7, 4 },
            { 2050, 5, 15, 2050, 6, 26 },
        },
        2, 2, 0, 60);
}

// Periods raise the offset from 120 to 180, starting at 00:00 UTC and ending at 23:00 UTC of the
// second date. From 2040 on a year has two periods, with standard time between them. After the
// last one the offset stays at 120.
std::vector<TableZone::Transition> palestineTransitions()
{
    return transitionsOf(
        {
            { 2023, 4, 29, 2023, 10, 27 },
            { 2024, 4, 20, 2024, 10, 25 },
            { 2025, 4, 12, 2025, 10, 24 },
            { 2026, 3, 28, 2026, 10, 23 },
            { 2027, 3, 27, 2027, 10, 29 },
            { 2028, 3, 25, 2028, 10, 27 },
            { 2029, 3, 24, 2029, 10, 26 },
            { 2030, 3, 30, 2030, 10, 25 },
            { 2031, 3, 29, 2031, 10, 24 },
            { 2032, 3, 27, 2032, 10, 29 },
            { 2033, 3, 26, 2033, 10, 28 },
            { 2034, 3, 25, 2034, 10, 27 },
            { 2035, 3, 24, 2035, 10, 26 },
            { 2036, 3, 29, 2036, 10, 17 },
            { 2037, 3, 28, 2037, 10, 9 },
            { 2038, 3, 27, 2038, 9, 24 },
            { 2039, 3, 26, 2039, 9, 16 },
            { 2040, 3, 24, 2040, 8, 31 },
            { 2040, 10, 20, 2040, 10, 26 },
            { 2041, 3, 30, 2041, 8, 23 },
            { 2041, 10, 5, 2041, 10, 25 },
            { 2042, 3, 29, 2042, 8, 15 },
            { 2042, 9, 27, 2042, 10, 24 },
            { 2043, 3, 28, 2043, 7, 31 },
            { 2043, 9, 19, 2043, 10, 23 },
            { 2044, 3, 26, 2044, 7, 22 },
            { 2044, 9, 3, 2044, 10, 28 },
            { 2045, 3, 25, 2045, 7, 14 },
            { 2045, 8, 26, 2045, 10, 27 },
            { 2046, 3, 24, 2046, 6, 29 },
            { 2046, 8, 18, 2046, 10, 26 },
            { 2047, 3, 30, 2047, 6, 21 },
            { 2047, 8, 3, 2047, 10, 25 },
            { 2048, 3, 28, 2048, 6, 5 },
            { 2048, 7, 25, 2048, 10, 23 },
            { 2049, 3, 27, 2049, 5, 28 },
            { 2049, 7, 10, 2049, 10, 29 },
            { 2050, 3, 26, 2050, 5, 20 },
            { 2050, 7, 2, 2050, 10, 28 },
        },
        0, 23, 180, 120);
}

// Two views of the same zone objects: the vector keeps insertion order for listing, the map serves
// lookup by exact name.
struct ZoneTable {
    std::vector<std::shared_ptr<const StoreZone>> ordered;
    std::map<QString, std::shared_ptr<const StoreZone>> byName;

    void add(std::shared_ptr<const StoreZone> zone)
    {
        // The map entry must come first, because the move below leaves the local pointer null.
        // Names have to be unique: emplace ignores a repeated one, while the vector would still
        // list it.
        byName.emplace(zone->name(), zone);
        ordered.push_back(std::move(zone));
    }
};

const ZoneTable& zones()
{
    // The static local is initialised once, on the first call, even when several threads arrive
    // together; afterwards the table is const.
    static const ZoneTable table = [] {
        ZoneTable t;
        // Offsets are minutes east of UTC, so 210 is +03:30. The order of these entries and of the
        // additions below is the order storeZoneNames returns. "Asia/Baghdad" and "UTC" must stay,
        // since the code below fetches them with at(), which throws for a missing key.
        const std::pair<const char*, int> fixed[] = {
            { "Asia/Baghdad", 180 },
            { "Asia/Damascus", 180 },
            { "Asia/Amman", 180 },
            { "Europe/Istanbul", 180 },
            { "Asia/Tehran", 210 },
            { "Asia/Kuwait", 180 },
            { "Asia/Riyadh", 180 },
            { "Asia/Qatar", 180 },
            { "Asia/Bahrain", 180 },
            { "Asia/Aden", 180 },
            { "Asia/Dubai", 240 },
            { "Asia/Muscat", 240 },
            { "Africa/Tripoli", 120 },
            { "Africa/Khartoum", 120 },
            { "Africa/Tunis", 60 },
            { "Africa/Algiers", 60 },
            { "Asia/Kolkata", 330 },
            { "Asia/Karachi", 300 },
            { "Asia/Kabul", 270 },
            { "Asia/Baku", 240 },
            { "Asia/Tbilisi", 240 },
            { "Asia/Yerevan", 240 },
            { "Europe/Moscow", 180 },
            { "Asia/Shanghai", 480 },
            { "UTC", 0 },
        };
        for (const auto& [name, offset] : fixed)
            t.add(std::make_shared<FixedZone>(QString::fromLatin1(name), offset));

        for (const char* name : { "Europe/Berlin", "Europe/Vienna", "Europe/Zurich", "Europe/Amsterdam",
                 "Europe/Brussels", "Europe/Paris", "Europe/Rome", "Europe/Madrid", "Europe/Stockholm", "Europe/Oslo",
                 "Europe/Copenhagen", "Europe/Warsaw" })
            t.add(europeanZone(name, 60));
        for (const char* name : { "Europe/Helsinki", "Europe/Athens", "Europe/Kyiv" })
            t.add(europeanZone(name, 120));
        for (const char* name : { "Europe/London", "Europe/Dublin" })
            t.add(europeanZone(name, 0));
        for (const char* name : { "America/New_York", "America/Toronto" })
            t.add(northAmericanZone(name, -300));
        // Both changes fall at local midnight as the Sunday begins: 22:00 UTC of the Saturday in
        // March and 21:00 UTC of the Saturday in October.
        t.add(std::make_shared<RuleZone>(
            QStringLiteral("Asia/Beirut"), 120, 180, std::nullopt,
            [](int64_t y) { return at(y, 3, lastWeekday(y, 3, 7), 0, 120); },
            [](int64_t y) { return at(y, 10, lastWeekday(y, 10, 7), 0, 180); }));
        // Summer ends when the last Thursday of October is over. Hour 24 of that Thursday is not
        // the same as hour 0 of the last Friday: if the 31st is a Thursday, the change falls on 1
        // November, while the last Friday is the 25th.
        t.add(std::make_shared<RuleZone>(
            QStringLiteral("Africa/Cairo"), 120, 180, 2023,
            [](int64_t y) { return at(y, 4, lastWeekday(y, 4, 5), 0, 120); },
            [](int64_t y) { return at(y, 10, lastWeekday(y, 10, 4), 24, 180); }));
        // The start in October is later than the end in April of the same year, so the lookup
        // takes its wrapping branch. Both changes come to 16:00 UTC of the Saturday before.
        t.add(std::make_shared<RuleZone>(
            QStringLiteral("Australia/Sydney"), 600, 660, std::nullopt,
            [](int64_t y) { return at(y, 10, nthSunday(y, 10, 1), 2, 600); },
            [](int64_t y) { return at(y, 4, nthSunday(y, 4, 1), 3, 660); }));

        t.add(std::make_shared<TableZone>(QStringLiteral("Africa/Casablanca"), 60, casablancaTransitions()));
        // Both zones get the same transitions, and each holds its own copy of the list.
        const auto palestine = palestineTransitions();
        t.add(std::make_shared<TableZone>(QStringLiteral("Asia/Hebron"), 120, palestine));
        t.add(std::make_shared<TableZone>(QStringLiteral("Asia/Gaza"), 120, palestine));
        return t;
    }();
    return table;
}

QString offsetLabel(int offset)
{
    // The sign is split off first because division and remainder of a negative value would each
    // carry it: -330 becomes 330, then "05" and "30", giving "UTC-05:30".
    const int a = offset < 0 ? -offset : offset;
    return QStringLiteral("UTC%1%2:%3")
        .arg(offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
        .arg(a / 60, 2, 10, QLatin1Char('0'))
        .arg(a % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

std::vector<QString> storeZoneNames()
{
    std::vector<QString> out;
    for (const auto& zone : zones().ordered)
        out.push_back(zone->name());
    return out;
}

std::shared_ptr<const StoreZone> StoreZone::tryParse(const std::optional<QString>& setting)
{
    if (!setting)
        return nullptr;
    const QString text = trimSpace(*setting);
    if (text.isEmpty())
        return nullptr;

    const ZoneTable& table = zones();
    if (const auto it = table.byName.find(text); it != table.byName.end())
        return it->second;

    // Aliases match in any letter case and return the table's own zone, so "zulu" yields a zone
    // named "UTC" and the typed spelling is dropped.
    const QString upper = upperCaseLikeJs(text);
    for (const char* alias : { "UTC", "GMT", "Z", "ETC/UTC", "ETC/GMT", "UCT", "ZULU" }) {
        if (upper == QLatin1String(alias))
            return table.byName.at(QStringLiteral("UTC"));
    }

    static const QRegularExpression etc(
        QRegularExpression::anchoredPattern(QStringLiteral("Etc/GMT([+-])([0-9]{1,2})")));
    if (const auto m = etc.match(text); m.hasMatch()) {
        const int n = m.capturedView(2).toInt();
        // Hours 0 to 14 are accepted for either sign. The resulting zone keeps the setting's
        // trimmed text as its name.
        if (n >= 15)
            return nullptr;
        // POSIX sign convention: Etc/GMT+3 is three hours west of UTC.
        const int offset = m.capturedView(1) == QLatin1String("+") ? -n * 60 : n * 60;
        return std::make_shared<FixedZone>(text, offset);
    }

    // \s spelled out as the ECMAScript white-space set.
    static const QRegularExpression offsetForm(
        QRegularExpression::anchoredPattern(QStringLiteral(
            u"(?:UTC|GMT)?[\\t\\n\\x{0B}\\f\\r \\x{A0}\\x{1680}\\x{2000}-\\x{200A}\\x{2028}\\x{2029}\\x{202F}"
            u"\\x{205F}\\x{3000}\\x{FEFF}]*([+-])([0-9]{1,2})(?::?([0-9]{2}))?")),
        QRegularExpression::CaseInsensitiveOption);
    // The hour group gives back a digit when the rest needs it: "+330" reads as 3 hours and 30
    // minutes, not 33 hours. Without a minute group the minutes are 0.
    if (const auto m = offsetForm.match(text); m.hasMatch()) {
        const int h = m.capturedView(2).toInt();
        const int minutes = m.capturedView(3).isEmpty() ? 0 : m.capturedView(3).toInt();
        if (h > 14 || minutes >= 60)
            return nullptr;
        const int magnitude = h * 60 + minutes;
        // The sign applies to hours and minutes together: "GMT-0530" gives -(5 * 60 + 30) = -330.
        const int offset = m.capturedView(1) == QLatin1String("-") ? -magnitude : magnitude;
        // The name is rebuilt from the offset, so "+3" and "GMT+03:00" both give a zone named
        // "UTC+03:00".
        return std::make_shared<FixedZone>(offsetLabel(offset), offset);
    }
    return nullptr;
}

std::shared_ptr<const StoreZone> StoreZone::resolve(const std::optional<QString>& setting)
{
    if (auto zone = tryParse(setting))
        return zone;
    return zones().byName.at(QStringLiteral("Asia/Baghdad"));
}

} // namespace tarlex
