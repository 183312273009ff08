/*
 * Opens the count, decimal and weigh dialogs in a till window, feeds them pad keys, typed keys and
 * step buttons, and checks the figure shown, the running total, the submit button and the answer.
 * The count dialog answers in whole pieces, the other two in thousandths of the product's unit, so
 * 12.5 kg is 12500. An Answer collects what the callback brings; a dialog that is dismissed brings
 * nullopt. The last test opens all three in English and Arabic and grabs their pictures.
 */
#include "features/pos/view/dialogs/entry_views.h"
#include "features/pos/view/dialogs/number_entry.h"
#include "features/pos/view/dialogs/quantity_dialogs.h"
#include "l10n/app_locale.h"
#include "l10n/gen/app_localizations.h"
#include "ui/controls/adaptive_sheet.h"
#include "ui/controls/app_button.h"
#include "ui/controls/money_text.h"

#include "pos_dialog_support.h"
#include "support/event_loop.h"

#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace pos_quantity_dialogs_test {

namespace {

using namespace tarlex;
using namespace tarlex::pos;
using tarlex::test::TillDialogWindow;

// Counts the keys that reach a widget.
class KeyCounter final : public QObject {
public:
    int keys = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Key releases pass uncounted, so one stroke counts once.
        if (event->type() == QEvent::KeyPress)
            ++keys;
        // Lets the event go on to the watched widget; the counter observes and changes nothing.
        return false;
    }
};

// Records the answer of a dialog. An empty value alone could mean "not answered yet" or
// "dismissed", so called and calls are kept beside it; calls also shows a second answer that would
// overwrite the first.
struct Answer {
    bool called = false;
    int calls = 0;
    std::optional<int64_t> value;
    std::function<void(std::optional<int64_t>)> callback()
    {
        // The lambda holds a pointer to this Answer, so the Answer must not be copied away or
        // destroyed while a dialog may still call back.
        return [this](std::optional<int64_t> v) {
            called = true;
            ++calls;
            value = v;
        };
    }
};

// Builds a product with an English name. The price is for one whole unit, a kilogram or a metre,
// and not for the gram that is typed.
PosProduct product(const QString& name, const QString& unit, int64_t price)
{
    PosProduct made;
    made.id = QStringLiteral("p-") + name;
    made.nameI18n = { { QStringLiteral("en"), name } };
    made.unitKey = unit;
    made.priceMinor = price;
    return made;
}

QString runningTotal(TillDialogWindow& w)
{
    auto* total = w.sheet()->findChild<ui::MoneyText*>(QStringLiteral("pos-running-total"));
    // A missing total gives a marker text, so a comparison fails with a readable message instead
    // of reading through null.
    return total ? total->firstText() : QStringLiteral("<none>");
}

TEST(QuantityDialog, TheFirstKeyReplacesThePresentCount)
{
    TillDialogWindow w;
    Answer answer;
    showQuantityDialog(&w.window(), QStringLiteral("IQD"), 3, QStringLiteral("Tea"), 1000, std::nullopt, std::nullopt,
        answer.callback());
    ASSERT_NE(w.entry(), nullptr);
    EXPECT_EQ(w.figure(), QStringLiteral("3"));
    EXPECT_TRUE(w.entry()->fresh());
    w.press({ "5" });
    EXPECT_EQ(w.figure(), QStringLiteral("5"));
    EXPECT_FALSE(w.entry()->fresh());
    // The total follows the typed count: 5 at 1000 each is 5000.
    EXPECT_EQ(runningTotal(w), ui::defaultMoneyFormat(&w.window(), 5000, QStringLiteral("IQD")));
    // Leading zeros go, and an eighth digit is refused.
    w.press({ "back", "0", "7", "1", "2", "3", "4", "5", "6", "9" });
    EXPECT_EQ(w.figure(), QStringLiteral("7123456"));
    QTest::mouseClick(w.entry()->submitButton(), Qt::LeftButton);
    tarlex::test::drainEvents();
    // The sheet also closes on submit, and closing by itself answers nullopt. Exactly one call
    // shows that the close after a submit adds no second answer.
    EXPECT_EQ(answer.calls, 1);
    EXPECT_EQ(answer.value, 7123456);
    EXPECT_EQ(w.sheet(), nullptr);
}

