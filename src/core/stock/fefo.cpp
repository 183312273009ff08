/*
 * Works out how long lots last and spreads stock and its changes over them, earliest expiry first.
 * Day keys become milliseconds, their difference becomes a count of days, and a negative count is
 * what separates expired lots from valid ones. Quantities come in and go out as doubles, while
 * sums and movements are reckoned in whole thousandths. Lists passed in stay unchanged; sorting,
 * reports and movements return new ones. Typed text enters separately through parseExpiryInput(),
 * which yields keys in the form the other functions read.
 */
#include "core/stock/fefo.h"

#include "core/format/civil_time.h"
#include "core/js_string.h"
#include "core/money/js_math.h"
#include "core/typed_text.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace tarlex {

namespace {

constexpr int64_t kDayMillis = civil::kMsPerDay;
// The range of an ECMAScript date: ±100,000,000 days around the epoch.
constexpr int64_t kMaxDateMillis = 8640000000000000;

// Empty text counts as no date, just like an absent one.
bool truthy(const std::optional<QString>& text)
{
    return text && !text->isEmpty();
}

int64_t lastDay(int64_t y, int64_t m)
{
    return civil::daysInMonth(y, static_cast<int>(m));
}

// Checks the ranges 1 to 12 and 1 to 31 but not the length of the month, so a result does not
// prove that the date exists. The outermost date of the range is still accepted.
std::optional<int64_t> dayMillisOf(int64_t year, int64_t month, int64_t day)
{
    if (month < 1 || month > 12 || day < 1 || day > 31) {
        return std::nullopt;
    }
    const int64_t millis = civil::daysFromCivil(year, month, day) * kDayMillis;
    if (millis > kMaxDateMillis || millis < -kMaxDateMillis) {
        return std::nullopt;
    }
    return millis;
}

// Any digits the pattern's \d takes (other scripts' as well), read as the pattern's reading
// reads them.
std::optional<int64_t> utcDayMillisByPattern(const QString& key)
{
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("([+-]\\d{6}|\\d{4})(?:-(\\d{2})(?:-(\\d{2}))?)?")));
    const QRegularExpressionMatch match = pattern.match(key);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    QString yearText = match.captured(1);
    // Year zero has no negative form; "0000" and "+000000" are both read as year 0.
    if (yearText == QLatin1String("-000000")) {
        return std::nullopt;
    }
    if (yearText.startsWith(u'+')) {
        yearText.remove(0, 1);
    }
    const int64_t year = yearText.toLongLong();
    // A missing month or day counts as 1: "2025-04" is 1 April 2025.
    const int64_t month = match.hasCaptured(2) ? match.captured(2).toLongLong() : 1;
    const int64_t day = match.hasCaptured(3) ? match.captured(3).toLongLong() : 1;
    return dayMillisOf(year, month, day);
}

// The value of `count` ASCII digits at `at`; none where one is missing.
std::optional<int64_t> asciiDigits(const QString& key, qsizetype at, qsizetype count)
{
    // Tested before any character is read, so `at` may lie at or past the end: for "2025-" two
    // digits are wanted at 5, and 7 exceeds the size 5.
    if (at + count > key.size()) {
        return std::nullopt;
    }
    int64_t value = 0;
    for (qsizetype i = at; i < at + count; ++i) {
        const char16_t c = key[i].unicode();
        if (c < u'0' || c > u'9') {
            return std::nullopt;
        }
        value = value * 10 + (c - u'0');
    }
    return value;
}

