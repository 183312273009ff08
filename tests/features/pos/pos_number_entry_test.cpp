/*
 * Checks the rules that turn number-pad keys into amounts, and the timing rule that tells a
 * scanner's burst of keys from typing. The number tests are mostly tables of cases whose functions
 * get the text so far and the key as arguments, with SCOPED_TRACE naming the case that fails. The
 * burst tests share a fixture whose clock moves only when a test moves it, and the guard remembers
 * the keys before, so within one test the order of the presses matters.
 */
#include "features/pos/view/dialogs/number_entry.h"
#include "platform/scanner/key_burst_guard.h"

#include <QKeyEvent>

#include <gtest/gtest.h>

namespace pos_number_entry_test {

namespace {

using namespace tarlex;
using namespace tarlex::pos;
using scanner::KeyBurst;
using scanner::KeyBurstGuard;

// Builds the optional that the append functions are compared with: nullptr in a table means the
// key is refused, which is not the same as an accepted empty text.
std::optional<QString> text(const char* value)
{
    return value ? std::optional<QString>(QString::fromUtf8(value)) : std::nullopt;
}

TEST(NumberEntryRules, WesternKeys)
{
    struct Case {
        const char* name;
        const char* key;
        const char* expected;
    };
    // Only a text of exactly one character is mapped: two Arabic-Indic digits together come back
    // as they were, though each alone would change.
    const Case cases[] = {
        { "Arabic-Indic one", "\u0661", "1" },
        { "Arabic-Indic nine", "\u0669", "9" },
        { "Eastern Arabic-Indic zero", "\u06F0", "0" },
        { "Eastern Arabic-Indic seven", "\u06F7", "7" },
        { "comma", ",", "." },
        { "Arabic decimal separator", "\u066B", "." },
        { "Arabic comma", "\u060C", "." },
        { "ASCII digit unchanged", "4", "4" },
        { "letter unchanged", "a", "a" },
        { "two characters unchanged", "\u0661\u0662", "\u0661\u0662" },
        { "empty unchanged", "", "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(westernKey(QString::fromUtf8(c.key)), QString::fromUtf8(c.expected));
    }
}

TEST(NumberEntryRules, DecimalTextsAndBack)
{
    // Amounts are whole thousandths, and each pair must hold both ways. Zeros at the end go, with
    // the point if nothing follows it (2000 is "2"), but inner zeros stay (1005 is "1.005").
    // 9999999 is the most that four whole digits and three decimals can hold.
    for (const auto& [milli, shown] : { std::pair { 1500, "1.5" }, std::pair { 2000, "2" }, std::pair { 1005, "1.005" },
             std::pair { 250, "0.25" }, std::pair { 0, "0" }, std::pair { 9999999, "9999.999" } }) {
        SCOPED_TRACE(shown);
        EXPECT_EQ(decimalTextOf(milli), QString::fromLatin1(shown));
        EXPECT_EQ(decimalMilliOf(QString::fromLatin1(shown)), milli);
    }
    struct Case {
        const char* name;
        const char* text;
        std::optional<int64_t> milli;
    };
    // Texts that decimalTextOf does not write but a half-typed entry can hold, such as "3.", are
    // read too. Arabic-Indic digits are refused here because they are turned into western ones
    // earlier, as the key is appended.
    const Case cases[] = {
        { "leading point", ".25", 250 },
        { "trailing point", "3.", 3000 },
        { "blanks around", " 1.5 ", 1500 },
        { "empty", "", std::nullopt },
        { "point alone", ".", std::nullopt },
        { "five whole digits", "12345", std::nullopt },
        { "four decimals", "1.2345", std::nullopt },
        { "two points", "1.2.3", std::nullopt },
        { "minus", "-1", std::nullopt },
        { "Arabic-Indic digit", "\u0661", std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decimalMilliOf(QString::fromUtf8(c.text)), c.milli);
    }
}

TEST(NumberEntryRules, RunningTotals)
{
    // The price is per whole unit and the quantity in thousandths, so the total is their product
    // over 1000: 2500 × 3000 / 1000 = 7500.
    EXPECT_EQ(runningTotalMinor(1000, 750), 750);
    EXPECT_EQ(runningTotalMinor(2500, 3000), 7500);
    // Halves go up, as the till rounds.
    EXPECT_EQ(runningTotalMinor(1, 500), 1);
    // 333 × 1500 / 1000 is 499.5, which becomes 500.
    EXPECT_EQ(runningTotalMinor(333, 1500), 500);
    EXPECT_EQ(runningTotalMinor(12345, 0), 0);
}

TEST(NumberEntryRules, WholeNumberKeys)
{
    struct Case {
        const char* name;
        const char* text;
        const char* key;
        const char* expected;
    };
    // The limit is seven characters, and a key is taken whole or not at all: "00" on "123456"
    // would make eight, so it is refused rather than cut to one zero. A lone zero never stays in
    // front, which is why "00" on an empty text leaves just "0".
    const Case cases[] = {
        { "first digit", "", "5", "5" },
        { "zero then a digit", "0", "7", "7" },
        { "zero alone", "", "0", "0" },
        { "double zero on empty", "", "00", "0" },
        { "double zero on a value", "25", "00", "2500" },
        { "seventh character", "123456", "7", "1234567" },
        { "eighth character refused", "1234567", "8", nullptr },
        { "double zero past seven refused", "123456", "00", nullptr },
        { "point refused", "12", ".", nullptr },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(NumberEntry::appendDigits(QString::fromLatin1(c.text), QString::fromLatin1(c.key)), text(c.expected));
    }
}

TEST(NumberEntryRules, DecimalKeys)
{
    struct Case {
        const char* name;
        const char* text;
        const char* key;
        const char* expected;
    };
    // The limits count each side of the point on its own, four digits before and three after, the
    // same bounds decimalMilliOf reads. A zero gives way to a digit typed right after it, but
    // stays once a point follows: "0", then "." and "5", is "0.5". The "00" key, good for whole
    // numbers, is refused here.
    const Case cases[] = {
        { "point on empty", "", ".", "0." },
        { "point after digits", "12", ".", "12." },
        { "second point refused", "1.5", ".", nullptr },
        { "digit after a point", "0.", "5", "0.5" },
        { "leading zero dropped", "0", "3", "3" },
        { "fourth whole digit", "123", "4", "1234" },
        { "fifth whole digit refused", "1234", "5", nullptr },
        { "third decimal", "1.25", "5", "1.255" },
        { "fourth decimal refused", "1.255", "5", nullptr },
        { "Arabic-Indic digit", "1", "\u0662", "12" },
        { "Arabic decimal separator", "1", "\u066B", "1." },
        { "letter refused", "1", "a", nullptr },
        { "double zero refused", "1", "00", nullptr },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(appendDecimal(QString::fromUtf8(c.text), QString::fromUtf8(c.key)), text(c.expected));
    }
}

class KeyBurstGuardTest : public ::testing::Test {
protected:
    // Moves the clock before the guard sees the key, so gapMs is the time since the previous
    // press. The default of 10 ms is quick enough to count as a scanner's.
    KeyBurst press(Qt::Key key, const QString& typed, int gapMs = 10, bool repeat = false)
    {
        now += std::chrono::milliseconds(gapMs);
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, typed, repeat);
        return guard.feed(event);
    }
    KeyBurst digit(int gapMs = 10) { return press(Qt::Key_1, QStringLiteral("1"), gapMs); }

    // The guard's lambda reads this field each time it is asked, so a test that changes it changes
    // the guard's time without any waiting.
    std::chrono::microseconds now { 5'000'000 };
    KeyBurstGuard guard { [this] { return now; } };
};

TEST_F(KeyBurstGuardTest, FastKeysAreAScanAndTheirEnterClosesIt)
{
    // The long gap starts a run, the second quick key is only suspicious, and the third makes it a
    // scan; the keys after that are dropped until the Enter.
    EXPECT_EQ(digit(500), KeyBurst::start);
    EXPECT_EQ(digit(), KeyBurst::fast);
    EXPECT_EQ(digit(), KeyBurst::scan);
    EXPECT_EQ(digit(), KeyBurst::drop);
    EXPECT_EQ(digit(), KeyBurst::drop);
    EXPECT_EQ(press(Qt::Key_Return, QStringLiteral("\r")), KeyBurst::scanEnter);
    // The Enter ended the run: the next key starts anew.
    EXPECT_EQ(digit(), KeyBurst::start);
}

TEST_F(KeyBurstGuardTest, TypingIsNoScan)
{
    EXPECT_EQ(digit(500), KeyBurst::start);
    EXPECT_EQ(press(Qt::Key_Return, QStringLiteral("\r"), 200), KeyBurst::enter);
    // A person's keys, each more than the scanner's gap after the one before.
    EXPECT_EQ(digit(150), KeyBurst::start);
    EXPECT_EQ(digit(150), KeyBurst::start);
    EXPECT_EQ(digit(31), KeyBurst::start);
    // The limit itself is still fast: 30 ms continues the run, 31 ms starts a new one.
    EXPECT_EQ(digit(30), KeyBurst::fast);
}

TEST_F(KeyBurstGuardTest, KeysThatTypeNothingResetExceptShiftAndRepeats)
{
    EXPECT_EQ(digit(500), KeyBurst::start);
    EXPECT_EQ(press(Qt::Key_Shift, QString()), KeyBurst::other);
    // Shift leaves the run alone, so this digit is judged against the first one, 20 ms earlier.
    // The Left key below ends the run, though the digit after it comes just as quickly.
    EXPECT_EQ(digit(), KeyBurst::fast);
    EXPECT_EQ(press(Qt::Key_Left, QString()), KeyBurst::other);
    EXPECT_EQ(digit(), KeyBurst::start);
    // A held key repeats: never fast, and it starts the count again.
    EXPECT_EQ(press(Qt::Key_1, QStringLiteral("1"), 10, true), KeyBurst::start);
    // Key-ups are not judged.
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_1, Qt::NoModifier, QStringLiteral("1"));
    EXPECT_EQ(guard.feed(release), KeyBurst::other);
    // After a repeat the next key is no fast one; and time that runs backwards is never fast.
    EXPECT_EQ(digit(), KeyBurst::start);
    now -= std::chrono::milliseconds(100);
    // The gap is now -100 ms, which a bare check for "at most 30 ms" would let through as fast.
    EXPECT_EQ(digit(0), KeyBurst::start);
}

} // namespace

} // namespace pos_number_entry_test
