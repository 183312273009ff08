/*
 * Drives the custom amount dialog through its number pad, its name field and simulated keyboards,
 * and checks the amount and name it hands back. Each test opens the dialog with an Opened object
 * over a TillDialogWindow, enters something, then reads the entry's text or the recorded answer.
 * Typing speed is simulated by advancing the window's clock, because the dialog has to tell a
 * scanner's burst from a person's keys. Entry limits depend on the currency: whole units for some,
 * two decimals for others.
 */
#include "features/pos/view/dialogs/custom_amount_dialog.h"
#include "features/pos/view/dialogs/number_entry.h"
#include "features/pos/view/dialogs/pos_notice.h"
#include "l10n/app_locale.h"
#include "l10n/gen/app_localizations.h"
#include "ui/controls/adaptive_sheet.h"
#include "ui/controls/app_button.h"
#include "ui/controls/text_field.h"

#include "pos_dialog_support.h"
#include "support/event_loop.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace pos_custom_amount_test {

namespace {

using namespace tarlex;
using namespace tarlex::pos;
using tarlex::test::TillDialogWindow;

// Opens the dialog on construction and records its answer. The callback holds a pointer to this
// object, so it must stay where it was built and outlive the dialog's answer. The window is held
// by reference and has to be declared before it.
struct Opened {
    TillDialogWindow& w;
    // Counted apart from the result, because an empty answer would otherwise look the same as no
    // answer at all.
    int calls = 0;
    std::optional<CustomAmount> result;

