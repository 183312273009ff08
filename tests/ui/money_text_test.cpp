/*
 * Checks how amounts in minor units become text, and how the widget that shows them colours,
 * scales and places that text. The formatter takes its language from the widget it is given, and
 * the direction is then read from the finished text. The widget tests build MoneyText in a window
 * with a language and a theme, and read back its styles and layout. A size has to be set before
 * the scale or the second amount's line is read, since both depend on the width.
 */
#include "l10n/app_locale.h"
#include "l10n/l10n.h"
#include "ui/controls/money_text.h"
#include "ui/theme_scope.h"

#include "support/screen_grab.h"

#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace money_text_test {

namespace {

using namespace tarlex::ui;

// A window part that speaks `tag`.
struct Speaking {
    // Catalogue and theme come from the same locale, so the language and the direction of the
    // window agree.
    explicit Speaking(const char* tag)
    {
        const tarlex::AppLocale locale = tarlex::AppLocale::fromTag(QString::fromLatin1(tag));
        new tarlex::LocalizationScope(tarlex::lookupAppLocalizations(locale), &root);
        applyTheme(root, TarlexTheme::forLocale(TarlexSurface::light, locale));
    }
    QWidget root;
};

TEST(MoneyFormat, SignsUnknownCurrenciesAndDirection)
{
    Speaking en("en");
    struct Case {
        const char* name;
        int64_t minor;
        const char* currency;
        bool showSign;
        QString expected;
    } cases[] = {
        { "zero with sign has none", 0, "USD", true, QStringLiteral("US$0.00") },
        { "negative without sign option", -250, "USD", false, QStringLiteral("-US$2.50") },
        { "unknown code keeps the minor count", 1500, "XQZ", false, QStringLiteral("1,500 XQZ") },
        { "unknown code with sign", 1500, "XQZ", true, QStringLiteral("+1,500 XQZ") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString text = defaultMoneyFormat(&en.root, c.minor, QString::fromLatin1(c.currency), c.showSign);
        // A plus needs both the option and an amount above zero, so the zero row asks for a sign
        // and must get none.
        EXPECT_EQ(text.contains(u'+'), c.showSign && c.minor > 0) << text.toStdString();
        // With an unknown code there is no number of decimals to divide by, so 1500 stays 1,500
        // and is not turned into 15.00.
        if (QString::fromLatin1(c.currency) == u"XQZ") {
            EXPECT_EQ(text, c.expected);
        }
        if (c.minor < 0) {
            // Both the ASCII hyphen and the minus sign U+2212 count, as number formats differ in
            // which one they use.
            EXPECT_TRUE(text.contains(u'-') || text.contains(QChar(0x2212))) << text.toStdString();
        }
    }
    EXPECT_TRUE(defaultMoneyFormat(&en.root, 250, QStringLiteral("USD"), true).contains(u'+'));

    QWidget bare;
    const QString iqd = defaultMoneyFormat(&bare, 15000, QStringLiteral("IQD"));
    EXPECT_EQ(moneyTextDirection(iqd), Qt::RightToLeft) << "no locale formats as Arabic: " << iqd.toStdString();
    Speaking ar("ar");
    EXPECT_EQ(moneyTextDirection(defaultMoneyFormat(&ar.root, 15000, QStringLiteral("IQD"))), Qt::RightToLeft);
    // The locale is still Arabic here: the direction follows the text of the amount and not the
    // language of the window.
    EXPECT_EQ(moneyTextDirection(defaultMoneyFormat(&ar.root, 1500, QStringLiteral("USD"))), Qt::LeftToRight);
    // Arabic-Indic digits are not strong letters in bidirectional text, and the Latin letters come
    // before the right-to-left mark, so the answer is left to right.
    EXPECT_EQ(moneyTextDirection(QString::fromUtf8("١٢٣ US$ \u200F-")), Qt::LeftToRight);
}

TEST(MoneyText, TonesSecondAmountAndCallerStyle)
{
    Speaking en("en");
    const TarlexPalette& p = paletteOf(&en.root);
    MoneyText negative({ .minor = -4500,
                           .currency = QStringLiteral("USD"),
                           .approxMinor = 6000000,
                           .approxCurrency = QStringLiteral("IQD"),
                           .tone = MoneyTone::negative },
        &en.root);
    // The tone colours the first amount alone; the approximate one stays muted even beside a
    // negative amount.
    EXPECT_EQ(negative.firstStyle().color, p.dangerForeground);
    EXPECT_EQ(negative.secondStyle().color, p.mutedForeground);
    EXPECT_TRUE(negative.secondText().startsWith(QStringLiteral("≈ ")));
    EXPECT_FALSE(negative.secondText().contains(u'+'));

    // The second amount needs both its number and its currency. This widget lacks the currency and
    // the next one the number, and neither shows anything.
    MoneyText lonely({ .minor = 100, .currency = QStringLiteral("USD"), .approxMinor = 5 }, &en.root);
    EXPECT_TRUE(lonely.secondText().isEmpty()) << "an amount without its currency is not shown";
    MoneyText codeOnly(
        { .minor = 100, .currency = QStringLiteral("USD"), .approxCurrency = QStringLiteral("IQD") }, &en.root);
    EXPECT_TRUE(codeOnly.secondText().isEmpty());

    MoneyText styled({ .minor = 100,
                         .currency = QStringLiteral("USD"),
                         .approxMinor = 130000,
                         .approxCurrency = QStringLiteral("IQD"),
                         .size = MoneySize::small,
                         .style = { .size = 30, .weight = 700 } },
        &en.root);
    // The caller's style wins over the size's own values, but for the first amount only: the
    // second keeps 12 and 400.
    EXPECT_EQ(styled.firstStyle().size, 30);
    EXPECT_EQ(styled.firstStyle().weight, 700);
    EXPECT_EQ(styled.secondStyle().size, 12);
    EXPECT_EQ(styled.secondStyle().weight, 400);
    EXPECT_EQ(moneySizeMetrics(MoneySize::total).amountSize, 40);
}

TEST(MoneyText, ScalesDownInsteadOfWrappingAndPlacesTheSecondAmount)
{
    Speaking en("en");
    // With two decimals this is 9,999,999,999,999.99 dollars, far too long for 120 pixels at the
    // largest size tested.
    MoneyText huge({ .minor = 999999999999999, .currency = QStringLiteral("USD"), .size = MoneySize::total }, &en.root);
    huge.resize(120, huge.heightForWidth(120));
    EXPECT_LT(huge.firstScale(), 1.0);
    // An equal height at 120 and 2000 shows that a narrow width shrinks the text and adds no line.
    EXPECT_EQ(huge.heightForWidth(120), huge.heightForWidth(2000)) << "one line at any width";
    huge.resize(4000, 60);
    EXPECT_DOUBLE_EQ(huge.firstScale(), 1.0) << "never scaled up";

    MoneyTextOptions both { .minor = 155000000,
        .currency = QStringLiteral("IQD"),
        .approxMinor = 101307,
        .approxCurrency = QStringLiteral("USD"),
        .size = MoneySize::title };
    MoneyText side(both, &en.root);
    side.resize(side.sizeHint());
    EXPECT_FALSE(side.secondOnOwnLine());
    // At its size hint the widget holds both amounts side by side; at half that width the second
    // one has to move down.
    side.resize(side.sizeHint().width() / 2, 100);
    EXPECT_TRUE(side.secondOnOwnLine()) << "wraps only when too narrow";
    both.stacked = true;
    MoneyText stacked(both, &en.root);
    // 1000 pixels leave ample room for one line, so the second line here comes from the stacked
    // option.
    stacked.resize(1000, stacked.heightForWidth(1000));
    EXPECT_TRUE(stacked.secondOnOwnLine());

    auto* column = new QVBoxLayout(&en.root);
    column->addWidget(new MoneyText(both, &en.root));
    column->addWidget(new MoneyText(
        { .minor = 4500000, .currency = QStringLiteral("IQD"), .showSign = true, .tone = MoneyTone::positive },
        &en.root));
    en.root.resize(320, 160);
    tarlex::testing::saveScreenGrab(en.root, QStringLiteral("money_text"));
}

} // namespace

} // namespace money_text_test
