/*
 * Writes stores, products, prices, shifts and carts into the fixture's database and checks what
 * the till's providers make of them. A provider under test is held by a subscription from keep(),
 * then read through the container; a change in the database or the session reaches it through the
 * event loop, so reads after a change come after drainEvents() or inside processEventsUntil(). Two
 * plain tests need no database: they call livePromotionIdsOf and categoryColorOf directly with
 * made-up values.
 */
#include "app_state/session/app_session.h"
#include "data/db/table_access.h"
#include "data/providers/data_providers.h"
#include "data/providers/held_cart_repository_provider.h"
#include "data/repositories/repo_indexes.h"
#include "features/pos/state/pos_providers.h"
#include "features/pos/state/pos_setup_providers.h"
#include "till_fixture.h"

#include <gtest/gtest.h>

namespace pos_providers_test {

using namespace tarlex;
using namespace tarlex::pos;

namespace {

class PosProvidersTest : public tarlex::test::TillFixture {
protected:
    void SetUp() override
    {
        addStore();
        linkCurrency(QStringLiteral("IQD"), true, 0);
    }
    // Keeps a provider alive as a screen watching it would.
    template <class P> void keep(const P& provider)
    {
        // The callback is empty because the subscription itself is what counts: it is stored, so
        // the provider stays listened to after keep() returns. A subscription dropped here would
        // end at once.
        m_kept.push_back(container->listen(provider, [](const auto*, const auto&) {}));
    }

