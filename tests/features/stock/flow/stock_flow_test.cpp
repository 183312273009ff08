/*
 * Checks StockFlow against a real test store: what it books, and how it dates, changes, writes off
 * and deletes lots. FlowWindow sets the store's business type, since that decides whether lot
 * numbers are kept, and builds a flow from the window's container. The tests write through the
 * flow or straight through the stock repository, then read the movement and lot rows back.
 * Quantities are in thousandths, and later() moves the clock between writes that build on each
 * other.
 */
#include "features/stock/flow/stock_flow.h"

#include "../stock_window.h"

#include "data/repositories/stock_repository.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tarlex::stock {
namespace stock_flow_test {
namespace {

using stock_window::StockWindow;

const std::optional<QString> none;
const QString kSoap = QStringLiteral("p-soap");

// The program's stock window with a flow made from its container, the way the sheets make it.
struct FlowWindow : StockWindow {
    // The type is written to the store row after the base window exists, then settled, so a flow
    // made afterwards works with the new type.
    explicit FlowWindow(const char* businessType = "RESTAURANT", const char* role = "OWNER")
        : StockWindow(role)
    {
        app().db().execute(QStringLiteral("UPDATE \"stores\" SET \"business_type_key\" = ?"),
            { SqlValue(QString::fromLatin1(businessType)) });
        settle();
    }
    StockFlow flow() { return StockFlow(stockPorts(*container)); }
    // A minute between the writes: the lots replay their movements in time order.
    void later() { m_wall.advance(std::chrono::minutes(1)); }
    // What one soap lot holds, in thousandths. Lot quantities come in whole units, so 2.5 becomes
    // 2500, rounded rather than cut off so that a floating-point error can't lose a thousandth. An
    // unknown lot gives -1, which differs from an empty one.
    int64_t holds(const QString& lotId)
    {
        const std::optional<ProductLots> all = stock().lotsOf(kSoap);
        if (!all)
            return -1;
        for (const Lot& lot : all->lots) {
            if (lot.id == lotId)
                return std::llround(lot.quantity * 1000);
        }
        return -1;
    }
};

TEST(StockFlow, BooksEachOperationAsOneSignedMovement)
{
    struct Case {
        const char* name;
        StockOp op;
        int64_t quantity;
        int64_t current;
        bool minus;
        int64_t delta; // of the movement written; 0 when none is
        const char* typeKey;
    };
    // The quantity is given without a sign; the operation picks it, and an adjustment takes it
    // from minus. A count books the difference from the current stock: 7000 counted against 0
    // gives 7000.
    const Case cases[] = {
        { "goods arrived", StockOp::purchase, 5000, 0, false, 5000, "PURCHASE" },
        { "correction down", StockOp::adjustment, 1500, 0, true, -1500, "ADJUSTMENT" },
        { "thrown away", StockOp::waste, 2000, 0, false, -2000, "WASTE" },
        { "brought back", StockOp::returnFromCustomer, 1000, 0, false, 1000, "RETURN" },
        { "count above", StockOp::count, 7000, 0, false, 7000, "COUNT" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new window for each case keeps earlier movements out, so exactly one row is expected.
        FlowWindow w;
        StockBooking booking;
        booking.op = c.op;
        booking.quantityMilli = c.quantity;
        booking.currentMilli = c.current;
        booking.minus = c.minus;
        booking.productId = kSoap;
        booking.note = QStringLiteral("shelf");
        const StockBooked booked = w.flow().book(booking);
        EXPECT_TRUE(booked.recorded);
        EXPECT_EQ(booked.deltaMilli, c.delta);
        const std::vector<StockMovementRow> rows = w.movements(kSoap);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].id, booked.movementId);
        EXPECT_EQ(rows[0].qtyDeltaMilli, c.delta);
        EXPECT_EQ(rows[0].typeKey, QString::fromLatin1(c.typeKey));
        EXPECT_EQ(rows[0].userId, QStringLiteral("m-owner"));
        EXPECT_EQ(rows[0].note, QStringLiteral("shelf"));
    }
}

TEST(StockFlow, CountThatMatchesTrackedStockWritesNothing)
{
    FlowWindow w;
    w.stock().adjustStock(3000, none, kSoap, QStringLiteral("PURCHASE"), none);
    w.later();
    StockBooking booking;
    booking.op = StockOp::count;
    booking.quantityMilli = 3000;
    // Counted 3000 less current 3000 leaves 0, so no movement is written and no id comes back. The
    // one row found below is the purchase made at the start.
    booking.currentMilli = 3000;
    booking.productId = kSoap;
    const StockBooked booked = w.flow().book(booking);
    EXPECT_FALSE(booked.recorded);
    EXPECT_EQ(booked.movementId, std::nullopt);
    EXPECT_EQ(w.movements(kSoap).size(), 1u);
}

TEST(StockFlow, ReceiptWithADayGoesIntoItsLotWithTheNumberOnlyWhereLotsAreKept)
{
    // The same receipt is booked in two kinds of store. Both get a dated lot holding 4000, but
    // only the pharmacy keeps the number.
    for (const auto& [type, number] : { std::pair { "RESTAURANT", std::optional<QString>() },
             std::pair { "PHARMACY", std::optional(QStringLiteral("L-7")) } }) {
        SCOPED_TRACE(type);
        FlowWindow w(type);
        const StockFlow flow = w.flow();
        StockBooking booking;
        booking.op = StockOp::purchase;
        booking.quantityMilli = 4000;
        booking.productId = kSoap;
        booking.expiryDay = QStringLiteral("2026-04-01");
        // The typed number goes through the flow first: "  L-7 " becomes "L-7" in the pharmacy and
        // no value at all in the restaurant.
        booking.lotNumber = flow.lotNumberOf(QStringLiteral("  L-7 "));
        EXPECT_EQ(booking.lotNumber, number);
        flow.book(booking);
        const std::vector<StockLotRow> lots = w.lots(kSoap);
        ASSERT_EQ(lots.size(), 1u);
        EXPECT_EQ(lots[0].expiryDate, QStringLiteral("2026-04-01"));
        EXPECT_EQ(lots[0].lotNumber, number);
        EXPECT_EQ(w.holds(lots[0].id), 4000);
    }
}

TEST(StockFlow, DatesUndatedStockAndChangesDeletesAndWritesOffLots)
{
    FlowWindow w("PHARMACY");
    const StockFlow flow = w.flow();
    w.stock().adjustStock(6000, none, kSoap, QStringLiteral("PURCHASE"), none);
    w.later();
    // Dating stock only moves it into a lot: of the 6000 without a day, 2500 go into A-1 and 3500
    // stay undated.
    flow.assignLot(kSoap, 2500, QStringLiteral("2026-03-20"), QStringLiteral("A-1"));
    w.later();
    std::vector<StockLotRow> lots = w.lots(kSoap);
    ASSERT_EQ(lots.size(), 1u);
    const QString lotId = lots[0].id;
    EXPECT_EQ(lots[0].lotNumber, QStringLiteral("A-1"));
    EXPECT_EQ(w.holds(lotId), 2500);
    EXPECT_EQ(std::llround(flow.lotsOf(kSoap)->undated() * 1000), 3500);

    // Taken as a copy, because the result of lotsOf is a temporary that is gone after this
    // statement.
    const Lot lot = flow.lotsOf(kSoap)->lots.front();
    flow.updateLot(lot, QStringLiteral("2026-03-25"), QStringLiteral(""));
    lots = w.lots(kSoap);
    EXPECT_EQ(lots[0].expiryDate, QStringLiteral("2026-03-25"));
    EXPECT_EQ(lots[0].lotNumber, std::nullopt);

    // Unlike the steps before it, this lowers the stock: the lot goes from 2500 to 1500 and an
    // EXPIRED movement is booked under the signed-in member.
    flow.writeOffLot(lotId, 1000);
    w.later();
    EXPECT_EQ(w.holds(lotId), 1500);
    EXPECT_EQ(w.movements(kSoap).back().typeKey, QStringLiteral("EXPIRED"));
    EXPECT_EQ(w.movements(kSoap).back().userId, QStringLiteral("m-owner"));

    // Deleting a lot removes the date, not the goods. The 1500 it held still count with the 3500
    // undated, so the product stays at 5000, which is the 6000 bought less the 1000 written off.
    flow.deleteLot(lotId);
    w.later();
    EXPECT_TRUE(w.lots(kSoap).empty());
    EXPECT_EQ(w.stock().stockMilliOf(kSoap), 5000);
}

TEST(StockFlow, ChangedLotKeepsItsNumberWhereTheStoreKeepsNone)
{
    FlowWindow w("PHARMACY");
    w.stock().receiveStock(2000, QStringLiteral("2026-03-20"), QStringLiteral("K-9"), none, kSoap, none);
    w.later();
    // The lot gets its number while the store is a pharmacy, and only then does the type change.
    // This leaves a numbered lot in a store that no longer keeps numbers.
    w.app().db().execute(QStringLiteral("UPDATE \"stores\" SET \"business_type_key\" = 'RESTAURANT'"));
    w.settle();
    const StockFlow flow = w.flow();
    ASSERT_FALSE(flow.lotsModule());
    // With the lots module off, the new day is saved but the typed number is ignored, so K-9
    // survives the change.
    flow.updateLot(flow.lotsOf(kSoap)->lots.front(), QStringLiteral("2026-03-28"), QStringLiteral("typed"));
    const std::vector<StockLotRow> lots = w.lots(kSoap);
    ASSERT_EQ(lots.size(), 1u);
    EXPECT_EQ(lots[0].expiryDate, QStringLiteral("2026-03-28"));
    EXPECT_EQ(lots[0].lotNumber, QStringLiteral("K-9"));
}

TEST(StockFlow, RefusedWriteThrowsAndWritesNothing)
{
    FlowWindow w;
    w.refuseWrites();
    StockBooking booking;
    booking.op = StockOp::purchase;
    booking.quantityMilli = 1000;
    booking.productId = kSoap;
    // The failure must reach the caller as an exception, and the empty movement list shows that
    // nothing was left half written.
    EXPECT_ANY_THROW(w.flow().book(booking));
    EXPECT_TRUE(w.movements(kSoap).empty());
}

} // namespace
} // namespace stock_flow_test
} // namespace tarlex::stock
