/*
 * Checks the discount arithmetic and the percent key rules as plain functions, then works the line
 * discount dialog and the sale discount sheet with pad clicks and keyboard events. The helpers
 * build an entry input, open one of the two dialogs and hand its answer to a callback that stores
 * it in a local of the test. A discount value holds basis points first and an amount in minor
 * units second, so the expected results show which entry mode was used. The sale sheet adds a
 * coupon tab, which answers with a code in place of a value.
 */
#include "features/pos/view/dialogs/discount_dialog.h"
#include "l10n/app_locale.h"
#include "l10n/gen/app_localizations.h"
#include "ui/controls/adaptive_sheet.h"
#include "ui/controls/app_button.h"
#include "ui/controls/money_text.h"
#include "ui/controls/num_pad.h"
#include "ui/controls/text_field.h"

#include "pos_dialog_support.h"
#include "support/event_loop.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace pos_discount_dialog_test {

namespace {

using namespace tarlex;
using pos::DiscountBody;
using pos::DiscountEntryInput;
using pos::DiscountSheetResult;
using pos::DiscountValue;
using tarlex::test::TillDialogWindow;

AppLocalizations english()
{
    return lookupAppLocalizations(AppLocale::fromTag(QStringLiteral("en")));
}

// The preview takes the base by value because it is called long after this function has returned.
// It uses the same discountMinorOn that the first test checks, so a full discount on 8000 previews
// a new total of 0.
DiscountEntryInput lineInput(
    std::optional<DiscountValue> current, const QString& currency = QStringLiteral("IQD"), int64_t base = 8000)
{
    DiscountEntryInput input;
    input.currency = currency;
    input.baseMinor = base;
    input.current = current;
    input.preview = [base](const DiscountValue& v) { return base - pos::discountMinorOn(v, base); };
    return input;
}

void showLine(TillDialogWindow& w, const DiscountEntryInput& in, pos::PosDone<DiscountValue> done)
{
    pos::showDiscountDialog(&w.window(), in.currency, in.current, in.baseMinor, in.rule, in.ruleWarns, in.preview,
        english().posLineDiscount(), std::move(done));
}

// Gathers the sheet's many arguments with defaults for a sale without a coupon. Whether a coupon
// is on the cart is separate from its code, and removeCoupon stays empty unless a test clicks the
// remove button.
struct SaleInput {
    DiscountEntryInput entry;
    std::optional<QString> couponCode {};
    bool hasCoupon = false;
    bool couponsAllowed = true;
    std::function<void()> removeCoupon {};
};

void showSale(TillDialogWindow& w, const SaleInput& in, pos::PosDone<DiscountSheetResult> done)
{
    pos::showDiscountSheet(&w.window(), in.couponCode, in.entry.currency, in.entry.current, in.entry.baseMinor,
        in.entry.rule, in.entry.ruleWarns, in.removeCoupon, in.entry.preview, in.hasCoupon,
        english().posDiscountTitle(), in.couponsAllowed, std::move(done));
}

// Reads the displayed value, which can differ from the body's own text: an empty entry is
// displayed as "0".
QString shown(TillDialogWindow& w)
{
    auto* label = w.find<QLabel>(QStringLiteral("pos-discount-value"));
    return label ? label->text() : QStringLiteral("<none>");
}

// A missing button counts as not enabled, so the helper can be called whatever the dialog shows.
bool applyEnabled(TillDialogWindow& w)
{
    auto* button = w.find<ui::AppButton>(QStringLiteral("pos-discount-apply"));
    return button && button->isEnabled();
}

// Keys that carry only their text, as a keyboard layout with Arabic-Indic digits sends them.
void typeText(QWidget* target, const QString& text)
{
    // QTest::keyClicks turns each character into Latin-1, which has no Arabic-Indic digits, so the
    // events are built by hand with key code 0 and only their text. An entry that looks at key
    // codes alone would miss them.
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        // sendEvent delivers before it returns, so an event on the stack is still alive while it
        // is handled.
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(target, &release);
    }
}

