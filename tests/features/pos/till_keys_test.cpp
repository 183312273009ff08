/*
 * Tests how the till tells a wedge scanner from a person when both arrive as key presses in one
 * search field. Synthesized keys with exact times go into KeyBurst, which reports a scan at Enter;
 * ShortcutSettle holds a shortcut back and drops it when the burst's generation moves on. Further
 * tests cover the mapping of keys to till actions, the movement of marks, quantity steps and the
 * gate that separates typed queries from scanned ones. Time comes from arguments and fake timers,
 * so limits are checked to the millisecond and no test waits.
 */
#include "features/pos/state/human_query_gate.h"
#include "features/pos/state/key_burst.h"
#include "features/pos/state/till_keys.h"
#include "platform/scanner/scanner_settings.h"

#include "pos_fixture.h"

#include <Qt>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <vector>

namespace tarlex::pos {
namespace till_keys_test {
namespace {

using std::chrono::milliseconds;

// The longest pause between two keys that still counts as fast. The times below are chosen around
// it: 10 ms is inside, 31 ms just outside.
constexpr KeyTime kGap = milliseconds(30);

// One typed key: its character and the time since the key before (or since the start).
struct Key {
    QChar character;
    int afterMs;
};

// Spreads a text over keys at an even interval. The first key waits a full second by default, so
// it doesn't join anything typed before it.
std::vector<Key> keysOf(const QString& text, int intervalMs, int firstAfterMs = 1000)
{
    std::vector<Key> keys;
    for (const QChar c : text)
        keys.push_back({ c, keys.empty() ? firstAfterMs : intervalMs });
    return keys;
}

// The first key of `b` keeps its own delay, which becomes the pause between the two parts. That is
// how a person's typing followed by a scanner is written.
std::vector<Key> operator+(std::vector<Key> a, const std::vector<Key>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A search field fed by synthesized key events with timestamps, as the till screen feeds
// the burst: every printable key lands in the field, Enter asks the burst for a scan.
struct Field {
    // The second callback is the clock for keys without a time. Keys typed through this helper
    // carry a time above zero, so the 123 shouldn't show up in a result.
    KeyBurst burst { [] { return kGap; }, [] { return KeyTime(123); } };
    QString text;
    KeyTime now = milliseconds(0);

    void type(const std::vector<Key>& keys)
    {
        for (const Key& key : keys) {
            now += milliseconds(key.afterMs);
            // The burst gets the text as it was before this key, so it must be called before the
            // append. From this it knows what to leave in the field: "x" remains when thirteen
            // digits are scanned after it.
            burst.add(text, QString(key.character), now);
            text += key.character;
        }
    }
    std::optional<KeyScan> enter(int afterMs)
    {
        now += milliseconds(afterMs);
        return burst.endScan(now);
    }
};

TEST(KeyBurst, TellsScannerBurstsFromTyping)
{
    struct Case {
        const char* name;
        QString initial;
        std::vector<Key> keys;
        int enterAfterMs;
        // Holds the text that was in the field before the scan and the scanned code; null means
        // that Enter was an ordinary Enter.
        std::optional<KeyScan> scan;
    };
    const QString ean = QStringLiteral("4006381333931");
    // A slow first key is the hard case. In 4006381333931 the 4 comes 100 ms before the rest,
    // outside the 30 ms gap, yet it is joined to the code because the thirteen digits form a valid
    // EAN-13. With a final 2 the check digit is wrong, so the 4 counts as typed text. Three keys
    // are too few however fast they come, and an Enter 401 ms after the last key is too late.
    const Case cases[] = {
        { "thirteen digits within the gap", QStringLiteral("x"), keysOf(ean, 12), 15,
            KeyScan { QStringLiteral("x"), ean } },
        { "a person types ab, then a scanner eight digits", QString(),
            keysOf(QStringLiteral("ab"), 250) + keysOf(QStringLiteral("12345678"), 10, 300), 10,
            KeyScan { QStringLiteral("ab"), QStringLiteral("12345678") } },
        { "valid EAN-13 with a slow first key", QString(), keysOf(ean.left(1), 0) + keysOf(ean.mid(1), 10, 100), 10,
            KeyScan { QString(), ean } },
        { "no retail code with a slow first key", QString(),
            keysOf(QStringLiteral("4"), 0) + keysOf(QStringLiteral("006381333932"), 10, 100), 10,
            KeyScan { QStringLiteral("4"), QStringLiteral("006381333932") } },
        { "three fast keys are no scan", QString(), keysOf(QStringLiteral("123"), 5), 5, std::nullopt },
        { "Enter too late", QString(), keysOf(ean, 10), 401, std::nullopt },
        { "a person typing", QString(), keysOf(QStringLiteral("milk"), 180), 200, std::nullopt },
        // The burst restarts after a pause beyond the restart gap: the old keys are gone.
        { "keys before a long break are dropped", QString(),
            keysOf(QStringLiteral("99"), 10) + keysOf(QStringLiteral("12345"), 10, 900), 10,
            KeyScan { QStringLiteral("99"), QStringLiteral("12345") } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Field field;
        field.text = c.initial;
        field.type(c.keys);
        EXPECT_EQ(field.enter(c.enterAfterMs), c.scan);
        // Enter empties the burst whether or not it was a scan, so leftovers can't join the next
        // code.
        EXPECT_EQ(field.burst.buffered(), 0);
        EXPECT_EQ(field.burst.fastRun(), 0);
    }
}

TEST(KeyBurst, CountsTheFastRunAndTheGeneration)
{
    Field field;
    field.type(keysOf(QStringLiteral("12"), 10));
    EXPECT_EQ(field.burst.fastRun(), 2);
    // 31 ms is one more than the gap, so the run starts again with this key and counts 1, not 0.
    field.type({ { QLatin1Char('3'), 31 } });
    EXPECT_EQ(field.burst.fastRun(), 1);
    // The generation counts events and not the length of a run: three keys make 3 although the run
    // was broken. A reset leaves it alone, and Enter raises it to 4.
    EXPECT_EQ(field.burst.generation(), 3);
    field.burst.reset();
    EXPECT_EQ(field.burst.generation(), 3);
    EXPECT_EQ(field.burst.buffered(), 0);
    field.enter(1);
    EXPECT_EQ(field.burst.generation(), 4);
}

TEST(KeyBurst, AMissingTimestampReadsTheClock)
{
    KeyTime clock = milliseconds(5000);
    KeyBurst burst([] { return kGap; }, [&clock] { return clock; });
    for (const QChar c : QStringLiteral("12345")) {
        // A time of zero means that the event had none, so the burst asks its clock. The clock
        // moves 10 ms per key, which makes five fast keys; without it all keys would share one
        // time.
        burst.add(QString(), QString(c), KeyTime(0));
        clock += milliseconds(10);
    }
    EXPECT_EQ(burst.fastRun(), 5);
    EXPECT_EQ(burst.endScan(KeyTime(0)), (KeyScan { QString(), QStringLiteral("12345") }));
}

TEST(KeyBurst, OverflowDropsKeysAndRefusesTheScan)
{
    Field field;
    // Fills the buffer to the last place, which is still no overflow. One more key sets the flag
    // and isn't stored.
    field.type(keysOf(QString(kKeyBurstCapacity, QLatin1Char('1')), 1));
    EXPECT_FALSE(field.burst.overflow());
    EXPECT_EQ(field.burst.buffered(), kKeyBurstCapacity);
    field.type({ { QLatin1Char('2'), 1 } });
    EXPECT_TRUE(field.burst.overflow());
    EXPECT_EQ(field.burst.buffered(), kKeyBurstCapacity);
    // Refused although the keys were fast enough, because a code with a dropped key would be the
    // wrong code. The Enter also clears the flag, so the next scan starts fresh.
    EXPECT_EQ(field.enter(1), std::nullopt);
    EXPECT_FALSE(field.burst.overflow());
}

TEST(KeyBurst, TheGapIsReadAtEveryKey)
{
    KeyTime gap = milliseconds(30);
    // The gap is passed as a callback and not as a value, so a change applies to a burst that
    // already exists.
    KeyBurst burst([&gap] { return gap; });
    burst.add(QString(), QStringLiteral("1"), milliseconds(1000));
    burst.add(QString(), QStringLiteral("2"), milliseconds(1060));
    // Both pauses are 60 ms. The first exceeds the gap of 30 and leaves the run at 1; after the
    // change to 70 the same pause extends it to 2.
    EXPECT_EQ(burst.fastRun(), 1);
    gap = milliseconds(70);
    burst.add(QString(), QStringLiteral("3"), milliseconds(1120));
    EXPECT_EQ(burst.fastRun(), 2);
}

// The detector on the till reads the gap of the scanner's speed from the settings in force.
class ScannerSpeedBurst : public tarlex::test::PosFixture { };

TEST_F(ScannerSpeedBurst, TheSpeedInForceDecidesWhatIsAScan)
{
    struct Case {
        const char* name;
        scanner::ScanSpeed speed;
        int intervalMs;
        bool scanned;
    };
    // The mean interval may reach 1.5 gaps: 30 ms at fast, 45 ms at normal, 105 ms at slow.
    const Case cases[] = {
        { "slow scanner at slow speed", scanner::ScanSpeed::slow, 60, true },
        { "slow scanner at normal speed", scanner::ScanSpeed::normal, 60, false },
        { "normal scanner at normal speed", scanner::ScanSpeed::normal, 35, true },
        { "normal scanner at fast speed", scanner::ScanSpeed::fast, 35, false },
        { "fast scanner at fast speed", scanner::ScanSpeed::fast, 10, true },
    };
    // The pairs put one scanner on both sides of a limit: 60 ms per key passes under 105 at slow
    // but not under 45 at normal, and 35 ms passes under 45 but not under 30 at fast. At normal
    // speed 35 ms is longer than the single gap of 30, so it is the mean that lets it through.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the burst is built, with only the speed differing from the default settings.
        container->notifier(scanner::activeScannerSettingsProvider)
            .set(scanner::ScannerSettings {}.copyWith({ .speed = c.speed }));
        KeyBurst burst(scannerKeyGap(*container));
        EXPECT_EQ(burst.gap(), scanner::scanSpeedMaxGap(c.speed));
        KeyTime at = milliseconds(1000);
        for (const QChar digit : QStringLiteral("4006381333931")) {
            burst.add(QString(), QString(digit), at);
            // Also runs after the last digit, so Enter follows it by one more interval, as from a
            // scanner that sends Enter as its final key.
            at += milliseconds(c.intervalMs);
        }
        const std::optional<KeyScan> scan = burst.endScan(at);
        EXPECT_EQ(scan.has_value(), c.scanned);
    }
}

// Ties a ShortcutSettle to the burst of a Field. `settle` is declared after `timers` and `field`
// because it takes its timer from the one and reads the generation of the other.
struct Settle : ::testing::Test {
    tarlex::test::FakeTimerFactory timers;
    Field field;
    ShortcutSettle settle { [this] { return field.burst.generation(); }, [] { return kGap; }, timers.createTimer() };
    int steps = 0;
};

TEST_F(Settle, AShortcutRunsAfterTheGapWhenNoKeyFollowed)
{
    // The shortcut's own key enters the burst before defer() is called. The generation remembered
    // there already includes it, so the key doesn't cancel itself.
    field.type({ { QLatin1Char('+'), 1000 } });
    settle.defer([this] { ++steps; });
    // Nothing at 39 ms and the step at 40: the wait is 10 ms longer than the gap, so a key
    // arriving right at the gap is still noticed.
    timers.advance(milliseconds(39));
    EXPECT_EQ(steps, 0);
    timers.advance(milliseconds(1));
    EXPECT_EQ(steps, 1);
    EXPECT_FALSE(settle.pending());
}

TEST_F(Settle, AFollowingKeyOrScanCancelsTheShortcut)
{
    field.type({ { QLatin1Char('+'), 1000 } });
    settle.defer([this] { ++steps; });
    // Moves the generation from 1 to 2 within the wait, so the plus turns out to be the start of a
    // code and not a shortcut.
    field.type({ { QLatin1Char('1'), 10 } });
    timers.advance(milliseconds(100));
    EXPECT_EQ(steps, 0);

    settle.defer([this] { ++steps; });
    // Enter types no character but raises the generation as well, so it cancels just like a key.
    // This is a second shortcut on the same object, deferred after the first was cancelled.
    field.enter(5);
    timers.advance(milliseconds(100));
    EXPECT_EQ(steps, 0);
}

TEST_F(Settle, OnlyTheNewestDeferredShortcutRuns)
{
    int helps = 0;
    settle.defer([this] { ++steps; });
    // Replaces the waiting action instead of queuing behind it, so only one shortcut can be
    // pending.
    settle.defer([&helps] { ++helps; });
    timers.advance(milliseconds(100));
    EXPECT_EQ(steps, 0);
    EXPECT_EQ(helps, 1);
}

TEST_F(Settle, DisposeCancelsThePendingShortcut)
{
    settle.defer([this] { ++steps; });
    settle.dispose();
    // Deferring after dispose is ignored too; otherwise an action could run for a screen that has
    // been closed.
    settle.defer([this] { ++steps; });
    timers.advance(milliseconds(100));
    EXPECT_EQ(steps, 0);
}

TEST(TillKeyAction, MapsKeysByFieldAndCart)
{
    struct Case {
        const char* name;
        TillKeyInput input;
        // Null means the till takes no action for this key.
        std::optional<TillKeyAction> action;
    };
    using K = TillKeyKind;
    const QString text = QStringLiteral("mil");
    // The search text decides who owns a key. With text, the arrows move through the results and
    // plus, Delete or a question mark remain input; without it they act on the cart or open help.
    // Text of blanks counts as empty for the arrows. Modifiers switch the mapping off, and so does
    // a burst run of 2, since such a plus comes from a scanner, while a run of 1 may still be a
    // person.
    const Case cases[] = {
        { "Down with text and results", { .key = Qt::Key_Down, .searchText = text, .resultCount = 3 },
            TillKeyAction { 1, K::resultMove } },
        { "Up with text and results", { .key = Qt::Key_Up, .searchText = text, .resultCount = 3 },
            TillKeyAction { -1, K::resultMove } },
        { "Down with text, no results", { .cartLines = 2, .key = Qt::Key_Down, .searchText = text }, std::nullopt },
        { "Down with blank text moves in the cart",
            { .cartLines = 2, .key = Qt::Key_Down, .searchText = QStringLiteral("  ") },
            TillKeyAction { 1, K::cartMove } },
        { "Up with an empty cart", { .key = Qt::Key_Up }, std::nullopt },
        { "Enter with a mark", { .searchFocused = true, .key = Qt::Key_Return, .searchText = text, .hasMark = true },
            TillKeyAction { 0, K::resultPick } },
        { "numpad Enter without a mark", { .searchFocused = true, .key = Qt::Key_Enter, .searchText = text },
            TillKeyAction { 0, K::searchEnter } },
        { "Enter without focus", { .key = Qt::Key_Return, .searchText = text, .hasMark = true }, std::nullopt },
        { "Enter on an empty field", { .searchFocused = true, .key = Qt::Key_Return }, std::nullopt },
        { "Escape with text", { .key = Qt::Key_Escape, .searchText = text }, TillKeyAction { 0, K::clearSearch } },
        { "Escape without text", { .key = Qt::Key_Escape }, TillKeyAction { 0, K::toSearch } },
        { "plus on an empty field", { .cartLines = 1, .character = QStringLiteral("+"), .key = Qt::Key_Plus },
            TillKeyAction { 1, K::cartStep } },
        { "plus with text is input",
            { .cartLines = 1, .character = QStringLiteral("+"), .key = Qt::Key_Plus, .searchText = text },
            std::nullopt },
        { "plus with an empty cart", { .character = QStringLiteral("+"), .key = Qt::Key_Plus }, std::nullopt },
        { "minus", { .cartLines = 1, .character = QStringLiteral("-"), .key = Qt::Key_Minus },
            TillKeyAction { -1, K::cartStep } },
        { "Delete", { .cartLines = 1, .key = Qt::Key_Delete }, TillKeyAction { 0, K::cartRemove } },
        { "Delete with text", { .cartLines = 1, .key = Qt::Key_Delete, .searchText = text }, std::nullopt },
        { "question mark", { .character = QStringLiteral("?"), .key = Qt::Key_Question },
            TillKeyAction { 0, K::help } },
        { "Arabic question mark", { .character = QStringLiteral("\u061F"), .key = 0x061F },
            TillKeyAction { 0, K::help } },
        { "question mark with text is input",
            { .character = QStringLiteral("?"), .key = Qt::Key_Question, .searchText = text }, std::nullopt },
        { "Ctrl held", { .cartLines = 1, .character = QStringLiteral("+"), .ctrlOrMeta = true, .key = Qt::Key_Plus },
            std::nullopt },
        { "Alt held", { .alt = true, .key = Qt::Key_Escape }, std::nullopt },
        { "second key of a fast burst",
            { .cartLines = 1, .character = QStringLiteral("+"), .key = Qt::Key_Plus, .burstRun = 2 }, std::nullopt },
        { "first key of a burst",
            { .cartLines = 1, .character = QStringLiteral("+"), .key = Qt::Key_Plus, .burstRun = 1 },
            TillKeyAction { 1, K::cartStep } },
        { "a letter", { .cartLines = 1, .character = QStringLiteral("a"), .key = Qt::Key_A }, std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(tillKeyAction(c.input), c.action);
    }
}

TEST(TillKeys, MoveMarkAndCartMark)
{
    // The arguments are the mark, the step and the number of results, with -1 for no mark. Marks
    // stop at either end instead of wrapping: 4 of 5 stays 4 on Down. Without results the mark
    // falls back to -1.
    EXPECT_EQ(moveMark(-1, -1, 5), 4) << "Up from no mark marks the last result";
    EXPECT_EQ(moveMark(-1, 1, 5), 0) << "Down from no mark marks the first";
    EXPECT_EQ(moveMark(7, 1, 5), 0) << "a mark outside the results counts as none";
    EXPECT_EQ(moveMark(4, 1, 5), 4);
    EXPECT_EQ(moveMark(0, -1, 5), 0);
    EXPECT_EQ(moveMark(2, 1, 5), 3);
    EXPECT_EQ(moveMark(2, 1, 0), -1);

    const QStringList ids { QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c") };
    EXPECT_EQ(moveCartMark({}, QStringLiteral("a"), 1), std::nullopt);
    EXPECT_EQ(moveCartMark(ids, std::nullopt, -1), QStringLiteral("c"));
    // A marked line that has left the cart counts as no mark, so Down starts again at the first
    // line.
    EXPECT_EQ(moveCartMark(ids, QStringLiteral("gone"), 1), QStringLiteral("a"));
    EXPECT_EQ(moveCartMark(ids, QStringLiteral("b"), -1), QStringLiteral("a"));
    EXPECT_EQ(moveCartMark(ids, QStringLiteral("c"), 1), QStringLiteral("c"));
}

TEST(TillKeys, QuantitySteps)
{
    struct Case {
        const char* name;
        QString unit;
        bool decimalPiece;
        int64_t quantity;
        int step;
        int64_t expected;
    };
    // Quantities are in thousandths of the unit, and so is the step: 50 for kg is 50 g, 10000 for
    // g is 10 g and 100 for a decimal piece is a tenth. A counted line may reach 0, which means
    // removal, and 500 stops there instead of going to -500. Measured lines stop at their last
    // step, so 50 on a kg line stays 50.
    const Case cases[] = {
        { "counted line up", QStringLiteral("piece"), false, 1000, 1, 2000 },
        { "counted line of one down means remove", QStringLiteral("piece"), false, 1000, -1, 0 },
        { "counted line never below zero", QStringLiteral("piece"), false, 500, -1, 0 },
        { "kg line up by 50 g", QStringLiteral("kg"), false, 1000, 1, 1050 },
        { "kg line of 50 g keeps 50 g", QStringLiteral("kg"), false, 50, -1, 50 },
        { "g line down by 10 g", QStringLiteral("g"), false, 250000, -1, 240000 },
        { "liter line down by 100 ml", QStringLiteral("liter"), false, 1000, -1, 900 },
        { "ml line keeps its last step", QStringLiteral("ml"), false, 10000, -1, 10000 },
        { "meter line up", QStringLiteral("meter"), false, 2500, 1, 3500 },
        { "decimal piece line down", QStringLiteral("piece"), true, 300, -1, 200 },
        { "decimal piece line keeps its last step", QStringLiteral("piece"), true, 100, -1, 100 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(steppedQuantityMilli(c.unit, c.quantity, c.step, c.decimalPiece), c.expected);
    }
}

// Records each change the gate reports, so tests can check the notifications as well as the
// current state. The listener holds a pointer to the fixture, which owns the gate.
struct HumanGate : ::testing::Test {
    tarlex::test::FakeTimerFactory timers;
    HumanQueryGate gate { QString(), timers.createTimer() };
    std::vector<bool> heard;
    HumanGate()
    {
        gate.setListener([this](bool human) { heard.push_back(human); });
    }
};

TEST_F(HumanGate, PastedTextCountsAfterItStayedUnchanged)
{
    gate.textChanged(QStringLiteral("milk"));
    // The text has to stay unchanged for 300 ms, so one millisecond less isn't enough.
    timers.advance(milliseconds(299));
    EXPECT_FALSE(gate.isHuman());
    timers.advance(milliseconds(1));
    EXPECT_TRUE(gate.isHuman());
    // The same text set again changes nothing; a new text starts over.
    gate.textChanged(QStringLiteral("milk"));
    EXPECT_TRUE(gate.isHuman());
    gate.textChanged(QStringLiteral("milk 2"));
    // Falls back at once, without waiting for a timer, so the old approval doesn't cover the new
    // text.
    EXPECT_FALSE(gate.isHuman());
    timers.advance(milliseconds(300));
    EXPECT_TRUE(gate.isHuman());
    // One entry per change: approved, withdrawn by the new text, approved again. Setting "milk" a
    // second time added none.
    EXPECT_EQ(heard, (std::vector<bool> { true, false, true }));
}

TEST_F(HumanGate, AScannedCodeNeverCounts)
{
    gate.textChanged(QStringLiteral("4006381333931"));
    // Follows the text change, as a code is recognised only after it has landed in the field. It
    // stops the wait already running, so even a full second doesn't turn the code into a query.
    gate.suppress();
    timers.advance(milliseconds(1000));
    EXPECT_FALSE(gate.isHuman());
    gate.textChanged(QStringLiteral("   "));
    timers.advance(milliseconds(1000));
    EXPECT_FALSE(gate.isHuman()) << "blank text is no query";
    // No approval was given, so there was nothing to withdraw and the listener wasn't called.
    EXPECT_TRUE(heard.empty());
}

TEST_F(HumanGate, DisposeStopsListening)
{
    gate.textChanged(QStringLiteral("milk"));
    // Ends the wait already running for "milk" and makes the gate ignore "bread" afterwards, so a
    // closed screen gets no late notification.
    gate.dispose();
    timers.advance(milliseconds(1000));
    gate.textChanged(QStringLiteral("bread"));
    EXPECT_FALSE(gate.isHuman());
    EXPECT_TRUE(heard.empty());
}

} // namespace
} // namespace till_keys_test
} // namespace tarlex::pos
