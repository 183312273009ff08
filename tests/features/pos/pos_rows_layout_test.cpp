/*
 * Checks the geometry of the product grid, the order of its products and the look of a tile, all
 * as plain calculations without a window. PosRowsLayout is given the measured row heights and a
 * fallback height for rows beyond them, and turns scroll offsets into rows and item indexes into
 * cells. tillSortedPages() then decides which product stands at which index, and tileCountText()
 * and tileColorsOf() decide what a tile shows.
 */
#include "features/pos/view/products/pos_rows_layout.h"
#include "features/pos/view/products/product_results.h"
#include "features/pos/view/products/product_tile.h"

#include "ui/tarlex_palette.h"

#include <gtest/gtest.h>

namespace pos_rows_layout_test {

namespace {

using namespace tarlex;
using namespace tarlex::pos;

// Three columns over 316 wide: tiles of 100 with gaps of 8; rows of 50, 90 and 50.
PosRowsLayout sample(bool mirrored = false)
{
    // The width follows from (316 - 2 * 8) / 3 = 100. The 90 after the list is the height assumed
    // for rows past the third.
    return PosRowsLayout(3, 316, { 50, 90, 50 }, 90, mirrored);
}

TEST(PosRowsLayout, RowStartsAndLookups)
{
    const PosRowsLayout l = sample();
    EXPECT_DOUBLE_EQ(l.tileWidth(), 100);
    EXPECT_DOUBLE_EQ(l.stride(), 108);
    // A row starts after the heights and gaps before it: 50 + 8 = 58, then 58 + 90 + 8 = 156, then
    // 156 + 50 + 8 = 214. Beyond that each row adds the fallback 90 + 8 = 98.
    struct StartCase {
        int64_t row;
        double start;
    } starts[] = { { 0, 0 }, { 1, 58 }, { 2, 156 }, { 3, 214 }, { 5, 214 + 2 * 98 } };
    for (const StartCase& c : starts) {
        SCOPED_TRACE(c.row);
        EXPECT_DOUBLE_EQ(l.start(c.row), c.start);
    }
    // At offset 53 the first row has ended at 50 and the second starts at 58, so the minimum index
    // is already 3 while the maximum is still 2. An offset above the top counts as row 0. Offset
    // 313 lies just past 214 + 98 = 312, where row 4 begins with index 12.
    struct RowCase {
        const char* name;
        double offset;
        int64_t row;
        int64_t minIndex;
        int64_t maxIndex;
    } rows[] = {
        { "above the top", -5, 0, 0, 2 },
        { "inside the first row", 10, 0, 0, 2 },
        { "in the gap after the first row", 53, 0, 3, 2 },
        { "at the second row's start", 58, 1, 3, 5 },
        { "inside the tall row", 140, 1, 3, 5 },
        { "last known row", 160, 2, 6, 8 },
        { "past the known rows", 214 + 98 + 1, 4, 12, 14 },
    };
    for (const RowCase& c : rows) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(l.rowAt(c.offset), c.row);
        EXPECT_EQ(l.minIndexFor(c.offset), c.minIndex);
        EXPECT_EQ(l.maxIndexFor(c.offset), c.maxIndex);
    }
    EXPECT_DOUBLE_EQ(l.extentFor(0), 0);
    // Seven items need three rows, and no gap is counted after the last one.
    EXPECT_DOUBLE_EQ(l.extentFor(7), 206) << "three rows: 156 + 50";
    EXPECT_DOUBLE_EQ(l.extentFor(10), 214 + 90) << "a fourth row past the known ones takes the fallback";
}

TEST(PosRowsLayout, CellsAndMirroredColumns)
{
    const PosRowsLayout l = sample();
    const PosRowsLayout r = sample(true);
    // A mirrored left edge is 316 - 100 - left, so 0 and 216 change places and the middle column
    // stays at 108. Index 9 is the first cell of row 3, which takes the fallback height.
    struct Case {
        int64_t index;
        double top;
        double left;
        double mirroredLeft;
        double height;
    } cases[] = { { 0, 0, 0, 216, 50 }, { 2, 0, 216, 0, 50 }, { 4, 58, 108, 108, 90 }, { 9, 214, 0, 216, 90 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_DOUBLE_EQ(l.cellOf(c.index).top, c.top);
        EXPECT_DOUBLE_EQ(l.cellOf(c.index).left, c.left);
        EXPECT_DOUBLE_EQ(r.cellOf(c.index).left, c.mirroredLeft);
        EXPECT_DOUBLE_EQ(l.cellOf(c.index).height, c.height);
        EXPECT_DOUBLE_EQ(l.cellOf(c.index).width, 100);
    }
    // Too narrow for its gaps: tiles never get a negative width.
    EXPECT_DOUBLE_EQ(PosRowsLayout(4, 10, {}, 50, false).tileWidth(), 0);
    // With no measured rows the fallback alone counts: the stride is 50 + 8 = 58, so row 2 starts
    // at 116 and holds offset 120.
    EXPECT_EQ(PosRowsLayout(3, 300, {}, 50, false).rowAt(120), 2);
}

PosProduct named(const char* id, const char* en)
{
    PosProduct p;
    p.id = QString::fromLatin1(id);
    p.nameI18n = LocalizedText { { QStringLiteral("en"), QString::fromUtf8(en) } };
    return p;
}

TEST(TillSortedPages, SortsWithinEachPageAndKeepsTheFirstOccurrence)
{
    // Sorting stays inside a page: apricot remains behind pear although it would come before
    // banana in one list. The second Apple is dropped, and Zucchini follows apricot because case
    // does not count.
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

TEST(ProductTile, CountTextAndColours)
{
    PosProduct piece = named("p", "Tea");
    PosProduct kilo = named("k", "Rice");
    kilo.unitKey = QStringLiteral("kg");
    PosProduct decimal = named("d", "Cloth");
    decimal.unitKey = QStringLiteral("u1");
    decimal.unitDecimal = true;
    // Quantities are thousandths. A piece product drops the fraction, so 2500 shows 2, while kg or
    // a unit marked decimal keeps it without trailing zeros.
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
    // Being in the cart raises the third value from 1 to 2 and, for a tinted tile, the first
    // colour's tint from 0.14 to 0.24. The fourth value depends on the tint alone and is absent
    // without one.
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

} // namespace pos_rows_layout_test