// A lot's expiry is read for every lot of the catalogue each time the lots or the day change,
// so plain ASCII keys (all the program writes) are read by hand, as the pattern reads them.
std::optional<int64_t> utcDayMillis(const QString& key)
{
    for (const QChar c : key) {
        if (c.unicode() > 0x7f) {
            return utcDayMillisByPattern(key);
        }
    }
    if (key.isEmpty()) {
        return std::nullopt;
    }
    // Position of the next unread character: 7 after a sign and six digits, 4 after a plain year.
    qsizetype at = 0;
    std::optional<int64_t> year;
    if (key[0] == u'+' || key[0] == u'-') {
        year = asciiDigits(key, 1, 6);
        if (!year || (key[0] == u'-' && *year == 0)) {
            return std::nullopt;
        }
        if (key[0] == u'-') {
            year = -*year;
        }
        at = 7;
    } else {
        year = asciiDigits(key, 0, 4);
        at = 4;
    }
    if (!year) {
        return std::nullopt;
    }
    // Month, then day, each a dash and two digits. Where the key ends early the 1 stays: "2025-04"
    // moves `at` from 4 to 7, its size, and the day remains 1. Since asciiDigits() has checked the
    // length, `at` never passes the end.
    int64_t parts[2] = { 1, 1 };
    for (int64_t& part : parts) {
        if (at == key.size()) {
            break;
        }
        const std::optional<int64_t> value = key[at] == u'-' ? asciiDigits(key, at + 1, 2) : std::nullopt;
        if (!value) {
            return std::nullopt;
        }
        part = *value;
        at += 3;
    }
    // Anything after the day, such as a time, makes the whole key unreadable.
    if (at != key.size()) {
        return std::nullopt;
    }
    return dayMillisOf(*year, parts[0], parts[1]);
}

// Finer fractions are lost here: 1.2504 becomes 1250.
int64_t toMilli(double q)
{
    return jsRound(q * 1000.0);
}

double fromMilli(int64_t milli)
{
    return static_cast<double>(milli) / 1000.0;
}

// Stays a double and removes the binary residue of a subtraction: 0.3 - 0.1 gives
// 0.19999999999999998, which comes back as 0.2.
double roundMilli(double q)
{
    return jsRoundDouble(q * 1000.0) / 1000.0;
}

// Dated lots come before undated ones, and equal dates are decided by receivedAt, then id. Dates
// are compared as text, which matches calendar order while the keys share the YYYY-MM-DD form.
bool fefoBefore(const Lot& a, const Lot& b)
{
    const bool aDated = truthy(a.expiryDate);
    const bool bDated = truthy(b.expiryDate);
    if (aDated && bDated && *a.expiryDate != *b.expiryDate) {
        return QString::compare(*a.expiryDate, *b.expiryDate) < 0;
    }
    if (aDated != bDated) {
        return aDated;
    }
    if (a.receivedAt != b.receivedAt) {
        return QString::compare(a.receivedAt, b.receivedAt) < 0;
    }
    return QString::compare(a.id, b.id) < 0;
}

// Returns positions in `lots` instead of copies, so take() can apply them to the parallel array of
// thousandths.
std::vector<size_t> expiredFirst(const std::vector<Lot>& lots, const QString& today)
{
    std::vector<size_t> order;
    for (size_t i = 0; i < lots.size(); ++i) {
        if (isExpired(lots[i].expiryDate, today)) {
            order.push_back(i);
        }
    }
    // The dates can be dereferenced without a test because isExpired() is true only for a lot that
    // has one.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        const Lot& x = lots[a];
        const Lot& y = lots[b];
        if (*x.expiryDate != *y.expiryDate) {
            return QString::compare(*x.expiryDate, *y.expiryDate) < 0;
        }
        if (x.receivedAt != y.receivedAt) {
            return QString::compare(x.receivedAt, y.receivedAt) < 0;
        }
        return QString::compare(x.id, y.id) < 0;
    });
    return order;
}

// Lots with no date or an unreadable one count as valid, so each lot is in exactly one of this
// list and expiredFirst().
std::vector<size_t> validByFefo(const std::vector<Lot>& lots, const QString& today)
{
    std::vector<size_t> order;
    for (size_t i = 0; i < lots.size(); ++i) {
        if (!isExpired(lots[i].expiryDate, today)) {
            order.push_back(i);
        }
    }
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return fefoBefore(lots[a], lots[b]); });
    return order;
}