TEST(QuantityDialog, BackspaceOnTheUntouchedCountClearsItAndZeroIsValid)
{
    TillDialogWindow w;
    Answer answer;
    showQuantityDialog(
        &w.window(), std::nullopt, 3, QStringLiteral("Tea"), 1000, std::nullopt, std::nullopt, answer.callback());
    w.press({ "back" });
    // The text and the figure differ here: the text is empty while the figure still shows 0.
    // Submit goes by the text, which is why an empty entry is held back and a typed "0" is taken
    // and answers 0.
    EXPECT_EQ(w.entry()->text(), QString());
    EXPECT_EQ(w.figure(), QStringLiteral("0"));
    // Nothing typed: nothing to apply.
    EXPECT_FALSE(w.entry()->submitButton()->isEnabled());
    // The dialog was opened without a currency, so there is no running price to show.
    EXPECT_EQ(w.sheet()->findChild<RunningPrice*>(), nullptr);
    w.press({ "0" });
    EXPECT_TRUE(w.entry()->submitButton()->isEnabled());
    w.key(Qt::Key_Return);
    EXPECT_EQ(answer.value, 0);
}

TEST(QuantityDialog, AMaximumHoldsSubmitAndEnterBack)
{
    TillDialogWindow w;
    Answer answer;
    showQuantityDialog(
        &w.window(), QStringLiteral("IQD"), 2, QStringLiteral("Tea"), 1000, QStringLiteral("pc"), 4, answer.callback());
    KeyCounter behind;
    // Qt passes a key press that a widget does not accept on to its parent. A count of 0 on the
    // sheet therefore shows that the entry consumed both Enter keys.
    w.sheet()->installEventFilter(&behind);
    w.press({ "5" });
    EXPECT_FALSE(w.entry()->submitButton()->isEnabled());
    w.key(Qt::Key_Return);
    w.key(Qt::Key_Enter);
    // Enter on an invalid value does nothing and goes no further than the entry.
    EXPECT_FALSE(answer.called);
    EXPECT_NE(w.sheet(), nullptr);
    EXPECT_EQ(behind.keys, 0);
    // The refused 5 stayed in the entry, so it is taken back first. 4 equals the maximum and is
    // allowed.
    w.press({ "back", "4" });
    EXPECT_TRUE(w.entry()->submitButton()->isEnabled());
    w.key(Qt::Key_Return);
    EXPECT_EQ(answer.value, 4);
}

TEST(QuantityDialog, DismissingAnswersNone)
{
    TillDialogWindow w;
    Answer answer;
    showQuantityDialog(
        &w.window(), std::nullopt, 1, QStringLiteral("Tea"), 1000, std::nullopt, std::nullopt, answer.callback());
    w.press({ "9" });
    // The typed 9 must be dropped: closing the sheet is no submit, even with a valid entry.
    w.sheet()->close();
    tarlex::test::drainEvents();
    EXPECT_EQ(answer.calls, 1);
    EXPECT_EQ(answer.value, std::nullopt);
}

TEST(DecimalQuantityDialog, KeypadRules)
{
    TillDialogWindow w;
    Answer answer;
    showDecimalQuantityDialog(&w.window(), QStringLiteral("IQD"), QStringLiteral("Cheese"), 8000, QStringLiteral("kg"),
        std::nullopt, answer.callback());
    EXPECT_EQ(w.figure(), QStringLiteral("0"));
    // Without a present quantity the 0 is not a value waiting to be replaced, so the entry does
    // not start fresh.
    EXPECT_FALSE(w.entry()->fresh());
    w.press({ "." });
    EXPECT_EQ(w.figure(), QStringLiteral("0."));
    // "0." is no quantity yet.
    EXPECT_FALSE(w.entry()->submitButton()->isEnabled());
    // The second "." is ignored, 2, 5 and 0 fill the three decimals, and the 1 is refused as a
    // fourth. 0.250 kg at 8000 is 2000.
    w.press({ ".", "2", "5", "0", "1" });
    EXPECT_EQ(w.figure(), QStringLiteral("0.250"));
    EXPECT_EQ(runningTotal(w), ui::defaultMoneyFormat(&w.window(), 2000, QStringLiteral("IQD")));
    w.entry()->clear();
    w.press({ "1", "2", "3", "4", "5" });
    // The whole part holds four digits, so the 5 is refused. 1234 kg is answered as 1234000
    // thousandths.
    EXPECT_EQ(w.figure(), QStringLiteral("1234"));
    w.key(Qt::Key_Return);
    EXPECT_EQ(answer.value, 1234000);
}