    Opened(TillDialogWindow& window, const QString& currency)
        : w(window)
    {
        showCustomAmountDialog(&w.window(), currency, w.keyClock(), [this](std::optional<CustomAmount> answer) {
            ++calls;
            result = std::move(answer);
        });
        // Lets the sheet finish opening, so that body() and the entry can be used right after
        // construction.
        tarlex::test::drainEvents();
    }
    CustomAmountBody* body() { return w.sheet() ? w.sheet()->findChild<CustomAmountBody*>() : nullptr; }
    // Needs an open sheet. A notice that exists but is hidden counts as not shown.
    bool noticeShown()
    {
        auto* notice = w.sheet()->findChild<PosNotice*>(QStringLiteral("pos-custom-amount-scan-ignored"));
        return notice && notice->isVisible();
    }
    // A scanner types a code into the focused input: keys 5 ms apart, then Enter.
    void scan(const QString& code)
    {
        // The pause separates the scan from earlier typing, so the burst starts on its own. No
        // real time passes.
        w.advance(std::chrono::milliseconds(800));
        // A 13-digit code takes 13 x 5 = 65 ms before the Enter.
        for (const QChar c : code) {
            w.type(QString(c));
            w.advance(std::chrono::milliseconds(5));
        }
        w.key(Qt::Key_Return);
    }
    // A person types: keys far apart.
    void typeSlowly(const QString& text)
    {
        for (const QChar c : text) {
            // The clock moves before the key, so even the first character is well apart from
            // whatever came before, such as a scanner's Enter.
            w.advance(std::chrono::milliseconds(200));
            w.type(QString(c));
        }
    }
};

TEST(CustomAmountDialog, DinarTakesWholeAmountsUpToNineDigits)
{
    TillDialogWindow w;
    Opened dialog(w, QStringLiteral("IQD"));
    ASSERT_NE(dialog.body(), nullptr);
    EXPECT_EQ(w.entry()->pad()->key(QStringLiteral("numpad-extra"))->look().text, QStringLiteral("00"));
    EXPECT_FALSE(w.entry()->submitButton()->isEnabled());
    w.press({ "1", "00", "00", "00" });
    EXPECT_EQ(w.figure(), QStringLiteral("1,000,000"));
    // The dinar has no decimals here, so a typed point is ignored and the text stays as it was.
    dialog.typeSlowly(QStringLiteral("."));
    EXPECT_EQ(w.entry()->text(), QStringLiteral("1000000"));
    // 1000000 has seven digits, so two nines fit and the third is dropped at the limit of nine.
    w.press({ "9", "9", "9" });
    EXPECT_EQ(w.entry()->text(), QStringLiteral("100000099"));
    w.entry()->clear();
    w.press({ "9", "9", "9", "9", "9", "9", "9", "9", "9", "9" });
    EXPECT_EQ(w.entry()->text(), QStringLiteral("999999999"));
    QTest::mouseClick(w.entry()->submitButton(), Qt::LeftButton);
    tarlex::test::drainEvents();
    ASSERT_EQ(dialog.calls, 1);
    ASSERT_TRUE(dialog.result.has_value());
    EXPECT_EQ(dialog.result->amountMinor, 999999999);
    EXPECT_EQ(dialog.result->name, QString());
}

TEST(CustomAmountDialog, TwoDecimalCurrencies)
{
    TillDialogWindow w;
    Opened dialog(w, QStringLiteral("USD"));
    EXPECT_EQ(w.entry()->pad()->key(QStringLiteral("numpad-extra"))->look().text, QStringLiteral("."));
    // A leading point gets a zero in front. The value is still zero, so submitting stays disabled.
    w.press({ "." });
    EXPECT_EQ(w.entry()->text(), QStringLiteral("0."));
    EXPECT_EQ(w.figure(), QStringLiteral("0."));
    EXPECT_FALSE(w.entry()->submitButton()->isEnabled());
    // The 5 and 0 fill both decimals and the 1 is dropped.
    w.press({ "5", "0", "1" });
    EXPECT_EQ(w.entry()->text(), QStringLiteral("0.50"));
    // Four back presses remove the four characters of "0.50". The new entry 1234.5 then counts as
    // 1234.50, which is 123450 in minor units.
    w.press({ "back", "back", "back", "back", "1", "2", "3", "4", ".", "5" });
    EXPECT_EQ(w.figure(), QStringLiteral("1,234.5"));
    w.key(Qt::Key_Return);
    ASSERT_TRUE(dialog.result.has_value());
    EXPECT_EQ(dialog.result->amountMinor, 123450);
}

TEST(CustomAmountDialog, AnUnknownCurrencyCountsWholeUnits)
{
    TillDialogWindow w;
    Opened dialog(w, QStringLiteral("XYZ"));
    EXPECT_EQ(w.entry()->pad()->key(QStringLiteral("numpad-extra"))->look().text, QStringLiteral("00"));
    w.press({ "7", "5" });
    w.key(Qt::Key_Return);
    ASSERT_TRUE(dialog.result.has_value());
    EXPECT_EQ(dialog.result->amountMinor, 75);
    EXPECT_EQ(customAmountMinor(QString(), QStringLiteral("XYZ")), 0);
    // The escapes are the Arabic-Indic digits one and two, which must be read like 12.
    EXPECT_EQ(customAmountMinor(QStringLiteral("\u0661\u0662"), QStringLiteral("XYZ")), 12);
}

TEST(CustomAmountDialog, AScanIntoTheAmountIsUndone)
{
    TillDialogWindow w;
    Opened dialog(w, QStringLiteral("IQD"));
    dialog.typeSlowly(QStringLiteral("5000"));
    EXPECT_EQ(w.entry()->text(), QStringLiteral("5000"));
    // Without the undo, the first five digits would fit under the nine-digit limit and leave
    // 500040063, so restoring 5000 must bring back the text from before the burst.
    dialog.scan(QStringLiteral("4006381333931"));
    EXPECT_EQ(w.entry()->text(), QStringLiteral("5000"));
    EXPECT_TRUE(dialog.noticeShown());
    // The scanner's Enter added nothing.
    EXPECT_EQ(dialog.calls, 0);
    EXPECT_NE(w.sheet(), nullptr);
    w.grab(QStringLiteral("pos_custom_amount_scan_ignored"));
    // One slow key is enough to dismiss the notice, and it still counts as input: 5000 becomes
    // 50000.
    dialog.typeSlowly(QStringLiteral("0"));
    EXPECT_FALSE(dialog.noticeShown());
    EXPECT_EQ(w.entry()->text(), QStringLiteral("50000"));
}

TEST(CustomAmountDialog, TheNameFieldKeepsItsKeysAndAScanInItIsUndone)
{
    TillDialogWindow w;
    Opened dialog(w, QStringLiteral("IQD"));
    // The amount is entered before focus moves, as the later checks need a value that typing in
    // the name could disturb.
    w.press({ "2", "5", "0" });
    QLineEdit* name = dialog.body()->nameField()->lineEdit();
    name->setFocus();
    tarlex::test::drainEvents();
    dialog.typeSlowly(QStringLiteral("Box 12"));
    EXPECT_EQ(name->text(), QStringLiteral("Box 12"));
    // Digits and Backspace typed in the name leave the amount alone.
    EXPECT_EQ(w.entry()->text(), QStringLiteral("250"));
    w.advance(std::chrono::milliseconds(200));
    w.key(Qt::Key_Backspace);
    EXPECT_EQ(name->text(), QStringLiteral("Box 1"));
    EXPECT_EQ(w.entry()->text(), QStringLiteral("250"));

    // The undo returns the name to "Box 1", keeping what was typed earlier instead of emptying the
    // field.
    dialog.scan(QStringLiteral("4006381333931"));
    EXPECT_EQ(name->text(), QStringLiteral("Box 1"));
    EXPECT_TRUE(dialog.noticeShown());
    EXPECT_EQ(dialog.calls, 0);
    dialog.typeSlowly(QStringLiteral("2"));
    EXPECT_FALSE(dialog.noticeShown());

    // Enter in the name adds the line with the amount shown.
    w.advance(std::chrono::milliseconds(200));
    // The 200 ms pause makes this a person's Enter; directly after fast keys it could be taken for
    // the end of a scan.
    w.key(Qt::Key_Return);
    ASSERT_EQ(dialog.calls, 1);
    ASSERT_TRUE(dialog.result.has_value());
    EXPECT_EQ(dialog.result->amountMinor, 250);
    EXPECT_EQ(dialog.result->name, QStringLiteral("Box 12"));
}

TEST(CustomAmountDialog, EnterInTheNameWithoutAnAmountDoesNothing)
{
    TillDialogWindow w;
    Opened dialog(w, QStringLiteral("IQD"));
    dialog.body()->nameField()->lineEdit()->setFocus();
    tarlex::test::drainEvents();
    dialog.typeSlowly(QStringLiteral("Gift"));
    // A name alone is not enough to submit: the sheet stays open and no answer is sent.
    w.key(Qt::Key_Return);
    EXPECT_EQ(dialog.calls, 0);
    EXPECT_NE(w.sheet(), nullptr);
}

TEST(CustomAmountDialog, DefaultNamesInEveryLanguage)
{
    const LocalizedText names = customAmountNames();
    // An ASSERT, because the loop runs over names.size() and would read past the end of order if
    // there were more than five.
    ASSERT_EQ(names.size(), 5u);
    const char* order[] = { "ar", "ckb", "de", "en", "kmr" };
    for (size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(order[i]);
        EXPECT_EQ(names[i].first, QString::fromLatin1(order[i]));
        EXPECT_EQ(names[i].second,
            lookupAppLocalizations(AppLocale::fromTag(QString::fromLatin1(order[i]))).posCustomAmount());
        EXPECT_FALSE(names[i].second.isEmpty());
    }
    // The loop compares with the translations themselves; this fixed text also pins the actual
    // English wording.
    EXPECT_EQ(names[3].second, QStringLiteral("Custom amount"));
}

TEST(CustomAmountDialog, Grabs)
{
    for (const char* language : { "en", "ar" }) {
        SCOPED_TRACE(language);
        TillDialogWindow w(QString::fromLatin1(language));
        Opened dialog(w, QStringLiteral("IQD"));
        w.press({ "2", "5", "00", "00" });
        w.grab(QStringLiteral("pos_custom_amount"));
    }
}

} // namespace

} // namespace pos_custom_amount_test
