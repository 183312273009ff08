/*
 * Pins the rules that turn a stock operation and its input into stored values: the text key, the
 * signed stock change, the cleaned lot number and the expiry decision. Inputs and expected results
 * sit in tables, and SCOPED_TRACE names the failing row where a case struct is used. The functions
 * are called directly with their arguments, the store day included, so the results do not depend
 * on the date of the run.
 */
#include "core/stock/stock_op.h"

#include <gtest/gtest.h>

namespace tarlex {
namespace stock_op_test {
namespace {

TEST(StockOp, OrderTypeKeysTilesAndTextForms)
{
    const std::pair<StockOp, const char*> table[] = {
        { StockOp::purchase, "PURCHASE" },
        { StockOp::adjustment, "ADJUSTMENT" },
        { StockOp::count, "COUNT" },
        { StockOp::waste, "WASTE" },
        { StockOp::returnFromCustomer, "RETURN" },
    };
    // The loop index doubles as the expected enum value, so reordering the enumerators or
    // inserting one between them fails here even when the keys still match.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(static_cast<int>(table[i].first), i);
        EXPECT_EQ(stockOpTypeKey(table[i].first), QLatin1String(table[i].second));
    }
    EXPECT_EQ(toString(StockOp::returnFromCustomer), u"StockOp.returnFromCustomer");
    EXPECT_EQ(toString(ExpiryStep::askPast), u"ExpiryStep.askPast");
    // Adjustment is an operation with a key but gets no tile, and the order of the array counts
    // too.
    EXPECT_EQ(
        kStockOpTiles, (std::array { StockOp::purchase, StockOp::count, StockOp::waste, StockOp::returnFromCustomer }));
}

TEST(StockOp, DeltaOfEachOperation)
{
    struct Case {
        StockOp op;
        int64_t quantity;
        int64_t current;
        bool minus;
        int64_t delta;
    };
    // A count replaces the stock, so its delta is quantity minus current: 7000 - 12000 = -5000,
    // and 7000 - (-3000) = 10000. The minus flag turns the sign for an adjustment only; waste
    // stays negative, purchases and returns stay positive.
    const Case cases[] = {
        { StockOp::count, 7000, 12000, false, -5000 },
        { StockOp::count, 7000, -3000, false, 10000 }, // sales ran below zero
        { StockOp::count, 12000, 12000, true, 0 },
        { StockOp::adjustment, 2000, 500, false, 2000 },
        { StockOp::adjustment, 2000, 500, true, -2000 },
        { StockOp::waste, 2000, 500, false, -2000 },
        { StockOp::waste, 2000, 500, true, -2000 },
        { StockOp::purchase, 1500, -100, true, 1500 },
        { StockOp::returnFromCustomer, 1000, 0, true, 1000 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(toString(c.op).toStdString());
        EXPECT_EQ(stockDeltaMilli(c.op, c.quantity, c.current, c.minus), c.delta);
    }
}

TEST(StockOp, LotNumbersAndPackStart)
{
    EXPECT_EQ(lotNumberOrNull(QStringLiteral("   ")), std::nullopt);
    EXPECT_EQ(lotNumberOrNull(QString()), std::nullopt);
    EXPECT_EQ(lotNumberOrNull(QStringLiteral("  L-17 \t")), QStringLiteral("L-17"));
    EXPECT_TRUE(startCountInPack(true, QStringLiteral("pack")));
    EXPECT_FALSE(startCountInPack(false, QStringLiteral("pack")));
    EXPECT_FALSE(startCountInPack(true, QStringLiteral("unit")));
}

TEST(StockOp, ExpiryStepAgainstTheStoreDay)
{
    const QString today = QStringLiteral("2026-06-15");
    struct Case {
        const char* text;
        std::optional<QString> day;
        ExpiryStep step;
    };
    // Today still books, yesterday asks first, and a date two years back yields no day. A month
    // without a day means its last day, so 12/2026 becomes 2026-12-31.
    const Case cases[] = {
        { "", std::nullopt, ExpiryStep::none },
        { "  ", std::nullopt, ExpiryStep::none },
        { "15.06.2026", QStringLiteral("2026-06-15"), ExpiryStep::book },
        { "14.06.2026", QStringLiteral("2026-06-14"), ExpiryStep::askPast },
        { "2024-06-14", std::nullopt, ExpiryStep::invalid }, // two years back
        { "31.12.26", QStringLiteral("2026-12-31"), ExpiryStep::book },
        { "12/2026", QStringLiteral("2026-12-31"), ExpiryStep::book },
        { "soon", std::nullopt, ExpiryStep::invalid },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(expiryStepOf(QString::fromUtf8(c.text), today), (ExpiryStepOf { c.day, c.step }));
    }
}

} // namespace
} // namespace stock_op_test
} // namespace tarlex
