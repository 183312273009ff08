/*
 * Drives the cart controller through a provider container and checks the carts it publishes, along
 * with counts of feedback, notifications and refusals. One fixture adds its store and configures
 * in the constructor; the guard fixture leaves both to its tests, because they choose the kind of
 * store and open the container with an overridden check first. Carts are compared by pointer where
 * a call must change nothing, so an equal but newly made cart would fail. The filter test at the
 * end stands apart and builds its own container.
 */
#include "data/providers/catalog_repository_provider.h"
#include "data/repositories/catalog_repository.h"
#include "features/pos/state/pos_cart_controller.h"
#include "features/pos/state/pos_product.h"
#include "pos_fixture.h"

#include <gtest/gtest.h>

namespace tarlex::pos {
namespace pos_cart_controller_test {
namespace {

// Built by hand with no database row and no pack, for tests where only the id and the price of 300
// matter.
PosProduct tea()
{
    PosProduct product;
    product.id = QStringLiteral("tea");
    product.priceMinor = 300;
    return product;
}

class PosCartControllerTest : public tarlex::test::PosFixture {
protected:
    PosCartControllerTest()
    {
        addStore();
        configure();
    }

    // Counts the carts listeners were told about.
    int watchChanges()
    {
        // The subscription is kept in the fixture, so counting goes on after this method returns.
        // Changes made before the call are not counted, which lets a test build its cart first.
        subscription = container->listen(posCartProvider, [this](const PosCartPtr*, const PosCartPtr&) { ++changes; });
        return changes;
    }

    // Writes the product and its price as two rows. The price is in IQD, the currency byId() asks
    // for, so the two must stay in step.
    void seedProduct(const QString& id, int64_t sellMinor, std::optional<int64_t> packQty = std::nullopt,
        std::optional<int64_t> packSell = std::nullopt)
    {
        ProductsCompanion product = ProductsCompanion::insert(
            id, QStringLiteral("s1"), QDateTime::currentDateTimeUtc(), QDateTime::currentDateTimeUtc());
        product.nameI18n = I18nMap { { QStringLiteral("en"), id } };
        product.packQty = packQty;
        // A pack name is written only together with a pack quantity, so a product seeded without
        // one has no trace of a pack.
        product.packNameKey = packQty ? std::optional<QString>(QStringLiteral("box")) : std::nullopt;
        product.stockQtyMilli = 50000;
        insert(database().db(), database().products(), product);
        ProductPricesCompanion price
            = ProductPricesCompanion::insert(id, QStringLiteral("IQD"), QDateTime::currentDateTimeUtc());
        price.sellMinor = sellMinor;
        price.packSellMinor = packSell;
        insert(database().db(), database().productPrices(), price);
    }

    // The catalog product by id, as the till sells it.
    PosProduct byId(const QString& id)
    {
        const std::optional<ProductDetail> detail = container->read(catalogRepositoryProvider)->productById(id);
        EXPECT_TRUE(detail.has_value());
        // The EXPECT checks do not stop the method, so value_or() supplies an empty product and a
        // missing row ends as a reported failure, not as access to an empty optional.
        const std::optional<PosProduct> product
            = posProductFrom(detail.value_or(ProductDetail {}), QStringLiteral("IQD"), std::nullopt, {}, {});
        EXPECT_TRUE(product.has_value());
        return product.value_or(PosProduct {});
    }

