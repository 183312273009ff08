/*
 * Checks how amounts are read, written and typed by a currency's number of decimals, then the
 * sheet and the picker that stand around such fields. The conversion functions run over plain
 * values, while the controls live in a ControlWindow and get real key and mouse events.
 * AmountField writes what it accepts through to a TextController, and its preview follows that
 * text. The sheet and the picker hand their outcome to a callback, which the tests store in
 * locals.
 */
#include "l10n/app_locale.h"
#include "l10n/l10n.h"
#include "l10n/locale_rules.h"
#include "ui/controls/adaptive_sheet.h"
#include "ui/controls/amount_field.h"
#include "ui/controls/app_button.h"
#include "ui/controls/currency_picker.h"
#include "ui/controls/form_sheet.h"
#include "ui/controls/segmented_choice.h"
#include "ui/controls/sheet_submit.h"
#include "ui/controls/text_field.h"
#include "ui/forms/text_controller.h"
#include "ui/motion.h"
#include "ui/theme_scope.h"

#include "support/control_window.h"
#include "support/event_loop.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <optional>

namespace entry_controls_test {

namespace {

using namespace tarlex;
using namespace tarlex::ui;

using Window = test::ControlWindow;
// Amounts are whole numbers of the currency's smallest unit: 12.5 with two decimals is 1250,
// 20.505 with three is 20505, and 1500 with none stays 1500. Empty or unreadable text gives 0, the
// same as a typed zero, so the result alone can't tell them apart.
TEST(AmountInput, ReadsWritesAndFitsAmountsByTheCurrencysDigits)
{
    struct Read {
        const char* text;
        const char* currency;
        int64_t minor;
    } reads[] = {
        { "12.5", "USD", 1250 }, { "12,5", "USD", 1250 }, { "\u0661\u0662\u066B\u0665", "USD", 1250 }, { "", "USD", 0 },
        { "abc", "USD", 0 }, { "0", "IQD", 0 }, { "1500", "IQD", 1500 }, { "20.505", "JOD", 20505 },
        { "12", "XQZ", 0 }, // an unlisted currency reads nothing
    };
    for (const Read& r : reads) {
        SCOPED_TRACE(r.text);
        EXPECT_EQ(readAmount(QString::fromUtf8(r.text), QString::fromLatin1(r.currency)), r.minor);
    }
    EXPECT_EQ(amountToInput(1250, QStringLiteral("USD")), QStringLiteral("12.50"));
    EXPECT_EQ(amountToInput(1500, QStringLiteral("IQD")), QStringLiteral("1500"));
    EXPECT_EQ(amountToInput(20505, QStringLiteral("JOD")), QStringLiteral("20.505"));
    // An unlisted currency is treated differently by each function: amountToInput writes the bare
    // number, minorUnitsOf answers 2, and readAmount gives 0.
    EXPECT_EQ(amountToInput(1500, QStringLiteral("XQZ")), QStringLiteral("1500"));
    // The sign must survive although the whole part is zero, and the fraction is padded to two
    // digits.
    EXPECT_EQ(amountToInput(-5, QStringLiteral("USD")), QStringLiteral("-0.05"));
    EXPECT_EQ(minorUnitsOf(QStringLiteral("XQZ")), 2);
    EXPECT_EQ(minorUnitsOf(QStringLiteral("IQD")), 0);

    // Fitting cuts and never rounds in these cases: 12.3456 at three decimals is 12.345. With no
    // decimals the separator goes as well. A comma counts as the decimal separator and comes out
    // as a point, so "12,345" at two decimals is 12.34. A trailing separator stays, so that the
    // decimals can still follow it.
    EXPECT_EQ(fitAmountText(QStringLiteral("abc"), 2), QString());
    EXPECT_EQ(fitAmountText(QStringLiteral("12.3456"), 3), QStringLiteral("12.345"));
    EXPECT_EQ(fitAmountText(QStringLiteral("12.5"), 0), QStringLiteral("12"));
    EXPECT_EQ(fitAmountText(QStringLiteral("12,345"), 2), QStringLiteral("12.34"));
    EXPECT_EQ(fitAmountText(QStringLiteral("12."), 2), QStringLiteral("12."));
    EXPECT_EQ(fitAmountText(QStringLiteral(",5"), 2), QStringLiteral(".5"));
}

// A refused key leaves the text as it was and the next key is judged against that. In "1.2.3" the
// second point is dropped and the 3 still fits as the second decimal, giving 1.23. In "15.00" for
// IQD the point is dropped and the zeros join the whole number, giving 1500. An accepted comma
// stays a comma here, unlike in fitAmountText.
TEST(AmountField, TheKeystrokeFilterLetsOnlyAnAmountOfTheCurrencyBeTyped)
{
    struct Case {
        const char* currency;
        const char* typed;
        const char* kept;
    } cases[] = {
        { "USD", "12.34", "12.34" }, { "USD", "12,3", "12,3" },
        { "USD", "12.345", "12.34" }, // a third decimal is refused
        { "USD", "1.2.3", "1.23" }, // and a second separator
        { "IQD", "15.00", "1500" }, // no separator at all
        { "USD", "-5", "5" }, // nor a sign
        { "IQD", "\u0661\u0662\u0663", "123" }, // local digits arrive as ASCII digits
        { "IQD", "1234567890123456", "123456789012345" }, // the 16th character is not taken
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // A new window and controller for each case, so no text carries over from the one before.
        Window window;
        TextController controller;
        auto* field = new AmountField(
            AmountFieldOptions { &controller, QString::fromLatin1(c.currency), QStringLiteral("Amount") },
            &window.root);
        window.column->addWidget(field);
        QLineEdit* edit
            = window.find<KTextField>(QStringLiteral("amount-") + QString::fromLatin1(c.currency))->lineEdit();
        ASSERT_NE(edit, nullptr);
        edit->setFocus();
        // Sent as key presses and not with setText, because the filter under test works on
        // keystrokes.
        test::typeControlKeys(edit, QString::fromUtf8(c.typed));
        EXPECT_EQ(edit->text(), QString::fromUtf8(c.kept));
        // The controller must hold the filtered text, not the keys as typed.
        EXPECT_EQ(controller.text(), QString::fromUtf8(c.kept));
    }
}

// A price read at its save takes whatever an amount is written with and refuses only what
// never is one, saying so under the field until the next key it takes.
TEST(AmountField, APriceFieldRefusesOnlyKeysThatAreNeverAnAmountAndSaysSo)
{
    struct Case {
        const char* typed;
        const char* kept;
        // Whether the message still stands after the last key, not whether it ever appeared.
        bool told;
    } cases[] = {
        { "1,234.50", "1,234.50", false }, // grouping is the save's to read
        { "12.345", "12.345", false }, // and more decimals than the currency has
        { "\u0661\u0662\u066B\u0665", "\u0661\u0662\u066B\u0665", false },
        { "12a", "12", true },
        { "-5", "5", false }, // the digit after the sign takes the word away
        { "5-", "5", true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        Window window;
        KTextFieldOptions options;
        options.label = QStringLiteral("Selling price");
        // Must come before the options are moved into the field on the next line, since it adds
        // the key filter to them.
        refuseNonAmountKeys(options, window.root);
        auto* field = new KTextField(std::move(options), &window.root);
        window.column->addWidget(field);
        QLineEdit* edit = field->lineEdit();
        edit->setFocus();
        test::typeControlKeys(edit, QString::fromUtf8(c.typed));
        // Accepted text stays exactly as typed, local digits included, where AmountField turns
        // them into ASCII.
        EXPECT_EQ(edit->text(), QString::fromUtf8(c.kept));
        // For "12a" the refused letter is the last key, so the message stays. For "-5" the sign
        // brings it up and the accepted 5 clears it.
        EXPECT_EQ(field->errorShown(), c.told ? QStringLiteral("Invalid amount.") : QString());
    }
}

TEST(AmountField, ThePreviewShowsAnAmountAboveZeroWithoutAnError)
{
    Window window;
    TextController controller;
    auto* field = new AmountField(
        AmountFieldOptions { &controller, QStringLiteral("USD"), QStringLiteral("Amount") }, &window.root);
    window.column->addWidget(field);
    // A null preview means that there is nothing to read back: neither empty text nor "0" counts
    // as an amount.
    EXPECT_EQ(field->preview(), nullptr);
    controller.setText(QStringLiteral("0"));
    EXPECT_EQ(field->preview(), nullptr);
    controller.setText(QStringLiteral("12.5"));
    ASSERT_NE(field->preview(), nullptr);
    EXPECT_EQ(field->field()->labelWidget()->text(), QStringLiteral("Amount · USD"));

    // Shares the controller that still holds 12.5, so only the error can be what keeps the preview
    // away.
    AmountFieldOptions failing { &controller, QStringLiteral("USD"), QStringLiteral("Amount") };
    failing.errorText = QStringLiteral("Too much");
    auto* withError = new AmountField(failing, &window.root);
    window.column->addWidget(withError);
    EXPECT_EQ(withError->preview(), nullptr);
}

// "Invalid amount." said for a refused letter takes the line of the amount read back under the
// field: the field below stays where it was as the word comes and goes.
TEST(AmountField, ARefusedKeysWordTakesThePreviewsLine)
{
    for (const char* tag : { "en", "ar" }) {
        SCOPED_TRACE(tag);
        Window window(tag);
        TextController controller;
        auto* field = new AmountField(
            AmountFieldOptions { &controller, QStringLiteral("USD"), QStringLiteral("Amount") }, &window.root);
        // Stands right under the field, so any change in the field's height would show in its
        // position.
        auto* below = new QLineEdit(&window.root);
        window.column->addWidget(field);
        window.column->addWidget(below);
        window.column->addStretch(1);
        // Lets the layout settle before the position is taken. The field is still empty then, so
        // the preview's line has to be reserved before there is an amount to show.
        test::endControlTurn();
        const int at = below->y();
        QLineEdit* edit = field->field()->lineEdit();
        edit->setFocus();
        struct Key {
            const char* typed;
            bool told;
        };
        // The keys build on each other: "12" brings the preview, "a" is refused and puts the
        // message in its place, and "5" makes 125 and clears the message.
        for (const Key k : { Key { "12", false }, Key { "a", true }, Key { "5", false } }) {
            SCOPED_TRACE(k.typed);
            test::typeControlKeys(edit, QString::fromLatin1(k.typed));
            test::endControlTurn();
            EXPECT_EQ(!field->field()->errorShown().isEmpty(), k.told);
            EXPECT_EQ(below->y(), at);
        }
        EXPECT_NE(field->preview(), nullptr) << "the amount is read back again after the word";
    }
}

TEST(FormSheet, SubmitClosesOnlyWithAResultAndCancelRunsNoSave)
{
    Window window;
    int saves = 0;
    // Starts with a marker value, so a callback that never ran can't pass for a result or for a
    // cancel.
    std::optional<QVariant> answer = QVariant(QStringLiteral("unset"));
    // Read by the action at each press, which lets the same open sheet first keep itself open and
    // then close.
    bool keepOpen = true;
    auto open = [&] {
        FormSheetOptions options;
        options.title = QStringLiteral("Give");
        options.submitLabel = QStringLiteral("Save");
        options.builder = [&](QWidget& parent, SheetSubmit& submit) {
            // Returning nullopt means there is no result yet and the sheet stays; a value closes
            // it and is passed on to the callback.
            submit.setAction([&]() -> std::optional<QVariant> {
                ++saves;
                if (keepOpen)
                    return std::nullopt;
                return QVariant(42);
            });
            return new QLabel(QStringLiteral("form"), &parent);
        };
        return showFormSheet(&window.root, options, [&](std::optional<QVariant> result) { answer = result; });
    };
    // The QPointer turns null if the sheet is deleted, so checking it after a click is well
    // defined.
    QPointer<AdaptiveSheet> sheet = open();
    ASSERT_TRUE(sheet);
    auto* save = sheet->findChild<AppButton*>(QStringLiteral("form-save"));
    ASSERT_NE(save, nullptr);
    QTest::mouseClick(save, Qt::LeftButton);
    EXPECT_EQ(saves, 1);
    EXPECT_TRUE(sheet && sheet->isVisible()) << "a save without a result keeps the sheet open";
    // The button must leave its busy state after a save without a result, or the second press
    // below couldn't run.
    EXPECT_FALSE(save->busy());
    keepOpen = false;
    QTest::mouseClick(save, Qt::LeftButton);
    // The closing is given a turn of the event loop before the answer is read.
    test::endControlTurn();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->toInt(), 42);

    // `answer` still holds 42 here, so finding it empty after the cancel shows that the callback
    // ran with nullopt.
    sheet = open();
    saves = 0;
    QTest::mouseClick(sheet->findChild<AppButton*>(QStringLiteral("form-cancel")), Qt::LeftButton);
    test::endControlTurn();
    EXPECT_FALSE(answer);
    EXPECT_EQ(saves, 0);

    SheetSubmit idle;
    EXPECT_FALSE(idle.run()) << "without an action there is nothing to run";
}

TEST(CurrencyPicker, ShowsOneSegmentPerCurrencyFromTwoOn)
{
    Window window;
    auto* lone
        = new CurrencyPicker(CurrencyPickerOptions { { QStringLiteral("IQD") }, QStringLiteral("IQD") }, &window.root);
    // One currency leaves nothing to choose, so no segments are made, and the maximum size of 0 x
    // 0 keeps the picker from taking room in a form.
    EXPECT_EQ(lone->segments(), nullptr);
    EXPECT_EQ(lone->maximumSize(), QSize(0, 0));
    QString picked;
    auto* three = new CurrencyPicker(
        CurrencyPickerOptions { { QStringLiteral("IQD"), QStringLiteral("USD"), QStringLiteral("EUR") },
            QStringLiteral("IQD"), [&](const QString& code) { picked = code; },
            [](const QString& code) { return QStringLiteral("Name of ") + code; }, QStringLiteral("Currency") },
        &window.root);
    window.column->addWidget(three);
    window.column->addStretch(1);
    // Segment rectangles and label fitting depend on the final width, so the layout has to run
    // first.
    test::endControlTurn();
    SegmentedChoice* segments = three->segments();
    ASSERT_NE(segments, nullptr);
    EXPECT_EQ(segments->count(), 3);
    EXPECT_EQ(segments->shownLabel(1), QStringLiteral("Name of USD")) << "the label fits uncut";
    // Segments count from 0 in the order of the codes given, so 2 is EUR. The callback gets the
    // code, not the shown name.
    QTest::mouseClick(segments, Qt::LeftButton, {}, segments->segmentRect(2).center());
    EXPECT_EQ(picked, QStringLiteral("EUR"));
    EXPECT_EQ(segments->selected(), QStringLiteral("IQD")) << "the form owns the selection";
}

} // namespace

} // namespace entry_controls_test
