/*
 * Checks how a member's discount rule is read from typed text, kept while its switch is toggled,
 * described in words and saved. The input tests work on DiscountPolicyController alone, and the
 * summary test calls the formatting functions directly. The widget tests then drive
 * DiscountPolicyFields and DiscountPolicyBody with simulated clicks and keys. A rule holds the
 * switch, a percentage in basis points (1250 for 12.5 %) and an optional number of times a day,
 * where no number means no daily limit.
 */
#include "features/staff/face/discount_policy_sheet.h"
#include "l10n/app_locale.h"
#include "l10n/l10n.h"
#include "ui/controls/app_button.h"
#include "ui/controls/text_field.h"
#include "ui/motion.h"
#include "ui/theme_scope.h"

#include "support/event_loop.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace discount_policy_sheet_test {

namespace {

using namespace tarlex;
using namespace tarlex::staff;

// Replaces the field's text as typing would (setText does not tell the controller).
void retype(ui::KTextField* field, const QString& text)
{
    field->lineEdit()->selectAll();
    // With everything selected, the first typed key replaces the old text. An empty text has no
    // key to send, so Backspace has to delete the selection.
    if (text.isEmpty()) {
        QTest::keyClick(field->lineEdit(), Qt::Key_Backspace);
    } else {
        QTest::keyClicks(field->lineEdit(), text);
    }
}

// Without a rule the member has none of their own, and the default for the role applies. The role
// also shapes the id: CASHIER gives m-cashier.
MemberRow memberOf(const char* role, std::optional<DiscountPolicy> rule = std::nullopt)
{
    MemberRow member;
    member.userId = QStringLiteral("m-") + QString::fromLatin1(role).toLower();
    member.storeId = QStringLiteral("s1");
    member.name = QStringLiteral("Rawa");
    member.roleKey = QString::fromLatin1(role);
    member.isActive = true;
    member.discountPolicy = rule;
    return member;
}

TEST(DiscountPolicyInput, PercentTexts)
{
    struct Case {
        const char* name;
        const char* text;
        std::optional<int64_t> basisPoints;
    };
    // One percent is 100 basis points, so "12,5" gives 1250. The place of a decimal counts: "1.05"
    // is 105, not 150. The upper bound applies to the value with its decimals, which is why "100"
    // passes and "100.5" does not. Unreadable text must give no value at all, since 0 is a valid
    // percentage.
    const Case cases[] = {
        { "whole number", "10", 1000 },
        { "decimal comma", "12,5", 1250 },
        { "decimal point with two digits", "12.75", 1275 },
        { "one hundredth", "1.05", 105 },
        { "percent sign and blanks", " 12.5 % ", 1250 },
        { "zero", "0", 0 },
        { "the whole amount", "100", 10000 },
        { "above the whole amount", "150", std::nullopt },
        { "just above the whole amount", "100.5", std::nullopt },
        { "three decimals", "7.555", std::nullopt },
        { "four digits", "1000", std::nullopt },
        { "empty", "", std::nullopt },
        { "only the sign", "%", std::nullopt },
        { "a trailing point", "12.", std::nullopt },
        { "two points", "1.2.3", std::nullopt },
        { "a minus", "-5", std::nullopt },
        { "letters", "ten", std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DiscountPolicyController::parsePercent(QString::fromUtf8(c.text)), c.basisPoints);
    }
}

TEST(DiscountPolicyInput, PerDayTexts)
{
    struct Case {
        const char* name;
        const char* text;
        // The flag tells whether the text was readable, the second value is the limit. Both are
        // needed because an empty text and an unreadable one each carry no number, yet the first
        // means unlimited and the second is an error.
        PerDayInput expected;
    };
    const Case cases[] = {
        { "empty is no limit", "", { true, std::nullopt } },
        { "blanks are no limit", "  ", { true, std::nullopt } },
        { "zero", "0", { true, 0 } },
        { "three digits", "999", { true, 999 } },
        { "four digits", "1000", { false, std::nullopt } },
        { "a fraction", "2.5", { false, std::nullopt } },
        { "a minus", "-1", { false, std::nullopt } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DiscountPolicyController::parsePerDay(QString::fromUtf8(c.text)), c.expected);
    }
}

TEST(DiscountPolicyInput, StartTextsOfARule)
{
    // Trailing zeros are dropped but a zero in the tenths must stay: 1250 becomes "12.5", while
    // 1205 becomes "12.05". Losing that zero would read back as 1250 and change the rule merely by
    // opening it.
    for (const auto& [bp, text] : { std::pair { 1000, "10" }, std::pair { 1250, "12.5" }, std::pair { 1275, "12.75" },
             std::pair { 1205, "12.05" }, std::pair { 0, "0" }, std::pair { 10000, "100" } }) {
        SCOPED_TRACE(bp);
        EXPECT_EQ(percentTextOfBp(bp), QString::fromLatin1(text));
        // What the field starts with reads back as the same rule.
        EXPECT_EQ(DiscountPolicyController::parsePercent(percentTextOfBp(bp)), bp);
    }
    const DiscountPolicyController limited(DiscountPolicy { true, 1250, 2 });
    EXPECT_EQ(limited.percentText(), QStringLiteral("12.5"));
    EXPECT_EQ(limited.perDayText(), QStringLiteral("2"));
    // No daily limit shows as an empty text, which parsePerDay reads as unlimited again.
    const DiscountPolicyController unlimited(DiscountPolicy { true, 10000, std::nullopt });
    EXPECT_TRUE(unlimited.perDayText().isEmpty());
}

TEST(DiscountPolicyInput, SwitchingKeepsOrRefillsTheLimits)
{
    // Switched off and saved, the typed limits stay stored for a later switch-on.
    DiscountPolicyController controller(DiscountPolicy { true, 1000, 3 });
    controller.setPercentText(QStringLiteral("12,5"));
    controller.setPerDayText(QString());
    controller.setAllowed(false);
    // The value is worked out from the current texts even while discounts are off: "12,5" gives
    // 1250 and the empty text gives no daily limit.
    EXPECT_EQ(controller.value(), (DiscountPolicy { false, 1250, std::nullopt }));
    controller.setAllowed(true);
    // Switching on writes the texts anew from the parsed limits, so the typed comma returns as a
    // point.
    EXPECT_EQ(controller.percentText(), QStringLiteral("12.5"));
    EXPECT_TRUE(controller.perDayText().isEmpty());
    EXPECT_EQ(controller.value(), (DiscountPolicy { true, 1250, std::nullopt }));

    // Limits that allow nothing are not kept: 10 % and 3 a day take their place.
    struct Case {
        const char* name;
        const char* percent;
        const char* perDay;
    };
    // The two limits are replaced as a pair. In the second case 20 % is usable by itself, but zero
    // times a day allows nothing, so both go and the texts become 10 and 3.
    for (const Case& c : { Case { "zero percent", "0", "5" }, Case { "zero a day", "20", "0" },
             Case { "unreadable percent", "abc", "2" } }) {
        SCOPED_TRACE(c.name);
        DiscountPolicyController off(DiscountPolicy { false, 1000, 3 });
        off.setPercentText(QString::fromLatin1(c.percent));
        off.setPerDayText(QString::fromLatin1(c.perDay));
        // The replacement already shows in the value before the switch is touched; the texts
        // follow only when it is turned on.
        EXPECT_EQ(off.value(), (DiscountPolicy { false, 1000, 3 }));
        off.setAllowed(true);
        EXPECT_EQ(off.percentText(), QStringLiteral("10"));
        EXPECT_EQ(off.perDayText(), QStringLiteral("3"));
    }

    // Switched on with texts that do not parse, the rule falls back to 10 % and 3 a day.
    DiscountPolicyController on(DiscountPolicy { true, 1000, 3 });
    // 250 lies above 100 % and so does not parse.
    on.setPercentText(QStringLiteral("250"));
    EXPECT_EQ(on.value(), (DiscountPolicy { true, 1000, 3 }));
    // Switching off leaves the texts alone.
    on.setAllowed(false);
    EXPECT_EQ(on.percentText(), QStringLiteral("250"));
}

TEST(DiscountRuleText, SummaryLines)
{
    struct Case {
        const char* name;
        const char* locale;
        MemberRow member;
        const char* text;
    };
    // The "(default)" ending appears only for members without their own rule. A rule that is
    // switched off and one with zero times a day read the same, because neither permits a
    // discount. "Without limit" needs both the full 10000 basis points and no daily number.
    const Case cases[] = {
        { "cashier without an own rule", "en", memberOf("CASHIER"), "Discount up to 10% · 2 times a day (default)" },
        { "manager without an own rule", "en", memberOf("MANAGER"), "Discount without limit (default)" },
        { "owner without an own rule", "en", memberOf("OWNER"), "Discount without limit (default)" },
        { "unknown role without an own rule", "en", memberOf("STOCK"), "No discounts (default)" },
        { "own rule once a day", "en", memberOf("CASHIER", DiscountPolicy { true, 1250, 1 }),
            "Discount up to 12.5% · once a day" },
        { "own rule without a daily limit", "en", memberOf("CASHIER", DiscountPolicy { true, 500, std::nullopt }),
            "Discount up to 5%" },
        { "own rule of zero a day", "en", memberOf("MANAGER", DiscountPolicy { true, 1000, 0 }), "No discounts" },
        { "own rule switched off", "en", memberOf("CASHIER", DiscountPolicy { false, 1000, 3 }), "No discounts" },
        { "own rule of everything", "en", memberOf("CASHIER", DiscountPolicy { true, 10000, std::nullopt }),
            "Discount without limit" },
        { "German blank before the sign", "de", memberOf("CASHIER", DiscountPolicy { true, 1275, std::nullopt }),
            "Rabatt bis 12,75 %" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const AppLocalizations texts = lookupAppLocalizations(AppLocale::fromTag(QString::fromLatin1(c.locale)));
        const QString text = discountRuleText(texts, c.member, QString::fromLatin1(c.locale));
        // The expected texts contain a middle dot outside ASCII, so they are decoded as UTF-8,
        // unlike the plain role and locale codes.
        EXPECT_EQ(text, QString::fromUtf8(c.text));
    }
    // The formatter follows the language in both the decimal sign and the gap before the percent
    // sign; Arabic is expected with Western digits and no gap.
    EXPECT_EQ(formatPercentBp(1250, QStringLiteral("ar")), QStringLiteral("12.5%"));
    EXPECT_EQ(formatPercentBp(1000, QStringLiteral("de")), QStringLiteral("10 %"));
}

// The fields inside a themed, English window, as a sheet shows them.
struct FieldsWindow {
    explicit FieldsWindow(const DiscountPolicy& start)
        : controller(start)
    {
        new LocalizationScope(lookupAppLocalizations(AppLocale::fromTag(QStringLiteral("en"))), &window);
        applyTheme(
            window, ui::TarlexTheme::forLocale(ui::TarlexSurface::light, AppLocale::fromTag(QStringLiteral("en"))));
        ui::setReduceMotion(window, true);
        auto* layout = new QVBoxLayout(&window);
        // The fields work on this window's controller, so typed text can be checked there as well
        // as in the widgets. The callback counts the requests to save.
        fields = new DiscountPolicyFields(
            controller, [this] { ++submits; }, &window);
        layout->addWidget(fields);
        window.resize(420, 420);
        window.show();
        // An EXPECT is used because googletest's ASSERT macros return from the function, which a
        // constructor does not allow.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    // Looks the label up by its object name on each call, so the text is the one shown at that
    // moment. The label must exist, as the result is used without a check.
    QString note() const { return fields->findChild<QLabel*>(QStringLiteral("discount-note"))->text(); }

    QWidget window;
    DiscountPolicyController controller;
    DiscountPolicyFields* fields = nullptr;
    int submits = 0;
};

TEST(DiscountPolicyFields, TheSwitchShowsTheLimitsAndTheirNote)
{
    FieldsWindow shown(DiscountPolicy { false, 0, 5 });
    // The limit fields exist only while the switch is on. Their pointers therefore have to be
    // fetched again after each toggle.
    EXPECT_EQ(shown.fields->percentField(), nullptr);
    EXPECT_EQ(shown.note(), QStringLiteral("Every discount needs your approval."));
    // A percentage of 0 is no usable limit, so switching on proposes 10 and 3.
    QTest::mouseClick(shown.fields->allowedSwitch(), Qt::LeftButton);
    tarlex::test::drainEvents();
    ASSERT_NE(shown.fields->percentField(), nullptr);
    EXPECT_EQ(shown.fields->percentField()->text(), QStringLiteral("10"));
    EXPECT_EQ(shown.fields->perDayField()->text(), QStringLiteral("3"));
    EXPECT_EQ(shown.note(), QStringLiteral("Anything above this you approve at the till."));
    EXPECT_TRUE(shown.controller.allowed());

    // Only digits, points and commas go in: a "%" or a blank cannot be typed.
    QLineEdit* percent = shown.fields->percentField()->lineEdit();
    percent->selectAll();
    QTest::keyClicks(percent, QStringLiteral("12 %,5"));
    // The blank and the percent sign are dropped one key at a time, and the keys after them still
    // arrive: "12 %,5" leaves "12,5".
    EXPECT_EQ(percent->text(), QStringLiteral("12,5"));
    EXPECT_EQ(shown.controller.percentText(), QStringLiteral("12,5"));
    QLineEdit* perDay = shown.fields->perDayField()->lineEdit();
    perDay->selectAll();
    QTest::keyClicks(perDay, QStringLiteral("1a2345"));
    // The letter is refused and the field is full after three digits, so from "1a2345" only 1, 2
    // and 3 remain.
    EXPECT_EQ(perDay->text(), QStringLiteral("123"));
    EXPECT_EQ(shown.controller.value(), (DiscountPolicy { true, 1250, 123 }));
    // Done on the last field is the sheet's save.
    QTest::keyClick(perDay, Qt::Key_Return);
    EXPECT_EQ(shown.submits, 1);

    // Switched off, the limit fields are gone, so a form check cannot stop at them.
    QTest::mouseClick(shown.fields->allowedSwitch(), Qt::LeftButton);
    tarlex::test::drainEvents();
    EXPECT_EQ(shown.fields->percentField(), nullptr);
    // Both typed limits survive the removal of their fields, because the controller holds the
    // texts.
    EXPECT_EQ(shown.controller.value(), (DiscountPolicy { false, 1250, 123 }));
}

TEST(DiscountPolicyBody, SaveValidatesOnlyWhileAllowedAndIgnoresRepeats)
{
    QWidget window;
    new LocalizationScope(lookupAppLocalizations(AppLocale::fromTag(QStringLiteral("en"))), &window);
    applyTheme(window, ui::TarlexTheme::forLocale(ui::TarlexSurface::light, AppLocale::fromTag(QStringLiteral("en"))));
    auto* layout = new QVBoxLayout(&window);
    std::vector<DiscountPolicy> stored;
    // The store callback keeps the answer here instead of giving it at once. The body then stays
    // busy until the test calls pending, which makes the time between click and answer testable.
    std::function<void(bool)> pending;
    int closed = 0;
    // A cashier without an own rule starts from the role's default.
    auto* body = new DiscountPolicyBody(
        memberOf("CASHIER"),
        [&](const DiscountPolicy& rule, std::function<void(bool)> answer) {
            stored.push_back(rule);
            pending = std::move(answer);
        },
        [&] { ++closed; }, &window);
    layout->addWidget(body);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_NE(body->fields()->percentField(), nullptr);
    EXPECT_EQ(body->fields()->percentField()->text(), QStringLiteral("10"));
    EXPECT_EQ(body->fields()->perDayField()->text(), QStringLiteral("2"));

    retype(body->fields()->percentField(), QStringLiteral("7.555"));
    body->runSave();
    // Three decimals do not parse, so the save stops at the field's check and the store callback
    // is never reached.
    EXPECT_TRUE(stored.empty());
    EXPECT_EQ(body->fields()->percentField()->errorShown(), QStringLiteral("Enter a number from 0 to 100."));

    retype(body->fields()->percentField(), QStringLiteral("15"));
    retype(body->fields()->perDayField(), QStringLiteral("0"));
    QTest::mouseClick(body->saveButton(), Qt::LeftButton);
    // The second click falls into the time before the answer, and must not store the rule again.
    QTest::mouseClick(body->saveButton(), Qt::LeftButton);
    // This must be an ASSERT, since front() on an empty vector is undefined.
    ASSERT_EQ(stored.size(), 1u);
    // While the switch is on, zero times a day is a valid limit and is saved as typed; the
    // replacement by 10 % and 3 applies to a rule that is switched off.
    EXPECT_EQ(stored.front(), (DiscountPolicy { true, 1500, 0 }));
    EXPECT_TRUE(body->busy());
    // A refused or failed store clears busy and keeps the sheet open.
    pending(false);
    EXPECT_FALSE(body->busy());
    EXPECT_EQ(closed, 0);

    // Switched off, an unreadable percentage does not stop the save.
    retype(body->fields()->percentField(), QString());
    QTest::mouseClick(body->fields()->allowedSwitch(), Qt::LeftButton);
    body->runSave();
    ASSERT_EQ(stored.size(), 2u);
    // The emptied percentage and the zero left in the daily field give no usable limits, so the
    // rule is stored switched off with the proposed 10 % and 3.
    EXPECT_EQ(stored.back(), (DiscountPolicy { false, 1000, 3 }));
    // The second save put a new answer in pending. Only this positive one closes the sheet, so the
    // count goes from 0 to 1.
    pending(true);
    EXPECT_EQ(closed, 1);
}

} // namespace

} // namespace discount_policy_sheet_test
