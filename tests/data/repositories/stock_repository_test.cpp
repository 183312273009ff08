/*
 * Tests the writing side of StockRepository: adjustments, counts, receipts, write-offs and the
 * changes to a lot. Stock changes are written as signed movements in thousandths, and what a lot
 * holds is read back by replaying them, so a test checks both the rows and the replayed result.
 * Moving stock between a lot and the undated rest takes two movements that cancel out. The tests
 * share the fixture's clock and session: the time decides the replay order, and the signed-in
 * member decides whether a write is accepted.
 */
#include "catalog_fixture.h"

#include "data/repositories/stock_repository.h"
#include "support/event_loop.h"

namespace stock_repository_test {

using namespace tarlex;
using namespace tarlex::testing;

namespace {

const QString kIqd = QStringLiteral("IQD");
// Lies after the fixture's day, so a sale that names no lot takes from a lot with this date.
const QString kExpiry = QStringLiteral("2025-01-31");

class StockWrites : public CatalogRepoTest {
protected:
    void SetUp() override
    {
        CatalogRepoTest::SetUp();
        // A cashier is refused stock work, so the tests start out with the manager.
        signIn(kManager);
        addCatalogProduct({ .id = kProduct, .stockMilli = 0 });
    }
    std::vector<StockMovementRow> movements()
    {
        // rowid follows the order of insertion, which the tests index into; sorting by time or id
        // could swap movements of one instant.
        return selectRows(
            db(), app().stockMovements(), QStringLiteral("WHERE product_id = ? ORDER BY rowid"), { kProduct });
    }
    bool tracked()
    {
        return count(QStringLiteral("SELECT stock_tracked FROM products WHERE id = ?"), { kProduct }) != 0;
    }
    int64_t lotHolds(const QString& lotId)
    {
        // value() throws when the product has no live lots left, so this is for products that
        // still have one. A lot that is missing among others gives -1, which no real content
        // equals.
        const ProductLots lots = StockRepository(app()).lotsOf(kProduct).value();
        for (const Lot& lot : lots.lots) {
            if (lot.id == lotId)
                return static_cast<int64_t>(std::round(lot.quantity * 1000));
        }
        return -1;
    }
    // The argument error's message of `write`, or "" when it did not raise one.
    template <class F> QString argumentMessage(F&& write)
    {
        // Other exception types pass through and fail the test. The argument's name goes in front
        // of the message, so a test also sees which argument was refused.
        try {
            write();
        } catch (const ArgumentError& e) {
            return e.name() + QLatin1Char(':') + e.message();
        }
        return QString();
    }
    // Movements of one instant replay in id order, which is random within a millisecond:
    // writes whose order matters are made a millisecond apart, as they are at the till.
    void next() { wall.advance(std::chrono::milliseconds(1)); }
    inline static const QString kProduct = QStringLiteral("p");
};

TEST_F(StockWrites, AdjustmentsAreSignedMovementsThatStartTracking)
{
    EXPECT_EQ(argumentMessage([&] { stock->adjustStock(0, {}, kProduct, QStringLiteral("WASTE"), kManager); }),
        QStringLiteral("deltaMilli:darf nicht 0 sein"));
    // Sets the movement's time apart from the product's, which the last check expects unchanged at
    // at().
    wall.advance(std::chrono::milliseconds(500));
    const QString id
        = stock->adjustStock(-2500, QStringLiteral("  broken  "), kProduct, QStringLiteral("WASTE"), kManager);
    const std::vector<StockMovementRow> rows = movements();
    // The refused call with a delta of 0 left no row, so the waste is the single one.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].id, id);
    EXPECT_EQ(rows[0].storeId, kStore);
    EXPECT_EQ(rows[0].qtyDeltaMilli, -2500);
    EXPECT_EQ(rows[0].typeKey, QStringLiteral("WASTE"));
    EXPECT_EQ(rows[0].note, QStringLiteral("broken"));
    EXPECT_EQ(rows[0].userId, kManager);
    EXPECT_EQ(rows[0].lotId, std::nullopt);
    EXPECT_EQ(rows[0].unitCostMinor, std::nullopt);
    EXPECT_EQ(rows[0].pushState, 0);
    EXPECT_EQ(rows[0].createdAt, at(500));
    EXPECT_TRUE(tracked());
    // The stock may go below zero: 0 - 2500 is stored as it is.
    EXPECT_EQ(stock->stockMilliOf(kProduct), -2500);
    EXPECT_EQ(marked(QStringLiteral("stockMovements")), (std::vector<QString> { id }));
    // Starting to track touches neither the product's time nor its sync state.
    EXPECT_TRUE(marked(QStringLiteral("products")).empty());
    EXPECT_EQ(selectRows(db(), app().products()).at(0).updatedAt, at());
}

// "SALE" and "RETURN" leave tracking off; every other type switches it on.
TEST_F(StockWrites, OnlyStockWorkStartsTracking)
{
    for (const char* type : { "SALE", "RETURN", "PURCHASE", "ADJUSTMENT", "COUNT", "TRANSFER", "WASTE", "EXPIRED" }) {
        SCOPED_TRACE(type);
        // The flag stays on once a type has set it, so it is cleared before the next type is
        // tried.
        db().execute(QStringLiteral("UPDATE products SET stock_tracked = 0"));
        stock->adjustStock(1000, {}, kProduct, QString::fromUtf8(type), std::nullopt);
        EXPECT_EQ(tracked(), QByteArray(type) != "SALE" && QByteArray(type) != "RETURN");
    }
}

TEST_F(StockWrites, CountsBookTheDifferenceOrStartTracking)
{
    // A count against a stock of 7500. booked is the expected difference; 0 is a movement of its
    // own and not the same as none.
    struct Case {
        const char* name;
        bool trackedBefore;
        int64_t counted;
        bool startTracking;
        std::optional<int64_t> booked; // none: nothing written
    };
    // 7000 counted against 7500 books -500. An equal count writes nothing when the product is
    // tracked, but books a 0 when it is to start tracking. The last row is tracked afterwards
    // although startTracking is false, because a booked count switches it on.
    const std::vector<Case> cases {
        { "short by 500", true, 7000, true, -500 },
        { "equal and tracked", true, 7500, true, std::nullopt },
        { "equal and untracked", false, 7500, true, 0 },
        { "equal, untracked, not asked to track", false, 7500, false, std::nullopt },
        { "more than stored", false, 8000, false, 500 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db().execute(QStringLiteral("DELETE FROM stock_movements"));
        // The stock is this stored quantity plus the movements, 7000 + 500 = 7500, so the count
        // has to take both into account.
        db().execute(QStringLiteral("UPDATE products SET stock_qty_milli = 7000, stock_tracked = ?"),
            { int64_t { c.trackedBefore } });
        // SALE is a type that leaves tracking as it is; another one could switch it on and spoil
        // the untracked cases.
        stock->adjustStock(500, {}, kProduct, QStringLiteral("SALE"), std::nullopt); // stock 7500
        const std::optional<QString> id
            = stock->countStock(c.counted, kProduct, kManager, QStringLiteral("shelf"), c.startTracking);
        const std::vector<StockMovementRow> rows = movements();
        // The sale above is one row, a booked count the second.
        ASSERT_EQ(rows.size(), c.booked ? 2u : 1u);
        EXPECT_EQ(id.has_value(), c.booked.has_value());
        if (c.booked) {
            EXPECT_EQ(rows[1].id, *id);
            EXPECT_EQ(rows[1].typeKey, QStringLiteral("COUNT"));
            EXPECT_EQ(rows[1].qtyDeltaMilli, *c.booked);
            EXPECT_TRUE(tracked());
            EXPECT_EQ(stock->stockMilliOf(kProduct), c.counted);
        }
    }
    EXPECT_THROW(stock->countStock(0, QStringLiteral("unknown"), std::nullopt), StateError);
}

// A run of counts (an import's) reads the member's right once: its counts go on without reading
// it again, but only for the member it was made for and only through the repository that made
// it; anything else is checked as a count of its own.
TEST_F(StockWrites, ARunOfCountsIsCheckedOnceForItsMemberAndRepository)
{
    EXPECT_THROW(StockRepository(app(), nullptr, &session).beginCounts(Actor::member(kCashier)), CatalogException)
        << "the cashier is not signed in";
    signIn(kCashier);
    EXPECT_THROW(stock->beginCounts(), CatalogException) << "a cashier may not count";
    signIn(kManager);
    const CheckedRun run = stock->beginCounts(Actor::member(kManager));
    // Shares the database and the session with stock, so the run it makes differs from the first
    // in its repository alone.
    StockRepository other(app(), nullptr, &session);
    const CheckedRun otherRun = other.beginCounts();
    // Read once: the member deactivated since does not stop the run's own counts.
    db().execute(QStringLiteral("UPDATE members SET is_active = 0 WHERE user_id = ?"), { kManager });
    // Accepted although the manager is inactive by now, because the run stands for the check made
    // earlier. The same count without a run reads the right again and is refused below.
    EXPECT_TRUE(stock->countStock(1000, kProduct, kManager, {}, false, Actor::member(kManager), &run).has_value());
    EXPECT_THROW(
        stock->countStock(2000, kProduct, kManager, {}, false, Actor::member(kManager), &otherRun), CatalogException)
        << "another repository's run";
    EXPECT_THROW(stock->countStock(2000, kProduct, kManager), CatalogException) << "no run";
    // From here on the run's member and the signed-in member differ. The run then helps neither
    // the cashier, who has no right to count, nor a call that still names the manager.
    signIn(kCashier);
    EXPECT_THROW(stock->countStock(2000, kProduct, kCashier, {}, false, std::nullopt, &run), CatalogException)
        << "another member signed in is checked as the count's own";
    EXPECT_THROW(
        stock->countStock(2000, kProduct, kManager, {}, false, Actor::member(kManager), &run), CatalogException)
        << "the run's member no longer the one signed in";
    // Of the counts tried, the first went through; the refused ones wrote nothing.
    EXPECT_EQ(movements().size(), 1u);
    EXPECT_EQ(stock->stockMilliOf(kProduct), 1000);
}

TEST_F(StockWrites, ReceiptsFindTheirLotWhileItHoldsStock)
{
    // The lot's cost: a positive cost in the store's primary currency first, else any.
    addPrice(kProduct, QStringLiteral("USD"), 100, 80);
    // The cost of 0 is not positive, so the lot takes the 80 in USD although IQD is the primary
    // currency.
    addPrice(kProduct, kIqd, 1000, 0);
    EXPECT_EQ(argumentMessage([&] { stock->receiveStock(0, kExpiry, {}, {}, kProduct, kManager); }),
        QStringLiteral("deltaMilli:muss > 0 sein"));
    next();
    const QString first = stock->receiveStock(2000, kExpiry, QStringLiteral("L1"), {}, kProduct, kManager);
    next();
    // The lot number is compared trimmed: with the same date, this is the lot of the first
    // receipt.
    const QString again = stock->receiveStock(1000, kExpiry, QStringLiteral(" L1 "), {}, kProduct, kManager);
    next();
    const QString otherNumber = stock->receiveStock(1000, kExpiry, QStringLiteral("L2"), {}, kProduct, kManager);
    next();
    // A blank number counts as none and opens a lot of its own instead of joining L1 or L2.
    const QString noNumber = stock->receiveStock(1000, kExpiry, QStringLiteral(" "), {}, kProduct, kManager);
    const std::vector<StockMovementRow> rows = movements();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].id, first);
    EXPECT_EQ(rows[0].typeKey, QStringLiteral("PURCHASE"));
    EXPECT_EQ(rows[0].unitCostMinor, std::nullopt); // the lot carries the cost
    EXPECT_EQ(rows[1].lotId, rows[0].lotId);
    EXPECT_NE(rows[2].lotId, rows[0].lotId);
    EXPECT_NE(rows[3].lotId, rows[2].lotId);
    // Four receipts made three lots, in the order they were opened: L1, L2 and the one without a
    // number.
    const std::vector<StockLotRow> lots = selectRows(db(), app().stockLots(), QStringLiteral("ORDER BY rowid"));
    ASSERT_EQ(lots.size(), 3u);
    EXPECT_EQ(lots[0].lotNumber, QStringLiteral("L1"));
    EXPECT_EQ(lots[2].lotNumber, std::nullopt);
    EXPECT_EQ(lots[0].costMinor, 80);
    EXPECT_EQ(lots[0].currencyCode, QStringLiteral("USD"));
    // Two receipts went into this lot: 2000 + 1000.
    EXPECT_EQ(lotHolds(lots[0].id), 3000);
    EXPECT_EQ(marked(QStringLiteral("stockLots")).size(), 3u);

