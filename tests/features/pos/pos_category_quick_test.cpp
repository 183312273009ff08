/*
 * Checks how the till shows and reports categories and quickly sold products: sizing, colours,
 * wrapping, taps and prices. Plain functions such as categoryBarSizes, categoryTapResult and
 * categoryChipColors are tested with tables of expected values, then the same numbers are looked
 * for in real widgets. Widget tests build a TillWindow, parent the bar or strip to its root, show
 * it and drain events before measuring, because geometry is settled only once layout has run. The
 * fixtures categories() and colours() are shared by several tests, so their order, name lengths
 * and missing colour are part of what those tests expect.
 */
#include "features/pos/view/products/category_bar.h"
#include "features/pos/view/products/product_tile.h"
#include "features/pos/view/products/quick_strip.h"
#include "features/pos/view/products/substitutes_sheet.h"
#include "pos_cart_support.h"
#include "support/event_loop.h"
#include "support/screen_grab.h"
#include "ui/catalogue.h"

#include "ui/tarlex_palette.h"

#include <QScrollArea>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace pos_category_quick_test {

namespace {

using namespace tarlex;
using namespace tarlex::pos;

// Ids go through Latin-1 and so must stay plain ASCII, while names are decoded as UTF-8 because
// the Arabic literals need it.
CategoryRow category(const char* id, const char* en, const char* ar)
{
    CategoryRow row {};
    row.id = QString::fromLatin1(id);
    row.nameI18n = LocalizedText { { QStringLiteral("en"), QString::fromUtf8(en) },
        { QStringLiteral("ar"), QString::fromUtf8(ar) } };
    return row;
}

// Order matters to the tests. The bars put an "All" entry first, so c1 ends up at chip index 1 and
// the long c3 name at index 3, where the wrapping checks look for it. Shortening that name would
// break the line counts.
std::vector<CategoryRow> categories()
{
    return { category("c1", "Drinks", "مشروبات"), category("c2", "Bakery", "مخبوزات"),
        category("c3", "Household cleaning supplies and paper goods for the whole family",
            "مواد التنظيف المنزلية والمنتجات الورقية لجميع أفراد العائلة الكريمة"),
        category("c4", "Dairy", "ألبان") };
}

// A category without a colour is expressed by leaving its key out of the map; c3 then arrives as
// an empty optional, which is what items[3] is checked for.
QHash<QString, QColor> colours()
{
    // Drinks light (dark text), Bakery dark (white text), the long one without a colour.
    return { { QStringLiteral("c1"), QColor(0xFD, 0xE0, 0x47) }, { QStringLiteral("c2"), QColor(0x1E, 0x3A, 0x8A) },
        { QStringLiteral("c4"), QColor(0x10, 0xB9, 0x81) } };
}

TEST(CategoryBar, SizesItemsAndTaps)
{
    // The expected sizes are filled in by position, so a reordering of the fields of
    // CategoryBarSizes would silently move these numbers to other fields.
    struct SizeCase {
        int step;
        CategoryBarSizes sizes;
    } sizeCases[] = { { 1, { 40, 48, 112, 13, 6 } }, { 2, { 48, 48, 144, 15, 8 } }, { 3, { 56, 56, 176, 17, 12 } } };
    for (const SizeCase& c : sizeCases) {
        SCOPED_TRACE(c.step);
        const CategoryBarSizes s = categoryBarSizes(c.step);
        EXPECT_EQ(s.chipHeight, c.sizes.chipHeight);
        EXPECT_EQ(s.topBarHeight, c.sizes.topBarHeight);
        EXPECT_EQ(s.sideBarWidth, c.sizes.sideBarWidth);
        EXPECT_EQ(s.fontSize, c.sizes.fontSize);
        EXPECT_EQ(s.dotDiameter, c.sizes.dotDiameter);
    }

    // Four rows give five items, since the "All" entry with neither id nor colour is put in front.
    // The last argument picks the name's language, so c1 is labelled with its Arabic name.
    const std::vector<CategoryItem> items
        = categoryItemsOf(QStringLiteral("All"), categories(), colours(), QStringLiteral("ar"));
    // An ASSERT, because the lines below index into the vector and must not run on a shorter one.
    ASSERT_EQ(items.size(), 5u);
    EXPECT_FALSE(items[0].id.has_value());
    EXPECT_FALSE(items[0].color.has_value());
    EXPECT_EQ(items[1].label, QString::fromUtf8("مشروبات"));
    EXPECT_FALSE(items[3].color.has_value());

    const std::optional<QString> c1 = QStringLiteral("c1");
    const std::optional<QString> c2 = QStringLiteral("c2");
    // The first argument is the tapped category and the second the current selection. An empty
    // optional stands for "all", so tapping c1 while c1 is selected clears the filter, and tapping
    // "All" gives the same result.
    EXPECT_EQ(categoryTapResult(c1, c1), std::nullopt) << "the selected category goes back to all";
    EXPECT_EQ(categoryTapResult(c2, c1), c2);
    EXPECT_EQ(categoryTapResult(std::nullopt, c1), std::nullopt);
    EXPECT_EQ(categoryTapResult(c1, std::nullopt), c1);
}

// A selected, tinted chip is filled with the category's colour, so its label must switch between
// dark and white to stay readable. Without tint the selected chip takes the primary colour, and
// the category shows only as a dot with a ring. A chip without a category colour never gets a dot
// here, whatever the tint.
TEST(CategoryBar, ChipColoursFollowSelectionTintAndLuminance)
{
    const ui::TarlexPalette& p = ui::TarlexPalette::pos();
    const QColor light(0xFD, 0xE0, 0x47);
    const QColor dark(0x1E, 0x3A, 0x8A);
    struct Case {
        const char* name;
        bool selected;
        bool tint;
        std::optional<QColor> color;
        QColor fill;
        QColor label;
        bool dot;
        bool ring;
    } cases[] = {
        { "selected, tinted, light colour", true, true, light, light, QColor(0x02, 0x06, 0x17), false, false },
        { "selected, tinted, dark colour", true, true, dark, dark, Qt::white, false, false },
        { "selected, untinted keeps a ringed dot", true, false, dark, p.primary, p.primaryForeground, true, true },
        { "unselected, tinted", false, true, dark, ui::blendOver(ui::withAlpha(dark, 0.14), p.card), p.foreground, true,
            false },
        { "unselected, untinted shows only its dot", false, false, dark, p.card, p.foreground, true, false },
        { "no colour, tint on", false, true, std::nullopt, p.card, p.foreground, false, false },
        { "no colour, tint off", false, false, std::nullopt, p.card, p.foreground, false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first five arguments are all palette colours, so two of them swapped would still
        // compile; keep the order when the signature changes.
        const CategoryChipColors colors = categoryChipColors(
            p.card, p.primary, p.primaryForeground, p.border, p.foreground, c.selected, c.tint, c.color);
        EXPECT_EQ(colors.fill, c.fill);
        EXPECT_EQ(colors.label, c.label);
        EXPECT_EQ(colors.dot, c.dot);
        EXPECT_EQ(colors.dotRing, c.ring);
    }
}

TEST(CategoryBar, BarsSelectAndWrap)
{
    tarlex::pos::testing::TillWindow till("en", true, QSize(900, 400));
    // The callback captures this vector by reference, so the clicks must happen while it is in
    // scope.
    std::vector<std::optional<QString>> chosen;
    CategoryBarOptions options { categories(), QStringLiteral("c2"),
        [&](const std::optional<QString>& id) { chosen.push_back(id); }, 1, true, colours() };
    // The window's root is the parent and deletes the bar with its other children, so the test has
    // no delete of its own.
    auto* bar = new CategoryBar(options, &till.root);
    EXPECT_EQ(bar->height(), 48);
    ASSERT_EQ(bar->chips().size(), 5u);
    EXPECT_FALSE(bar->chips()[0]->selected());
    EXPECT_TRUE(bar->chips()[2]->selected());
    // Chip 2 is the selected c2, so clicking it reports an empty optional. Chip 1 reports c1, and
    // chip 0, the "All" entry, reports an empty optional again. The first and third answers are
    // equal but come from different rules.
    bar->chips()[2]->click();
    bar->chips()[1]->click();
    bar->chips()[0]->click();
    ASSERT_EQ(chosen.size(), 3u);
    EXPECT_EQ(chosen[0], std::nullopt);
    EXPECT_EQ(chosen[1], QStringLiteral("c1"));
    EXPECT_EQ(chosen[2], std::nullopt);
    till.root.show();
    // Nothing lays the bar out inside the root, so it gets its width by hand; events are then
    // drained before chip rectangles and line counts are read.
    bar->resize(900, bar->height());
    tarlex::test::drainEvents();
    EXPECT_EQ(bar->chips()[1]->chipRect().height(), 40);
    EXPECT_EQ(bar->chips()[3]->lineCount(), 2) << "a long name takes two lines in the top bar";

    // Only the size step changes. Step 3 must give the 56 high top bar here and the 176 wide side
    // bar below, matching the size table in the first test.
    options.catStep = 3;
    auto* big = new CategoryBar(options, &till.root);
    EXPECT_EQ(big->height(), 56);

    auto* side = new CategorySideBar(options, &till.root);
    EXPECT_EQ(side->width(), 176);
    side->resize(176, 400);
    side->show();
    tarlex::test::drainEvents();
    EXPECT_EQ(side->chips()[3]->lineCount(), 4) << "the side bar cuts after four lines";
    // A lower bound rather than an exact height, as a side tile may be taller than the chip height
    // of its step.
    EXPECT_GE(side->chips()[1]->height(), 56);
}

TEST(CategoryBar, ASideTileKeepsALongWordWhole)
{
    tarlex::pos::testing::TillWindow till("en", true, QSize(900, 600));
    // German names of the seeded categories, each one word wider than a side tile's label.
    const std::vector<CategoryRow> rows { category("c1", "Lebensmittel", "Lebensmittel"),
        category("c2", "Milchprodukte", "Milchprodukte"), category("c3", "Reinigungsmittel und Papierwaren", "-") };
    // The German words sit in the English slot because the window runs in English; that is the
    // name the tiles will show.
    CategoryBarOptions options { rows, std::nullopt, [](const std::optional<QString>&) {}, 1, true, {} };
    auto* side = new CategorySideBar(options, &till.root);
    // The width is the one the bar chose for step 1, and only the height is set. Widening it would
    // give the long words room and defeat the test.
    side->resize(side->width(), 600);
    till.root.show();
    side->show();
    tarlex::test::drainEvents();
    ASSERT_EQ(side->chips().size(), 4u);
    EXPECT_EQ(side->chips()[1]->lineCount(), 1) << "one word is never broken in the middle";
    EXPECT_EQ(side->chips()[2]->lineCount(), 1);
    EXPECT_GE(side->chips()[3]->lineCount(), 2) << "several words still wrap between them";
}

TEST(CategoryBar, GrabsInEnglishAndArabic)
{
    struct Case {
        const char* language;
        bool dark;
        bool tint;
        const char* name;
    } cases[] = { { "en", true, true, "pos-category-bar-en-dark-tint" },
        { "en", false, false, "pos-category-bar-en-light" }, { "ar", true, true, "pos-category-bar-ar-dark-tint" },
        { "ar", false, true, "pos-category-bar-ar-light-tint" } };
    // Each case gets a fresh window, since language and theme are given to its constructor.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tarlex::pos::testing::TillWindow till(c.language, c.dark, QSize(900, 320));
        auto* row = new QHBoxLayout(&till.root);
        // The empty callback is enough because nothing is clicked in this test.
        CategoryBarOptions options { categories(), QStringLiteral("c1"), {}, 2, c.tint, colours() };
        row->addWidget(new CategorySideBar(options, &till.root));
        auto* column = new QVBoxLayout();
        column->addWidget(new CategoryBar(options, &till.root));
        // The stretch takes the spare height, which keeps the top bar at the upper edge instead of
        // centring it in the column.
        column->addStretch(1);
        row->addLayout(column, 1);
        till.root.show();
        tarlex::test::drainEvents();
        // Only a non-empty result from the grab is required; the pixels are not compared with a
        // reference.
        EXPECT_FALSE(tarlex::testing::saveScreenGrab(till.root, QString::fromLatin1(c.name)).isEmpty());
    }
}

TEST(CategoryBar, InANarrowBarEveryLabelThatFitsStaysOnOneLine)
{
    for (const char* language : { "ar", "en" }) {
        SCOPED_TRACE(language);
        tarlex::pos::testing::TillWindow till(language, false, QSize(300, 120));
        auto* column = new QVBoxLayout(&till.root);
        // Without margins the bar gets the full 300 pixels, too few for five chips at their
        // natural width, so the scrolling check below has something to measure.
        column->setContentsMargins(0, 0, 0, 0);
        CategoryBarOptions options { categories(), std::nullopt, {}, 2, true, colours() };
        auto* bar = new CategoryBar(options, &till.root);
        column->addWidget(bar);
        column->addStretch(1);
        till.root.show();
        tarlex::test::drainEvents();
        EXPECT_GT(bar->widget()->width(), bar->viewport()->width()) << "the chips scroll rather than shrink";
        for (CategoryChip* chip : bar->chips()) {
            SCOPED_TRACE(chip->item().label.toStdString());
            // Measured independently of the chip: the label as one shaped run.
            const double shaped = QFontMetricsF(chip->labelFont()).horizontalAdvance(chip->item().label);
            // At step 2 the dot is 8 wide, so a chip with a dot has to reserve 8 + 8 = 16 pixels
            // besides its label.
            const int dot = chip->colors().dot ? categoryBarSizes(2).dotDiameter + 8 : 0;
            EXPECT_GE(chip->oneLineWidth(), shaped);
            // Labels wider than 180 on one line are allowed to wrap and are left out of the
            // single-line checks.
            if (chip->oneLineWidth() > 180)
                continue;
            EXPECT_EQ(chip->lineCount(), 1);
            // A label measuring 60 on a chip with a dot needs at least 60 + 32 + 16 = 108 pixels.
            // Falling below this would squeeze the text, so the scroll area must not shrink the
            // chip.
            EXPECT_GE(chip->width(), shaped + 32 + dot);
            EXPECT_GE(chip->width(), chip->sizeHint().width());
        }
        EXPECT_EQ(bar->chips()[3]->lineCount(), 2) << "a name longer than a chip takes two lines";
        if (QByteArray(language) == "ar") {
            EXPECT_FALSE(
                tarlex::testing::saveScreenGrab(till.root, QStringLiteral("pos-category-bar-ar-narrow")).isEmpty());
        }
    }
}

// Prices are in minor units. For the dinar these tests use, that is the whole amount: 12500 is
// shown as 12,500.
PosProduct quickProduct(const char* id, const char* en, const char* ar, int64_t price)
{
    PosProduct p;
    p.id = QString::fromLatin1(id);
    p.nameI18n = LocalizedText { { QStringLiteral("en"), QString::fromUtf8(en) },
        { QStringLiteral("ar"), QString::fromUtf8(ar) } };
    p.priceMinor = price;
    return p;
}

TEST(QuickStrip, ChipsFollowTheLanguageAndStayNarrow)
{
    const std::vector<PosProduct> products { quickProduct("p1", "Tea", "شاي", 750),
        quickProduct("p2", "Extra large family pack of assorted chocolate biscuits with hazelnut cream",
            "علبة عائلية كبيرة جدا من البسكويت بالشوكولاتة وكريمة البندق", 12500) };
    for (const char* language : { "en", "ar" }) {
        SCOPED_TRACE(language);
        tarlex::pos::testing::TillWindow till(language, true, QSize(700, 120));
        std::vector<QString> tapped;
        auto* strip = new QuickStrip(
            products, QStringLiteral("IQD"), [&](const PosProduct& p) { tapped.push_back(p.id); }, &till.root);
        // No layout manages the strip, so its geometry is set directly from its own fixed height.
        strip->setGeometry(0, 0, 700, QuickStrip::kHeight);
        EXPECT_EQ(strip->height(), 80);
        EXPECT_EQ(strip->objectName(), QStringLiteral("pos-quick-strip"));
        // Chips are found by object name, "pos-quick-" followed by the product id; a change to
        // that pattern makes these lookups return null.
        auto* tea = strip->findChild<QuickChip*>(QStringLiteral("pos-quick-p1"));
        auto* pack = strip->findChild<QuickChip*>(QStringLiteral("pos-quick-p2"));
        ASSERT_NE(tea, nullptr);
        ASSERT_NE(pack, nullptr);
        EXPECT_EQ(tea->name(), QString::fromUtf8(QByteArray(language) == "ar" ? "شاي" : "Tea"));
        // The long name would need far more room, so this shows that the chip's width is capped at
        // 220.
        EXPECT_LE(pack->sizeHint().width(), 220);
        EXPECT_GE(tea->sizeHint().height(), 44);
        if (QByteArray(language) == "en") {
            EXPECT_TRUE(pack->priceText().contains(QStringLiteral("12,500")));
        }
        // click() fires without the window being shown, so the tap is checked before any drawing
        // takes place.
        pack->click();
        ASSERT_EQ(tapped.size(), 1u);
        EXPECT_EQ(tapped[0], QStringLiteral("p2"));
        till.root.show();
        tarlex::test::drainEvents();
        EXPECT_FALSE(tarlex::testing::saveScreenGrab(
            till.root, QStringLiteral("pos-quick-strip-") + QString::fromLatin1(language))
                         .isEmpty());
    }
}

// A product on offer costs its offer price wherever the till shows it: the strip of best
// sellers, the tile and the substitutes, as in the cart.
TEST(QuickStrip, AChipShowsTheOfferPriceLikeTheTile)
{
    PosProduct onOffer = quickProduct("p1", "Juice", "عصير", 2250);
    const int64_t now = 5000;
    // At time 5000 the first offer, starting at 1000, applies with 1800, while the cheaper one
    // starting at 9000 does not count yet. At 500 neither has started, so the normal 2250 stands.
    onOffer.pieceOffers = { PromoOffer { QStringLiteral("promo"), 1000, std::nullopt, 1800 },
        PromoOffer { QStringLiteral("later"), 9000, std::nullopt, 900 } };
    tarlex::pos::testing::TillWindow till("en", true, QSize(700, 120));
    // The clock is passed in, so the result does not depend on the real time; the tile below gets
    // the same moment and must agree with the chip.
    auto* strip = new QuickStrip({ onOffer }, QStringLiteral("IQD"), {}, &till.root, [now] { return now; });
    auto* chip = strip->findChild<QuickChip*>(QStringLiteral("pos-quick-p1"));
    ASSERT_NE(chip, nullptr);
    EXPECT_TRUE(chip->priceText().contains(QStringLiteral("1,800"))) << chip->priceText().toStdString();
    const TilePrice tile = tilePriceOf(ui::catalogueOf(&till.root), onOffer, true, [now] { return now; });
    EXPECT_EQ(tile.amount, 1800);
    EXPECT_TRUE(tile.offer);
    EXPECT_EQ(substitutePriceMinor(onOffer, now), 1800);
    EXPECT_EQ(substitutePriceMinor(onOffer, 500), 2250) << "before the offer starts";
}

} // namespace

} // namespace pos_category_quick_test
