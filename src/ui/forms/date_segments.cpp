#include "ui/forms/date_segments.h"

#include "core/typed_text.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace tarlex::ui::date_segments {

namespace {

QString pad2(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

QString four(int n)
{
    return QStringLiteral("%1").arg(n, 4, 10, QLatin1Char('0'));
}

std::optional<int> numberOf(const QString& segment)
{
    if (segment.isEmpty()) {
        return std::nullopt;
    }
    return segment.toInt();
}

std::optional<int> fullYear(const QString& y)
{
    if (y.size() == 2) {
        return 2000 + y.toInt();
    }
    if (y.size() == 4) {
        return y.toInt();
    }
    return std::nullopt;
}

std::optional<int> fourDigitYear(const QString& y)
{
    return y.size() == 4 ? std::optional<int>(y.toInt()) : std::nullopt;
}

struct Today {
    int year, month, day;
};

Today readToday(const QString& today)
{
    const QStringList parts = today.split(u'-');
    auto part = [&](int i) { return i < parts.size() ? parts[i].toInt() : 1; };
    return { part(0), part(1), part(2) };
}

const QRegularExpression& dayKeyPattern()
{
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("(\\d{4})-(\\d{2})-(\\d{2})")));
    return pattern;
}

const QRegularExpression& fieldTextPattern()
{
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("(\\d{2})\\.(\\d{2})\\.(\\d{4})")));
    return pattern;
}