    // Emptied, the lot is not reused: the next receipt opens a new one.
    next();
    // Takes out the whole 3000, so the lot still exists but holds nothing when the next receipt
    // names the same date and number.
    stock->writeOffLot(lots[0].id, 3000, kManager);
    next();
    stock->receiveStock(500, kExpiry, QStringLiteral("L1"), {}, kProduct, kManager);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM stock_lots")), 4);

    addCatalogProduct({ .id = QStringLiteral("primary") });
    addPrice(QStringLiteral("primary"), QStringLiteral("USD"), 100, 80);
    addPrice(QStringLiteral("primary"), kIqd, 1000, 650);
    addCatalogProduct({ .id = QStringLiteral("uncosted") });
    addPrice(QStringLiteral("uncosted"), kIqd, 1000);
    // Reads the product's first lot, so it is meant for a product that has none yet.
    const auto lotCost = [&](const QString& product) {
        next();
        stock->receiveStock(1000, kExpiry, {}, {}, product, kManager);
        return selectRows(db(), app().stockLots(), QStringLiteral("WHERE product_id = ?"), { product }).at(0).costMinor;
    };
    // Both currencies have a positive cost here, and the primary one wins: 650 and not 80.
    EXPECT_EQ(lotCost(QStringLiteral("primary")), 650);
    EXPECT_EQ(lotCost(QStringLiteral("uncosted")), std::nullopt);
}

TEST_F(StockWrites, WriteOffsAndLotRemovalMoveWhatTheLotHoldsNow)
{
    addPrice(kProduct, kIqd, 1000, 600);
    next();
    stock->receiveStock(2000, kExpiry, {}, {}, kProduct, kManager);
    // receiveStock() returns the movement's id, so the lot is taken from the row it wrote.
    const QString lot = *movements().back().lotId;
    next();
    // The sale names no lot. The replay takes it from the single valid one: 2000 - 500 = 1500.
    stock->adjustStock(-500, {}, kProduct, QStringLiteral("SALE"), std::nullopt); // the lot holds 1500
    ASSERT_EQ(lotHolds(lot), 1500);

    // Just above what the lot holds and just below the least amount: both ends of the range 1 to
    // 1500 give the same message.
    for (const int64_t qty : { int64_t { 1501 }, int64_t { 0 } }) {
        SCOPED_TRACE(qty);
        EXPECT_EQ(argumentMessage([&] { stock->writeOffLot(lot, qty, kManager); }),
            QStringLiteral("qtyMilli:höchstens 1500"));
    }
    next();
    const QString writtenOff = stock->writeOffLot(lot, 1000, kManager);
    const StockMovementRow expired = movements().back();
    EXPECT_EQ(expired.id, writtenOff);
    EXPECT_EQ(expired.typeKey, QStringLiteral("EXPIRED"));
    EXPECT_EQ(expired.qtyDeltaMilli, -1000);
    // Unlike a receipt, whose cost stands on the lot, the write-off carries the lot's cost and
    // currency itself.
    EXPECT_EQ(expired.unitCostMinor, 600);
    EXPECT_EQ(expired.currencyCode, kIqd);
    EXPECT_EQ(lotHolds(lot), 500);
    // An unknown lot is an error for a write-off, while deleteLot() below passes over it silently.
    EXPECT_THROW(stock->writeOffLot(QStringLiteral("unknown"), 1, kManager), StateError);

    const int64_t held = stock->stockMilliOf(kProduct);
    // Gives the removal a time of its own, which both movements and the lot's deletedAt and
    // updatedAt must share.
    wall.advance(std::chrono::milliseconds(1000));
    const QDateTime removedAt = clock.now();
    stock->deleteLot(lot, kManager);
    const std::vector<StockMovementRow> rows = movements();
    // The removal wrote the last two rows: -500 out of the lot, then +500 without a lot. They add
    // up to 0, so the pieces become undated and the stock stays as it was.
    const StockMovementRow& out = rows[rows.size() - 2];
    const StockMovementRow& back = rows.back();
    EXPECT_EQ(out.qtyDeltaMilli, -500);
    EXPECT_EQ(out.lotId, lot);
    EXPECT_EQ(back.qtyDeltaMilli, 500);
    EXPECT_EQ(back.lotId, std::nullopt);
    for (const StockMovementRow* row : { &out, &back }) {
        EXPECT_EQ(row->typeKey, QStringLiteral("TRANSFER"));
        EXPECT_EQ(row->refType, QStringLiteral("lotRemove"));
        EXPECT_EQ(row->refId, lot);
        EXPECT_EQ(row->note, QStringLiteral("lotRemoved"));
        EXPECT_EQ(row->createdAt, removedAt);
    }
    EXPECT_EQ(stock->stockMilliOf(kProduct), held);
    const StockLotRow deleted = selectRows(db(), app().stockLots()).at(0);
    EXPECT_EQ(deleted.deletedAt, removedAt);
    EXPECT_EQ(deleted.updatedAt, removedAt);
    // The product's one lot is deleted, so there is no entry for it any more.
    EXPECT_FALSE(StockRepository(app()).lotsOf(kProduct));
    // Deleted or unknown: nothing at all.
    const size_t before = movements().size();
    // Emptied so that a mark made by one of the two calls below would show in the count.
    db().execute(QStringLiteral("DELETE FROM outbox"));
    next();
    stock->deleteLot(lot, kManager);
    next();
    stock->deleteLot(QStringLiteral("unknown"), kManager);
    EXPECT_EQ(movements().size(), before);
    EXPECT_EQ(outboxRows(), 0);
}

TEST_F(StockWrites, AnEmptyLotIsRemovedWithoutMovements)
{
    addLot(QStringLiteral("empty"), kProduct, kExpiry);
    // With nothing in the lot there is no stock to move back. The row is still marked as deleted,
    // not erased, and queued for the sync.
    stock->deleteLot(QStringLiteral("empty"), kManager);
    EXPECT_TRUE(movements().empty());
    EXPECT_TRUE(selectRows(db(), app().stockLots()).at(0).deletedAt);
    EXPECT_EQ(marked(QStringLiteral("stockLots")), (std::vector<QString> { QStringLiteral("empty") }));
}

TEST_F(StockWrites, LotCorrectionsAreWrittenAndMarkedEvenWithoutARow)
{
    // The last argument marks the lot as deleted; corrections are written to such a lot too.
    addLot(QStringLiteral("l"), kProduct, kExpiry, 0, std::nullopt, true);
    wall.advance(std::chrono::milliseconds(1000));
    // Both values replace what was stored: no date clears the expiry, and the number is trimmed.
    // The blank number in the next call clears that one as well.
    stock->updateLot(QStringLiteral("l"), std::nullopt, QStringLiteral("  B-9 "));
    StockLotRow row = selectRows(db(), app().stockLots()).at(0);
    EXPECT_EQ(row.expiryDate, std::nullopt);
    EXPECT_EQ(row.lotNumber, QStringLiteral("B-9"));
    EXPECT_EQ(row.updatedAt, at(1000));
    stock->updateLot(QStringLiteral("l"), kExpiry, QStringLiteral(" "));
    EXPECT_EQ(selectRows(db(), app().stockLots()).at(0).lotNumber, std::nullopt);
    // No row has this id, yet it is marked after l, which appears once for its two corrections.
    stock->updateLot(QStringLiteral("ghost"), kExpiry, std::nullopt);
    EXPECT_EQ(
        marked(QStringLiteral("stockLots")), (std::vector<QString> { QStringLiteral("l"), QStringLiteral("ghost") }));
}

TEST_F(StockWrites, AssigningMovesUndatedStockIntoALot)
{
    // Sets the stock without a movement, so the rows counted below come from assignLot() alone.
    db().execute(QStringLiteral("UPDATE products SET stock_qty_milli = 5000"));
    // Without lots the whole stock is undated.
    EXPECT_EQ(argumentMessage([&] { stock->assignLot(kExpiry, {}, kProduct, 5001, kManager); }),
        QStringLiteral("qtyMilli:höchstens 5000"));
    // Returns the lot's id, not a movement's. The pair -3000 without a lot and +3000 into it
    // cancels out, which keeps the stock at 5000.
    const QString lot = stock->assignLot(kExpiry, QStringLiteral("A"), kProduct, 3000, kManager);
    const std::vector<StockMovementRow> rows = movements();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].qtyDeltaMilli, -3000);
    EXPECT_EQ(rows[0].lotId, std::nullopt);
    EXPECT_EQ(rows[1].qtyDeltaMilli, 3000);
    EXPECT_EQ(rows[1].lotId, lot);
    for (const StockMovementRow& row : rows) {
        EXPECT_EQ(row.typeKey, QStringLiteral("TRANSFER"));
        EXPECT_EQ(row.refType, QStringLiteral("lotAssign"));
        EXPECT_EQ(row.refId, lot);
        EXPECT_EQ(row.note, QStringLiteral("lotAssigned"));
    }
    EXPECT_EQ(lotHolds(lot), 3000);
    EXPECT_EQ(stock->stockMilliOf(kProduct), 5000);
    // Now 2000 are undated: more is refused, exactly that is taken, and the lot is reused.
    EXPECT_EQ(argumentMessage([&] { stock->assignLot(kExpiry, QStringLiteral("A"), kProduct, 2001, kManager); }),
        QStringLiteral("qtyMilli:höchstens 2000"));
    EXPECT_EQ(argumentMessage([&] { stock->assignLot(kExpiry, QStringLiteral("A"), kProduct, 0, kManager); }),
        QStringLiteral("qtyMilli:höchstens 2000"));
    // The same date and number find the lot again, which then holds 3000 + 2000 = 5000.
    EXPECT_EQ(stock->assignLot(kExpiry, QStringLiteral("A"), kProduct, 2000, kManager), lot);
    EXPECT_EQ(lotHolds(lot), 5000);
    // Two assignments with two movements each; the refused ones added nothing.
    EXPECT_EQ(movements().size(), 4u);
}