// Where the keyboard goes in the manual entry: its keypad entry.
QWidget* keys(DiscountBody* body)
{
    return body->focusProxy();
}

// Returns void because the ASSERT macros need that; a failed one leaves this helper and not the
// calling test. The queue is drained once, after the last key.
void pressPad(TillDialogWindow& w, const QString& keys)
{
    auto* pad = w.find<ui::NumPad>(QStringLiteral("pos-discount-pad"));
    ASSERT_NE(pad, nullptr);
    for (const QChar c : keys) {
        // The point maps to the pad's extra key, whose meaning depends on the mode and currency:
        // it is "." for percentages and dollars but "00" for dinar amounts, where a "." passed
        // here would type two zeros.
        const QString name = c == QLatin1Char('.') ? QStringLiteral("numpad-extra") : QStringLiteral("numpad-") + c;
        ui::PadKey* key = pad->key(name);
        ASSERT_NE(key, nullptr) << name.toStdString();
        QTest::mouseClick(key, Qt::LeftButton, {}, key->rect().center());
    }
    tarlex::test::drainEvents();
}

TEST(DiscountRules, DiscountMinorOnABase)
{
    struct Case {
        const char* name;
        DiscountValue value;
        int64_t base;
        int64_t expected;
    };
    // 1999 * 1250 / 10000 = 249.875, which becomes 250. The negative base needs its own rule:
    // cutting the amount 100 down to a base of -5 would give a negative discount, while 0 is
    // expected. With both fields set, 10 % of 5000 gives 500 and the 999 is ignored.
    for (const Case& c : {
             Case { "12.5 % of 1999 rounds half up", { 1250, 0 }, 1999, 250 },
             Case { "an amount above the base is cut to it", { 0, 5000 }, 3000, 3000 },
             Case { "a zero base gives nothing", { 1000, 0 }, 0, 0 },
             Case { "a negative base gives nothing", { 0, 100 }, -5, 0 },
             Case { "basis points win over an amount", { 1000, 999 }, 5000, 500 },
             Case { "a plain amount", { 0, 750 }, 5000, 750 },
         }) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(pos::discountMinorOn(c.value, c.base), c.expected);
    }
}

TEST(DiscountRules, PercentKeysAndText)
{
    struct Case {
        const char* name;
        const char* text;
        const char* key;
        // Nullopt means that the key is refused and the entry stays as it was; otherwise this is
        // the whole new entry, not just the added part.
        std::optional<QString> expected;
    };
    // The limit is tested on the entry that would result: "10" plus "1" makes 101 and is refused,
    // "10" plus "0" makes 100 and passes. A lone zero is replaced by the next digit, but a point
    // on an empty entry puts a zero in front.
    for (const Case& c : {
             Case { "a point on an empty entry", "", ".", QStringLiteral("0.") },
             Case { "a second point", "0.", ".", std::nullopt },
             Case { "a second decimal", "12.5", "5", QStringLiteral("12.55") },
             Case { "a third decimal", "12.55", "1", std::nullopt },
             Case { "above 100", "10", "1", std::nullopt },
             Case { "exactly 100", "10", "0", QStringLiteral("100") },
             Case { "a leading zero goes", "0", "7", QStringLiteral("7") },
         }) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(pos::appendPercentKey(QString::fromLatin1(c.text), QString::fromLatin1(c.key)), c.expected);
    }
    // Basis points become percent with no trailing zeros, so 1250 is "12.5" and not "12.50".
    // Values below one percent keep their leading zeros: 5 / 100 = "0.05".
    EXPECT_EQ(pos::discountBpToText(1200), QStringLiteral("12"));
    EXPECT_EQ(pos::discountBpToText(1250), QStringLiteral("12.5"));
    EXPECT_EQ(pos::discountBpToText(1275), QStringLiteral("12.75"));
    EXPECT_EQ(pos::discountBpToText(5), QStringLiteral("0.05"));
}

