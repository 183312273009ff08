/*
 * Checks how expired lots limit what the till may sell, first on plain values and then through
 * state providers over a real database. The helper builders make lots and carts for the table
 * tests of cartBaseMilli, expiredOnlyProducts, blockedIncrease and TileExpiry, which take the lots
 * and the day as arguments. The provider tests seed the same milk stock as rows and reach the same
 * limit through the container, where the day comes from the clock. One number runs through most
 * cases: 10 units of milk less an expired lot of 4 leave 6 sellable, so 6000 thousandths pass and
 * 7000 do not.
 */
#include "data/providers/data_providers.h"
#include "features/pos/state/pos_cart.h"
#include "features/pos/state/pos_cart_controller.h"
#include "features/pos/state/pos_expiry.h"
#include "features/pos/state/pos_product.h"
#include "till_fixture.h"

#include <gtest/gtest.h>

namespace pos_expiry_test {

using namespace tarlex;
using namespace tarlex::pos;

namespace {

// A lot is good through its expiry date: one dated 2024-02-29 is expired on this day, but not yet
// on the 29th itself. The provider tests expect the fixture's clock to give this same store day.
const QString kToday = QStringLiteral("2024-03-01");
const QString kMilk = QStringLiteral("milk");
const QString kTea = QStringLiteral("tea");

// The quantity is in units and may be a fraction, while stockMilli in lotsOf() counts thousandths:
// a lot of 4 takes 4000 from the stock.
Lot lot(const QString& id, std::optional<QString> expiry, double quantity)
{
    Lot made;
    made.id = id;
    made.expiryDate = std::move(expiry);
    made.quantity = quantity;
    return made;
}

// The stock is given on its own and need not equal the sum of the lots. What the lots leave over
// is undated stock, which counts as sellable.
ProductLots lotsOf(const QString& productId, int64_t stockMilli, std::vector<Lot> lots)
{
    ProductLots made;
    made.productId = productId;
    made.stockMilli = stockMilli;
    made.lots = std::move(lots);
    return made;
}

// Milk: 10 units in stock, of which a lot of 4 expired yesterday and 6 carry no date.
LotsByProduct milkWithExpiredLot()
{
    return { { kMilk, lotsOf(kMilk, 10000, { lot(QStringLiteral("l1"), QStringLiteral("2024-02-29"), 4) }) } };
}

// quantityMilli counts packs when packQty is above 1, so 1000 with a pack of 6 stands for 6000 of
// the product. A line without a product id is a custom line.
PosCartLine line(const QString& id, const std::optional<QString>& productId, int64_t quantityMilli, int64_t packQty = 1)
{
    PosCartLine made;
    made.id = id;
    made.productId = productId;
    made.quantityMilli = quantityMilli;
    made.packQty = packQty;
    return made;
}

PosCart cartOf(std::vector<PosCartLine> lines)
{
    PosCart cart;
    cart.lines = std::move(lines);
    return cart;
}

// Demand is summed over the lines of the product as quantityMilli times packQty: 1000 x 1 + 1000 x
// 6 = 7000. A pack size out of range falls back to 1, so a stored 0 cannot make a line vanish from
// the sum and 20000 cannot inflate it.
TEST(PosExpiryGuard, CartQuantityCountsPiecesOfEveryLine)
{
    struct Case {
        const char* name;
        std::vector<PosCartLine> lines;
        int64_t milli;
    };
    const Case cases[] = {
        { "no line of the product", { line(QStringLiteral("a"), kTea, 3000) }, 0 },
        { "a piece and a pack of six",
            { line(QStringLiteral("a"), kMilk, 1000), line(QStringLiteral("b"), kMilk, 1000, 6) }, 7000 },
        { "a pack size of 0 counts as 1", { line(QStringLiteral("a"), kMilk, 2000, 0) }, 2000 },
        { "a pack size above 10,000 counts as 1", { line(QStringLiteral("a"), kMilk, 2000, 20000) }, 2000 },
        { "a custom line is no product", { line(QStringLiteral("a"), std::nullopt, 5000) }, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(cartBaseMilli(cartOf(c.lines), kMilk), c.milli);
    }
}

// Which products of a cart only expired stock could still serve.
TEST(PosExpiryGuard, ExpiredOnlyProducts)
{
    // The tea lot is long past its date, but its quantity of 0 leaves nothing to expire. The cart
    // of 50000 tea against 1000 in stock below shows that a plain shortage is not reported as
    // expired-only.
    LotsByProduct lots = milkWithExpiredLot();
    // Tea has stock but no lot holding any: never expired-only, whatever the cart holds.
    lots.emplace(kTea, lotsOf(kTea, 1000, { lot(QStringLiteral("l2"), QStringLiteral("2024-01-01"), 0) }));
    struct Case {
        const char* name;
        std::vector<PosCartLine> lines;
        std::vector<QString> expiredOnly;
    };
    // The limit is inclusive: a demand of 6000 equals the sellable 6000 and passes, 7000 does not.
    // In the last case the two milk lines add up to 10000 and still give one entry, so a product
    // is not repeated for each of its lines.
    const Case cases[] = {
        { "six units are covered by the undated stock", { line(QStringLiteral("a"), kMilk, 6000) }, {} },
        { "the seventh unit only the expired lot could give", { line(QStringLiteral("a"), kMilk, 7000) }, { kMilk } },
        { "a piece and a pack of six together",
            { line(QStringLiteral("a"), kMilk, 1000), line(QStringLiteral("b"), kMilk, 1000, 6) }, { kMilk } },
        { "a product without dated stock", { line(QStringLiteral("a"), kTea, 50000) }, {} },
        { "in the order of the first line",
            { line(QStringLiteral("a"), kTea, 1000), line(QStringLiteral("b"), kMilk, 9000),
                line(QStringLiteral("c"), kMilk, 1000) },
            { kMilk } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(expiredOnlyProducts(cartOf(c.lines), lots, kToday), c.expiredOnly);
    }
    // The same seven units the day before the lot expired are all sellable.
    EXPECT_TRUE(
        expiredOnlyProducts(cartOf({ line(QStringLiteral("a"), kMilk, 7000) }), lots, QStringLiteral("2024-02-29"))
            .empty());
}

// Only a growing quantity of an expired-only product is refused: lowering or removing such
// a line always goes through.
TEST(PosExpiryGuard, BlockedIncrease)
{
    // Tea has no entry in this map, so the case where tea grows also covers a product without lot
    // data.
    const LotsByProduct lots = milkWithExpiredLot();
    struct Case {
        const char* name;
        std::vector<PosCartLine> before;
        std::vector<PosCartLine> after;
        std::optional<QString> blocked;
    };
    // The totals per product are compared, not the lines. Swapping line a (one pack of 6) for line
    // b (6 pieces) is 6000 before and after, hence no increase. Milk at 9000 is beyond the
    // sellable 6000 in several cases, yet it blocks nothing while its own total stays or falls,
    // even if tea is added beside it.
    const Case cases[] = {
        { "up to what valid stock covers", { line(QStringLiteral("a"), kMilk, 5000) },
            { line(QStringLiteral("a"), kMilk, 6000) }, std::nullopt },
        { "one unit beyond", { line(QStringLiteral("a"), kMilk, 6000) }, { line(QStringLiteral("a"), kMilk, 7000) },
            kMilk },
        { "a new pack line beyond", { line(QStringLiteral("a"), kMilk, 1000) },
            { line(QStringLiteral("a"), kMilk, 1000), line(QStringLiteral("b"), kMilk, 1000, 6) }, kMilk },
        { "lowering while still beyond", { line(QStringLiteral("a"), kMilk, 9000) },
            { line(QStringLiteral("a"), kMilk, 8000) }, std::nullopt },
        { "lowering back into valid stock", { line(QStringLiteral("a"), kMilk, 7000) },
            { line(QStringLiteral("a"), kMilk, 6000) }, std::nullopt },
        { "removing the line", { line(QStringLiteral("a"), kMilk, 9000) }, {}, std::nullopt },
        { "another product grows", { line(QStringLiteral("a"), kMilk, 9000) },
            { line(QStringLiteral("a"), kMilk, 9000), line(QStringLiteral("b"), kTea, 1000) }, std::nullopt },
        { "a pack line switched to pieces keeps its count", { line(QStringLiteral("a"), kMilk, 1000, 6) },
            { line(QStringLiteral("b"), kMilk, 6000) }, std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(blockedIncrease(cartOf(c.before), cartOf(c.after), lots, kToday), c.blocked);
    }
}

TEST(PosExpiryGuard, TileExpiry)
{
    struct Case {
        const char* name;
        std::optional<ProductLots> lots;
        std::optional<TileExpiry> expected;
    };
    // Counts from 2024-03-01, the same day as kToday; the two must change together, or the day
    // counts in the badges shift.
    const auto inDays = [](int days) { return QDate(2024, 3, 1).addDays(days).toString(Qt::ISODate); };
    // The cases pin both edges of each badge range: 0 and 7 days give week, 12 and 30 give month,
    // 31 gives no badge but still a sellable stock. With lots at 40 and 12 days the nearer one
    // sets the badge. An expired lot that holds stock gives the expired badge without a day count
    // and is taken off the stock: 4000 - 4000 = 0, and 10000 - 4000 = 6000.
    const Case cases[] = {
        { "no lots", std::nullopt, std::nullopt },
        { "no lot holds stock", lotsOf(kMilk, 3000, { lot(QStringLiteral("l1"), inDays(3), 0) }), std::nullopt },
        { "a week", lotsOf(kMilk, 3000, { lot(QStringLiteral("l1"), inDays(7), 2) }),
            TileExpiry { ExpiryBadge { ExpiryBadgeKind::week, 7 }, 3000 } },
        { "expiring today", lotsOf(kMilk, 2000, { lot(QStringLiteral("l1"), inDays(0), 2) }),
            TileExpiry { ExpiryBadge { ExpiryBadgeKind::week, 0 }, 2000 } },
        { "a month", lotsOf(kMilk, 2000, { lot(QStringLiteral("l1"), inDays(30), 2) }),
            TileExpiry { ExpiryBadge { ExpiryBadgeKind::month, 30 }, 2000 } },
        { "beyond a month", lotsOf(kMilk, 2000, { lot(QStringLiteral("l1"), inDays(31), 2) }),
            TileExpiry { std::nullopt, 2000 } },
        { "the earliest valid lot counts",
            lotsOf(
                kMilk, 4500, { lot(QStringLiteral("l1"), inDays(40), 2), lot(QStringLiteral("l2"), inDays(12), 1.5) }),
            TileExpiry { ExpiryBadge { ExpiryBadgeKind::month, 12 }, 4500 } },
        { "all stock expired", lotsOf(kMilk, 4000, { lot(QStringLiteral("l1"), inDays(-1), 4) }),
            TileExpiry { ExpiryBadge { ExpiryBadgeKind::expired, std::nullopt }, 0 } },
        { "expired stock beside valid stock", lotsOf(kMilk, 10000, { lot(QStringLiteral("l1"), inDays(-1), 4) }),
            TileExpiry { ExpiryBadge { ExpiryBadgeKind::expired, std::nullopt }, 6000 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // of() takes a pointer, and null stands for a product without lot data; its result is then
        // empty, not a TileExpiry with zero stock.
        EXPECT_EQ(TileExpiry::of(c.lots ? &*c.lots : nullptr, kToday), c.expected);
    }
    // Equal states hash alike, so a tile does not rebuild for a lot change that alters neither.
    const TileExpiry a { ExpiryBadge { ExpiryBadgeKind::week, 3 }, 2000 };
    const TileExpiry b { ExpiryBadge { ExpiryBadgeKind::week, 3 }, 2000 };
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    // Each of these two differs from a in the badge alone, first by its day count, then by having
    // none. The extra parentheses keep the preprocessor from splitting the braced value at its
    // commas.
    EXPECT_NE(a, (TileExpiry { ExpiryBadge { ExpiryBadgeKind::week, 4 }, 2000 }));
    EXPECT_NE(a, (TileExpiry { std::nullopt, 2000 }));
}

// Seeds the database with the same milk as milkWithExpiredLot(), so the limit of 6000 holds here
// too. addLot() takes thousandths, 4000, where lot() above takes 4.
class PosExpiryProvidersTest : public tarlex::test::TillFixture {
protected:
    void SetUp() override
    {
        addStore([](StoresCompanion& store) { store.businessTypeKey = QStringLiteral("PHARMACY"); });
        addProduct({ .id = kMilk, .name = QStringLiteral("Milk"), .stockMilli = 10000 });
        addLot(QStringLiteral("l1"), kMilk, QStringLiteral("2024-02-29"), 4000);
    }
};

// The guard reads the lots of the database and today's store day from the clock.
TEST_F(PosExpiryProvidersTest, GuardReadsLotsAndTheStoreDay)
{
    // Going from six to seven crosses the limit of 6000 and names milk; the way back is a decrease
    // and passes, although it starts beyond the limit.
    const PosCart six = cartOf({ line(QStringLiteral("a"), kMilk, 6000) });
    const PosCart seven = cartOf({ line(QStringLiteral("a"), kMilk, 7000) });
    EXPECT_EQ(expiryGuardBlocks(*container, six, seven), kMilk);
    EXPECT_EQ(expiryGuardBlocks(*container, seven, six), std::nullopt);

    // A day earlier in the store's zone the lot is still good.
    wall.set(at(-86'400'000));
    // The clock went back by 86,400,000 ms, one day, to the lot's own expiry date, so all 10000
    // are sellable again. The same container gives the new answer, so the day must not be frozen
    // at the first call.
    EXPECT_EQ(expiryGuardBlocks(*container, six, seven), std::nullopt);
}

// Wired as the cart's increase check, the guard refuses an add that only the expired lot
// could serve, publishes the notice and lets a lowering through.
TEST_F(PosExpiryProvidersTest, CartRefusesAnIncreaseOfExpiredOnlyStock)
{
    // The new container opens the same database file, which is how it finds the rows that SetUp()
    // wrote through the first one. Its scheduler drops the callbacks it is given, so the test
    // pulls state with read() instead of waiting for scheduled work.
    container = std::make_unique<state::ProviderContainer>(
        std::vector<state::Override> {
            databasePathProvider.overrideWithValue(dir.filePath(QStringLiteral("till.sqlite"))),
            appClockProvider.overrideWithValue(clock),
            posIncreaseCheckProvider.overrideWith([](state::Ref& ref) -> PosIncreaseCheck {
                // ref is a parameter of the building callback, while the returned check runs
                // later, on each cart change. It therefore keeps a pointer to the container, which
                // must outlive the check.
                state::ProviderContainer* owner = &ref.container();
                return [owner](const PosCart& before, const PosCart& after) {
                    return expiryGuardBlocks(*owner, before, after);
                };
            }),
        },
        state::ContainerOptions { .scheduler = [](std::function<void()>) {} });
    // The stock of 10000 exceeds the 7000 asked for below, so a refusal comes from the expired lot
    // and not from a lack of stock.
    PosProduct milk;
    milk.id = kMilk;
    milk.priceMinor = 1000;
    milk.stockMilli = 10000;
    PosCartController& cart = container->notifier(posCartProvider);
    cart.add(milk, 6000);
    ASSERT_EQ(container->read(posCartProvider)->lines.size(), 1u);
    // Kept for two uses: a refused add must leave the cart equal to this state, and the line's id
    // is needed to lower its quantity afterwards.
    const PosCartPtr six = container->read(posCartProvider);

    // 6000 + 1000 = 7000 passes the sellable 6000, so the whole add is refused; it is not cut down
    // to what would fit.
    cart.add(milk, 1000);
    EXPECT_EQ(container->read(posCartProvider), six);
    ASSERT_TRUE(container->read(expiredOnlyNoticeProvider));
    EXPECT_EQ(container->read(expiredOnlyNoticeProvider)->productId, kMilk);

    cart.setQuantity(six->lines.front().id, 5000);
    EXPECT_EQ(container->read(posCartProvider)->lines.front().quantityMilli, 5000);
}

TEST_F(PosExpiryProvidersTest, TileAndCartFollowTheLots)
{
    // The handle stays in scope so that the tile provider keeps a listener while the worker's
    // result is on its way.
    const auto keepTile = container->listen(tileExpiryProvider(kMilk), [](const auto*, const auto&) {});
    // The catalogue's lots are read on a worker: the tile has its mark once they arrive.
    ASSERT_TRUE(
        tarlex::test::processEventsUntil([&] { return container->read(tileExpiryProvider(kMilk)).has_value(); }));
    EXPECT_EQ(container->read(posStoreDayProvider), QStringLiteral("2024-03-01"));
    EXPECT_EQ(container->read(tileExpiryProvider(kMilk)),
        (TileExpiry { ExpiryBadge { ExpiryBadgeKind::expired, std::nullopt }, 6000 }));
    // A product the catalogue does not know gives no value at all, as a tile without lot data
    // does.
    EXPECT_EQ(container->read(tileExpiryProvider(QStringLiteral("other"))), std::nullopt);

    // The open cart's expired-only products follow the cart.
    const auto keepCart = container->listen(posExpiredInCartProvider, [](const auto*, const auto&) {});
    EXPECT_TRUE(container->read(posExpiredInCartProvider).isEmpty());
    // replace() puts in a whole cart at once. With 7000 against 6000 sellable milk enters the set,
    // and the cart of 6000 takes it out again.
    container->notifier(posCartProvider).replace(makeCart(cartOf({ line(QStringLiteral("a"), kMilk, 7000) })));
    EXPECT_EQ(container->read(posExpiredInCartProvider), QSet<QString> { kMilk });
    container->notifier(posCartProvider).replace(makeCart(cartOf({ line(QStringLiteral("a"), kMilk, 6000) })));
    EXPECT_TRUE(container->read(posExpiredInCartProvider).isEmpty());

    // A lot change that alters neither the badge nor the sellable stock is no change.
    int tileChanges = 0;
    // Attached only after the tile has its value, so the first arrival of the lots is not counted.
    const auto counting
        = container->listen(tileExpiryProvider(kMilk), [&tileChanges](const auto*, const auto&) { ++tileChanges; });
    // The patch sets the lot number and leaves date and quantity alone, so the recomputed tile
    // equals the old one and listeners must stay quiet.
    StockLotsCompanion patch;
    patch.lotNumber = std::optional<QString>(QStringLiteral("B-7"));
    update(db(), app().stockLots(), patch);
    // The events must run before the count is read; otherwise it could be 0 merely because the
    // change had not been delivered yet.
    tarlex::test::drainEvents();
    EXPECT_EQ(tileChanges, 0);
}

} // namespace

} // namespace pos_expiry_test
