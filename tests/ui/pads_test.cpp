/*
 * Types and taps into a PIN pad and the number pad inside it, and checks the entry, the
 * submissions and the look that follow. At six digits, or on enter with at least four, the PIN pad
 * hands the PIN to onSubmit with an answer callback and is busy until that is called; false
 * empties the entry and true keeps it. Keys and layout can be updated through the event loop, so
 * tests drain it before they click a key or read a size. The last test uses the number pad alone,
 * with its optional keys and callbacks.
 */
#include "l10n/app_locale.h"
#include "l10n/gen/app_localizations.h"
#include "l10n/l10n.h"
#include "support/event_loop.h"
#include "ui/controls/num_pad.h"
#include "ui/controls/pin_pad.h"
#include "ui/language_follow.h"
#include "ui/motion.h"
#include "ui/theme_scope.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>

namespace pads_test {

namespace {

using namespace tarlex::ui;

// A PIN pad in a window whose answers the test decides.
struct PinForm {
    explicit PinForm(bool rtl = false)
    {
        applyTheme(window, TarlexTheme::build(TarlexSurface::light, rtl));
        auto* column = new QVBoxLayout(&window);
        // The callbacks hold a pointer to this form, so it has to stay where it was built for as
        // long as the pad lives.
        pad = new PinPad({ .onSubmit =
                                 [this](const QString& pin, std::function<void(bool)> answer) {
                                     // The PIN is recorded before anything else, so a submission
                                     // that throws or waits is still counted. Throwing is tested
                                     // before deferring and wins if both are set.
                                     submitted << pin;
                                     if (throws) {
                                         throw std::runtime_error("hash failed");
                                     }
                                     if (deferred) {
                                         // Keeping the callback leaves the pad busy until the test
                                         // calls pending itself.
                                         pending = std::move(answer);
                                     } else {
                                         // 1234 is the one PIN accepted, so a six-digit entry
                                         // answered at once is always rejected.
                                         answer(pin == QStringLiteral("1234"));
                                     }
                                 },
                             .onChanged = [this](const QString& entry) { changes << entry; },
                             .title = QStringLiteral("Enter your PIN") },
            &window);
        column->addWidget(pad);
        window.resize(360, 520);
        window.show();
        // This is an EXPECT because the ASSERT macros return from the function, which a
        // constructor does not allow.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        pad->setFocus();
    }

    void keys(const std::vector<Qt::Key>& keys)
    {
        for (const Qt::Key k : keys) {
            QTest::keyClick(pad, k);
        }
    }
    void tap(const QString& name)
    {
        // Key states and positions may still be waiting in the event loop. Without the drain the
        // click could meet a key that is still disabled or not yet laid out.
        tarlex::test::drainEvents();
        PadKey* key = pad->numPad()->key(name);
        // A failed ASSERT leaves this helper only; the test that called it goes on.
        ASSERT_NE(key, nullptr) << name.toStdString();
        QTest::mouseClick(key, Qt::LeftButton);
    }

