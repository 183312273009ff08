/*
 * Checks the rules for selling and stocking a product at up to three levels: pack, mid and base.
 * Raw JSON values are first cleaned into Levels, and the later functions work from those sizes:
 * sale unit choices, pack prices, stock splits, unit conversion and switching a cart line.
 * Quantities are integers in thousandths, so 30000 is thirty pieces. Input that breaks a rule
 * yields a default, an empty optional or unchanged lines.
 */
#include "core/catalog/pack.h"

#include <gtest/gtest.h>

#include <limits>

namespace tarlex {
namespace pack_test {
namespace {

using json = nlohmann::ordered_json;

const UnitDef piece { QStringLiteral("piece"), UnitKind::builtin, false, std::nullopt, std::nullopt };
const UnitDef kilogram { QStringLiteral("kg"), UnitKind::builtin, true, QStringLiteral("kg"), std::nullopt };

TEST(Pack, SizesAreWholeNumbersInRange)
{
    struct Case {
        json value;
        bool pack;
        bool line;
    };
    // A pack holds 2 to 10000 pieces; a line may also have size 1, meaning the base unit. The JSON
    // type matters less than the value: 24.0 passes as a whole number, but the text "24" and true
    // do not.
    const Case cases[] = {
        { 1, false, true },
        { 2, true, true },
        { 10000, true, true },
        { 10001, false, false },
        { 24.0, true, true },
        { 24.5, false, false },
        { "24", false, false },
        { nullptr, false, false },
        { std::numeric_limits<double>::infinity(), false, false },
        { true, false, false },
        { 0, false, false },
        { -2, false, false },
    };
    for (const Case& c : cases) {
        // JSON has no infinity, so that row is dumped as null and its trace reads like the nullptr
        // row.
        SCOPED_TRACE(c.value.dump());
        EXPECT_EQ(validPackQty(c.value), c.pack);
        EXPECT_EQ(validLinePackQty(c.value), c.line);
    }
    EXPECT_EQ(linePackQty(12.0), 12);
    // A size that is not valid falls back to 1, so the line counts single pieces.
    EXPECT_EQ(linePackQty("12"), 1);
}

TEST(Pack, StoredLevelsAreCleaned)
{
    EXPECT_EQ(storedLevels(nullptr, "carton", 24).pack, (Pack { 24, QStringLiteral("carton"), std::nullopt }));
    EXPECT_EQ(storedLevels(nullptr, "crate", 24).pack->nameKey, QStringLiteral("carton"));
    // A custom name needs a label. A blank one turns the level into a carton, and in the next
    // expectation a label given with a built-in name is dropped.
    EXPECT_EQ(storedLevels("   ", "custom", 24).pack, (Pack { 24, QStringLiteral("carton"), std::nullopt }));
    EXPECT_EQ(storedLevels("Kiste", "box", 24).pack->label, std::nullopt);

    // A custom label keeps its first 40 code points, trimmed; code points, not code units.
    const QString longLabel = QStringLiteral(" ") + QString(39, u'a') + QStringLiteral(" ") + QString(10, u'b');
    // The trim has to follow the cut: without the leading space, the first 40 code points are 39
    // letters and a space.
    EXPECT_EQ(storedLevels(longLabel.toStdString(), "custom", 24).pack->label, QString(39, u'a'));
    QString emoji;
    for (int i = 0; i < 50; ++i) {
        emoji += QString::fromUcs4(U"\U0001F4E6");
    }
    // Each emoji takes two UTF-16 code units, so 40 code points have size 80.
    EXPECT_EQ(storedLevels(emoji.toStdString(), "custom", 24).pack->label->size(), 80);

    struct MidCase {
        json mid;
        bool kept;
    };
    // A mid level must be more than 1, smaller than the pack and divide it evenly. Of 24, 12 and 6
    // qualify; 5 leaves a remainder, and 24 and 48 are not smaller.
    const MidCase mids[] = { { 12, true }, { 6, true }, { 5, false }, { 24, false }, { 1, false }, { 48, false } };
    for (const MidCase& c : mids) {
        SCOPED_TRACE(c.mid.dump());
        EXPECT_EQ(storedLevels(nullptr, "carton", 24, c.mid, "box").mid.has_value(), c.kept);
    }
    // A pack of 1 is no pack, and without a pack the mid level goes too.
    EXPECT_EQ(storedLevels(nullptr, "carton", 1, 6, "box"), Levels {});
}

TEST(Pack, DecimalUnitsHaveNoLevels)
{
    // Here the first label, name and size end up as the mid level and the second as the pack, the
    // reverse of the order storedLevels takes. A unit with decimals, such as kg, loses both.
    EXPECT_EQ(normalizeLevels(nullptr, "box", 5, nullptr, "carton", 10, kilogram), Levels {});
    const Levels levels = normalizeLevels(nullptr, "box", 5, nullptr, "carton", 10, piece);
    EXPECT_EQ(levels.mid, (Pack { 5, QStringLiteral("box"), std::nullopt }));
    // Compares the exact text, so key order counts and a missing label must be written as null.
    EXPECT_EQ(levels.toJson().dump(),
        R"({"pack":{"qty":10,"nameKey":"carton","label":null},"mid":{"qty":5,"nameKey":"box","label":null}})");
}

TEST(Pack, SaleLevels)
{
    // The two flags say whether a pack and a mid level exist. Mid needs both: with no pack it
    // falls back to base even though its own flag is true. A value that is not text does the same.
    EXPECT_EQ(normalizeSaleUnit("mid", false, true), QStringLiteral("base"));
    EXPECT_EQ(normalizeSaleUnit("pack", true, false), QStringLiteral("pack"));
    EXPECT_EQ(normalizeSaleUnit("mid", true, true), QStringLiteral("mid"));
    EXPECT_EQ(normalizeSaleUnit(3, true, true), QStringLiteral("base"));

    const Levels levels = storedLevels(nullptr, "carton", 12, 6, "box");
    EXPECT_EQ(saleUnitChoices(levels),
        (std::vector<QString> { QStringLiteral("pack"), QStringLiteral("mid"), QStringLiteral("base") }));
    EXPECT_EQ(saleUnitChoices(Levels {}), std::vector<QString> { QStringLiteral("base") });
    EXPECT_EQ(lineLevel(levels, 1), QStringLiteral("base"));
    EXPECT_EQ(lineLevel(levels, 12), QStringLiteral("pack"));
    EXPECT_EQ(lineLevel(levels, 6), QStringLiteral("mid"));
    // A line size that matches no level, such as 4 against 12 and 6, has no answer rather than
    // base, which stands for size 1 alone.
    EXPECT_EQ(lineLevel(levels, 4), std::nullopt);
    EXPECT_EQ(lineLevel(levels, 0), std::nullopt);
}

TEST(Pack, StockAndPrices)
{
    EXPECT_EQ(stockMilliOf(2500, 12), 30000);
    // A pack size of 0 is treated as 1, so the amount passes through; perPieceMinor does likewise
    // below instead of dividing by zero.
    EXPECT_EQ(stockMilliOf(2500, 0), 2500);
    EXPECT_EQ(receivePacks(24, 1.5), 36000);
    // 1000 / 3 is 333.33, rounded to whole minor units.
    EXPECT_EQ(perPieceMinor(1000, 3), 333);
    EXPECT_EQ(perPieceMinor(1000, 0), 1000);

    const std::vector<PackStoredPrice> prices = {
        { QStringLiteral("IQD"), 250, 200, 0 },
        { QStringLiteral("USD"), 20, std::nullopt, 450 },
    };
    // A pack price of 0 means none was set, so the piece price is multiplied: 250 * 24 = 6000 and
    // 200 * 24 = 4800. USD has its own pack price of 450, which wins over 20 * 24 = 480, and its
    // missing third value stays missing.
    EXPECT_EQ(packPriceList(prices, 24),
        (std::vector<StoredPrice> {
            { QStringLiteral("IQD"), 6000, 4800 }, { QStringLiteral("USD"), 450, std::nullopt } }));

    // 30500 less one pack of 24000 leaves 6500; less one mid of 6000 leaves 500.
    EXPECT_EQ(levelStockSplit(30500, 24, 6), (StockSplit { 1, 1, 500 }));
    EXPECT_EQ(levelStockSplit(0, 24, 6), (StockSplit { 0, 0, 0 }));
    EXPECT_EQ(levelStockSplit(-1, 24, 6), std::nullopt);
    EXPECT_EQ(levelStockSplit(100, 1, std::nullopt), std::nullopt);
    // 5 does not divide 24, so the mid level is ignored: no mid, one pack and the whole 6500 as
    // the rest. This row also shows that the mid count comes first in the result.
    EXPECT_EQ(levelStockSplit(30500, 24, 5), (StockSplit { 0, 1, 6500 }));
}

TEST(Pack, UnitConversion)
{
    const Levels carton = storedLevels(nullptr, "carton", 24);
    const Levels box = storedLevels(nullptr, "box", 10);
    const Levels custom = storedLevels("Sack", "custom", 10);
    EXPECT_EQ(unitConversionFactor(QStringLiteral("box"), QStringLiteral("piece"), carton), 24);
    EXPECT_EQ(unitConversionFactor(QStringLiteral("pack"), QStringLiteral("piece"), box), 10);
    // The unit box stands for a pack named carton, but not for one with a custom name, whose size
    // says nothing about a box.
    EXPECT_EQ(unitConversionFactor(QStringLiteral("box"), QStringLiteral("piece"), custom), std::nullopt);
    EXPECT_EQ(unitConversionFactor(QStringLiteral("kg"), QStringLiteral("kg"), Levels {}), 1);
    const Levels cartonWithBox = storedLevels(nullptr, "carton", 24, 6, "box");
    // The smallbox unit maps to the mid level, so the factor is 6 and not the 24 of the pack.
    EXPECT_EQ(unitConversionFactor(QStringLiteral("smallbox"), QStringLiteral("piece"), cartonWithBox), 6);

    // The moves are differences, not new totals: 5000 * 12 = 60000, of which 5000 is already
    // there. A factor of 1 changes nothing and gives no moves.
    EXPECT_EQ(unitConversionMoves(5000, {}, 12), (std::vector<StockMove> { { 55000, std::nullopt } }));
    EXPECT_TRUE(unitConversionMoves(5000, { { QStringLiteral("l1"), 2000 } }, 1).empty());
    // Each lot grows by its own share and the undated rest takes what remains. With factor 3, l1
    // goes from 2000 to 6000, a move of 4000; the empty l2 gets none; the other 3000 become 9000,
    // a move of 6000. Together that is 5000 * 2.
    EXPECT_EQ(unitConversionMoves(5000, { { QStringLiteral("l1"), 2000 }, { QStringLiteral("l2"), 0 } }, 3),
        (std::vector<StockMove> { { 4000, QStringLiteral("l1") }, { 6000, std::nullopt } }));
    // Lots holding more than the stock: the undated move is negative.
    EXPECT_EQ(unitConversionMoves(1000, { { QStringLiteral("l1"), 2000 } }, 2),
        (std::vector<StockMove> { { 2000, QStringLiteral("l1") }, { -1000, std::nullopt } }));
}

TEST(Pack, SwitchLineUnit)
{
    const UnitLine pieces { QStringLiteral("a"), QStringLiteral("P"), 3000, 250, 50, 200, 1, std::nullopt,
        std::nullopt };
    const UnitLine packs { QStringLiteral("b"), QStringLiteral("P"), 1000, 2800, 0, 2400, 12, QStringLiteral("carton"),
        std::nullopt };
    const UnitLine other { QStringLiteral("c"), QStringLiteral("Q"), 1000, 100, 0, 0, 1, std::nullopt, std::nullopt };
    const UnitChoice toPack { 12, QStringLiteral("carton"), std::nullopt, 2800 };

    // Merge into the line already at that level.
    auto [mergedId, merged] = switchLineUnit({ pieces, packs, other }, QStringLiteral("a"), toPack);
    // The returned id names the line that survives. Quantities add up, 3000 + 1000, while price,
    // discount and cost stay those of the line merged into.
    EXPECT_EQ(mergedId, QStringLiteral("b"));
    UnitLine fourPacks = packs;
    fourPacks.quantityMilli = 4000;
    EXPECT_EQ(merged, (std::vector<UnitLine> { fourPacks, other }));

    // Switch in place: the quantity is not converted, the discount and cost are dropped.
    auto [switchedId, switched] = switchLineUnit({ pieces, other }, QStringLiteral("a"), toPack);
    EXPECT_EQ(switchedId, QStringLiteral("a"));
    EXPECT_EQ(switched[0],
        (UnitLine {
            QStringLiteral("a"), QStringLiteral("P"), 3000, 2800, 0, 0, 12, QStringLiteral("carton"), std::nullopt }));

    // Back to the base unit: no kind, no label.
    auto [baseId, base]
        = switchLineUnit({ packs }, QStringLiteral("b"), UnitChoice { 1, QStringLiteral("x"), {}, 250 });
    // Size 1 is the base unit, so the name "x" passed in the choice must not stick.
    EXPECT_EQ(base[0].packQty, 1);
    EXPECT_EQ(base[0].packNameKey, std::nullopt);

    // Nothing changes: a scanned-label line, the same level, an invalid size, no such line.
    UnitLine labelPriced = pieces;
    // Without a merge key the line keeps its unit, even for a choice that is valid.
    labelPriced.mergeKey.reset();
    EXPECT_EQ(
        switchLineUnit({ labelPriced }, QStringLiteral("a"), toPack).second, std::vector<UnitLine> { labelPriced });
    EXPECT_EQ(switchLineUnit({ packs }, QStringLiteral("b"), toPack).second, std::vector<UnitLine> { packs });
    EXPECT_EQ(switchLineUnit({ pieces }, QStringLiteral("a"), UnitChoice { 0, {}, {}, 0 }).second,
        std::vector<UnitLine> { pieces });
    // An unknown line id gives back no id, so a caller can tell this from a switch.
    EXPECT_EQ(switchLineUnit({ pieces }, QStringLiteral("zz"), toPack).first, std::nullopt);
}

} // namespace
} // namespace pack_test
} // namespace tarlex
