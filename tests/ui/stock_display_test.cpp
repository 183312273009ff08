/*
 * Checks how stock amounts and stock levels appear on screen: the number and unit of StockAmount,
 * and the tone, label and icon of StockBadge. The tests build a Speaking, which gives its root
 * widget a language and a light theme, and create the controls under that root. Expected colours
 * and weights are read from the same root's theme, while the English wording is spelled out in
 * tables of cases. One test reads label positions instead, to see on which side the number stands
 * in each direction.
 */
#include "ui/controls/stock_display.h"

#include "l10n/app_locale.h"
#include "l10n/l10n.h"
#include "ui/controls/ltr_text.h"
#include "ui/theme_scope.h"

#include <QLabel>

#include <gtest/gtest.h>

namespace stock_display_test {

namespace {

using namespace tarlex;
using namespace tarlex::ui;

// A root widget with the localizations and the light theme of one language tag. Controls get their
// wording and colours through this root, so it must exist before them and outlive them.
struct Speaking {
    explicit Speaking(const char* tag)
    {
        const AppLocale locale = AppLocale::fromTag(QString::fromLatin1(tag));
        new LocalizationScope(lookupAppLocalizations(locale), &root);
        applyTheme(root, TarlexTheme::forLocale(TarlexSurface::light, locale));
    }
    // Tests put controls on the stack as children of root. They are declared after it and so
    // destroyed first, which takes them off its child list; in the reverse order root would delete
    // objects it does not own.
    QWidget root;
};

TEST(StockDisplay, AmountTakesTheLevelsColourAndTheUnitsShortName)
{
    Speaking en("en");
    const TarlexPalette& palette = paletteOf(&en.root);
    const QColor body = themeOf(&en.root).text().bodyMedium.color;
    // A text style may carry no colour, which shows as an invalid QColor; the expected colour is
    // then the palette's foreground.
    const QColor own = body.isValid() ? body : palette.foreground;
    const int bodyWeight = themeOf(&en.root).text().bodyMedium.weight;
    // The store unit's name has spaces around it, and the amount has to show it trimmed, as
    // "Roll".
    const UnitText units({ StoreUnitRef { .id = QStringLiteral("u-roll"),
        .builtinKey = std::nullopt,
        .name = QStringLiteral("  Roll "),
        .allowsDecimal = true,
        .isActive = true,
        .createdAt = std::nullopt } });
    struct Case {
        const char* name;
        QString unit;
        // Thousandths of a unit: 12000 is 12 pieces and 2345 is 2.345 rolls. Pieces show no
        // decimals, so 1500 appears as 2.
        int64_t milli;
        std::optional<StockLevel> level;
        QString number;
        QString unitText;
        QColor colour;
        int weight;
    } cases[] = {
        { "pieces, no level: the style's own", QStringLiteral("piece"), 1500, std::nullopt, QStringLiteral("2"),
            QStringLiteral("pcs"), own, bodyWeight },
        { "empty is danger", QStringLiteral("piece"), 0, StockLevel::empty, QStringLiteral("0"), QStringLiteral("pcs"),
            palette.danger, 600 },
        { "low is a warning", QStringLiteral("piece"), 12000, StockLevel::low, QStringLiteral("12"),
            QStringLiteral("pcs"), palette.warning, 600 },
        { "a decimal unit of the store", QStringLiteral("u-roll"), 2345, StockLevel::ok, QStringLiteral("2.345"),
            QStringLiteral("Roll"), own, bodyWeight },
        { "grouping", QStringLiteral("piece"), 1234000, StockLevel::ok, QStringLiteral("1,234"), QStringLiteral("pcs"),
            own, bodyWeight },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StockAmount amount({ .unitKey = c.unit, .milli = c.milli, .level = c.level }, units, &en.root);
        EXPECT_EQ(amount.numberLabel()->accessibleName(), c.number);
        EXPECT_EQ(amount.unitLabel()->text(), c.unitText);
        EXPECT_EQ(amount.unitLabel()->textFormat(), Qt::PlainText);
        EXPECT_EQ(amount.numberLabel()->palette().color(QPalette::WindowText), c.colour);
        EXPECT_EQ(amount.numberLabel()->font().weight(), QFont::Weight(c.weight));
        EXPECT_EQ(amount.unitLabel()->palette().color(QPalette::WindowText), palette.mutedForeground);
        EXPECT_EQ(amount.unitLabel()->font().pixelSize(), 14);
    }
    // A given style sets the number's size; the unit is 2 smaller.
    TarlexTextStyle big;
    big.size = 20;
    StockAmount sized({ .unitKey = QStringLiteral("piece"), .milli = 1000, .style = big }, units, &en.root);
    EXPECT_EQ(sized.unitLabel()->font().pixelSize(), 18);

    // Arabic digits stay ASCII in the system's number profile; the unit is the Arabic one.
    Speaking ar("ar");
    StockAmount arabic({ .unitKey = QStringLiteral("piece"), .milli = 3000 }, units, &ar.root);
    // The formatter supplies the expected text, so this pins the language and unit handed to it
    // rather than the digits themselves.
    EXPECT_EQ(arabic.numberLabel()->accessibleName(),
        formatStockMilli(QStringLiteral("ar"), units.def(QStringLiteral("piece")), 3000));
    EXPECT_NE(arabic.unitLabel()->text(), QStringLiteral("pcs"));
}

TEST(StockDisplay, TheNumberStandsOnTheLinesStartSideAndTheUnitFollowsIt)
{
    // Read right to left, "40 pieces" starts with its number: the number is on the right.
    const UnitText units;
    for (const Qt::LayoutDirection direction : { Qt::LeftToRight, Qt::RightToLeft }) {
        Speaking speaking(direction == Qt::RightToLeft ? "ar" : "en");
        speaking.root.setLayoutDirection(direction);
        // Owned by root through its parent, so it goes when speaking leaves the iteration.
        auto* amount = new StockAmount({ .unitKey = QStringLiteral("piece"), .milli = 40000 }, units, &speaking.root);
        // Nothing is shown here, so the control is sized by hand before the positions of its
        // labels are read.
        amount->adjustSize();
        const int number = amount->numberLabel()->geometry().center().x();
        const int unit = amount->unitLabel()->geometry().center().x();
        if (direction == Qt::RightToLeft)
            EXPECT_GT(number, unit);
        else
            EXPECT_LT(number, unit);
    }
}

TEST(StockDisplay, BadgeToneLabelAndIconPerLevel)
{
    Speaking en("en");
    struct Case {
        StockLevel level;
        StatusTone tone;
        const char* label;
        // Zero stands for a badge without an icon; of these levels only inactive has one.
        char32_t icon;
    } cases[] = {
        { StockLevel::inactive, StatusTone::pending, "Hidden", char32_t(0xE0BB) },
        { StockLevel::untracked, StatusTone::pending, "Not counted", 0 },
        { StockLevel::empty, StatusTone::danger, "Empty", 0 },
        { StockLevel::low, StatusTone::warn, "Low", 0 },
        { StockLevel::ok, StatusTone::ok, "In stock", 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(stockTone(c.level), c.tone);
        StockBadge badge(c.level, &en.root);
        EXPECT_EQ(badge.badge()->accessibleName(), QString::fromUtf8(c.label));
        EXPECT_EQ(badge.badge()->icon(), c.icon);
    }
    // Without an icon the badge is narrower by the icon and its gap.
    const StatusBadge with(StatusTone::ok, QStringLiteral("In stock"), std::nullopt, &en.root);
    const StatusBadge without(StatusTone::ok, QStringLiteral("In stock"), char32_t(0), &en.root);
    // Tone and text are equal in both, so the other parts of the width cancel out.
    EXPECT_EQ(with.sizeHint().width() - without.sizeHint().width(), 18);
}

} // namespace

} // namespace stock_display_test