// Takes up to `wanted` thousandths from the lots in `order`; returns what is still wanted.
int64_t take(std::vector<int64_t>& milli, const std::vector<size_t>& order, int64_t wanted)
{
    // Entries must start at zero or above; none is then drawn below zero. Wanting 5000 from 2000
    // and 4000 leaves 0 and 1000 and returns 0; from 2000 alone it returns 3000. With `wanted` at
    // zero or below nothing is taken.
    for (size_t index : order) {
        if (wanted < 1) {
            break;
        }
        const int64_t taken = std::min(wanted, milli[index]);
        milli[index] -= taken;
        wanted -= taken;
    }
    return wanted;
}

QString pad2(int64_t n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

struct CivilDay {
    int64_t year;
    int64_t month;
    int64_t day;
};

// Stricter in form than utcDayMillis(): all three parts are required and the year has no sign.
std::optional<CivilDay> readDayKey(const QString& key)
{
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("(\\d{4})-(\\d{2})-(\\d{2})")));
    const QRegularExpressionMatch m = pattern.match(key);
    if (!m.hasMatch()) {
        return std::nullopt;
    }
    return CivilDay { m.captured(1).toLongLong(), m.captured(2).toLongLong(), m.captured(3).toLongLong() };
}

// The day key moved by whole years, the day clamped to the month's end.
QString plusYears(const CivilDay& d, int64_t years)
{
    const int64_t y = d.year + years;
    // 29 February 2024 moved by -1 year becomes 28 February 2023.
    const int64_t day = std::min(d.day, lastDay(y, d.month));
    return QStringLiteral("%1-%2-%3").arg(y, 4, 10, QLatin1Char('0')).arg(pad2(d.month), pad2(day));
}