    // Being a member of the derived fixture, it is released before the container that the base
    // fixture holds.
    Subscription subscription;
    int changes = 0;
};

TEST_F(PosCartControllerTest, ProductsByIdAddedAtTheirLevelsWithFeedback)
{
    seedProduct(QStringLiteral("cola"), 500, 6, 2700);
    seedProduct(QStringLiteral("gum"), 100);
    cart().add(byId(QStringLiteral("cola")));
    // Quantities are in thousandths: 2000 is two packs at 2700, and 3000 below is three pieces of
    // gum at 100. The call without a quantity adds one.
    cart().add(byId(QStringLiteral("cola")), 2000, kSaleUnitPack);
    cart().add(byId(QStringLiteral("gum")), 3000);
    EXPECT_EQ(feedbacks, 3);

    const PosCartPtr now = current();
    ASSERT_EQ(now->lines.size(), 3u);
    EXPECT_EQ(now->lines[0].unitPriceMinor, 500);
    EXPECT_EQ(now->lines[1].packQty, 6);
    EXPECT_EQ(now->lines[1].unitPriceMinor, 2700);
    EXPECT_EQ(now->lines[1].costMinor, std::nullopt);
    // 500 for one cola, 5400 for two packs and 300 for the gum make 6200.
    EXPECT_EQ(now->totals().totalMinor, 500 + 2 * 2700 + 300);

    // Rates are in hundredths of a percent. The 5000 halves the gum line to 150, which brings the
    // lines to 6050; the cart's 1000 then takes 10 percent off that sum, 605, and leaves 5445.
    cart().setLineDiscount(now->lines[2].id, 0, 5000);
    cart().setCartDiscount(1000);
    EXPECT_EQ(current()->totals().totalMinor, 5445);

    // A refused amount and a zero quantity give no feedback and keep the cart object.
    const PosCartPtr before = current();
    cart().add(byId(QStringLiteral("gum")), 0);
    cart().addCustom({}, QStringLiteral("en"), QString(), 0);
    EXPECT_EQ(current(), before);
    EXPECT_EQ(feedbacks, 3);
}

TEST_F(PosCartControllerTest, QuantityFeedbackOnlyForGrowth)
{
    cart().add(tea(), 2000);
    const QString id = current()->lines[0].id;
    feedbacks = 0;
    struct Case {
        const char* name;
        std::function<void()> act;
        int feedback;
    };
    // The cases share one line and run in order, so each starts from the quantity the last one
    // left: 2000 falls to 1000, rises to 4000, stays there for the unknown id, then goes one step
    // up and one back down. Reordering them would change which calls count as growth and the final
    // 4000.
    const Case cases[] = {
        { "lowering", [&] { cart().setQuantity(id, 1000); }, 0 },
        { "raising", [&] { cart().setQuantity(id, 4000); }, 1 },
        { "unknown line", [&] { cart().setQuantity(QStringLiteral("nope"), 4000); }, 0 },
        { "step up", [&] { cart().step(id, 1); }, 1 },
        { "step down", [&] { cart().step(id, -1); }, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        feedbacks = 0;
        c.act();
        EXPECT_EQ(feedbacks, c.feedback);
    }
    EXPECT_EQ(current()->lines[0].quantityMilli, 4000);
}

// A check that names "tea" whenever the new cart has lines.
state::Override refusingCheck()
{
    // The check receives the carts before and after a change and returns the id of the product
    // that blocks it, or nothing to let it pass. An empty cart passes here, so clearing is not
    // refused.
    return posIncreaseCheckProvider.overrideWithValue([](const PosCart&, const PosCart& after) {
        return after.lines.empty() ? std::nullopt : std::optional<QString>(QStringLiteral("tea"));
    });
}

// Adds no store of its own, since the kind of store decides whether the check is asked.
class PosCartGuardTest : public tarlex::test::PosFixture { };

TEST_F(PosCartGuardTest, ExpiredOnlyIncreaseIsRefusedInStoresWithLots)
{
    addStore(QStringLiteral("PHARMACY"));
    open({ refusingCheck() });
    configure();
    const PosCartPtr before = current();
    // Refused twice on purpose: the product id is the same both times, and only the serial, 2
    // after the second refusal, tells the notices apart.
    cart().add(tea());
    cart().add(tea());
    EXPECT_EQ(current(), before);
    EXPECT_EQ(feedbacks, 0);
    const std::optional<ExpiredOnlyNotice> notice = container->read(expiredOnlyNoticeProvider);
    ASSERT_TRUE(notice.has_value());
    EXPECT_EQ(notice->productId, QStringLiteral("tea"));
    EXPECT_EQ(notice->serial, 2);
}

// Uses the same refusing check as the test above, so the line can only get into the cart if the
// check is not asked for this kind of store.
TEST_F(PosCartGuardTest, WithoutLotsTheCheckIsNotAsked)
{
    addStore(QStringLiteral("SUPERMARKET"));
    open({ refusingCheck() });
    configure();
    cart().add(tea());
    ASSERT_EQ(current()->lines.size(), 1u);
    EXPECT_EQ(feedbacks, 1);
    // Went through, though nothing changed.
    EXPECT_TRUE(cart().switchUnit(current()->lines[0].id));
}

TEST_F(PosCartGuardTest, SwitchUnitReportsARefusal)
{
    addStore(QStringLiteral("PHARMACY"));
    PosProduct boxed = tea();
    boxed.pack = PosPack { 10, QStringLiteral("box"), std::nullopt, 2800, std::nullopt };
    open({ refusingCheck() });
    configure();
    // The check would refuse an add through the controller, so the line is built with PosCartOps
    // and put in place with replace(). The fixed id maker gives it the known id "l1".
    cart().replace(PosCartOps([] { return QStringLiteral("l1"); }).add(PosCart::empty(), boxed, 0));
    EXPECT_FALSE(cart().switchUnit(QStringLiteral("l1"), kSaleUnitPack));
    // Still sold by the piece; a pack line would carry the pack's quantity of 10.
    EXPECT_EQ(current()->lines[0].packQty, 1);
}

TEST_F(PosCartControllerTest, SelectReinsertCouponAndIdentity)
{
    cart().add(tea());
    PosProduct other = tea();
    other.id = QStringLiteral("other");
    cart().add(other);
    const PosCartPtr two = current();
    watchChanges();

    // Neither an unknown id nor the line that is already last may notify listeners. The second
    // product became the last line when it was added.
    cart().select(QStringLiteral("missing"));
    cart().select(two->lines[1].id); // already the last line
    EXPECT_EQ(changes, 0);
    cart().select(two->lines[0].id);
    EXPECT_EQ(current()->lastLineId, two->lines[0].id);

    const PosCartLine removed = two->lines[0];
    cart().remove(removed.id);
    // An index past the end is accepted and puts the line at the end: one line is left, and 99
    // places the removed one after it.
    cart().reinsert(removed, 99);
    EXPECT_EQ(current()->lines.back().id, removed.id);
    const PosCartPtr back = current();
    // The line is back in the cart by now, so a second reinsert of the same id must leave the very
    // same cart object.
    cart().reinsert(removed, 0);
    EXPECT_EQ(current(), back);

    const PosCoupon coupon { QStringLiteral("c"), QStringLiteral("X"), QStringLiteral("p") };
    cart().setCoupon(coupon);
    EXPECT_EQ(current()->coupon, coupon);
    // Once a table is set the cart holds no coupon, and setting the same coupon again does not
    // bring it back.
    cart().setTable(QStringLiteral("t1"));
    cart().setCoupon(coupon);
    EXPECT_EQ(current()->coupon, std::nullopt);
}

TEST_F(PosCartControllerTest, KitchenMarksKeepTheLargerTotalOfPresentLines)
{
    cart().add(tea(), 3000);
    const QString id = current()->lines[0].id;
    // Two tickets name the same line with totals of 2000 and 3000, and the larger is kept as its
    // mark. The line "gone" is not in the cart and gets no mark.
    cart().markKitchenSent({ KitchenTicketPlan { QStringLiteral("bar"), { KitchenTicketLine { id, 2000, 2000 } } },
        KitchenTicketPlan { QStringLiteral("hot"),
            { KitchenTicketLine { id, 1000, 3000 }, KitchenTicketLine { QStringLiteral("gone"), 1000, 1000 } } } });
    EXPECT_EQ(current()->kitchenSentMilli, (KitchenSent { { id, 3000 } }));
}

TEST_F(PosCartControllerTest, AnotherStoreStartsAnEmptyCartAndLockingKeepsIt)
{
    cart().add(tea());
    container->notifier(app_state::sessionProvider)
        .unlock(app_state::SessionUser { QStringLiteral("m1"), QStringLiteral("Mia"), QStringLiteral("CASHIER") });
    container->notifier(app_state::sessionProvider).lock();
    EXPECT_EQ(current()->lines.size(), 1u);
    // Changing the store, unlike the unlock and lock above, swaps the cart for an empty one. The
    // old cart is not lost: takeDisplaced() hands it over with the id of the store it came from.
    configure(QStringLiteral("s2"));
    EXPECT_TRUE(current()->isEmpty());
    const auto displaced = cart().takeDisplaced();
    ASSERT_TRUE(displaced.has_value());
    EXPECT_EQ(displaced->first->lines.size(), 1u);
    EXPECT_EQ(displaced->second.second, QStringLiteral("s1"));
}

// The session forgets the owner's grant at a lock and at a change of member, and the sale would
// be refused without it: the cart's mark of the approval goes with it, so that the till asks
// again; the discount itself and the lines stay.
TEST_F(PosCartControllerTest, AnApprovedDiscountIsAskedAgainAfterALockOrAnotherMember)
{
    const app_state::SessionUser mia { QStringLiteral("m1"), QStringLiteral("Mia"), QStringLiteral("CASHIER") };
    const app_state::SessionUser rana { QStringLiteral("m2"), QStringLiteral("Rana"), QStringLiteral("CASHIER") };
    app_state::SessionController& session = container->notifier(app_state::sessionProvider);
    struct Case {
        const char* what;
        std::function<void()> change;
        bool kept;
    };
    const Case cases[] = {
        { "the same member signs in again", [&] { session.unlock(mia); }, true },
        { "a lock", [&] { session.lock(); }, false },
        { "another member", [&] { session.unlock(rana); }, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case leaves another session behind, locked or with Rana signed in, so Mia is signed
        // in again before the cart is built. Doing this after the approval could itself drop the
        // mark.
        session.unlock(mia);
        cart().replace(PosCart::empty());
        cart().add(tea());
        cart().setCartDiscount(2000);
        // Approves exactly the discount set above, 2000 or 20 percent, so a missing mark
        // afterwards can only come from the session change.
        cart().approveDiscount(QStringLiteral("owner"), 2000);
        c.change();
        EXPECT_EQ(current()->discountApprovedBy.has_value(), c.kept);
        // The approver and the approved rate go together: without an approver the rate falls back
        // to 0, while the discount on the next line stays at 2000.
        EXPECT_EQ(current()->discountApprovedBp, c.kept ? 2000 : 0);
        EXPECT_EQ(current()->cartDiscountBp, 2000);
        EXPECT_EQ(current()->lines.size(), 1u);
    }
}

TEST(PosFilterControllerTest, SameTextIsSilentSameCategoryNotifies)
{
    // This scheduler discards the work it is given, so nothing deferred runs and the counts come
    // from notifications delivered during the calls themselves.
    state::ProviderContainer container({}, state::ContainerOptions { .scheduler = [](std::function<void()>) {} });
    int changes = 0;
    Subscription subscription
        = container.listen(posFilterProvider, [&](const PosFilter*, const PosFilter&) { ++changes; });
    container.notifier(posFilterProvider).setText(QStringLiteral("milk"));
    container.notifier(posFilterProvider).setText(QStringLiteral("milk"));
    EXPECT_EQ(changes, 1);
    container.notifier(posFilterProvider).setCategory(QStringLiteral("c1"));
    container.notifier(posFilterProvider).setCategory(QStringLiteral("c1"));
    // One change came from the text and two from the category: choosing "c1" again notifies even
    // though the value is the same.
    EXPECT_EQ(changes, 3);
    EXPECT_FALSE(container.read(posFilterProvider).isEmpty());
}

} // namespace
} // namespace pos_cart_controller_test
} // namespace tarlex::pos
