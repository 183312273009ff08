/*
 * Checks the date segment logic without any widget: text is read into a DateSegState, characters
 * and keys turn one state into the next, and the state is written back as field text or as a day
 * key. The functions take a state and return a new one, so the tests chain calls by feeding each
 * result into the following call. States are compared whole, which includes the active segment,
 * the typing buffer and the free text. Today's date is passed in wherever a function needs it.
 */
#include "ui/forms/date_segments.h"

#include <gtest/gtest.h>

namespace tarlex::ui::date_segments {
// How a failing check prints a state.
void PrintTo(const DateSegState& s, std::ostream* out)
{
    *out << s.toString().toStdString();
}
} // namespace tarlex::ui::date_segments

namespace date_segments_test {

namespace {

using namespace tarlex::ui::date_segments;

// Supplies the values for parts that are missing or unusable, so expected results such as
// 20.05.2026 stay the same on any day.
const QString kToday = QStringLiteral("2026-05-20");

// Builds a state in segment mode, with no free text and an empty typing buffer. Cases that expect
// a half-typed segment spell out the whole state instead, because the buffer takes part in the
// comparison.
DateSegState seg(const char* d, const char* m, const char* y, int active = 0)
{
    return { .d = QString::fromLatin1(d), .m = QString::fromLatin1(m), .y = QString::fromLatin1(y), .active = active };
}

TEST(DateSegments, ReadsTheFixedFormsAndFreeText)
{
    // The day key is empty when the text is no real date. Poured digits are split by what can fit:
    // in "9326", 93 is no day and 32 no month, leaving 9, 3 and 26, hence 09.03.2026. A month with
    // a year, such as 03/2027, stands for its last day, 31.03.2027.
    struct Case {
        const char* name;
        QString text;
        QString value;
        std::optional<QString> dayKey;
        bool free;
    } cases[] = {
        { "blank", QStringLiteral("  "), QString(), std::nullopt, false },
        { "day key", QStringLiteral("2026-03-15"), QStringLiteral("15.03.2026"), QStringLiteral("2026-03-15"), false },
        { "field text", QStringLiteral("15.03.2026"), QStringLiteral("15.03.2026"), QStringLiteral("2026-03-15"),
            false },
        { "arabic-indic day key", QString::fromUtf8("٢٠٢٦-٠٣-١٥"), QStringLiteral("15.03.2026"),
            QStringLiteral("2026-03-15"), false },
        { "extended arabic-indic field text", QString::fromUtf8("۱۵.۰۳.۲۰۲۶"), QStringLiteral("15.03.2026"),
            QStringLiteral("2026-03-15"), false },
        { "invalid fixed form stays free", QStringLiteral("31.02.2026"), QStringLiteral("31.02.2026"), std::nullopt,
            true },
        { "month and year", QStringLiteral("03/2027"), QStringLiteral("31.03.2027"), QStringLiteral("2027-03-31"),
            false },
        { "month and short year", QStringLiteral("5/27"), QStringLiteral("31.05.2027"), QStringLiteral("2027-05-31"),
            false },
        { "out of range day key kept", QStringLiteral("2026-13-40"), QStringLiteral("40.13.2026"), std::nullopt,
            false },
        { "year first with slash", QStringLiteral("2026/3/9"), QStringLiteral("09.03.2026"),
            QStringLiteral("2026-03-09"), false },
        { "poured digits", QStringLiteral("9326"), QStringLiteral("09.03.2026"), QStringLiteral("2026-03-09"), false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DateSegState s = fromValue(c.text);
        EXPECT_EQ(toValue(s), c.value) << s.toString().toStdString();
        EXPECT_EQ(toDayKey(s), c.dayKey) << s.toString().toStdString();
        EXPECT_EQ(s.freeMode(), c.free) << s.toString().toStdString();
    }
    const DateSegState invalid = fromValue(QStringLiteral("31.02.2026"));
    // An impossible date in field form keeps the original text as free text beside the segments
    // read from it, so what was typed can still be edited.
    EXPECT_EQ(invalid, (DateSegState { .d = "31", .m = "02", .y = "2026", .free = QStringLiteral("31.02.2026") }));
    // A day key out of range is handled differently: it goes into plain segments and does not
    // enter free mode.
    EXPECT_EQ(fromValue(QStringLiteral("2026-13-40")), seg("40", "13", "2026"));
    EXPECT_EQ(toValue(DateSegState {}), QString());
    // A gap keeps its place between the dots, and a single digit is written without padding while
    // the date is incomplete.
    EXPECT_EQ(toValue(seg("5", "", "2026")), QStringLiteral("5..2026"));
}

TEST(DateSegments, TypingIntoSegments)
{
    const DateSegState held = seg("15", "03", "2026");
    // A 4 cannot begin a two-digit day, so it becomes 04 at once and the month turns active. A 3
    // may still grow to 30 or 31, so it waits in the buffer. Setting month 02 cuts day 31 to 29
    // while the year is unknown, and to 28 for 2027.
    struct Case {
        const char* name;
        DateSegState start;
        QString typed;
        DateSegState expected;
    } cases[] = {
        { "a high day digit completes the day", held, QStringLiteral("4"), seg("04", "03", "2026", 1) },
        { "a low day digit waits", held, QStringLiteral("3"),
            DateSegState { .d = "3", .m = "03", .y = "2026", .buf = "3" } },
        { "two day digits move to the month", held, QStringLiteral("31"), seg("31", "03", "2026", 1) },
        { "month 02 clamps day 31 without a year", seg("31", "", "", 1), QStringLiteral("02"), seg("29", "02", "", 2) },
        { "month 02 clamps day 31 in 2027", seg("31", "", "2027", 1), QStringLiteral("02"),
            seg("28", "02", "2027", 2) },
        { "a separator after one digit moves on", held, QStringLiteral("3."), seg("03", "03", "2026", 1) },
        { "year digits replace the year", seg("15", "03", "2026", 2), QStringLiteral("2030"),
            seg("15", "03", "2030", 2) },
        { "arabic-indic digits", held, QString::fromUtf8("٠٧"), seg("07", "03", "2026", 1) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DateSegState s = c.start;
        // One character per call, as from a keyboard; the buffer inside the state is what joins
        // "3" and "1" into 31.
        for (const QChar ch : c.typed) {
            const KeyResult r = onDateChar(s, QString(ch));
            EXPECT_TRUE(r.handled);
            s = r.state;
        }
        EXPECT_EQ(s, c.expected);
    }
    // Letters and strings longer than one character are left unhandled, so the caller can pass
    // them on.
    EXPECT_FALSE(onDateChar(held, QStringLiteral("a")).handled);
    EXPECT_FALSE(onDateChar(held, QStringLiteral("12")).handled);
}

TEST(DateSegments, FreeTypingFromEmpty)
{
    DateSegState s;
    // A leading separator is consumed but leaves the state empty, so a free text cannot begin with
    // one.
    const KeyResult separator = onDateChar(s, QStringLiteral("/"));
    EXPECT_TRUE(separator.handled);
    EXPECT_EQ(separator.state, DateSegState {});
    QStringList values;
    for (const char* ch : { "1", "5", "0", "3", "2", "0", "2", "6" }) {
        // Feeding digits into an empty state builds up free text, and the value is taken after
        // each one to show how its reading changes.
        s = onDateChar(s, QString::fromLatin1(ch)).state;
        values << toValue(s);
    }
    EXPECT_EQ(values[5], QStringLiteral("15.03.2020")) << "a two-digit year counts as 20yy";
    // A three-digit year makes no date, so the value falls back to the digits as typed.
    EXPECT_EQ(values[6], QStringLiteral("1503202"));
    EXPECT_EQ(values[7], QStringLiteral("15.03.2026"));
    // A complete date does not end free mode by itself while typing goes on.
    EXPECT_TRUE(s.freeMode());

    DateSegState longText;
    // One more than the limit of 16; the surplus character still counts as handled, so it is
    // swallowed and not passed on.
    for (int i = 0; i < 17; ++i) {
        const KeyResult r = onDateChar(longText, QStringLiteral("1"));
        EXPECT_TRUE(r.handled);
        longText = r.state;
    }
    EXPECT_EQ(longText.free->size(), 16) << "the 17th character is dropped";

    DateSegState typed = interpretFree(QStringLiteral("12.1"));
    // Backspace removes one character of the raw text, not a whole segment, so the separator
    // before the 1 survives.
    typed = onDateKey(typed, DateKey::backspace, false, kToday).state;
    EXPECT_EQ(typed.free, QStringLiteral("12."));
    // Removing the last character returns to the plain empty state, with no empty free text left
    // behind.
    EXPECT_EQ(onDateKey(interpretFree(QStringLiteral("1")), DateKey::backspace, false, kToday).state, DateSegState {});
    const KeyResult enter = onDateKey(interpretFree(QStringLiteral("31.02.2026")), DateKey::enter, false, kToday);
    EXPECT_EQ(enter.effect, KeyEffect::accept);
    EXPECT_TRUE(enter.state.freeMode()) << "an invalid free text stays free";
}

TEST(DateSegments, ArrowAndPageKeys)
{
    // Up and Down wrap inside one segment, so month 12 becomes 01 in the same year, whereas the
    // page keys carry: 15.12.2026 becomes 15.01.2027. Years are held between 2000 and 2100, so
    // page up from 15.12.2100 gives 15.01.2100. On an empty state Up only fills in today, while
    // page up also steps a month, giving 20.06.2026.
    struct Case {
        const char* name;
        DateSegState start;
        DateKey key;
        bool rtl;
        DateSegState expected;
    } cases[] = {
        { "up on empty fills today", DateSegState { .active = 1 }, DateKey::up, false, seg("20", "05", "2026", 1) },
        { "month 12 wraps to 01", seg("10", "12", "2026", 1), DateKey::up, false, seg("10", "01", "2026", 1) },
        { "month 01 down wraps to 12", seg("10", "01", "2026", 1), DateKey::down, false, seg("10", "12", "2026", 1) },
        { "month step clamps the day", seg("31", "01", "2026", 1), DateKey::up, false, seg("28", "02", "2026", 1) },
        { "year stays at 2100", seg("01", "01", "2100", 2), DateKey::up, false, seg("01", "01", "2100", 2) },
        { "year stays at 2000", seg("01", "01", "2000", 2), DateKey::down, false, seg("01", "01", "2000", 2) },
        { "typed 1999 becomes 2000", seg("01", "01", "1999", 2), DateKey::up, false, seg("01", "01", "2000", 2) },
        { "short year becomes today's", seg("01", "01", "202", 2), DateKey::up, false, seg("01", "01", "2026", 2) },
        { "day 31 plus one wraps", seg("31", "03", "2026"), DateKey::up, false, seg("01", "03", "2026") },
        { "day 01 minus one is the last", seg("01", "04", "2026"), DateKey::down, false, seg("30", "04", "2026") },
        { "page up on December", seg("15", "12", "2026"), DateKey::pageUp, false, seg("15", "01", "2027") },
        { "page up on December 2100", seg("15", "12", "2100"), DateKey::pageUp, false, seg("15", "01", "2100") },
        { "page down on January 2000", seg("15", "01", "2000"), DateKey::pageDown, false, seg("15", "12", "2000") },
        { "page down clamps the day", seg("31", "03", "2026"), DateKey::pageDown, false, seg("28", "02", "2026") },
        { "page up on empty is complete", DateSegState {}, DateKey::pageUp, false, seg("20", "06", "2026") },
        { "right moves on", seg("01", "02", "2026"), DateKey::right, false, seg("01", "02", "2026", 1) },
        { "right moves back right to left", seg("01", "02", "2026", 1), DateKey::right, true,
            seg("01", "02", "2026", 0) },
        { "left moves on right to left", seg("01", "02", "2026", 1), DateKey::left, true, seg("01", "02", "2026", 2) },
        { "end goes to the year", seg("01", "02", "2026"), DateKey::end, false, seg("01", "02", "2026", 2) },
        { "delete clears the segment", seg("01", "02", "2026", 1), DateKey::deleteKey, false,
            seg("01", "", "2026", 1) },
        { "backspace on an empty segment goes back", seg("01", "", "2026", 1), DateKey::backspace, false,
            seg("01", "", "2026", 0) },
        { "backspace shortens the segment", seg("12", "02", "2026"), DateKey::backspace, false,
            DateSegState { .d = "1", .m = "02", .y = "2026", .buf = "1" } },
        { "backspace on an empty day does nothing", DateSegState {}, DateKey::backspace, false, DateSegState {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Right to left swaps Left and Right only in meaning: the segments keep their indexes, and
        // Left then leads from 1 to 2.
        const KeyResult r = onDateKey(c.start, c.key, c.rtl, kToday);
        EXPECT_TRUE(r.handled);
        // None of these keys asks the caller to do more than take over the new state, unlike
        // Enter, which yields accept.
        EXPECT_EQ(r.effect, KeyEffect::none);
        EXPECT_EQ(r.state, c.expected);
    }
}

TEST(DateSegments, DaysInCalendarMonthAndDigits)
{
    // Unknown parts get the most generous answer: 31 without a month, 29 for February without a
    // year, 31 for a month that does not exist.
    EXPECT_EQ(daysIn(), 31);
    EXPECT_EQ(daysIn(2), 29);
    // Century years are leap years only when divisible by 400, which sets 2100 apart from 2000.
    EXPECT_EQ(daysIn(2, 2100), 28);
    EXPECT_EQ(daysIn(2, 2000), 29);
    EXPECT_EQ(daysIn(2, 2027), 28);
    EXPECT_EQ(daysIn(13, 2026), 31);
    EXPECT_EQ(daysIn(9, 2026), 30);
    EXPECT_EQ(latinDigit(QString::fromUtf8("٣")), QChar(u'3'));
    EXPECT_EQ(latinDigit(QString::fromUtf8("۹")), QChar(u'9'));
    EXPECT_EQ(latinDigit(QStringLiteral("x")), std::nullopt);
    EXPECT_EQ(latinDigit(QStringLiteral("12")), std::nullopt);
    EXPECT_EQ(calendarMonth(seg("15", "03", "2026"), kToday), QStringLiteral("2026-03-01"));
    // Month and year fall back to today's separately: 14 is no month, so May is used with the
    // typed 2030, and on the next line the unfinished year 20 gives way to 2026 while July stays.
    EXPECT_EQ(calendarMonth(seg("", "14", "2030"), kToday), QStringLiteral("2030-05-01"));
    EXPECT_EQ(calendarMonth(seg("", "07", "20"), kToday), QStringLiteral("2026-07-01"));
    EXPECT_EQ(focusSeg(seg("01", "02", "2026", 1), 1), seg("01", "02", "2026", 1));
    // A step beyond the last segment stops at index 2 and does not wrap round.
    EXPECT_EQ(move(seg("01", "02", "2026", 2), 5).active, 2);
    EXPECT_EQ(seg("1", "2", "3").toString(), QStringLiteral("DateSegState(1.2.3, active=0, buf=, free=null)"));
}

} // namespace

} // namespace date_segments_test