bool allDigits(const QString& s)
{
    // The test for empty text is needed because all_of is true for an empty range.
    return !s.isEmpty() && std::all_of(s.begin(), s.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

ExpiryParse invalid()
{
    return ExpiryParse { QStringLiteral("invalid"), std::nullopt, false };
}

} // namespace

Lot Lot::withQuantity(double newQuantity) const
{
    Lot copy = *this;
    copy.quantity = newQuantity;
    return copy;
}

std::optional<int64_t> daysUntilExpiry(const std::optional<QString>& expiry, const QString& today)
{
    if (!truthy(expiry)) {
        return std::nullopt;
    }
    const std::optional<int64_t> e = utcDayMillis(*expiry);
    const std::optional<int64_t> t = utcDayMillis(today);
    if (!e || !t) {
        return std::nullopt;
    }
    // Expiry 2025-03-01 seen from 2025-03-03 gives -2; the expiry day itself gives 0.
    return jsRound(static_cast<double>(*e - *t) / static_cast<double>(kDayMillis));
}

// A lot is still valid on its expiry day and expired from the next. Without a day count it never
// expires.
bool isExpired(const std::optional<QString>& expiry, const QString& today)
{
    const std::optional<int64_t> days = daysUntilExpiry(expiry, today);
    return days && *days < 0;
}

std::vector<Lot> sortFefo(const std::vector<Lot>& lots)
{
    std::vector<Lot> sorted = lots;
    // Stable, so lots equal in date, receipt and id keep their given order.
    std::stable_sort(sorted.begin(), sorted.end(), fefoBefore);
    return sorted;
}

FefoResult allocateFefo(const std::vector<Lot>& lots, const QString& today, double requested)
{
    FefoResult result;
    // A negative or NaN request becomes 0 and allocates nothing.
    result.remaining = requested > 0 ? requested : 0;
    for (const Lot& lot : sortFefo(lots)) {
        if (!(result.remaining > 0)) {
            break;
        }
        if (!(lot.quantity > 0)) {
            continue;
        }
        if (isExpired(lot.expiryDate, today)) {
            // Expired lots are noted but cover nothing. With 3 expired and 4 valid, a request for
            // 5 ends with 1 remaining and the expired lot listed.
            result.expired.push_back(lot);
        } else {
            // Rounded at each step, since a tiny residue would keep the loop running after the
            // request is met.
            result.remaining = roundMilli(result.remaining - std::min(lot.quantity, result.remaining));
        }
    }
    return result;
}

double shortfallFromExpiry(const FefoResult& result)
{
    if (!(result.remaining > 0)) {
        return 0;
    }
    const double expired = std::accumulate(result.expired.begin(), result.expired.end(), 0.0,
        [](double sum, const Lot& lot) { return sum + lot.quantity; });
    // The part of the unmet request that the expired lots would have covered: 5 remaining with 3
    // expired gives 3, the other 2 being plain lack of stock.
    return roundMilli(std::min(result.remaining, expired));
}

double expiryShortfall(const std::vector<Lot>& lots, const QString& today, double stock, double requested)
{
    std::vector<Lot> withUndated = lots;
    const double undated = undatedQuantity(lots, stock);
    if (undated > 0) {
        // Stock outside the lots joins as one lot without a date, so it can cover the request.
        // With stock 10, an expired lot of 6 and a request for 5, it supplies 4 and the shortfall
        // is 1; without it the result would be 5.
        withUndated.push_back(Lot { QString(), std::nullopt, std::nullopt, undated, 0, QString() });
    }
    return shortfallFromExpiry(allocateFefo(withUndated, today, requested));
}

// Stock that no lot accounts for. Lots lacking an expiry date are still lots and are subtracted
// here. If the lots hold more than the stock, the result is 0.
double undatedQuantity(const std::vector<Lot>& lots, double stock)
{
    int64_t inLots = 0;
    for (const Lot& lot : lots) {
        if (lot.quantity > 0) {
            inLots += toMilli(lot.quantity);
        }
    }
    return fromMilli(std::max<int64_t>(0, toMilli(stock) - inLots));
}

namespace {

// Summed in thousandths, so 0.1 + 0.2 is 0.3 and not 0.30000000000000004.
int64_t expiredMilli(const std::vector<Lot>& lots, const QString& today)
{
    int64_t sum = 0;
    for (const Lot& lot : lots) {
        if (lot.quantity > 0 && isExpired(lot.expiryDate, today)) {
            sum += toMilli(lot.quantity);
        }
    }
    return sum;
}

} // namespace

double expiredQuantity(const std::vector<Lot>& lots, const QString& today)
{
    return fromMilli(expiredMilli(lots, today));
}

// Only expired lots are subtracted, so stock outside the lots counts as sellable. Stock 5 with 7
// expired gives 0, not -2.
double sellableStock(const std::vector<Lot>& lots, const QString& today, double stock)
{
    return fromMilli(std::max<int64_t>(0, toMilli(stock) - expiredMilli(lots, today)));
}

// `stockBefore` is the stock without the movement, whose signed quantity is added here. A named
// lot takes the whole change; otherwise a decrease is spread according to the movement type, and
// an increase changes no lot, so it adds to the stock outside them. The result keeps the order and
// number of the lots, emptied ones included.
std::vector<Lot> lotsAfterMovement(
    const std::vector<Lot>& lots, const LotMovement& movement, const QString& day, double stockBefore)
{
    std::vector<int64_t> milli(lots.size());
    // Negative quantities start at 0, as take() requires.
    std::transform(lots.begin(), lots.end(), milli.begin(),
        [](const Lot& lot) { return std::max<int64_t>(0, toMilli(lot.quantity)); });
    const int64_t before = toMilli(stockBefore);
    const int64_t delta = toMilli(movement.quantity);
    const int64_t inLots = std::accumulate(milli.begin(), milli.end(), int64_t { 0 });
    const std::vector<size_t> expired = expiredFirst(lots, day);
    const std::vector<size_t> valid = validByFefo(lots, day);

    // An id that matches no lot is handled as if none were given.
    const auto named = (movement.lotId && !movement.lotId->isEmpty())
        ? std::find_if(lots.begin(), lots.end(), [&](const Lot& lot) { return lot.id == *movement.lotId; })
        : lots.end();
    if (named != lots.end()) {
        int64_t& q = milli[static_cast<size_t>(named - lots.begin())];
        // A decrease beyond the lot's content stops at 0; the excess is not passed to other lots
        // here.
        q = std::max<int64_t>(0, q + delta);
    } else if (delta < 0) {
        const int64_t out = -delta;
        const int64_t undated = std::max<int64_t>(0, before - inLots);
        // A sale draws on valid lots only. Whatever they lack falls on the stock outside the lots,
        // and expired lots shrink only through the cap below.
        if (movement.typeKey == QLatin1String("SALE")) {
            take(milli, valid, out);
        } else if (movement.typeKey == QLatin1String("TRANSFER")) {
            // A transfer uses the stock outside the lots first, then valid lots, then expired
            // ones. With stock 10 and 6 in lots, moving 5 takes 4 from outside and 1 from the
            // lots.
            const int64_t beyondUndated = std::max<int64_t>(0, out - undated);
            take(milli, expired, take(milli, valid, beyondUndated));
        } else {
            // Other decreases empty expired lots first, then the stock outside, then valid lots.
            // With 2 expired, 3 outside and 5 valid, removing 7 takes 2, 3 and 2.
            const int64_t left = take(milli, expired, out);
            take(milli, valid, std::max<int64_t>(0, left - undated));
        }
    }

    // The lots never hold more than the stock.
    const int64_t after = std::max<int64_t>(0, before + delta);
    const int64_t held = std::accumulate(milli.begin(), milli.end(), int64_t { 0 });
    // The surplus leaves expired lots before valid ones. Selling 5 from a stock of 5 with 3 valid
    // and 2 expired first empties the valid lot; `after` is 0 while 2 are held, so the expired lot
    // is emptied too.
    if (held > after) {
        take(milli, valid, take(milli, expired, held - after));
    }

    std::vector<Lot> result;
    result.reserve(lots.size());
    for (size_t i = 0; i < lots.size(); ++i) {
        result.push_back(lots[i].withQuantity(fromMilli(milli[i])));
    }
    return result;
}

std::vector<ExpiryEntry> expiryReport(const std::vector<Lot>& lots, const QString& today)
{
    std::vector<ExpiryEntry> entries;
    for (const Lot& lot : sortFefo(lots)) {
        if (!(lot.quantity > 0)) {
            continue;
        }
        ExpiryEntry entry;
        entry.lot = lot;
        entry.daysLeft = daysUntilExpiry(lot.expiryDate, today);
        // The limits rise, so each test sees only what the earlier ones left: 7 is week, 8
        // critical, 31 soon, 91 ok. A lot without a day count is ok as well.
        if (!entry.daysLeft) {
            entry.bucket = ExpiryBucket::ok;
        } else if (*entry.daysLeft < 0) {
            entry.bucket = ExpiryBucket::expired;
        } else if (*entry.daysLeft <= 7) {
            entry.bucket = ExpiryBucket::week;
        } else if (*entry.daysLeft <= 30) {
            entry.bucket = ExpiryBucket::critical;
        } else if (*entry.daysLeft <= 90) {
            entry.bucket = ExpiryBucket::soon;
        } else {
            entry.bucket = ExpiryBucket::ok;
        }
        // Rounded to a whole minor unit per lot: cost 199 times 0.25 is 49.75, stored as 50.
        entry.valueMinor = jsRound(static_cast<double>(lot.costMinor) * lot.quantity);
        entries.push_back(entry);
    }
    return entries;
}

// The key is set only with the status "ok", and the last field then tells whether that day lies
// before `today`.
ExpiryParse parseExpiryInput(const QString& text, const QString& today)
{
    const QString latin = jsTrim(latinDigits(text));
    if (latin.isEmpty()) {
        return ExpiryParse { QStringLiteral("empty"), std::nullopt, false };
    }
    // The white space of the separators is the ECMAScript set (no-break and other wide
    // spaces included); PCRE's \s without Unicode properties knows only ASCII.
    static const QRegularExpression separators(QStringLiteral(
        "[/.\\-\\t\\n\\x{0B}\\f\\r \\x{00A0}\\x{1680}\\x{2000}-\\x{200A}\\x{2028}\\x{2029}\\x{202F}\\x{205F}"
        "\\x{3000}\\x{FEFF}]+"));
    // Runs of separators act as one, and those at either end are dropped. Text made up of
    // separators such as "-" leaves no pieces and ends as invalid, not empty.
    const QStringList pieces = latin.split(separators, Qt::SkipEmptyParts);
    for (const QString& piece : pieces) {
        if (!allDigits(piece)) {
            return invalid();
        }
    }

    int64_t year = 0;
    int64_t month = 0;
    int64_t day = 0;
    // Two digits mean this century, so 27 is 2027; lengths other than two or four are refused.
    const auto twoDigitYear = [](const QString& piece) -> std::optional<int64_t> {
        if (piece.size() == 2) {
            return 2000 + piece.toLongLong();
        }
        if (piece.size() == 4) {
            return piece.toLongLong();
        }
        return std::nullopt;
    };
    if (pieces.size() == 3) {
        // A first piece of four digits means year, month, day, as in 2026-4-3; otherwise the order
        // is day, month, year, as in 3.4.26.
        if (pieces[0].size() == 4) {
            if (pieces[1].size() > 2 || pieces[2].size() > 2) {
                return invalid();
            }
            year = pieces[0].toLongLong();
            month = pieces[1].toLongLong();
            day = pieces[2].toLongLong();
        } else {
            if (pieces[0].size() > 2 || pieces[1].size() > 2) {
                return invalid();
            }
            const std::optional<int64_t> y = twoDigitYear(pieces[2]);
            if (!y) {
                return invalid();
            }
            day = pieces[0].toLongLong();
            month = pieces[1].toLongLong();
            year = *y;
        }
    } else if (pieces.size() == 2) {
        // Month and year alone stand for the last day of that month: 02/28 becomes 2028-02-29.
        QString monthPiece;
        if (pieces[0].size() == 4) {
            year = pieces[0].toLongLong();
            monthPiece = pieces[1];
        } else {
            const std::optional<int64_t> y = twoDigitYear(pieces[1]);
            if (!y) {
                return invalid();
            }
            year = *y;
            monthPiece = pieces[0];
        }
        if (monthPiece.size() > 2) {
            return invalid();
        }
        month = monthPiece.toLongLong();
        // Must come before lastDay(), which is to be given a real month.
        if (month < 1 || month > 12) {
            return invalid();
        }
        day = lastDay(year, month);
    } else {
        return invalid();
    }

    // The lower limit of 1000 keeps the unpadded year at four digits, which the text comparisons
    // below depend on. The month is tested before lastDay() is reached.
    if (year < 1000 || year > 9999 || month < 1 || month > 12 || day < 1 || day > 31 || day > lastDay(year, month)) {
        return invalid();
    }
    const QString key = QStringLiteral("%1-%2-%3").arg(year).arg(pad2(month), pad2(day));

    // Without a full day key for `today` even a well-formed date is refused, as the window below
    // cannot be placed.
    const std::optional<CivilDay> now = readDayKey(today);
    if (!now) {
        return invalid();
    }
    // Both ends are included: on 2025-06-15 dates from 2024-06-15 to 2040-06-15 pass.
    if (QString::compare(key, plusYears(*now, -1)) < 0 || QString::compare(key, plusYears(*now, 15)) > 0) {
        return invalid();
    }
    // A past day inside the window is accepted and flagged; `today` itself is not flagged, in line
    // with isExpired().
    return ExpiryParse { QStringLiteral("ok"), key, QString::compare(key, today) < 0 };
}

} // namespace tarlex
