/*
 * Converts single JSON values to and from the program's own types: text, integers, thousandths,
 * booleans and UTC times. Most readers handle native JSON numbers first and then fall back to
 * textOf, a trim and a hand-written parser, which is how a number and its text form come to be
 * treated alike. The parsers in the unnamed namespace check ranges themselves, so an out-of-range
 * value ends as none or as a FormatException instead of wrapping. Nothing here keeps state between
 * calls apart from one constant null that field() hands out by reference.
 */
#include "data/sync/codec.h"

#include "core/errors.h"
#include "core/format/civil_time.h"
#include "core/js_string.h"
#include "core/money/checked_math.h"

#include <cmath>
#include <limits>

namespace tarlex::codec {

namespace {

using civil::civilFromDays;
using civil::daysFromCivil;
using civil::floorDiv;
using civil::kMsPerDay;

// Works for year 0 and negative years too, since the remainder of an exact multiple is 0 whatever
// the sign: 1900 is no leap year, 2000 and 0 are.
bool isLeap(int64_t y)
{
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// `m` must be 1 to 12, as it indexes the table; parseIsoTime tests the month before calling.
int daysInMonth(int64_t y, int m)
{
    static constexpr int days[] = { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
    return m == 2 && isLeap(y) ? 29 : days[m - 1];
}

// Meant for values that are not negative, because a sign would land behind the padding zeros. A
// number wider than `width` is returned uncut.
QString padded(int64_t value, int width)
{
    return QString::number(value).rightJustified(width, QLatin1Char('0'));
}

// A small cursor over the text of a time.
class TimeText {
public:
    explicit TimeText(const QString& text)
        : m_text(text)
    {
    }
    bool atEnd() const { return m_pos >= m_text.size(); }
    // At the end this is the null character, so comparing with or taking a real character simply
    // fails there and callers need no bounds check.
    QChar peek() const { return atEnd() ? QChar() : m_text.at(m_pos); }
    bool take(QChar c)
    {
        if (peek() != c)
            return false;
        ++m_pos;
        return true;
    }
    bool isDigit() const { return !atEnd() && peek() >= QLatin1Char('0') && peek() <= QLatin1Char('9'); }
    // Exactly `count` ASCII digits.
    std::optional<int64_t> digits(int count)
    {
        // A failure leaves the cursor behind the digits already read, so the caller must give up
        // instead of trying another form. Callers ask for at most six digits, far from
        // overflowing.
        int64_t value = 0;
        for (int i = 0; i < count; ++i) {
            if (!isDigit())
                return std::nullopt;
            value = value * 10 + (peek().unicode() - '0');
            ++m_pos;
        }
        return value;
    }
    // One or more digits, of which only the first three count (milliseconds, cut).
    std::optional<int64_t> fractionMillis()
    {
        if (!isDigit())
            return std::nullopt;
        int64_t value = 0;
        int n = 0;
        // Digits past the third are consumed but not counted, so that parsing continues after the
        // fraction: "123987" gives 123. The loop below fills up short fractions, so "5" gives 500.
        while (isDigit()) {
            if (n < 3)
                value = value * 10 + (peek().unicode() - '0');
            ++n;
            ++m_pos;
        }
        for (; n < 3; ++n)
            value *= 10;
        return value;
    }

private:
    // A reference, not a copy: the text must outlive the cursor.
    const QString& m_text;
    int m_pos = 0;
};

[[noreturn]] void badTime(const QString& text)
{
    throw FormatException(QStringLiteral("Ungültiger Zeitpunkt: ") + text, text);
}

QDateTime parseIsoTime(const QString& text, const QTimeZone& localZone)
{
    TimeText in(text);
    int64_t year = 0;
    // A signed year has exactly six digits and an unsigned one exactly four, the two forms that
    // iso() writes.
    if (in.peek() == QLatin1Char('+') || in.peek() == QLatin1Char('-')) {
        const bool negative = in.peek() == QLatin1Char('-');
        in.take(in.peek());
        const auto y = in.digits(6);
        if (!y)
            badTime(text);
        year = negative ? -*y : *y;
    } else {
        const auto y = in.digits(4);
        if (!y)
            badTime(text);
        year = *y;
    }
    if (!in.take(QLatin1Char('-')))
        badTime(text);
    const auto month = in.digits(2);
    if (!month || !in.take(QLatin1Char('-')))
        badTime(text);
    const auto day = in.digits(2);
    // The order matters: the month is known to be 1 to 12 before daysInMonth uses it as an index.
    // 2023-02-29 is refused here, not rolled over into March.
    if (!day || *month < 1 || *month > 12 || *day < 1 || *day > daysInMonth(year, static_cast<int>(*month)))
        badTime(text);

    // A bare date keeps these zeros and no offset, so it means midnight in `localZone`.
    int64_t hour = 0, minute = 0, second = 0, millis = 0;
    std::optional<int64_t> offsetMinutes;
    if (!in.atEnd()) {
        if (!in.take(QLatin1Char('T')) && !in.take(QLatin1Char('t')) && !in.take(QLatin1Char(' ')))
            badTime(text);
        const auto h = in.digits(2);
        if (!h)
            badTime(text);
        hour = *h;
        // Remembers which form the time uses, because the seconds must follow in the same one:
        // "12:30:15" or "123015". Minutes and seconds may be missing, as in "12" or "12:30".
        const bool colons = in.take(QLatin1Char(':'));
        if (in.isDigit()) {
            const auto m = in.digits(2);
            if (!m)
                badTime(text);
            minute = *m;
            if ((!colons || in.take(QLatin1Char(':'))) && in.isDigit()) {
                const auto sec = in.digits(2);
                if (!sec)
                    badTime(text);
                second = *sec;
                if (in.take(QLatin1Char('.')) || in.take(QLatin1Char(','))) {
                    const auto f = in.fractionMillis();
                    if (!f)
                        badTime(text);
                    millis = *f;
                }
            } else if (colons && in.peek() == QLatin1Char(':')) {
                badTime(text);
            }
        } else if (colons) {
            badTime(text);
        }
        // Hour 24 and a leap second of 60 are refused, not carried over.
        if (hour > 23 || minute > 59 || second > 59)
            badTime(text);
        if (in.take(QLatin1Char('Z')) || in.take(QLatin1Char('z'))) {
            offsetMinutes = 0;
        } else if (in.peek() == QLatin1Char('+') || in.peek() == QLatin1Char('-')) {
            // The offset ends up in signed minutes and its minutes part is optional: "+02" and
            // "+02:00" give 120, "-0530" gives -330.
            const int sign = in.peek() == QLatin1Char('-') ? -1 : 1;
            in.take(in.peek());
            const auto oh = in.digits(2);
            if (!oh)
                badTime(text);
            int64_t om = 0;
            const bool colon = in.take(QLatin1Char(':'));
            if (colon || in.isDigit()) {
                const auto m = in.digits(2);
                if (!m)
                    badTime(text);
                om = *m;
            }
            if (*oh > 23 || om > 59)
                badTime(text);
            offsetMinutes = sign * (*oh * 60 + om);
        }
        // Anything left after the zone makes the whole text invalid.
        if (!in.atEnd())
            badTime(text);
    }

    // With a known offset the instant is plain arithmetic, without Qt's calendar or zone rules.
    // The offset is subtracted: 00:30+02:00 is -90 minutes into the day, which is 22:30 UTC on the
    // day before.
    if (offsetMinutes) {
        const int64_t epochMs = daysFromCivil(year, *month, *day) * kMsPerDay
            + ((hour * 60 + minute - *offsetMinutes) * 60 + second) * 1000 + millis;
        return QDateTime::fromMSecsSinceEpoch(epochMs, QTimeZone::utc());
    }
    // Qt's calendar has no year 0: the ISO year 0 is its year -1.
    const int qtYear = static_cast<int>(year <= 0 ? year - 1 : year);
    // Without an offset the time is read in the given zone, or in UTC when that zone is not valid,
    // and then converted to UTC.
    const QDateTime local(QDate(qtYear, static_cast<int>(*month), static_cast<int>(*day)),
        QTime(static_cast<int>(hour), static_cast<int>(minute), static_cast<int>(second), static_cast<int>(millis)),
        localZone.isValid() ? localZone : QTimeZone::utc());
    if (!local.isValid())
        badTime(text);
    return local.toUTC();
}

// Optional sign, then decimal digits or "0x" and hexadecimal digits; none when the text is
// no integer or does not fit.
std::optional<int64_t> parseInteger(const QString& text)
{
    int pos = 0;
    bool negative = false;
    if (pos < text.size() && (text[pos] == QLatin1Char('+') || text[pos] == QLatin1Char('-'))) {
        negative = text[pos] == QLatin1Char('-');
        ++pos;
    }
    int base = 10;
    // The prefix comes after the sign, so "-0x10" is -16.
    if (pos + 1 < text.size() && text[pos] == QLatin1Char('0')
        && (text[pos + 1] == QLatin1Char('x') || text[pos + 1] == QLatin1Char('X'))) {
        base = 16;
        pos += 2;
    }
    // A lone sign, a bare "0x" and an empty text have no digits and give none.
    if (pos >= text.size())
        return std::nullopt;
    // Accumulated as a negative number, which has the larger range.
    int64_t value = 0;
    const int64_t min = std::numeric_limits<int64_t>::min();
    for (; pos < text.size(); ++pos) {
        const char16_t c = text[pos].unicode();
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        if (digit < 0)
            return std::nullopt;
        // Checks before multiplying, so that the step below cannot overflow. Division truncates
        // toward zero, which gives the exact limit for negative numbers: after 922337203685477580
        // a further 8 still fits, a 9 does not.
        if (value < (min + digit) / base)
            return std::nullopt;
        value = value * base - digit;
    }
    if (!negative) {
        // The minimum has no positive counterpart: "9223372036854775808" gives none, while the
        // same digits with a minus are valid.
        if (value == min)
            return std::nullopt;
        return -value;
    }
    return value;
}

// Must be asked before casting a double to int64_t, as the cast is undefined outside the range.
// The upper bound is strict because 2^63 is one more than the largest int64_t. Infinity and NaN
// fail too.
bool fitsInt64(double x)
{
    // 2^63 is exactly representable; every double below it in magnitude fits.
    return std::isfinite(x) && x >= -9223372036854775808.0 && x < 9223372036854775808.0;
}

// Being noreturn, it lets the checks in milliFromJson stand as plain statements with no return
// after them.
[[noreturn]] void noQuantity(const Json& value)
{
    throw FormatException(QStringLiteral("Keine Menge: ") + textOf(value), textOf(value));
}

} // namespace

QString textOf(const Json& value)
{
    switch (value.type()) {
    case Json::value_t::null:
        return QStringLiteral("null");
    case Json::value_t::string:
        return QString::fromStdString(value.get<std::string>());
    case Json::value_t::boolean:
        return value.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    case Json::value_t::number_integer:
        return QString::number(value.get<int64_t>());
    case Json::value_t::number_unsigned:
        return QString::number(value.get<uint64_t>());
    case Json::value_t::number_float: {
        QString text = jsNumberText(value.get<double>());
        bool plain = true;
        // A text of digits and minus signs alone would look like an integer, so 3.0 gets its ".0"
        // back. A text with a point, an exponent or letters stays as it is.
        for (const QChar c : text)
            plain = plain && (c.isDigit() || c == QLatin1Char('-'));
        return plain ? text + QStringLiteral(".0") : text;
    }
    default:
        // Objects and arrays become compact JSON on one line. Invalid UTF-8 is replaced instead of
        // throwing, which matters because this text also goes into error messages.
        return QString::fromStdString(value.dump(-1, ' ', false, Json::error_handler_t::replace));
    }
}

Json jsonOf(const QString& text)
{
    return Json(text.toStdString());
}

Json jsonOf(const std::optional<QString>& text)
{
    return text ? jsonOf(*text) : Json();
}

Json intOrNullJson(const std::optional<int64_t>& value)
{
    return value ? Json(*value) : Json();
}

bool hasKey(const Json& record, const char* key)
{
    return record.is_object() && record.contains(key);
}

QDateTime ms(const QDateTime& time)
{
    // QDateTime holds whole milliseconds already; only the zone changes.
    return QDateTime::fromMSecsSinceEpoch(time.toMSecsSinceEpoch(), QTimeZone::utc());
}

QString iso(const QDateTime& time)
{
    const int64_t epochMs = time.toMSecsSinceEpoch();
    // Floor division keeps the time of day positive before 1970: -1 ms is day -1 with 86399999 ms,
    // written as 1969-12-31T23:59:59.999Z. Truncation would give day 0 and a negative time.
    const int64_t days = floorDiv(epochMs, kMsPerDay);
    const int64_t inDay = epochMs - days * kMsPerDay;
    const civil::Date c = civilFromDays(days);
    QString year;
    if (c.year >= 0 && c.year <= 9999)
        year = padded(c.year, 4);
    else
        year = (c.year < 0 ? QStringLiteral("-") : QStringLiteral("+")) + padded(c.year < 0 ? -c.year : c.year, 6);
    return year + QLatin1Char('-') + padded(c.month, 2) + QLatin1Char('-') + padded(c.day, 2) + QLatin1Char('T')
        + padded(inDay / 3600000, 2) + QLatin1Char(':') + padded(inDay / 60000 % 60, 2) + QLatin1Char(':')
        + padded(inDay / 1000 % 60, 2) + QLatin1Char('.') + padded(inDay % 1000, 3) + QLatin1Char('Z');
}

Json isoOrNull(const std::optional<QDateTime>& time)
{
    return time ? jsonOf(iso(*time)) : Json();
}

std::optional<QDateTime> dateOrNullFromJson(const Json& value, const QTimeZone& localZone)
{
    if (value.is_null())
        return std::nullopt;
    // Numbers take the text path as well and fail in the parser: 2024 is read as a year, and the
    // "-" after it is missing.
    const QString text = jsTrim(textOf(value));
    if (text.isEmpty())
        return std::nullopt;
    return ms(parseIsoTime(text, localZone));
}

QDateTime dateFromJson(const Json& value, const QTimeZone& localZone)
{
    const std::optional<QDateTime> time = dateOrNullFromJson(value, localZone);
    if (!time)
        throw FormatException(QStringLiteral("Zeitpunkt fehlt: ") + textOf(value), textOf(value));
    return *time;
}

std::optional<int64_t> bigFromJson(const Json& value)
{
    if (value.is_null())
        return std::nullopt;
    // The library counts unsigned numbers as integers too, so they are excluded here and get their
    // own range check below; reading a large one as int64_t would wrap.
    if (value.is_number_integer() && !value.is_number_unsigned())
        return value.get<int64_t>();
    if (value.is_number_unsigned()) {
        if (value.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
            throw FormatException(QStringLiteral("Keine ganze Zahl: ") + textOf(value), textOf(value));
        return static_cast<int64_t>(value.get<uint64_t>());
    }
    if (value.is_number_float()) {
        // Cut before the range check: 2.9 gives 2 and -2.9 gives -2.
        const double x = std::trunc(value.get<double>());
        if (!fitsInt64(x))
            throw FormatException(QStringLiteral("Keine ganze Zahl: ") + textOf(value), textOf(value));
        return static_cast<int64_t>(x);
    }
    const QString text = jsTrim(textOf(value));
    if (text.isEmpty())
        return std::nullopt;
    const std::optional<int64_t> parsed = parseInteger(text);
    if (!parsed)
        throw FormatException(QStringLiteral("Keine ganze Zahl: ") + text, text);
    return parsed;
}

int64_t seqFromJson(const Json& value)
{
    // Only a null or blank value becomes 0; a text that is no integer still throws.
    return bigFromJson(value).value_or(0);
}

Json bigToJson(const std::optional<int64_t>& value)
{
    // Written as text so that all digits survive readers that hold JSON numbers as doubles, which
    // are exact only up to 2^53.
    return value ? jsonOf(QString::number(*value)) : Json();
}

std::optional<int64_t> intOrNull(const Json& value)
{
    if (value.is_null())
        return std::nullopt;
    if (value.is_number_integer() && !value.is_number_unsigned())
        return value.get<int64_t>();
    if (value.is_number_unsigned()) {
        // Unlike bigFromJson, a value out of range is treated as none here and does not throw.
        if (value.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
            return std::nullopt;
        return static_cast<int64_t>(value.get<uint64_t>());
    }
    if (value.is_number_float()) {
        // 2.5 gives 3 and -2.5 gives -3. The text "2.5" is no integer for parseInteger, though,
        // and gives none.
        const double x = std::round(value.get<double>());
        return fitsInt64(x) ? std::optional<int64_t>(static_cast<int64_t>(x)) : std::nullopt;
    }
    const QString text = jsTrim(textOf(value));
    if (text.isEmpty())
        return std::nullopt;
    return parseInteger(text);
}

int64_t intOf(const Json& value, int64_t fallback)
{
    // The fallback stands in for unreadable and out-of-range values as well as for null.
    return intOrNull(value).value_or(fallback);
}

int64_t milliFromJson(const Json& value, std::optional<int64_t> fallback)
{
    if (value.is_null()) {
        if (fallback)
            return *fallback;
        throw FormatException(QStringLiteral("Menge fehlt"));
    }
    if (value.is_number_integer()) {
        const std::optional<int64_t> n = bigFromJson(value);
        // The product of an int64_t and 1000 can exceed 64 bits but fits easily into 128, so the
        // range can be checked after multiplying.
        const Int128 product = static_cast<Int128>(*n) * 1000;
        if (product > std::numeric_limits<int64_t>::max() || product < std::numeric_limits<int64_t>::min())
            noQuantity(value);
        return static_cast<int64_t>(product);
    }
    if (value.is_number_float()) {
        const double x = std::round(value.get<double>() * 1000.0);
        if (!fitsInt64(x))
            noQuantity(value);
        return static_cast<int64_t>(x);
    }
    const QString text = jsTrim(textOf(value));
    int pos = 0;
    bool negative = false;
    if (pos < text.size() && (text[pos] == QLatin1Char('+') || text[pos] == QLatin1Char('-'))) {
        negative = text[pos] == QLatin1Char('-');
        ++pos;
    }
    auto isDigit = [&](int i) { return i < text.size() && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9'); };
    // The digits before and after the point are kept as half-open index ranges. A missing part is
    // an empty range, which counts as zero further down.
    const int intStart = pos;
    while (isDigit(pos))
        ++pos;
    const int intEnd = pos;
    int fracStart = pos, fracEnd = pos;
    if (pos < text.size() && text[pos] == QLatin1Char('.')) {
        fracStart = ++pos;
        while (isDigit(pos))
            ++pos;
        fracEnd = pos;
    }
    // The whole text must be used up and hold at least one digit: "5." and ".5" pass, while ".",
    // "-" and "1e3" fail.
    if (pos != text.size() || (intEnd == intStart && fracEnd == fracStart))
        noQuantity(value);

    Int128 whole = 0;
    for (int i = intStart; i < intEnd; ++i) {
        whole = whole * 10 + (text[i].unicode() - '0');
        // Checked after each digit, so that even a very long text cannot overflow the 128 bits.
        if (whole > std::numeric_limits<int64_t>::max())
            noQuantity(value);
    }
    int64_t fraction = 0;
    // Missing digits count as zero: ".25" gives 2, 5, 0 and so 250.
    for (int i = 0; i < 3; ++i)
        fraction = fraction * 10 + (fracStart + i < fracEnd ? text[fracStart + i].unicode() - '0' : 0);
    // For "2.4675" this is 2 * 1000 + 467 = 2467, and the fourth digit 5 lifts it to 2468.
    // "2.46749" stays at 2467, and "1.9996" carries over to 2000.
    Int128 result = whole * 1000 + fraction;
    // Only the fourth fraction digit decides the rounding.
    if (fracEnd - fracStart > 3 && text[fracStart + 3] >= QLatin1Char('5'))
        result += 1;
    // The sign is applied after rounding, so that halves go away from zero on both sides:
    // "-2.4675" gives -2468.
    if (negative)
        result = -result;
    // Tested with the sign in place, since the negative range reaches one further than the
    // positive one.
    if (result > std::numeric_limits<int64_t>::max() || result < std::numeric_limits<int64_t>::min())
        noQuantity(value);
    return static_cast<int64_t>(result);
}

QString milliToJson(int64_t milli)
{
    // Through the unsigned magnitude, so that the smallest int64 has one too.
    const uint64_t magnitude = milli < 0 ? 0 - static_cast<uint64_t>(milli) : static_cast<uint64_t>(milli);
    // The sign is written separately because the whole part may be 0 and would lose it: -5 has
    // magnitude 5 and gives "-0.005".
    return (milli < 0 ? QStringLiteral("-") : QString()) + QString::number(magnitude / 1000) + QLatin1Char('.')
        + QString::number(magnitude % 1000).rightJustified(3, QLatin1Char('0'));
}

bool boolOf(const Json& value, bool fallback)
{
    if (value.is_boolean())
        return value.get<bool>();
    if (value.is_number())
        return value.get<double>() != 0.0;
    if (value.is_string()) {
        // Any string gives an answer: "true" and "1" are true, every other one is false. The
        // fallback is left for null, lists and objects.
        const std::string& text = value.get_ref<const std::string&>();
        return text == "true" || text == "1";
    }
    return fallback;
}

QString strOr(const Json& value, const QString& fallback)
{
    // Only null or an absent field takes the fallback; an empty text is kept.
    return value.is_null() ? fallback : textOf(value);
}

std::optional<QString> strOrNull(const Json& value)
{
    if (value.is_null())
        return std::nullopt;
    return textOf(value);
}

const Json& field(const Json& object, const char* key)
{
    // One shared null lets the function return a reference in every case. A found value lives
    // inside `object`, so the reference must not outlive it.
    static const Json none;
    if (!object.is_object())
        return none;
    const auto it = object.find(key);
    return it == object.end() ? none : *it;
}

QString reqStr(const Json& object, const char* key)
{
    const Json& value = field(object, key);
    // An empty text counts as present and passes.
    if (value.is_null())
        throw FormatException(QStringLiteral("Feld ") + QString::fromUtf8(key) + QStringLiteral(" fehlt"));
    return textOf(value);
}

std::vector<Json> listOfMaps(const Json& value)
{
    std::vector<Json> maps;
    if (!value.is_array())
        return maps;
    for (const Json& element : value) {
        // Elements of other kinds are skipped without an error. The rest are copied, so the result
        // does not depend on the lifetime of `value`.
        if (element.is_object())
            maps.push_back(element);
    }
    return maps;
}

Json mapOf(const Json& value)
{
    return value.is_object() ? value : Json::object();
}

} // namespace tarlex::codec
