/*
 * Checks how StockRepository splits a product's stock over its lots: it replays the movements in
 * time order over the remainders stored with the lots, and what no lot holds is undated. The tests
 * write products, lots and movements directly, then compare the quantities that lotsOf() and
 * lotsByProduct() return in pieces, not thousandths. A watch delivers the same result from a
 * worker through the event loop, as a shared value. A child process holds such a value past the
 * end of its application.
 */
#include "catalog_fixture.h"

#include "core/state/provider_container.h"
#include "data/providers/data_providers.h"
#include "data/repositories/stock_repository.h"
#include "support/child_process.h"
#include "support/event_loop.h"

#include <QDir>
#include <QTemporaryDir>

#include <cstdio>

namespace stock_lots_test {

using namespace tarlex;
using namespace tarlex::testing;

namespace {

// The fixture's day is 2024-03-01 in Baghdad.
const QString kToday = QStringLiteral("2024-03-01");

class Lots : public CatalogRepoTest {
protected:
    void SetUp() override
    {
        CatalogRepoTest::SetUp();
        lots = std::make_unique<StockRepository>(app());
    }
    std::vector<double> quantities(const QString& productId)
    {
        std::vector<double> out;
        // A product without live lots has no entry; value() then throws std::bad_optional_access
        // and the test fails.
        const ProductLots found = lots->lotsOf(productId).value();
        for (const Lot& lot : found.lots)
            out.push_back(lot.quantity);
        return out;
    }
    std::unique_ptr<StockRepository> lots;
};

TEST_F(Lots, OnlyProductsWithLiveLotsAreListed)
{
    addCatalogProduct({ .id = QStringLiteral("plain"), .stockMilli = 4000 });
    addCatalogProduct({ .id = QStringLiteral("dated"), .stockMilli = 2000 });
    // Written before l-1, so the order by id below is not the order of writing. The last two
    // arguments are the remainder and the cost.
    addLot(QStringLiteral("l-2"), QStringLiteral("dated"), QStringLiteral("2024-06-01"), 1000, 750);
    addLot(QStringLiteral("l-1"), QStringLiteral("dated"), std::nullopt, 500);
    addLot(QStringLiteral("l-0"), QStringLiteral("dated"), QStringLiteral("2024-05-01"), 9000, std::nullopt, true);
    // A movement on the deleted lot goes to no lot of the list: undated.
    addMovement(
        QStringLiteral("m1"), QStringLiteral("dated"), -1000, QStringLiteral("ADJUSTMENT"), QStringLiteral("l-0"));

    const LotsByProduct all = lots->lotsByProduct();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_FALSE(lots->lotsOf(QStringLiteral("plain")));
    const ProductLots& dated = all.at(QStringLiteral("dated"));
    // 2000 less the movement of 1000. The live lots held 1000 + 500, more than the 1000 left, so
    // they are cut to a sum of 1.0.
    EXPECT_EQ(dated.stockMilli, 1000);
    ASSERT_EQ(dated.lots.size(), 2u);
    EXPECT_EQ(dated.lots[0].id, QStringLiteral("l-1")); // by id, the order of creation
    EXPECT_EQ(dated.lots[1].id, QStringLiteral("l-2"));
    EXPECT_EQ(dated.lots[1].costMinor, 750);
    EXPECT_EQ(dated.lots[1].receivedAt, QStringLiteral("2024-03-01T09:30:00.000Z"));
    EXPECT_EQ(dated.lotRows.size(), 2u);
    EXPECT_FALSE(dated.lotRows.contains(QStringLiteral("l-0")));
    // The stock went below what the lots held: the excess left the lots.
    EXPECT_DOUBLE_EQ(dated.lots[0].quantity + dated.lots[1].quantity, 1.0);
    EXPECT_EQ(lots->lotsByProduct(std::vector<QString> { QStringLiteral("plain") }).size(), 0u);
    // An empty filter selects nothing, unlike a call without a filter, which looks at the whole
    // catalogue.
    EXPECT_EQ(lots->lotsByProduct(std::vector<QString> {}).size(), 0u);
}

// The replay of the first-expiry rules over the stored remainders, one situation a row.
TEST_F(Lots, MovementsAreReplayedFirstExpiryFirst)
{
    struct LotSpec {
        const char* expiry;
        int64_t remainingMilli;
    };
    struct MoveSpec {
        const char* type;
        int64_t delta;
        int lot = -1; // index into the lots, -1: no lot
    };
    // storedStock is in thousandths and is the stock before the moves; expected lists pieces by
    // lot, in the order of lotSpecs.
    struct Case {
        const char* name;
        int64_t storedStock;
        std::vector<LotSpec> lotSpecs;
        std::vector<MoveSpec> moves;
        std::vector<double> expected;
    };
    // In the third row the sale of 6 passes the expired lot and takes the 3 valid pieces. The
    // stock is now 8 - 6 = 2, but the expired lot still shows 5, so it is cut to 2. In the
    // transfer row 5 - 4 = 1 piece is undated and goes first; the other 0.5 comes from the valid
    // lot, which leaves 2.5, and the expired one keeps its 1.
    const std::vector<Case> cases {
        { "a receipt fills a new lot", 0, { { "2024-09-01", 0 } }, { { "PURCHASE", 5000, 0 } }, { 5 } },
        { "a sale takes the earliest valid lot first", 8000, { { "2024-03-02", 5000 }, { "2024-04-01", 3000 } },
            { { "SALE", -6000 } }, { 0, 2 } },
        { "a sale passes expired lots, which then shrink to the stock", 8000,
            { { "2024-02-01", 5000 }, { "2024-04-01", 3000 } }, { { "SALE", -6000 } }, { 2, 0 } },
        { "waste takes expired stock, then undated", 5000, { { "2024-02-01", 1000 }, { "2024-04-01", 3000 } },
            { { "WASTE", -2000 } }, { 0, 3 } },
        { "a transfer takes undated stock first", 5000, { { "2024-02-01", 1000 }, { "2024-04-01", 3000 } },
            { { "TRANSFER", -1500 } }, { 1, 2.5 } },
        { "stock without lot leaves the lots alone", 1000, { { "2024-04-01", 1000 } }, { { "PURCHASE", 4000 } },
            { 1 } },
        { "a lot never goes below zero", 5000, { { "2024-04-01", 1000 } }, { { "ADJUSTMENT", -3000, 0 } }, { 0 } },
    };
    int productNo = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows share one database, so each gets a product of its own.
        const QString product = QStringLiteral("p%1").arg(++productNo);
        addCatalogProduct({ .id = product, .stockMilli = c.storedStock });
        std::vector<QString> lotIds;
        for (const LotSpec& spec : c.lotSpecs) {
            // size() is read before the push, so the ids end in 0, 1 and so on. They sort as the
            // specs do, which the comparison with expected depends on.
            lotIds.push_back(product + QStringLiteral("-lot%1").arg(lotIds.size()));
            addLot(lotIds.back(), product, QString::fromUtf8(spec.expiry), spec.remainingMilli);
        }
        int moveNo = 0;
        for (const MoveSpec& move : c.moves)
            addMovement(product + QStringLiteral("-m%1").arg(++moveNo), product, move.delta,
                QString::fromUtf8(move.type),
                move.lot < 0 ? std::nullopt : std::optional<QString>(lotIds.at(static_cast<size_t>(move.lot))));
        EXPECT_EQ(quantities(product), c.expected);
    }
}

// Movements replay in time order whatever order they were written in, each on its own day.
TEST_F(Lots, ReplayFollowsTheMovementsTimes)
{
    addCatalogProduct({ .id = QStringLiteral("p"), .stockMilli = 0 });
    addLot(QStringLiteral("l-short"), QStringLiteral("p"), QStringLiteral("2024-03-02"));
    addLot(QStringLiteral("l-long"), QStringLiteral("p"), QStringLiteral("2024-05-01"));
    const int64_t day = 86400000;
    // Written out of order: the sale two days later, when the short lot has expired.
    addMovement(QStringLiteral("m-sale"), QStringLiteral("p"), -2000, QStringLiteral("SALE"), std::nullopt, 2 * day);
    addMovement(
        QStringLiteral("m-short"), QStringLiteral("p"), 3000, QStringLiteral("PURCHASE"), QStringLiteral("l-short"));
    addMovement(
        QStringLiteral("m-long"), QStringLiteral("p"), 3000, QStringLiteral("PURCHASE"), QStringLiteral("l-long"));
    // The sale falls on 2024-03-03, a day after the short lot expired, so its 2 pieces come from
    // the long lot: 3 - 2 = 1. Judged by the day of the receipts, the short lot would have lost
    // them.
    EXPECT_EQ(quantities(QStringLiteral("p")), (std::vector<double> { 1, 3 })); // "l-long" comes first
    EXPECT_EQ(lots->lotsOf(QStringLiteral("p"))->stockMilli, 4000);
}

TEST_F(Lots, AccessorsAnswerForADay)
{
    const auto lotOf = [](const char* id, const char* expiry, double quantity) {
        Lot lot;
        lot.id = QString::fromUtf8(id);
        if (expiry)
            lot.expiryDate = QString::fromUtf8(expiry);
        lot.quantity = quantity;
        return lot;
    };
    ProductLots p;
    p.stockMilli = 10000;
    // The lots hold 4 + 3 + 0 = 7 of 10 pieces, which leaves 3 undated. Lot c is empty and takes
    // no part, although its date would be the earliest valid one.
    p.lots = { lotOf("a", "2024-02-29", 4), lotOf("b", "2024-03-11", 3), lotOf("c", "2024-03-01", 0) };
    EXPECT_TRUE(p.hasDated());
    EXPECT_EQ(p.withStock().size(), 2u);
    EXPECT_EQ(p.withStock()[1].id, QStringLiteral("b"));
    EXPECT_DOUBLE_EQ(p.undated(), 3);
    // A lot expires after its date, not on it: on 2024-03-01 the 4 pieces dated 2024-02-29 have
    // expired and 10 - 4 = 6 can be sold, while on 2024-02-29 itself none has expired.
    EXPECT_DOUBLE_EQ(p.expired(kToday), 4);
    EXPECT_DOUBLE_EQ(p.expired(QStringLiteral("2024-02-29")), 0);
    EXPECT_DOUBLE_EQ(p.sellable(kToday), 6);
    EXPECT_EQ(p.daysToEarliestValid(kToday), 10);
    EXPECT_EQ(p.daysToEarliestValid(QStringLiteral("2024-03-11")), 0);
    EXPECT_EQ(p.daysToEarliestValid(QStringLiteral("2024-03-12")), std::nullopt);
    // Less stock than the lots hold gives 0 undated, not -2.
    p.stockMilli = 5000;
    EXPECT_DOUBLE_EQ(p.undated(), 0);
    p.lots = { lotOf("x", "2024-03-01", 0), lotOf("y", nullptr, 0) };
    EXPECT_FALSE(p.hasDated());
    // A date that can't be read does not disturb the search for the earliest valid lot.
    p.lots = { lotOf("x", "2024-03-01", 2), lotOf("y", "not a day", 2) };
    EXPECT_EQ(p.daysToEarliestValid(kToday), 0);
}

TEST_F(Lots, TheWatchComputesAgainAfterEachChange)
{
    addCatalogProduct({ .id = QStringLiteral("p"), .stockMilli = 0 });
    addLot(QStringLiteral("l"), QStringLiteral("p"), QStringLiteral("2024-09-01"));
    // Keeps the shared values themselves, so a later result that changed an earlier one in place
    // would show.
    std::vector<SharedLotsByProduct> seen;
    const auto watch = lots->watchLotsByProduct([&](const SharedLotsByProduct& value) { seen.push_back(value); });
    // The lots are replayed on a worker: the first result comes through the event loop.
    ASSERT_TRUE(tarlex::test::processEventsUntil([&] { return !seen.empty(); }));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_DOUBLE_EQ(seen.back()->at(QStringLiteral("p")).lots.at(0).quantity, 0);
    addMovement(QStringLiteral("m"), QStringLiteral("p"), 2500, QStringLiteral("PURCHASE"), QStringLiteral("l"));
    ASSERT_TRUE(tarlex::test::processEventsUntil([&] { return seen.size() >= 2; }));
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_DOUBLE_EQ(seen.back()->at(QStringLiteral("p")).lots.at(0).quantity, 2.5);
    EXPECT_DOUBLE_EQ(seen.front()->at(QStringLiteral("p")).lots.at(0).quantity, 0) << "a value handed out stays";

    // A write of the tables it reads that leaves every lot as it was hands out the same value
    // again, which the providers then pass on to nobody.
    db().execute(QStringLiteral("UPDATE products SET name_search = 'anders' WHERE id = 'p'"));
    db().transaction([&] { db().markWritten(QStringLiteral("products")); });
    ASSERT_TRUE(tarlex::test::processEventsUntil([&] { return seen.size() >= 3; }));
    EXPECT_EQ(seen.back().get(), seen.at(1).get());
}

// A program that ends while the last lots it handed out are still held: they go after the
// application and its thread pool (a queued answer or a screen torn down last drops them).
const bool kLotsOutliveTheApplication = test::registerChildRole("lots-outlive-app", [](const QStringList& arguments) {
    // A static local is destroyed during the exit of the process, after this function's program,
    // stock and watch are gone, which makes it the last holder of the lots here.
    static SharedLotsByProduct keptPastTheEnd;
    state::ProviderContainer program(std::vector<state::Override> {
        databasePathProvider.overrideWithValue(QDir(arguments.value(0)).filePath(QStringLiteral("tarlex.sqlite"))) });
    StockRepository stock(*program.read(appDatabaseProvider));
    {
        const auto watch = stock.watchLotsByProduct([&](const SharedLotsByProduct& value) { keptPastTheEnd = value; });
        if (!tarlex::test::processEventsUntil([&] { return keptPastTheEnd != nullptr; }))
            return 2;
    }
    // The parent waits for this line; flushing sends it out before the teardown under test begins.
    std::fputs("held\n", stdout);
    std::fflush(stdout);
    return 0;
});

TEST(LotsAtTheEnd, LotsDroppedAfterTheApplicationAreFreedInPlace)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The role name has to match the one registered above, and the child puts its database into
    // the temporary folder.
    std::unique_ptr<QProcess> child = test::startChild("lots-outlive-app", { folder.path() });
    EXPECT_EQ(test::readChildLine(*child), QStringLiteral("held"));
    ASSERT_TRUE(child->waitForFinished(60000));
    EXPECT_EQ(child->exitStatus(), QProcess::NormalExit) << "the program crashed at its end";
    EXPECT_EQ(child->exitCode(), 0);
}

} // namespace

} // namespace stock_lots_test