TEST(DiscountDialog, APercentLineStartsFreshAndEachModeStartsAnew)
{
    TillDialogWindow w;
    // The outer optional tells whether the dialog has answered, the inner one whether it answered
    // with a value. A single optional could not tell a dismissed dialog from one still open.
    std::optional<std::optional<DiscountValue>> result;
    showLine(w, lineInput(DiscountValue { 1500, 0 }), [&](std::optional<DiscountValue> v) { result = v; });
    auto* body = w.find<DiscountBody>(QStringLiteral("pos-discount-body"));
    ASSERT_NE(body, nullptr);
    EXPECT_TRUE(body->percentMode());
    EXPECT_EQ(shown(w), QStringLiteral("15"));
    // A fresh entry still shows the value it was opened with, and the next key starts over instead
    // of adding to it.
    EXPECT_TRUE(body->fresh());

    // The first key replaces the prefilled value.
    pressPad(w, QStringLiteral("2"));
    EXPECT_EQ(shown(w), QStringLiteral("2"));
    ASSERT_TRUE(w.click(QStringLiteral("pos-discount-mode-amount")));
    EXPECT_FALSE(body->percentMode());
    // The percentage is not converted into an amount; the other mode begins empty. Switching back
    // shows the original 15 and not the 2 typed before.
    EXPECT_EQ(body->text(), QString());
    EXPECT_EQ(shown(w), QStringLiteral("0"));
    ASSERT_TRUE(w.click(QStringLiteral("pos-discount-mode-percent")));
    EXPECT_EQ(shown(w), QStringLiteral("15"));
    w.grab(QStringLiteral("pos-line-discount"));

    // 100 % is the most; 0 cannot be applied.
    pressPad(w, QStringLiteral("0"));
    EXPECT_FALSE(applyEnabled(w));
    // The entry holds "0" from the step before. The "1" replaces that zero, so the keys give "100"
    // and not "0100".
    pressPad(w, QStringLiteral("100"));
    EXPECT_EQ(shown(w), QStringLiteral("100"));
    EXPECT_TRUE(applyEnabled(w));
    ASSERT_TRUE(w.click(QStringLiteral("pos-discount-apply")));
    ASSERT_TRUE(result.has_value());
    // 100 % is 10000 basis points, and the amount field stays 0 because the percent mode was used.
    EXPECT_EQ(*result, (DiscountValue { 10000, 0 }));
}

TEST(DiscountDialog, PercentKeysFromThePadAndTheKeyboard)
{
    TillDialogWindow w;
    std::optional<std::optional<DiscountValue>> result;
    showLine(w, lineInput(std::nullopt), [&](std::optional<DiscountValue> v) { result = v; });
    auto* body = w.find<DiscountBody>(QStringLiteral("pos-discount-body"));
    ASSERT_NE(body, nullptr);
    // The last key would make a third decimal, so the 9 is dropped and "12.55" stays.
    pressPad(w, QStringLiteral("12.559"));
    EXPECT_EQ(body->text(), QStringLiteral("12.55"));
    // Backspace drops one character at a time.
    QTest::keyClick(keys(body), Qt::Key_Backspace);
    QTest::keyClick(keys(body), Qt::Key_Backspace);
    QTest::keyClick(keys(body), Qt::Key_Backspace);
    QTest::keyClick(keys(body), Qt::Key_Backspace);
    QTest::keyClick(keys(body), Qt::Key_Backspace);
    EXPECT_EQ(body->text(), QString());
    // The third key would make 101 and is refused, which leaves "10". Of the three points that
    // follow, only the first is taken.
    pressPad(w, QStringLiteral("101"));
    EXPECT_EQ(body->text(), QStringLiteral("10"));
    pressPad(w, QStringLiteral("..."));
    EXPECT_EQ(body->text(), QStringLiteral("10."));

    // Arabic-Indic digits and the Arabic decimal separator from the keyboard.
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(keys(body), Qt::Key_Backspace);
    // These are the digits 1 and 2, the Arabic decimal separator and the digit 5. They are stored
    // as "12.5", so the rest of the entry sees plain digits and a point, and 12.5 % comes back as
    // 1250 basis points.
    typeText(keys(body), QStringLiteral("\u0661\u0662\u066B\u0665"));
    EXPECT_EQ(body->text(), QStringLiteral("12.5"));
    // Enter applies a valid value.
    QTest::keyClick(keys(body), Qt::Key_Return);
    tarlex::test::drainEvents();
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, (DiscountValue { 1250, 0 }));
}