TEST(DecimalQuantityDialog, KeyboardTakesLocalDigitsAndTheArabicSeparator)
{
    TillDialogWindow w(QStringLiteral("ar"));
    Answer answer;
    showDecimalQuantityDialog(
        &w.window(), std::nullopt, QStringLiteral("Cheese"), 8000, QStringLiteral("kg"), 1500, answer.callback());
    EXPECT_EQ(w.figure(), QStringLiteral("1.5"));
    // Mixes two sets of digits: Arabic-Indic 1 and 2, the Arabic decimal separator, then the 5 of
    // the extended set used for Persian. The first digit replaces the present 1.5, so the figure
    // is 12.5 and not 1.512.
    w.type(QStringLiteral("\u0661\u0662\u066B\u06F5"));
    EXPECT_EQ(w.figure(), QStringLiteral("12.5"));
    w.key(Qt::Key_Return);
    EXPECT_EQ(answer.value, 12500);
}

TEST(WeighDialog, AKilogramProductIsTypedInGrams)
{
    TillDialogWindow w;
    Answer answer;
    const PosProduct cheese = product(QStringLiteral("Cheese"), QStringLiteral("kg"), 12000);
    showWeighDialog(&w.window(), QStringLiteral("IQD"), std::nullopt, cheese, answer.callback());
    ASSERT_NE(w.sheet(), nullptr);
    const AppLocalizations texts = lookupAppLocalizations(AppLocale::fromTag(QStringLiteral("en")));
    // Without a present quantity the button adds; with one it applies, as the test with metres
    // checks.
    EXPECT_EQ(w.entry()->submitButton()->text(), texts.posWeighAdd());
    // Whole grams, with "00" on the pad.
    EXPECT_EQ(w.entry()->pad()->key(QStringLiteral("numpad-extra"))->look().text, QStringLiteral("00"));
    w.press({ "2", "5", "0" });
    auto* step = w.sheet()->findChild<ui::AppButton*>(QStringLiteral("pos-weigh-step-500"));
    ASSERT_NE(step, nullptr);
    QTest::mouseClick(step, Qt::LeftButton);
    tarlex::test::drainEvents();
    // The step adds to what was typed: 250 + 500 = 750 grams. At 12000 a kilogram the total is 750
    // / 1000 * 12000 = 9000.
    EXPECT_EQ(w.figure(), QStringLiteral("750"));
    EXPECT_EQ(runningTotal(w), ui::defaultMoneyFormat(&w.window(), 9000, QStringLiteral("IQD")));
    w.grab(QStringLiteral("pos_weigh_dialog"));
    w.key(Qt::Key_Return);
    // Needs no conversion: a gram is a thousandth of a kilogram, so the typed number is already
    // the answer.
    EXPECT_EQ(answer.value, 750);
}