TEST_F(StockWrites, WritesOfOneInstantReplayInTheOrderTheyWereWritten)
{
    // The clock stands still: every movement below has the same time, and ids made in one
    // millisecond are not ordered. Undated stock, an expired and a valid lot, then the undated
    // stock is given a date. Taken in another order, the assignment would empty the valid lot.
    // Several products, so that an order left to chance would show.
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        const QString product = QStringLiteral("frozen-%1").arg(i);
        addCatalogProduct({ .id = product, .stockMilli = 0 });
        // Names no lot, so these 4000 are undated until assignLot() gives them a date.
        stock->adjustStock(4000, {}, product, QStringLiteral("PURCHASE"), kManager);
        const QString old = stock->receiveStock(2000, QStringLiteral("2020-01-31"), {}, {}, product, kManager);
        const QString valid = stock->receiveStock(3000, QStringLiteral("2099-06-30"), {}, {}, product, kManager);
        const QString dated = stock->assignLot(QStringLiteral("2099-12-31"), {}, product, 4000, kManager);
        const ProductLots lots = StockRepository(app()).lotsOf(product).value();
        // What each lot holds in thousandths, by lot id.
        std::map<QString, int64_t> holds;
        for (const Lot& lot : lots.lots)
            holds[lot.id] = static_cast<int64_t>(std::round(lot.quantity * 1000));
        const std::vector<StockMovementRow> rows = selectRows(
            db(), app().stockMovements(), QStringLiteral("WHERE product_id = ? ORDER BY rowid"), { product });
        // One adjustment, two receipts and the two movements of the assignment.
        ASSERT_EQ(rows.size(), 5u);
        // Shows that the clock really stood still, without which the test would prove nothing.
        EXPECT_EQ(rows.front().createdAt, rows.back().createdAt);
        // The receipts returned movement ids, which this turns into lot ids; dated is a lot id
        // already.
        const auto lotOf = [&](const QString& movementId) {
            for (const StockMovementRow& row : rows)
                if (row.id == movementId)
                    return row.lotId.value_or(QString());
            return QString();
        };
        EXPECT_EQ(holds[lotOf(old)], 2000);
        EXPECT_EQ(holds[lotOf(valid)], 3000);
        EXPECT_EQ(holds[dated], 4000);
        // 4000 + 2000 + 3000. The lots hold the same sum, so nothing is left undated.
        EXPECT_EQ(lots.stockMilli, 9000);
        EXPECT_EQ(std::llround(lots.undated() * 1000), 0);
    }
}