bool allDigits(const QString& s)
{
    return !s.isEmpty() && std::all_of(s.begin(), s.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

DateSegState clampDay(DateSegState s)
{
    if (!s.d.isEmpty()) {
        const int max = daysIn(numberOf(s.m), fourDigitYear(s.y));
        if (s.d.toInt() > max) {
            s.d = pad2(max);
        }
    }
    return s;
}

DateSegState typeDigit(const DateSegState& s, QChar digit)
{
    const QString t = s.buf + digit;
    DateSegState next = s;
    auto segment = [&](QString DateSegState::*field, QChar lastWaiting, int nextActive) {
        if (t.size() == 1 && digit >= u'0' && digit <= lastWaiting) {
            next.*field = t;
            next.buf = t;
            return next;
        }
        next.*field = t.size() == 1 ? QStringLiteral("0") + t : t;
        next = normalize(next);
        next.active = nextActive;
        return next;
    };
    switch (s.active) {
    case 0:
        return segment(&DateSegState::d, u'3', 1);
    case 1:
        return segment(&DateSegState::m, u'1', 2);
    default: {
        const QString y = t.left(4);
        next.y = y;
        if (y.size() == 4) {
            return normalize(next);
        }
        next.buf = y;
        return next;
    }
    }
}

DateSegState backspace(const DateSegState& s)
{
    if (s.free) {
        const QString rest = s.free->left(s.free->size() - 1);
        return rest.isEmpty() ? DateSegState {} : interpretFree(rest);
    }
    QString DateSegState::*fields[] = { &DateSegState::d, &DateSegState::m, &DateSegState::y };
    const QString& current = s.*fields[s.active];
    DateSegState next = s;
    if (!current.isEmpty()) {
        next.*fields[s.active] = current.left(current.size() - 1);
        next.buf = next.*fields[s.active];
    } else if (s.active > 0) {
        next.active = s.active - 1;
        next.buf.clear();
    }
    return next;
}

DateSegState clearSeg(const DateSegState& s)
{
    if (s.free) {
        return {};
    }
    DateSegState next = s;
    QString DateSegState::*fields[] = { &DateSegState::d, &DateSegState::m, &DateSegState::y };
    (next.*fields[s.active]).clear();
    next.buf.clear();
    return next;
}

} // namespace

DateSegState DateSegState::copyWith(const Changes& c) const
{
    DateSegState next = *this;
    next.d = c.d.value_or(d);
    next.m = c.m.value_or(m);
    next.y = c.y.value_or(y);
    next.active = c.active.value_or(active);
    next.buf = c.buf.value_or(buf);
    return next;
}

QString DateSegState::toString() const
{
    return QStringLiteral("DateSegState(%1.%2.%3, active=%4, buf=%5, free=%6)")
        .arg(d, m, y, QString::number(active), buf, free ? *free : QStringLiteral("null"));
}

size_t qHash(const DateSegState& s, size_t seed)
{
    return qHashMulti(seed, s.d, s.m, s.y, s.active, s.buf, s.free.has_value(), s.free.value_or(QString()));
}

int daysIn(std::optional<int> month, std::optional<int> year)
{
    if (!month || *month < 1 || *month > 12) {
        return 31;
    }
    switch (*month) {
    case 2:
        if (!year) {
            return 29;
        }
        return (*year % 4 == 0 && *year % 100 != 0) || *year % 400 == 0 ? 29 : 28;
    case 4:
    case 6:
    case 9:
    case 11:
        return 30;
    default:
        return 31;
    }
}

std::optional<QChar> latinDigit(const QString& character)
{
    if (character.size() != 1) {
        return std::nullopt;
    }
    const char32_t c = tarlex::latinDigit(character[0].unicode());
    if (c >= U'0' && c <= U'9') {
        return QChar(char16_t(c));
    }
    return std::nullopt;
}

QString toLatinDigits(const QString& text)
{
    return latinDigits(text);
}

bool isSeparator(QChar c)
{
    return c == u'/' || c == u'.' || c == u'-' || c == u',' || c == u'\\' || c.isSpace();
}

std::optional<QString> toDayKey(const DateSegState& s)
{
    const auto year = fullYear(s.y);
    const auto month = numberOf(s.m);
    const auto day = numberOf(s.d);
    if (!year || !month || !day || *month < 1 || *month > 12 || *day < 1 || *day > daysIn(month, year)) {
        return std::nullopt;
    }
    return four(*year) + u'-' + pad2(*month) + u'-' + pad2(*day);
}

QString toValue(const DateSegState& s)
{
    if (const auto key = toDayKey(s)) {
        return key->mid(8, 2) + u'.' + key->mid(5, 2) + u'.' + key->left(4);
    }
    if (s.free) {
        return *s.free;
    }
    if (!s.d.isEmpty() || !s.m.isEmpty() || !s.y.isEmpty()) {
        return s.d + u'.' + s.m + u'.' + s.y;
    }
    return {};
}

DateSegState fromValue(const QString& text)
{
    const QString t = toLatinDigits(text).trimmed();
    if (t.isEmpty()) {
        return {};
    }
    if (const auto match = dayKeyPattern().match(t); match.hasMatch()) {
        return { .d = match.captured(3), .m = match.captured(2), .y = match.captured(1) };
    }
    if (const auto match = fieldTextPattern().match(t); match.hasMatch()) {
        const DateSegState s { .d = match.captured(1), .m = match.captured(2), .y = match.captured(3) };
        if (toDayKey(s)) {
            return s;
        }
    }
    DateSegState s = interpretFree(t);
    s.active = 0;
    return commit(s);
}

DateSegState fromDayKey(const QString& key, int active)
{
    if (const auto match = dayKeyPattern().match(key); match.hasMatch()) {
        return { .d = match.captured(3), .m = match.captured(2), .y = match.captured(1), .active = active };
    }
    return { .active = active };
}

DateSegState interpretFree(const QString& text)
{
    const QString t = toLatinDigits(text);
    QStringList parts;
    QString current;
    for (const QChar c : t) {
        if (isSeparator(c)) {
            if (!current.isEmpty()) {
                parts << current;
            }
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.isEmpty()) {
        parts << current;
    }
    const bool trailingSeparator = !t.isEmpty() && isSeparator(t.back());
    DateSegState s { .free = text };
    if (parts.isEmpty() || !std::all_of(parts.begin(), parts.end(), allDigits)) {
        return s;
    }
    const QString& first = parts[0];
    if (first.size() == 4 && (first.startsWith(u"19") || first.startsWith(u"20"))
        && (parts.size() > 1 || trailingSeparator)) {
        s.y = first;
        s.m = parts.size() > 1 ? parts[1].left(2) : QString();
        s.d = parts.size() > 2 ? parts[2].left(2) : QString();
        s.active = parts.size() >= 3 ? 0 : parts.size() == 2 ? (trailingSeparator ? 0 : 1) : 1;
        return s;
    }
    if (parts.size() == 2 && !trailingSeparator && first.size() <= 2
        && (parts[1].size() >= 3 || parts[1].toInt() > 12)) {
        s.m = first.rightJustified(2, u'0');
        s.y = parts[1].left(4);
        s.d = s.y.size() == 4 ? pad2(daysIn(s.m.toInt(), s.y.toInt())) : QString();
        s.active = 2;
        return s;
    }
    int index = 0;
    QString segments[3];
    for (const QChar c : t) {
        if (isSeparator(c)) {
            if (index < 2 && segments[index].size() == 1) {
                segments[index] = QStringLiteral("0") + segments[index];
                ++index;
            }
            continue;
        }
        if (index < 2) {
            const QChar lastWaiting = index == 0 ? u'3' : u'1';
            if (segments[index].isEmpty()) {
                if (c <= lastWaiting) {
                    segments[index] = c;
                } else {
                    segments[index] = QStringLiteral("0") + c;
                    ++index;
                }
            } else {
                segments[index] += c;
                ++index;
            }
        } else if (segments[2].size() < 4) {
            segments[2] += c;
        }
    }
    s.d = segments[0];
    s.m = segments[1];
    s.y = segments[2];
    s.active = std::min(index, 2);
    return s;
}

DateSegState normalize(const DateSegState& state)
{
    DateSegState s = state;
    if (s.y.size() == 2) {
        s.y = four(2000 + s.y.toInt());
    }
    if (state.free && s.d.isEmpty() && !s.m.isEmpty() && s.y.size() == 4) {
        s.d = pad2(daysIn(std::clamp(s.m.toInt(), 1, 12), s.y.toInt()));
    }
    if (!s.m.isEmpty()) {
        s.m = pad2(std::clamp(s.m.toInt(), 1, 12));
    }
    if (!s.d.isEmpty()) {
        s.d = pad2(std::clamp(s.d.toInt(), 1, daysIn(numberOf(s.m), fourDigitYear(s.y))));
    }
    s.buf.clear();
    s.free.reset();
    return s;
}

DateSegState commit(const DateSegState& state)
{
    if (!state.free) {
        return normalize(state);
    }
    DateSegState candidate = state;
    if (candidate.y.size() == 2) {
        candidate.y = four(2000 + candidate.y.toInt());
    }
    if (candidate.d.isEmpty() && !candidate.m.isEmpty()) {
        const int month = candidate.m.toInt();
        if (month >= 1 && month <= 12 && candidate.y.size() == 4) {
            candidate.d = pad2(daysIn(month, candidate.y.toInt()));
        }
    }
    candidate.d = candidate.d.rightJustified(2, u'0');
    candidate.m = candidate.m.rightJustified(2, u'0');
    if (!toDayKey(candidate)) {
        return state;
    }
    return normalize(state);
}

DateSegState move(const DateSegState& state, int delta)
{
    DateSegState s = normalize(state);
    s.active = std::clamp(state.active + delta, 0, 2);
    return s;
}

DateSegState focusSeg(const DateSegState& state, int index)
{
    if (index == state.active && !state.free && state.buf.isEmpty()) {
        return state;
    }
    DateSegState s = normalize(state);
    s.active = index;
    return s;
}

DateSegState step(const DateSegState& state, int delta, const QString& today)
{
    DateSegState s = normalize(state);
    const Today t = readToday(today);
    if (s.d.isEmpty() && s.m.isEmpty() && s.y.isEmpty()) {
        return fromDayKey(today, s.active);
    }
    switch (s.active) {
    case 1: {
        if (s.m.isEmpty()) {
            s.m = pad2(t.month);
        } else {
            int month = s.m.toInt() + delta;
            month = month > 12 ? 1 : month < 1 ? 12 : month;
            s.m = pad2(month);
        }
        return clampDay(s);
    }
    case 2: {
        s.y = s.y.size() != 4 ? four(t.year) : four(std::clamp(s.y.toInt() + delta, 2000, 2100));
        return clampDay(s);
    }
    default: {
        const int max = daysIn(numberOf(s.m), fourDigitYear(s.y));
        int day;
        if (s.d.isEmpty()) {
            day = t.day;
        } else {
            day = s.d.toInt() + delta;
            day = day > max ? 1 : day < 1 ? max : day;
        }
        s.d = pad2(std::min(day, max));
        return s;
    }
    }
}

DateSegState stepMonth(const DateSegState& state, int delta, const QString& today)
{
    const DateSegState s = normalize(state);
    const Today t = readToday(today);
    int year = s.y.size() == 4 ? s.y.toInt() : t.year;
    int month = s.m.isEmpty() ? t.month : s.m.toInt();
    const int day = s.d.isEmpty() ? t.day : s.d.toInt();
    month += delta;
    if (month > 12) {
        month = 1;
        ++year;
    } else if (month < 1) {
        month = 12;
        --year;
    }
    year = std::clamp(year, 2000, 2100);
    return {
        .d = pad2(std::clamp(day, 1, daysIn(month, year))), .m = pad2(month), .y = four(year), .active = s.active
    };
}

QString calendarMonth(const DateSegState& state, const QString& today)
{
    if (const auto key = toDayKey(state)) {
        return key->left(7) + QStringLiteral("-01");
    }
    const Today t = readToday(today);
    const int year = state.y.size() == 4 ? state.y.toInt() : t.year;
    const auto month = numberOf(state.m);
    return four(year) + u'-' + pad2(month && *month >= 1 && *month <= 12 ? *month : t.month) + QStringLiteral("-01");
}

KeyResult onDateChar(const DateSegState& s, const QString& character)
{
    if (character.size() != 1) {
        return { s, false };
    }
    const auto digit = latinDigit(character);
    const bool separator = isSeparator(character[0]);
    if (!digit && !separator) {
        return { s, false };
    }
    const bool content = !s.d.isEmpty() || !s.m.isEmpty() || !s.y.isEmpty() || s.active > 0 || !s.buf.isEmpty();
    if (!s.free && content) {
        if (digit) {
            return { typeDigit(s, *digit) };
        }
        if (!s.buf.isEmpty() && s.active < 2) {
            return { move(s, 1) };
        }
        return { s };
    }
    if (s.free || digit) {
        const QString t = s.free.value_or(QString()) + (digit ? QString(*digit) : character);
        if (t.size() <= 16) {
            return { interpretFree(t) };
        }
        return { s };
    }
    return { s };
}

KeyResult onDateKey(const DateSegState& s, DateKey key, bool rtl, const QString& today)
{
    switch (key) {
    case DateKey::up:
        return { step(s, 1, today) };
    case DateKey::down:
        return { step(s, -1, today) };
    case DateKey::left:
        return { move(s, rtl ? 1 : -1) };
    case DateKey::right:
        return { move(s, rtl ? -1 : 1) };
    case DateKey::pageUp:
        return { stepMonth(s, 1, today) };
    case DateKey::pageDown:
        return { stepMonth(s, -1, today) };
    case DateKey::home: {
        DateSegState n = normalize(s);
        n.active = 0;
        return { n };
    }
    case DateKey::end: {
        DateSegState n = normalize(s);
        n.active = 2;
        return { n };
    }
    case DateKey::enter:
        return { commit(s), true, KeyEffect::accept };
    case DateKey::backspace:
        return { backspace(s) };
    case DateKey::deleteKey:
        return { clearSeg(s) };
    }
    return { s, false };
}

} // namespace tarlex::ui::date_segments