TEST(DiscountDialog, AmountsUpToTheBase)
{
    TillDialogWindow w;
    const AppLocalizations texts = english();
    std::optional<std::optional<DiscountValue>> result;
    showLine(w, lineInput(DiscountValue { 0, 1250 }, QStringLiteral("IQD"), 8000),
        [&](std::optional<DiscountValue> v) { result = v; });
    auto* body = w.find<DiscountBody>(QStringLiteral("pos-discount-body"));
    ASSERT_NE(body, nullptr);
    // A pure amount opens in the amount mode with its input text.
    EXPECT_FALSE(body->percentMode());
    EXPECT_EQ(shown(w), QStringLiteral("1250"));
    // Dinar has no decimals: a double zero key, and a point is refused.
    auto* pad = w.find<ui::NumPad>(QStringLiteral("pos-discount-pad"));
    ASSERT_NE(pad, nullptr);
    EXPECT_EQ(pad->key(QStringLiteral("numpad-extra"))->look().text, QStringLiteral("00"));
    // The prefilled 1250 is still fresh, so the 8 replaces it. The refused point leaves the 8 in
    // place, and three zeros bring the entry to exactly the base.
    QTest::keyClicks(keys(body), QStringLiteral("8"));
    QTest::keyClicks(keys(body), QStringLiteral("."));
    EXPECT_EQ(body->text(), QStringLiteral("8"));
    QTest::keyClicks(keys(body), QStringLiteral("000"));
    EXPECT_EQ(body->text(), QStringLiteral("8000"));
    // An amount equal to the base is still allowed and brings the new total to 0; the limit only
    // bites above it.
    EXPECT_TRUE(applyEnabled(w));
    auto* total = w.find<ui::MoneyText>(QStringLiteral("pos-discount-new-total"));
    ASSERT_NE(total, nullptr);
    EXPECT_EQ(total->firstText(), ui::defaultMoneyFormat(body, 0, QStringLiteral("IQD")));

    // One minor unit above the base: the limit instead of the total, and no apply.
    body->setPercentMode(true);
    // Going to percent and back discards the typed 8000 and makes the entry fresh again, so the
    // 8001 below is read as a new number and not added to the old digits.
    body->setPercentMode(false);
    QTest::keyClicks(keys(body), QStringLiteral("8001"));
    EXPECT_FALSE(applyEnabled(w));
    auto* tooHigh = w.find<QLabel>(QStringLiteral("pos-discount-too-high"));
    ASSERT_NE(tooHigh, nullptr);
    EXPECT_EQ(tooHigh->text(), texts.posDiscountTooHigh(ui::defaultMoneyFormat(body, 8000, QStringLiteral("IQD"))));
    EXPECT_EQ(w.find<ui::MoneyText>(QStringLiteral("pos-discount-new-total")), nullptr);
    w.grab(QStringLiteral("pos-line-discount-too-high"));
    // Enter must keep to the same limit as the button; otherwise the keyboard could apply an
    // amount that the disabled button refuses.
    QTest::keyClick(keys(body), Qt::Key_Return);
    tarlex::test::drainEvents();
    EXPECT_FALSE(result.has_value());

    // Dropping the last digit turns 8001 into 800, which is within the base again, so the button
    // works and the answer is 800.
    QTest::keyClick(keys(body), Qt::Key_Backspace);
    ASSERT_TRUE(w.click(QStringLiteral("pos-discount-apply")));
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, (DiscountValue { 0, 800 }));
}