TEST(WeighDialog, MetresTakeDecimalsAndAPresentQuantityStartsTheEntry)
{
    TillDialogWindow w;
    Answer answer;
    const PosProduct rope = product(QStringLiteral("Rope"), QStringLiteral("meter"), 1000);
    showWeighDialog(&w.window(), QStringLiteral("IQD"), 1250, rope, answer.callback());
    EXPECT_EQ(w.figure(), QStringLiteral("1.25"));
    EXPECT_TRUE(w.entry()->fresh());
    const AppLocalizations texts = lookupAppLocalizations(AppLocale::fromTag(QStringLiteral("en")));
    EXPECT_EQ(w.entry()->submitButton()->text(), texts.posApply());
    // The step is named in the unit that is typed: 0.5 metres here, 500 grams for a kilogram
    // product.
    auto* step = w.sheet()->findChild<ui::AppButton*>(QStringLiteral("pos-weigh-step-0.5"));
    ASSERT_NE(step, nullptr);
    EXPECT_EQ(step->text(), QStringLiteral("+0.5"));
    QTest::mouseClick(step, Qt::LeftButton);
    tarlex::test::drainEvents();
    // A step adds to the present quantity even while the entry is fresh, where a digit would
    // replace it: 1.25 + 0.5 = 1.75. After that the entry counts as touched.
    EXPECT_EQ(w.figure(), QStringLiteral("1.75"));
    EXPECT_FALSE(w.entry()->fresh());
    w.key(Qt::Key_Return);
    EXPECT_EQ(answer.value, 1750);
}

TEST(WeighDialog, InputTexts)
{
    EXPECT_EQ(weighInitialText(QStringLiteral("kg"), 1250), QStringLiteral("1250"));
    EXPECT_EQ(weighInitialText(QStringLiteral("liter"), 500), QStringLiteral("500"));
    // A product sold by the gram is stored in thousandths of a gram, so 250000 shows as 250. For
    // kilograms and litres the stored thousandths are the grams and millilitres typed, and the
    // number stays as it is.
    EXPECT_EQ(weighInitialText(QStringLiteral("g"), 250000), QStringLiteral("250"));
    EXPECT_EQ(weighInitialText(QStringLiteral("meter"), 2000), QStringLiteral("2"));
    EXPECT_EQ(weighInitialText(QStringLiteral("kg"), std::nullopt), QString());
    // An empty entry counts as 0 for a step, and the unfinished "1." below as 1, so a step works
    // at any point of typing in these cases.
    EXPECT_EQ(weighStepped(QStringLiteral("kg"), QString(), 50), QStringLiteral("50"));
    EXPECT_EQ(weighStepped(QStringLiteral("meter"), QStringLiteral("1."), 0.5), QStringLiteral("1.5"));
    EXPECT_DOUBLE_EQ(weighInputOf(QStringLiteral("kg"), QString()), 0);
}

TEST(QuantityDialogs, Grabs)
{
    for (const char* language : { "en", "ar" }) {
        SCOPED_TRACE(language);
        TillDialogWindow w(QString::fromLatin1(language));
        showQuantityDialog(
            &w.window(), QStringLiteral("IQD"), 3, QStringLiteral("Tea"), 1250, QStringLiteral("pc"), std::nullopt, {});
        w.press({ "1", "2" });
        // The sheet's body speaks the window's language.
        const AppLocalizations texts = lookupAppLocalizations(AppLocale::fromTag(QString::fromLatin1(language)));
        QStringList shown;
        // Gathers the texts of all labels, so a failure lists what the sheet did show.
        for (QLabel* label : w.sheet()->findChildren<QLabel*>())
            shown << label->text();
        EXPECT_TRUE(shown.contains(texts.posQtyTitle())) << shown.join(QStringLiteral(" | ")).toStdString();
        EXPECT_EQ(w.entry()->submitButton()->text(), texts.posApply());
        w.grab(QStringLiteral("pos_quantity_dialog"));
        w.sheet()->close();
        showDecimalQuantityDialog(
            &w.window(), QStringLiteral("IQD"), QStringLiteral("Cheese"), 8000, QStringLiteral("kg"), 1500, {});
        w.grab(QStringLiteral("pos_decimal_quantity_dialog"));
        w.sheet()->close();
        PosProduct cheese = product(QStringLiteral("Cheese"), QStringLiteral("kg"), 12000);
        // Puts the Arabic name before the English one: taking simply the first name would show
        // Arabic in the English window too.
        cheese.nameI18n.insert(cheese.nameI18n.begin(), { QStringLiteral("ar"), QStringLiteral("جبن") });
        showWeighDialog(&w.window(), QStringLiteral("IQD"), 750, cheese, {});
        w.grab(QStringLiteral("pos_weigh_dialog_edit"));
    }
}

} // namespace

} // namespace pos_quantity_dialogs_test