    // Belongs to the derived class, so the subscriptions are destroyed before the members of
    // TillFixture.
    std::vector<state::Subscription> m_kept;
};

// Loading rules give none, so that every offer counts; loaded rules give every id once.
TEST(PosLivePromotions, IdsOfTheLoadedRules)
{
    using Rules = QHash<QString, std::vector<PromotionRule>>;
    EXPECT_EQ(livePromotionIdsOf(state::AsyncValue<Rules>::loading()), std::nullopt);
    PromotionRule tenOff;
    tenOff.id = QStringLiteral("promo-10");
    PromotionRule half;
    half.id = QStringLiteral("promo-50");
    // Three rule entries stand under two products, and promo-10 is in both lists; the set expected
    // below has two ids.
    const Rules rules { { QStringLiteral("p1"), { tenOff, half } }, { QStringLiteral("p2"), { tenOff } } };
    EXPECT_EQ(livePromotionIdsOf(state::AsyncValue<Rules>::data(rules)),
        (QSet<QString> { QStringLiteral("promo-10"), QStringLiteral("promo-50") }));
    // Loaded without rules is an empty set, not nullopt: the first says that no promotion is live,
    // the second that it is not known yet. Mixing them up would turn "no offer counts" into "every
    // offer counts".
    EXPECT_EQ(livePromotionIdsOf(state::AsyncValue<Rules>::data({})), QSet<QString>());
}

TEST(PosCategoryColor, CodesThatReadAsColours)
{
    struct Case {
        const char* name;
        QString code;
        // nullopt means that the code must be refused.
        std::optional<QColor> color;
    };
    // The hex pairs give the expected numbers: 3B is 59, 82 is 130 and F6 is 246, in either letter
    // case. "#-12345" has six characters after the hash, so a check of the length alone would let
    // it through, and a number parser that takes a sign would read it.
    const Case cases[] = {
        { "hash and six digits", QStringLiteral("#3B82F6"), QColor(59, 130, 246) },
        { "six digits without hash", QStringLiteral("3b82f6"), QColor(59, 130, 246) },
        { "black", QStringLiteral("#000000"), QColor(0, 0, 0) },
        { "three digits", QStringLiteral("#FFF"), std::nullopt },
        { "a letter beyond F", QStringLiteral("#GG0000"), std::nullopt },
        { "a sign is no digit", QStringLiteral("#-12345"), std::nullopt },
        { "empty", QString(), std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<QColor> color = categoryColorOf(c.code);
        // Stops the test on a mismatch, so the code below reads *c.color only when both sides hold
        // a colour. The trace names the case that failed.
        ASSERT_EQ(color.has_value(), c.color.has_value());
        if (color) {
            EXPECT_EQ(*color, *c.color);
            EXPECT_EQ(color->alpha(), 255);
        }
    }
}

TEST_F(PosProvidersTest, CategoriesAndTheirColours)
{
    // The rows go in as c2, c1, c3 with the order values 20, 10, 30. Finding c1 first below
    // therefore shows sorting by that value and not by insertion.
    addCategory(QStringLiteral("c2"), QStringLiteral("#00FF00"), 20);
    addCategory(QStringLiteral("c1"), QStringLiteral("#FF0000"), 10);
    addCategory(QStringLiteral("c3"), QStringLiteral("red"), 30);
    keep(posCategoryColorsProvider);
    const auto categories = container->read(posCategoriesProvider);
    ASSERT_TRUE(categories.hasValue());
    ASSERT_EQ(categories.value().size(), 3u);
    EXPECT_EQ(categories.value()[0].id, QStringLiteral("c1"));
    const QHash<QString, QColor> colors = container->read(posCategoryColorsProvider);
    // Three categories give two colours: "red" is a colour name, not six hex digits, so c3 gets no
    // entry at all instead of a default one.
    EXPECT_EQ(colors.size(), 2);
    EXPECT_EQ(colors.value(QStringLiteral("c1")), QColor(255, 0, 0));
    EXPECT_EQ(colors.value(QStringLiteral("c2")), QColor(0, 255, 0));
}

// Only an active, live product with a path that is not empty counts as having an image.
TEST_F(PosProvidersTest, StoreHasImages)
{
    // Each product fails for one reason: p1 is active and live but has no path, p2 has a path but
    // is deleted, p3 has a path but is inactive. Two stored paths must still give false.
    addProduct({ .id = QStringLiteral("p1"), .name = QStringLiteral("a"), .imagePath = QString() });
    addProduct({ .id = QStringLiteral("p2"),
        .name = QStringLiteral("b"),
        .imagePath = QStringLiteral("b.png"),
        .deleted = true });
    addProduct({ .id = QStringLiteral("p3"),
        .name = QStringLiteral("c"),
        .imagePath = QStringLiteral("c.png"),
        .active = false });
    keep(posStoreHasImagesProvider);
    // Without the index of the products with a picture (made after the first screen) the
    // question reads every product: on a worker, its answer coming through the event loop.
    const auto answer = [&] { return container->read(posStoreHasImagesProvider); };
    ASSERT_TRUE(tarlex::test::processEventsUntil([&] { return answer().hasValue(); }));
    EXPECT_FALSE(answer().value());

    ProductsCompanion patch;
    patch.imagePath = std::optional<QString>(QStringLiteral("a.png"));
    update(db(), app().products(), patch, QStringLiteral("id = ?"), { QStringLiteral("p1") });
    // Waits for the value true and not just for a value, since the earlier false may still be
    // there until the change has gone through the event loop.
    EXPECT_TRUE(tarlex::test::processEventsUntil([&] { return answer().hasValue() && answer().value(); }));

    // With the index it is one probe, answered at once.
    ensureRepositoryIndexes(app());
    patch.imagePath = std::optional<QString>(QString());
    update(db(), app().products(), patch, QStringLiteral("id = ?"), { QStringLiteral("p1") });
    // Forces a new computation on the next read. No events are processed between here and the
    // checks, so hasValue() holds only if the answer comes within the read itself.
    container->invalidate(posStoreHasImagesProvider);
    ASSERT_TRUE(answer().hasValue());
    EXPECT_FALSE(answer().value());
}

// The terminal's shift counts; a device without a terminal follows the signed-in member, and
// nobody signed in means no shift.
TEST_F(PosProvidersTest, OpenShiftOfTheTerminalOrTheMember)
{
    // The two shifts belong to different members: m2 has the one on terminal t1, m1 the one
    // without a terminal. When m1 signs in, the id tells by which way the shift was found.
    addShift(QStringLiteral("sh-terminal"), QStringLiteral("t1"), QStringLiteral("m2"));
    addShift(QStringLiteral("sh-member"), std::nullopt, QStringLiteral("m1"));
    keep(posOpenShiftProvider);
    const auto shiftId = [this]() -> std::optional<QString> {
        const auto shift = container->read(posOpenShiftProvider);
        // EXPECT and not ASSERT, because ASSERT returns without a value and this lambda has to
        // return one. The check is repeated below so that a missing value is not read.
        EXPECT_TRUE(shift.hasValue());
        return shift.hasValue() && shift.value() ? std::optional<QString>(shift.value()->id) : std::nullopt;
    };
    EXPECT_EQ(shiftId(), std::nullopt);

    container->notifier(app_state::sessionProvider)
        .unlock(app_state::SessionUser { QStringLiteral("m1"), QStringLiteral("Aso"), QStringLiteral("CASHIER") });
    tarlex::test::drainEvents();
    EXPECT_EQ(shiftId(), QStringLiteral("sh-member"));

    // m1 is still signed in and still has sh-member, so this step shows that the terminal goes
    // before the member.
    setKv(QStringLiteral("terminalId"), QStringLiteral("t1"));
    tarlex::test::drainEvents();
    EXPECT_EQ(shiftId(), QStringLiteral("sh-terminal"));

    // Both sources are taken away. Clearing the terminal alone would lead back to sh-member, as in
    // the first step, because m1 would still be signed in.
    setKv(QStringLiteral("terminalId"), std::nullopt);
    container->notifier(app_state::sessionProvider).lock();
    tarlex::test::drainEvents();
    EXPECT_EQ(shiftId(), std::nullopt);
}

// Foreign prices count only in an active second currency with a price above 0.
TEST_F(PosProvidersTest, StoreHasForeignPrices)
{
    addProduct({ .id = QStringLiteral("p1"), .name = QStringLiteral("Bread") });
    // A price row exists and its currency is active, yet the answer is false: a price of 0 does
    // not count.
    addPrice(QStringLiteral("p1"), QStringLiteral("USD"), 0);
    linkCurrency(QStringLiteral("USD"), false, 10);
    keep(posStoreHasForeignPricesProvider);
    ASSERT_TRUE(container->read(posStoreHasForeignPricesProvider).hasValue());
    EXPECT_FALSE(container->read(posStoreHasForeignPricesProvider).value());

    addPrice(QStringLiteral("p1"), QStringLiteral("USD"), 250);
    tarlex::test::drainEvents();
    EXPECT_TRUE(container->read(posStoreHasForeignPricesProvider).value());

    // The last argument switches the currency off while the price of 250 stays, so the answer must
    // follow the currency link as well as the prices.
    linkCurrency(QStringLiteral("USD"), false, 10, false);
    tarlex::test::drainEvents();
    EXPECT_FALSE(container->read(posStoreHasForeignPricesProvider).value());
}

TEST_F(PosProvidersTest, HeldCartsAndTheirCount)
{
    // A cart is parked by a member who sells, signed in.
    MembersCompanion cashier = MembersCompanion::insert(
        QStringLiteral("c1"), QStringLiteral("s1"), QStringLiteral("Lina"), QStringLiteral("CASHIER"), at());
    cashier.isActive = true;
    AppDatabase& app = *container->read(appDatabaseProvider);
    insert(app.db(), app.members(), cashier);
    container->read(sessionActorProvider)->set(QStringLiteral("c1"));
    keep(posHeldCountProvider);
    keep(posHeldCartsProvider);
    EXPECT_EQ(container->read(posHeldCountProvider).value(), 0);
    const QString first
        = container->read(heldCartRepositoryProvider)->hold(QStringLiteral("Aso"), JsonMap::object(), {});
    // Moves the clock on between the two holds, so that the carts get different times. The order
    // checked below, newest first, would otherwise have nothing to go by.
    wall.set(at(1000));
    const QString second
        = container->read(heldCartRepositoryProvider)->hold(QStringLiteral("Rawa"), JsonMap::object(), {});
    tarlex::test::drainEvents();
    EXPECT_EQ(container->read(posHeldCountProvider).value(), 2);
    // Copies the list, so the checks below do not depend on what the provider holds later.
    const std::vector<HeldCart> held = *container->read(posHeldCartsProvider).value();
    ASSERT_EQ(held.size(), 2u);
    EXPECT_EQ(held[0].row.id, second);
    EXPECT_EQ(held[1].row.id, first);
}

} // namespace

} // namespace pos_providers_test