TEST(DiscountDialog, ADollarAmountTakesCents)
{
    TillDialogWindow w;
    std::optional<std::optional<DiscountValue>> result;
    showLine(
        w, lineInput(std::nullopt, QStringLiteral("USD"), 1999), [&](std::optional<DiscountValue> v) { result = v; });
    auto* body = w.find<DiscountBody>(QStringLiteral("pos-discount-body"));
    ASSERT_NE(body, nullptr);
    ASSERT_TRUE(w.click(QStringLiteral("pos-discount-mode-amount")));
    auto* pad = w.find<ui::NumPad>(QStringLiteral("pos-discount-pad"));
    ASSERT_NE(pad, nullptr);
    EXPECT_EQ(pad->key(QStringLiteral("numpad-extra"))->look().text, QStringLiteral("."));
    // Dollars take two decimals, so the last 5 is refused and "2.50" stays. The answer is in minor
    // units: 2.50 becomes 250, well below the base of 1999.
    pressPad(w, QStringLiteral("2.505"));
    EXPECT_EQ(body->text(), QStringLiteral("2.50"));
    ASSERT_TRUE(w.click(QStringLiteral("pos-discount-apply")));
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, (DiscountValue { 0, 250 }));
}

TEST(DiscountDialog, DismissingAnswersNone)
{
    TillDialogWindow w;
    int calls = 0;
    // Starts with a value on purpose: the empty result checked below can then only come from the
    // callback, not from a variable that was never written.
    std::optional<DiscountValue> result { DiscountValue { 1, 1 } };
    showLine(w, lineInput(std::nullopt), [&](std::optional<DiscountValue> v) {
        ++calls;
        result = v;
    });
    w.dismiss();
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(result.has_value());
}

TEST(DiscountSheet, TheRuleLineAndTheTabs)
{
    for (const char* language : { "en", "ar" }) {
        SCOPED_TRACE(language);
        TillDialogWindow w(QString::fromLatin1(language));
        const AppLocalizations texts = lookupAppLocalizations(AppLocale::fromTag(QString::fromLatin1(language)));
        SaleInput input;
        input.entry = lineInput(DiscountValue { 0, 500 });
        // The rule is only displayed. Although its text says that discounts are not allowed, the
        // entry below is still applied and returned, so enforcing the rule is left to whoever
        // receives the answer.
        input.entry.rule = texts.posDiscountNotAllowed();
        input.entry.ruleWarns = true;
        std::optional<std::optional<DiscountSheetResult>> result;
        showSale(w, input, [&](std::optional<DiscountSheetResult> r) { result = r; });
        ASSERT_NE(w.find(QStringLiteral("pos-discount-tabs")), nullptr);
        ASSERT_NE(w.find(QStringLiteral("pos-discount-rule")), nullptr);
        EXPECT_EQ(w.find<QLabel>(QStringLiteral("pos-discount-rule-text"))->text(), texts.posDiscountNotAllowed());
        // Without a coupon it opens on the manual entry, here in the amount mode.
        auto* body = w.find<DiscountBody>(QStringLiteral("pos-discount-body"));
        ASSERT_NE(body, nullptr);
        EXPECT_FALSE(body->percentMode());
        w.grab(QStringLiteral("pos-sale-discount"));
        ASSERT_TRUE(w.click(QStringLiteral("pos-discount-tab-code")));
        ASSERT_NE(w.find(QStringLiteral("pos-coupon-input")), nullptr);
        EXPECT_EQ(w.find(QStringLiteral("pos-discount-body")), nullptr);
        ASSERT_TRUE(w.click(QStringLiteral("pos-discount-tab-manual")));
        // Changing tabs took the earlier body away, as the null lookup above shows, so the old
        // pointer must not be used again and the new body has to be looked up.
        body = w.find<DiscountBody>(QStringLiteral("pos-discount-body"));
        ASSERT_NE(body, nullptr);
        // The new body is again prefilled with 500 and fresh, so the 3 replaces it and the answer
        // is 3, not 5003. Key_Enter is the keypad's key, while the other tests send Key_Return,
        // and both must apply.
        QTest::keyClicks(keys(body), QStringLiteral("3"));
        QTest::keyClick(keys(body), Qt::Key_Enter);
        tarlex::test::drainEvents();
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(*result, (DiscountSheetResult { .code = std::nullopt, .value = DiscountValue { 0, 3 } }));
    }
}

