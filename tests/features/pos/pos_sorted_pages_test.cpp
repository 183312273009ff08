/*
 * Checks two helpers of the product grid: the order in which loaded pages are shown, and the count
 * text and colours of a tile. Both are called directly with hand-made products, so no widget is
 * created.
 */
#include "features/pos/view/products/product_results.h"
#include "features/pos/view/products/product_tile.h"

#include "ui/tarlex_palette.h"

#include <gtest/gtest.h>

namespace pos_sorted_pages_test {

namespace {

using namespace tarlex;
using namespace tarlex::pos;

// Leaves the unit fields at their defaults, which makes the product count in whole pieces.
PosProduct named(const char* id, const char* en)
{
    PosProduct p;
    p.id = QString::fromLatin1(id);
    p.nameI18n = LocalizedText { { QStringLiteral("en"), QString::fromUtf8(en) } };
    return p;
}

// Page one becomes Apple, banana, pear. Page two follows it unmerged, so apricot comes after pear,
// and its second "b" is dropped. Ignoring case matters on page two: by plain character codes
// Zucchini would precede apricot.
TEST(TillSortedPages, SortsWithinEachPageAndKeepsTheFirstOccurrence)
{
    PosProductPages pages({ { named("a", "pear"), named("b", "Apple"), named("c", "banana") },
                              { named("d", "apricot"), named("b", "Apple"), named("e", "Zucchini") } },
        true, false);
    const std::vector<PosProduct> sorted = tillSortedPages(pages, QStringLiteral("en"));
    std::vector<QString> ids;
    for (const PosProduct& p : sorted)
        ids.push_back(p.id);
    EXPECT_EQ(ids,
        (std::vector<QString> {
            QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("a"), QStringLiteral("d"), QStringLiteral("e") }));
}

// Counts are in thousandths: 2500 is cut to "2" for pieces but shown as "2.5" for kg, and trailing
// zeros go, so 2000 kg-thousandths give "2".
TEST(ProductTile, CountTextAndColours)
{
    PosProduct piece = named("p", "Tea");
    PosProduct kilo = named("k", "Rice");
    kilo.unitKey = QStringLiteral("kg");
    PosProduct decimal = named("d", "Cloth");
    // Unlike kg, this unit key gets its decimals from the unitDecimal flag.
    decimal.unitKey = QStringLiteral("u1");
    decimal.unitDecimal = true;
    struct Case {
        const char* name;
        const PosProduct* product;
        int64_t milli;
        const char* text;
    } cases[] = { { "whole pieces", &piece, 3000, "3" }, { "pieces cut to the whole part", &piece, 2500, "2" },
        { "weighed", &kilo, 2500, "2.5" }, { "weighed whole", &kilo, 2000, "2" },
        { "decimal unit", &decimal, 1250, "1.25" } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(tileCountText(c.milli, *c.product), QString::fromLatin1(c.text));
    }

    const ui::TarlexPalette& p = ui::TarlexPalette::pos();
    const QColor tint(0x10, 0xB9, 0x81);
    // Being in the cart strengthens the first two colours and raises the width from 1 to 2; the
    // last colour depends on the tint alone.
    struct ColourCase {
        const char* name;
        std::optional<QColor> tint;
        bool inCart;
        TileColors colors;
    } colours[] = {
        { "plain", std::nullopt, false, { p.card, Qt::transparent, 1, std::nullopt } },
        { "plain in cart", std::nullopt, true, { p.tint(p.primary, 0.16), p.primary, 2, std::nullopt } },
        { "tinted", tint, false,
            { ui::blendOver(ui::withAlpha(tint, 0.14), p.card), ui::blendOver(ui::withAlpha(tint, 0.55), p.card), 1,
                ui::withAlpha(tint, 0.24) } },
        { "tinted in cart", tint, true,
            { ui::blendOver(ui::withAlpha(tint, 0.24), p.card), tint, 2, ui::withAlpha(tint, 0.24) } },
    };
    for (const ColourCase& c : colours) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(tileColorsOf(p, c.tint, c.inCart), c.colors);
    }
}

} // namespace

} // namespace pos_sorted_pages_test