    QWidget window;
    PinPad* pad = nullptr;
    QStringList submitted;
    QStringList changes;
    bool deferred = false;
    bool throws = false;
    std::function<void(bool)> pending;
};

TEST(PinPad, KeyboardEntryAndSubmitRules)
{
    using K = std::vector<Qt::Key>;
    // Each row lists the keys typed, the PINs that must reach onSubmit and the entry left
    // afterwards. 555555 is submitted and rejected, so its entry ends empty, while the accepted
    // 1234 stays.
    struct Case {
        const char* name;
        K keys;
        QStringList submitted;
        QString entry;
    } cases[] = {
        { "six digits submit without enter", { Qt::Key_5, Qt::Key_5, Qt::Key_5, Qt::Key_5, Qt::Key_5, Qt::Key_5 },
            { QStringLiteral("555555") }, QString() },
        { "enter with three digits does nothing", { Qt::Key_1, Qt::Key_2, Qt::Key_3, Qt::Key_Return }, {},
            QStringLiteral("123") },
        { "enter with four digits submits and is accepted",
            { Qt::Key_1, Qt::Key_2, Qt::Key_3, Qt::Key_4, Qt::Key_Enter }, { QStringLiteral("1234") },
            QStringLiteral("1234") },
        { "escape clears", { Qt::Key_1, Qt::Key_2, Qt::Key_Escape }, {}, QString() },
        { "backspace removes the last", { Qt::Key_1, Qt::Key_2, Qt::Key_Backspace }, {}, QStringLiteral("1") },
        { "letters are not digits", { Qt::Key_A, Qt::Key_1 }, {}, QStringLiteral("1") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new form for each row, as entry and submissions would otherwise carry over.
        PinForm form;
        form.keys(c.keys);
        EXPECT_EQ(form.submitted, c.submitted);
        EXPECT_EQ(form.pad->entry(), c.entry);
    }
}

TEST(PinPad, RejectionBusyErrorsAndOnChanged)
{
    {
        SCOPED_TRACE("a rejected PIN empties without onChanged");
        PinForm form;
        form.keys({ Qt::Key_9, Qt::Key_9, Qt::Key_9, Qt::Key_9, Qt::Key_Return });
        EXPECT_TRUE(form.pad->entry().isEmpty());
        // The last change reported is the fourth digit. Whoever listens to onChanged, for instance
        // to clear an error as the user types, is not called by the rejection.
        EXPECT_EQ(form.changes.back(), QStringLiteral("9999")) << "the emptying is not reported";
        EXPECT_FALSE(form.pad->busy());
    }
    {
        SCOPED_TRACE("busy ignores a seventh digit and keys");
        PinForm form;
        form.deferred = true;
        // The sixth digit submits by itself, and as the answer is held back the pad stays busy.
        form.keys({ Qt::Key_1, Qt::Key_1, Qt::Key_1, Qt::Key_1, Qt::Key_1, Qt::Key_1 });
        EXPECT_TRUE(form.pad->busy());
        // A digit, a deletion and a clear are all ignored while the answer is open, so the entry
        // on screen remains the one being checked.
        form.keys({ Qt::Key_7, Qt::Key_Backspace, Qt::Key_Escape });
        EXPECT_EQ(form.pad->entry(), QStringLiteral("111111"));
        // The keys are greyed out through the event loop, so their state is read after a drain,
        // whereas busy itself is set at once.
        tarlex::test::drainEvents();
        EXPECT_FALSE(form.pad->numPad()->key(QStringLiteral("numpad-1"))->isEnabled());
        form.pending(true);
        EXPECT_FALSE(form.pad->busy());
        EXPECT_EQ(form.pad->entry(), QStringLiteral("111111")) << "an accepted entry stays";
    }
    {
        SCOPED_TRACE("an exception counts as a rejection");
        PinForm form;
        form.throws = true;
        // The exception from onSubmit must not escape the pad. It ends the busy state and empties
        // the entry, just as an answer of false does.
        form.keys({ Qt::Key_1, Qt::Key_2, Qt::Key_3, Qt::Key_4, Qt::Key_Return });
        EXPECT_FALSE(form.pad->busy());
        EXPECT_TRUE(form.pad->entry().isEmpty());
    }
    {
        SCOPED_TRACE("backspace on empty says nothing");
        PinForm form;
        form.keys({ Qt::Key_Backspace });
        EXPECT_TRUE(form.changes.isEmpty());
    }
    {
        SCOPED_TRACE("a held digit key repeats");
        PinForm form;
        QTest::keyPress(form.pad, Qt::Key_3);
        // The last argument marks the event as an auto-repeat, which is what a held key sends; it
        // must add a second 3.
        QKeyEvent repeat(QEvent::KeyPress, Qt::Key_3, Qt::NoModifier, QStringLiteral("3"), true);
        QApplication::sendEvent(form.pad, &repeat);
        EXPECT_EQ(form.pad->entry(), QStringLiteral("33"));
    }
}

// Centred in a wide area the pad is as wide as its column may be and the keys share that
// width; an error set before the first layout is shown whole once the pad has its width.
TEST(PinPad, TakesItsColumnWidthAndShowsAnEarlyErrorWhole)
{
    QWidget window;
    applyTheme(window, TarlexTheme::build(TarlexSurface::light, false));
    auto* column = new QVBoxLayout(&window);
    const QString error = QStringLiteral("The two PINs do not match. Please try again.");
    auto* pad = new PinPad({ .onSubmit = [](const QString&, std::function<void(bool)> answer) { answer(false); },
                               .title = QStringLiteral("Enter a new PIN"),
                               .error = error,
                               .autofocus = false },
        &window);
    // A widget added with an alignment gets the size it asks for and not the full 900, so the pad
    // itself has to ask for its 360.
    column->addWidget(pad, 0, Qt::AlignHCenter);
    window.resize(900, 640);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    tarlex::test::drainEvents();
    EXPECT_EQ(pad->width(), 360);
    const PadKey* one = pad->numPad()->key(QStringLiteral("numpad-1"));
    ASSERT_TRUE(one);
    // Three keys of just over 100 leave less than 60 for the two gaps. Keys that kept a small size
    // of their own would fail here.
    EXPECT_GT(one->width(), 100) << "three keys and two gaps share 360";
    const auto* line = pad->findChild<QLabel*>(QStringLiteral("pin-error"));
    ASSERT_TRUE(line);
    EXPECT_EQ(line->text(), error);
}

// An open sheet follows a language switch with the pad's error in it: the error the pad cuts
// to its room on each resize is the one of the new language.
TEST(PinPad, AnErrorShownOverALanguageSwitchIsCutFromTheNewLanguagesText)
{
    const tarlex::AppLocalizations de = tarlex::lookupAppLocalizations(tarlex::AppLocale(QStringLiteral("de")));
    const tarlex::AppLocalizations ckb = tarlex::lookupAppLocalizations(tarlex::AppLocale(QStringLiteral("ckb")));
    QWidget window;
    // The scope is kept in a variable because the test swaps its catalogue later on.
    auto* scope = new tarlex::LocalizationScope(de, &window);
    applyTheme(window, TarlexTheme::build(TarlexSurface::light, false));
    auto* column = new QVBoxLayout(&window);
    auto* pad = new PinPad({ .onSubmit = [](const QString&, std::function<void(bool)> answer) { answer(false); },
                               .title = de.uiPinWrong(),
                               .error = de.staffOwnPinWrong(),
                               .autofocus = false },
        &window);
    column->addWidget(pad, 0, Qt::AlignHCenter);
    // Connects the window to language changes, so that the event sent below reaches the texts
    // already on screen.
    followLanguageSwitch(window);
    window.resize(900, 640);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    tarlex::test::drainEvents();
    const auto* line = pad->findChild<QLabel*>(QStringLiteral("pin-error"));
    ASSERT_TRUE(line);
    // The full German text must be there first; otherwise the switch would start from a cut text
    // and the test would prove less.
    ASSERT_EQ(line->text(), de.staffOwnPinWrong());

    // The new catalogue goes in before the event is sent, since the handlers read their texts from
    // it when the event arrives.
    scope->setCatalogue(ckb);
    QEvent change(QEvent::LanguageChange);
    QCoreApplication::sendEvent(&window, &change);
    tarlex::test::drainEvents();
    EXPECT_EQ(line->text().toStdString(), ckb.staffOwnPinWrong().toStdString());
    // Narrower than its column: the pad cuts the error again, from the new language's text.
    window.resize(320, 640);
    tarlex::test::drainEvents();
    const QString shown = line->text();
    // At 320 wide the text may fit whole or end in an ellipsis, depending on the font. If it is
    // cut, dropping the ellipsis must leave the beginning of the new text: a shown "abc…" needs a
    // text that starts with "abc". The beginning of the German text would fail.
    const bool cutFromNew = shown == ckb.staffOwnPinWrong()
        || (shown.endsWith(QChar(0x2026)) && ckb.staffOwnPinWrong().startsWith(shown.chopped(1)));
    EXPECT_TRUE(cutFromNew) << "after a resize: " << shown.toStdString();
}

TEST(PinPad, TapsAndDots)
{
    PinForm form;
    // The first value is the count before any tap, so six taps make seven values. Four dots are
    // the least shown, and the fifth and sixth digits each add one.
    std::vector<int> dots { form.pad->dotCount() };
    for (int i = 0; i < 6; ++i) {
        if (i == 5) {
            // Set before the last tap, as that one submits. An immediate rejection would empty the
            // entry before its six dots could be counted.
            form.deferred = true;
        }
        form.tap(QStringLiteral("numpad-%1").arg(i + 1));
        dots.push_back(form.pad->dotCount());
    }
    EXPECT_EQ(dots, (std::vector<int> { 4, 4, 4, 4, 5, 6, 6 }));
    EXPECT_EQ(form.submitted, QStringList { QStringLiteral("123456") });
    // The rejection empties the entry, so the submit key is disabled again until four new digits
    // are in.
    form.pending(false);
    tarlex::test::drainEvents();
    EXPECT_FALSE(form.pad->numPad()->key(QStringLiteral("numpad-extra"))->isEnabled()) << "submit needs four digits";
    // Four digits enable the submit key but do not submit, so the entry is still 4321 when
    // backspace takes the last one away.
    for (const char* d : { "4", "3", "2", "1" }) {
        form.tap(QStringLiteral("numpad-") + QLatin1String(d));
    }
    tarlex::test::drainEvents();
    EXPECT_TRUE(form.pad->numPad()->key(QStringLiteral("numpad-extra"))->isEnabled());
    form.tap(QStringLiteral("numpad-backspace"));
    EXPECT_EQ(form.pad->entry(), QStringLiteral("432"));
    EXPECT_TRUE(form.pad->hasFocus()) << "pad keys never take the focus";
}

// The dots ease between empty and filled over 140 ms; time is stepped, not waited for.
TEST(PinPad, DotFillEasesAndReducedMotionJumps)
{
    PinForm form;
    form.keys({ Qt::Key_1 });
    // The motion belongs to the dot and is used for both directions, so the pointer stays good
    // after the digit is deleted.
    MotionValue* first = form.pad->dotMotion(0);
    ASSERT_NE(first->animation(), nullptr);
    EXPECT_EQ(first->animation()->duration(), 140);
    // 70 of 140 ms is halfway, so the fill is about 0.5 with no real waiting. The second dot has
    // no digit and stays at exactly 0.
    first->animation()->setCurrentTime(70);
    EXPECT_NEAR(form.pad->dotFill(0), 0.5, 0.01);
    EXPECT_EQ(form.pad->dotFill(1), 0);
    first->animation()->setCurrentTime(140);
    EXPECT_EQ(form.pad->dotFill(0), 1);

    // Deleting the digit eases the dot back from where it stands.
    form.keys({ Qt::Key_Backspace });
    ASSERT_NE(first->animation(), nullptr);
    // 35 of 140 ms is a quarter of the way from 1 to 0, which leaves 0.75.
    first->animation()->setCurrentTime(35);
    EXPECT_NEAR(form.pad->dotFill(0), 0.75, 0.01);

    // The setting is changed after the pad was built and must hold for the next key, so the pad
    // cannot rely on a value read at the start.
    setReduceMotion(form.window, true);
    form.keys({ Qt::Key_2, Qt::Key_3 });
    EXPECT_EQ(form.pad->dotFill(0), 1);
    EXPECT_EQ(form.pad->dotFill(1), 1);
    EXPECT_EQ(form.pad->dotFill(2), 0);
    // Under reduced motion no animation object exists at all, so there is nothing left to finish
    // later.
    EXPECT_EQ(form.pad->dotMotion(1)->animation(), nullptr);
}

TEST(NumPad, LayoutExtraKeysAndDisabled)
{
    // Declared before the pads, so it is destroyed after them and no pad on the stack is deleted
    // by its parent.
    QWidget rtl;
    applyTheme(rtl, TarlexTheme::build(TarlexSurface::dark, true));
    rtl.resize(340, 900);
    rtl.show();
    QStringList keys;
    int backs = 0;
    int clears = 0;
    struct Case {
        const char* name;
        NumPadExtraKey extra;
        bool withExtra;
        bool extraEnabled;
        QString extraSends;
    } cases[] = {
        { "double zero", NumPadExtraKey::doubleZero, false, true, QStringLiteral("00") },
        { "decimal", NumPadExtraKey::decimal, false, true, QStringLiteral(".") },
        { "submit without onExtra", NumPadExtraKey::submit, false, false, QString() },
        { "submit with onExtra", NumPadExtraKey::submit, true, true, QString() },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int extras = 0;
        NumPad pad({ .onKey = [&](const QString& k) { keys << k; },
                       .onBackspace = [&] { ++backs; },
                       .onExtra = c.withExtra ? std::function<void()>([&] { ++extras; }) : std::function<void()>(),
                       .extraKey = c.extra },
            &rtl);
        PadKey* extra = pad.key(QStringLiteral("numpad-extra"));
        ASSERT_NE(extra, nullptr);
        // A submit key with no onExtra has nothing to call and is disabled; the other two kinds
        // send text through onKey and need no callback.
        EXPECT_EQ(extra->isEnabled(), c.extraEnabled);
        // The list is shared by the rows, so it is emptied before the click to hold this row's
        // text alone.
        keys.clear();
        extra->click();
        // The submit key sends no text through onKey; with onExtra set it calls that once instead.
        EXPECT_EQ(keys.join(QString()), c.extraSends);
        EXPECT_EQ(extras, c.withExtra ? 1 : 0);
    }
    NumPad none({ .onKey = [&](const QString& k) { keys << k; }, .onBackspace = [&] { ++backs; } }, &rtl);
    none.resize(300, 260);
    none.show();
    tarlex::test::drainEvents();
    const auto rows = none.rows();
    ASSERT_EQ(rows.size(), 4);
    // The window is right to left, but digits keep the order of a phone keypad, with 1 at the
    // left.
    EXPECT_EQ(rows[0][0]->objectName(), QStringLiteral("numpad-1")) << "1 2 3 from the left in Arabic too";
    EXPECT_LT(rows[0][0]->x(), rows[0][2]->x());
    EXPECT_EQ(rows[3][2]->objectName(), QStringLiteral("numpad-backspace"));
    // Without an extra key the bottom row has an empty cell. If it gave up its width, the 0 would
    // grow; a difference of 1 is allowed because the width need not divide evenly.
    EXPECT_LE(std::abs(rows[3][0]->width() - rows[3][1]->width()), 1) << "the empty cell keeps its share";
    EXPECT_EQ(none.key(QStringLiteral("numpad-extra")), nullptr);
    none.key(QStringLiteral("numpad-backspace"))->click();
    EXPECT_EQ(backs, 1);
    // Held backspace without onClear does nothing beyond the press. Kept as a time, past the
    // long press's 500 ms: nothing can be waited for when nothing is to happen.
    QTest::mousePress(none.key(QStringLiteral("numpad-backspace")), Qt::LeftButton);
    QTest::qWait(600);
    QTest::mouseRelease(none.key(QStringLiteral("numpad-backspace")), Qt::LeftButton);
    EXPECT_EQ(clears, 0);

    NumPad held({ .onBackspace = [&] { ++backs; }, .onClear = [&] { ++clears; } }, &rtl);
    held.resize(300, 260);
    held.show();
    tarlex::test::drainEvents();
    // The count already holds the presses on the pad before this one, so it is reset to see what
    // the long press alone does.
    backs = 0;
    QTest::mousePress(held.key(QStringLiteral("numpad-backspace")), Qt::LeftButton);
    // Waits for the effect and not for a fixed time, so a slow machine has up to 10 seconds, and a
    // clear ends the wait at once.
    EXPECT_TRUE(tarlex::test::processEventsUntil([&] { return clears == 1; }, 10000))
        << "the long press cleared nothing";
    QTest::mouseRelease(held.key(QStringLiteral("numpad-backspace")), Qt::LeftButton);
    EXPECT_EQ(clears, 1);
    // Checked after the release, because that is when a normal press would delete its digit; the
    // long press must have used it up.
    EXPECT_EQ(backs, 0) << "a long press clears instead of deleting one digit";

    NumPad off({ .onKey = [&](const QString& k) { keys << k; },
                   .onBackspace = [&] { ++backs; },
                   .extraKey = NumPadExtraKey::doubleZero,
                   .enabled = false },
        &rtl);
    keys.clear();
    // Turning the pad off reaches the digits, the extra key and backspace alike. Each must also be
    // drawn in the muted colour, and a click on it must send nothing.
    for (PadKey* key : off.findChildren<PadKey*>()) {
        EXPECT_FALSE(key->isEnabled()) << key->objectName().toStdString();
        EXPECT_EQ(key->contentColor(), paletteOf(&rtl).mutedForeground);
        key->click();
    }
    EXPECT_TRUE(keys.isEmpty());
}

} // namespace

} // namespace pads_test
