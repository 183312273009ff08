/*
 * Checks which price a product row lists, how its expiry mark and stock colour are chosen, what a
 * search text prefills, how stock and quantities are written out, and how shown names are folded.
 * Each group calls free functions with literal input and compares whole results, so a changed
 * field fails too. Stock amounts are integers in thousandths of the base unit. The stock text
 * tests share one piece unit and a helper that builds the expected isolated numbers.
 */
#include "core/catalog/list_logic.h"
#include "core/catalog/stock_text.h"

#include <gtest/gtest.h>

namespace tarlex {
namespace list_logic_stock_text_test {
namespace {

const QString IQD = QStringLiteral("IQD");
const QString USD = QStringLiteral("USD");

TEST(ListLogic, ListPrices)
{
    const RateContext rate { USD, IQD, 1'310'000'000 };
    const std::vector<StoredPrice> both = { { IQD, 1500, 1000 }, { USD, 200, std::nullopt } };
    const std::vector<StoredPrice> dollars = { { USD, 200, 0 } };
    EXPECT_EQ(listPriceOf(both, IQD, std::nullopt), (ListPrice { 1500, IQD }));
    // The rate does not convert anything: 200 USD comes back as 200 USD. It only decides whether a
    // price in another currency may stand in for the missing IQD one, as the next expectation
    // shows.
    EXPECT_EQ(listPriceOf(dollars, IQD, rate), (ListPrice { 200, USD }));
    EXPECT_EQ(listPriceOf(dollars, IQD, std::nullopt), std::nullopt);
    // With the last argument true the third stored value is listed instead of the second. It is 0
    // here, which counts as no price; for the IQD entry of both it gives 1000.
    EXPECT_EQ(listPriceOf(dollars, IQD, rate, true), std::nullopt);
    EXPECT_EQ(listPriceOf(both, IQD, std::nullopt, true), (ListPrice { 1000, IQD }));
    EXPECT_EQ(listPriceOf({}, IQD, rate), std::nullopt);
}

TEST(ListLogic, MarksStockKindsAndPrefills)
{
    EXPECT_EQ(rowMarkOf(std::nullopt, true), std::nullopt);
    EXPECT_EQ(rowMarkOf(std::nullopt, false), (RowMark { RowMarkKind::hidden, std::nullopt, false }));
    // The expired badge wins over the inactive flag, which alone would give hidden.
    EXPECT_EQ(rowMarkOf(ExpiryBadge { ExpiryBadgeKind::expired, std::nullopt }, false),
        (RowMark { RowMarkKind::expired, std::nullopt, false }));
    EXPECT_EQ(rowMarkOf(ExpiryBadge { ExpiryBadgeKind::week, 0 }, true), (RowMark { RowMarkKind::soon, 0, true }));
    EXPECT_EQ(rowMarkOf(ExpiryBadge { ExpiryBadgeKind::month, 20 }, true), (RowMark { RowMarkKind::soon, 20, false }));
    EXPECT_EQ(
        RowMark({ RowMarkKind::soon, 3, true }).toString(), QStringLiteral("RowMark(soon, days: 3, strong: true)"));

    struct Case {
        bool active;
        int64_t min;
        int64_t stock;
        bool tracked;
        RowStockKind kind;
    };
    // The rows fix the order of the rules. Untracked gives never; an inactive product is ok even
    // at -3000; stock of zero or less is empty even when the minimum is 0; only then does the
    // minimum count, and strictly: 4999 under 5000 is low, 5000 is ok.
    const Case cases[] = {
        { false, 0, 0, false, RowStockKind::never },
        { false, 5000, -3000, true, RowStockKind::ok },
        { true, 5000, 0, true, RowStockKind::empty },
        { true, 0, -1, true, RowStockKind::empty },
        { true, 5000, 4999, true, RowStockKind::low },
        { true, 5000, 5000, true, RowStockKind::ok },
        { true, 0, 1, true, RowStockKind::ok },
    };
    for (const Case& c : cases)
        EXPECT_EQ(rowStockOf(c.active, c.min, c.stock, c.tracked), c.kind);

    EXPECT_TRUE(looksLikeBarcode(QStringLiteral("  12345678  ")));
    EXPECT_FALSE(looksLikeBarcode(QStringLiteral("1234567")));
    EXPECT_FALSE(looksLikeBarcode(QStringLiteral("12345678a")));
    // Eight Arabic-Indic digits: the length would do, but only ASCII digits count.
    EXPECT_FALSE(looksLikeBarcode(QString::fromUtf16(u"\u0661\u0662\u0663\u0664\u0665\u0666\u0667\u0668")));
    EXPECT_EQ(createPrefillFor(QStringLiteral("   ")), std::nullopt);
    // Text that does not look like a barcode goes, trimmed, into the second field; a barcode goes
    // into the first. The other field stays empty.
    EXPECT_EQ(createPrefillFor(QStringLiteral(" Tea ")), (CreatePrefill { std::nullopt, QStringLiteral("Tea") }));
    EXPECT_EQ(createPrefillFor(QStringLiteral("4006381333931")),
        (CreatePrefill { QStringLiteral("4006381333931"), std::nullopt }));
}

const UnitDef piece = unitDef(QStringLiteral("piece"), {});
const QString LRI = QString(QChar(0x2066));
const QString PDI = QString(QChar(0x2069));

// Wraps a number in a left-to-right isolate and its closing mark, so that it keeps its own
// direction inside right-to-left text.
QString iso(const QString& s)
{
    return LRI + s + PDI;
}

TEST(StockTexts, NumbersAndLevelSplits)
{
    const UnitDef kilo = unitDef(QStringLiteral("kg"), {});
    EXPECT_EQ(formatStockMilli(QStringLiteral("en"), kilo, 2345), QStringLiteral("2.345"));
    // A piece shows no decimals, so 1.5 is rounded to 2. The optional last argument in the fourth
    // expectation lifts that limit to three digits.
    EXPECT_EQ(formatStockMilli(QStringLiteral("en"), piece, 1500), QStringLiteral("2"));
    EXPECT_EQ(formatStockMilli(QStringLiteral("de"), kilo, 1234500), QStringLiteral("1.234,5"));
    EXPECT_EQ(formatStockMilli(QStringLiteral("en"), piece, 1234, 3), QStringLiteral("1.234"));

    const LevelNames names { QStringLiteral("Carton"), QStringLiteral("Strip"), QStringLiteral("pcs") };
    Levels twelve;
    twelve.pack = Pack { 12, QStringLiteral("carton"), std::nullopt };
    Levels withMid;
    withMid.pack = Pack { 24, QStringLiteral("carton"), std::nullopt };
    withMid.mid = Pack { 6, QStringLiteral("strip"), std::nullopt };
    struct Case {
        const char* name;
        Levels levels;
        int64_t milli;
        std::optional<QString> text;
    };
    // Parts that come to zero are left out, except that zero stock still shows one part. With 24
    // per carton and 6 per strip, 31 pieces are 1 carton, then 7 left, so 1 strip and 1 piece. The
    // last row is 18,000 pieces in cartons of 12, hence 1,500.
    const Case cases[] = {
        { "two packs and six", twelve, 30000, iso("2") + " Carton + " + iso("6") + " pcs" },
        { "pack, mid, piece", withMid, 31000, iso("1") + " Carton + " + iso("1") + " Strip + " + iso("1") + " pcs" },
        { "exactly a pack", withMid, 24000, iso("1") + " Carton" },
        { "zero", twelve, 0, iso("0") + " pcs" },
        { "negative", twelve, -1000, std::nullopt },
        { "no pack", Levels {}, 5000, std::nullopt },
        { "thousands grouped", twelve, 12000 * 1500, iso("1,500") + " Carton" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(levelStockText(QStringLiteral("en"), c.levels, c.milli, piece, names), c.text);
    }
}

TEST(StockTexts, Quantities)
{
    StoreUnitRef bunch { QStringLiteral("0190a1b2-0000-7000-8000-000000000001"), std::nullopt, QStringLiteral("Bunch"),
        true, true, 1 };
    const UnitDef custom = unitDef(bunch.id, { bunch });
    // Kilograms keep three decimals, while the custom unit drops trailing zeros for the same 1.5.
    EXPECT_EQ(quantityText(unitDef(QStringLiteral("kg"), {}), QStringLiteral("en"), 1.5), QStringLiteral("1.500"));
    EXPECT_EQ(quantityText(custom, QStringLiteral("en"), 1.5), QStringLiteral("1.5"));
    EXPECT_EQ(quantityText(piece, QStringLiteral("en"), 2), QStringLiteral("2"));
}

} // namespace
} // namespace list_logic_stock_text_test
} // namespace tarlex

#include "core/catalog/shown_name_fold.h"

namespace tarlex {
namespace shown_name_fold_test {
namespace {

// The one-pass folding gives what the 46 foldings applied one after another give.
TEST(ShownNameFold, OnePassEqualsTheFoldingsInTurn)
{
    const auto& table = shownNameFoldTable();
    ASSERT_EQ(table.size(), 46u);
    // Runs over the whole text once per entry, so a later entry also sees what an earlier one
    // wrote. With A to B followed by B to C this gives C, where a single pass gives B; equality
    // therefore holds only while the table has no such chain. An entry without a target deletes
    // its character.
    const auto inTurn = [&](QString text) {
        for (const auto& [from, to] : table)
            text.replace(QChar(from), to ? QString(QChar(*to)) : QString());
        return text;
    };
    // Holds each source character of the table, so no entry goes untried.
    QString all;
    for (const auto& [from, to] : table)
        all += QChar(from);
    const QString samples[] = {
        all,
        QStringLiteral("أرز بالحليب ١٢٣ ۴۵"),
        QString::fromUtf16(u"\u0625\u0650\u0633\u0652\u0640\u0645\u200F \u0629\u06BE\u0649\u0626\u06CC\u0624\u06A9"),
        QStringLiteral("plain ascii 123 ÄÖ"),
        QString::fromUtf16(u"\U0001F600\u0623"),
    };
    for (const QString& sample : samples)
        EXPECT_EQ(foldShownName(sample), inTurn(sample)) << sample.toStdString();
    // The expected digits are spelled out here because inTurn takes its answers from the table
    // itself and would follow a wrong entry.
    EXPECT_EQ(foldShownName(QStringLiteral("\u0660\u0669\u06F5")), QStringLiteral("095"));
    EXPECT_EQ(foldShownName(QString()), QString());
}

} // namespace
} // namespace shown_name_fold_test
} // namespace tarlex