TEST_F(StockWrites, TheMovementWatchFollowsTheProduct)
{
    std::vector<std::vector<QString>> seen;
    const auto watch = stock->watchLocalMovements(kProduct, [&](const std::vector<StockMovementRow>& rows) {
        std::vector<QString> ids;
        for (const StockMovementRow& row : rows)
            ids.push_back(row.id);
        seen.push_back(ids);
    });
    // The first list arrives during the registration, before any events are processed.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(seen[0].empty());
    const QString older = stock->adjustStock(1000, {}, kProduct, QStringLiteral("ADJUSTMENT"), std::nullopt);
    // Gives the two movements different times, as the list is expected newest first.
    wall.advance(std::chrono::milliseconds(10));
    const QString newer = stock->adjustStock(1000, {}, kProduct, QStringLiteral("ADJUSTMENT"), std::nullopt);
    tarlex::test::drainEvents();
    // At least two, because the writes may be reported one by one or together; the last list is
    // what counts.
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen.back(), (std::vector<QString> { newer, older }));
}

// Stock work needs "product.write" too; refusals write nothing, and without a store the
// movement's transaction rolls back whole.
TEST_F(StockWrites, RefusalsAndFailuresLeaveNothing)
{
    signIn(kCashier);
    EXPECT_THROW(stock->adjustStock(1000, {}, kProduct, QStringLiteral("ADJUSTMENT"), kCashier), CatalogException);
    EXPECT_THROW(stock->countStock(1000, kProduct, kCashier), CatalogException);
    EXPECT_THROW(stock->receiveStock(1000, kExpiry, {}, {}, kProduct, kCashier), CatalogException);
    EXPECT_THROW(stock->assignLot(kExpiry, {}, kProduct, 1, kCashier), CatalogException);
    // No lot l exists here. The refusal has to come before the lot is looked up, as writeOffLot()
    // reports an unknown lot with a StateError.
    EXPECT_THROW(stock->updateLot(QStringLiteral("l"), {}, {}), CatalogException);
    EXPECT_THROW(stock->deleteLot(QStringLiteral("l"), kCashier), CatalogException);
    EXPECT_THROW(stock->writeOffLot(QStringLiteral("l"), 1, kCashier), CatalogException);
    signIn(kManager);
    db().execute(QStringLiteral("DELETE FROM stores"));
    try {
        stock->receiveStock(1000, kExpiry, {}, {}, kProduct, kManager);
        FAIL() << "received without a store";
    } catch (const StateError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Kein Laden eingerichtet."));
    }
    EXPECT_TRUE(movements().empty());
    // Neither count can be negative, so a sum of 0 means that both the lots and the outbox are
    // empty.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM stock_lots")) + outboxRows(), 0);
}

} // namespace

} // namespace stock_repository_test