TEST(DiscountSheet, AtATableThereIsNoCodeTab)
{
    TillDialogWindow w;
    SaleInput input;
    input.entry = lineInput(std::nullopt);
    input.couponsAllowed = false;
    // A coupon is set on purpose: couponsAllowed has to win over it, so the sheet shows the manual
    // entry without tabs and without the applied code.
    input.hasCoupon = true;
    input.couponCode = QStringLiteral("SUMMER");
    showSale(w, input, [](std::optional<DiscountSheetResult>) {});
    EXPECT_EQ(w.find(QStringLiteral("pos-discount-tabs")), nullptr);
    EXPECT_NE(w.find(QStringLiteral("pos-discount-body")), nullptr);
    EXPECT_EQ(w.find(QStringLiteral("pos-coupon-applied")), nullptr);
}

TEST(DiscountSheet, TheCodeTab)
{
    for (const char* language : { "en", "ar" }) {
        SCOPED_TRACE(language);
        TillDialogWindow w(QString::fromLatin1(language));
        SaleInput input;
        input.entry = lineInput(std::nullopt);
        input.hasCoupon = true;
        input.couponCode = QStringLiteral("SUMMER10");
        int removed = 0;
        input.removeCoupon = [&] { ++removed; };
        int calls = 0;
        std::optional<DiscountSheetResult> result;
        showSale(w, input, [&](std::optional<DiscountSheetResult> r) {
            ++calls;
            result = r;
        });
        // With a coupon on the cart it opens on the code tab, the code shown.
        ASSERT_NE(w.find(QStringLiteral("pos-coupon-applied")), nullptr);
        // Looks for the code inside the label, so other characters around it do not matter.
        EXPECT_TRUE(
            w.find<QLabel>(QStringLiteral("pos-coupon-applied-code"))->text().contains(QStringLiteral("SUMMER10")));
        auto* input_ = w.find<QLineEdit>(QStringLiteral("pos-coupon-input"));
        ASSERT_NE(input_, nullptr);
        auto* apply = w.find<ui::AppButton>(QStringLiteral("pos-coupon-apply"));
        ASSERT_NE(apply, nullptr);
        // The input starts empty even though a coupon is applied; that code is shown apart from it
        // and is not offered for applying again.
        EXPECT_FALSE(apply->isEnabled());
        // Spaces alone count as no code, for the button as well as for Return, so the sheet stays
        // open and has not called back.
        QTest::keyClicks(input_, QStringLiteral("   "));
        EXPECT_FALSE(apply->isEnabled());
        QTest::keyClick(input_, Qt::Key_Return);
        tarlex::test::drainEvents();
        EXPECT_EQ(calls, 0);
        // The field now holds three spaces, "win5" and one more space. Only the outer spaces are
        // taken off, and the lower case stays as typed.
        QTest::keyClicks(input_, QStringLiteral("win5 "));
        EXPECT_TRUE(apply->isEnabled());
        w.grab(QStringLiteral("pos-coupon-code"));
        // Either action closes the sheet, so one window can test only one of them: the English run
        // enters a new code and the Arabic run removes the applied one.
        if (QString::fromLatin1(language) == QStringLiteral("en")) {
            // The code comes back without the spaces around it.
            QTest::keyClick(input_, Qt::Key_Return);
            tarlex::test::drainEvents();
            EXPECT_EQ(calls, 1);
            ASSERT_TRUE(result.has_value());
            EXPECT_EQ(*result, (DiscountSheetResult { .code = QStringLiteral("win5"), .value = std::nullopt }));
        } else {
            // Removing the applied coupon clears it and closes without a result.
            ASSERT_TRUE(w.click(QStringLiteral("pos-coupon-applied-remove")));
            // Removal is reported through its own callback, and the sheet then answers once with
            // nothing, so the caller does not take it for a new discount or code.
            EXPECT_EQ(removed, 1);
            EXPECT_EQ(calls, 1);
            EXPECT_FALSE(result.has_value());
            EXPECT_EQ(w.sheet(), nullptr);
        }
    }
}

} // namespace

} // namespace pos_discount_dialog_test
