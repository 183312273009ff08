/*
 * Checks that a cart can be parked, watched, taken back once or discarded, and that a cart which
 * cannot be read is kept. The tests park carts with hold, follow the list and the count through
 * two watchers, and remove carts with take or discard. Changes reach the watchers through the
 * event loop, so events are drained after each step that should be seen on its own.
 */
#include "../repo_fixture.h"

#include "core/errors.h"
#include "data/repositories/held_cart_repository.h"
#include "support/event_loop.h"

namespace held_cart_repository_test {

using namespace tarlex;
using namespace tarlex::testing;

namespace {

class HeldCarts : public RepoTest {
protected:
    void SetUp() override
    {
        RepoTest::SetUp();
        // A cart is parked by a member who sells, and the one signed in is recorded.
        addMember(QStringLiteral("m1"), QStringLiteral("CASHIER"));
        signIn(QStringLiteral("m1"));
        repo = std::make_unique<HeldCartRepository>(app(), &clock, &session);
    }
    // The smallest payload the tests treat as readable: the reader in the second test insists on
    // "lines", even if it is empty.
    static JsonMap cart(const char* customer)
    {
        return JsonMap { { "customer", customer }, { "lines", JsonMap::array() } };
    }
    std::unique_ptr<HeldCartRepository> repo;
};

TEST_F(HeldCarts, ParkedCartsComeBackOnceNewestFirst)
{
    std::vector<std::vector<QString>> lists;
    std::vector<int64_t> counts;
    auto list = repo->watchHeld([&](const std::vector<HeldCart>& carts) {
        std::vector<QString> labels;
        for (const HeldCart& c : carts)
            labels.push_back(c.row.label.value_or(QStringLiteral("-")));
        lists.push_back(labels);
    });
    auto counter = repo->watchCount([&](const int64_t& n) { counts.push_back(n); });

    const QString first = repo->hold(QStringLiteral("Rawa"), cart("Rawa"), QStringLiteral("m1"));
    test::drainEvents();
    // Five seconds between the two carts give them different times, on which the order newest
    // first relies.
    wall.advance(std::chrono::seconds(5));
    const QString second = repo->hold(std::nullopt, cart("Dilan"), std::nullopt);
    test::drainEvents();
    EXPECT_NE(first, second);
    // 36 characters is the length of a UUID written with hyphens.
    EXPECT_EQ(first.size(), 36);

    const HeldCartTake taken = repo->take(first);
    ASSERT_EQ(taken.status, HeldCartTakeStatus::taken);
    EXPECT_EQ(taken.cart->row.payload, cart("Rawa"));
    EXPECT_EQ(taken.cart->row.userId, QStringLiteral("m1"));
    // The cart still carries the time of parking, although the clock has moved on by then.
    EXPECT_EQ(taken.cart->row.createdAt, at());
    EXPECT_EQ(taken.cart->row.updatedAt, at());
    test::drainEvents();
    // Taken once: a second take, say from another sheet still open, finds nothing.
    EXPECT_EQ(repo->take(first).status, HeldCartTakeStatus::missing);
    EXPECT_EQ(repo->discard(first), 0);
    EXPECT_EQ(repo->discard(second), 1);
    test::drainEvents();

    // One entry for each state: at the start, after the first and second hold, after the take and
    // after the discard. The cart without a label shows as "-".
    const std::vector<std::vector<QString>> expected { {}, { QStringLiteral("Rawa") },
        { QStringLiteral("-"), QStringLiteral("Rawa") }, { QStringLiteral("-") }, {} };
    EXPECT_EQ(lists, expected);
    EXPECT_EQ(counts, (std::vector<int64_t> { 0, 1, 2, 1, 0 }));
    // Parked carts stay on this device.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM outbox")), 0);
}

// A cart is deleted only once its payload has been read: a damaged one, or one the till
// cannot read into its cart, stays parked for the user to see.
TEST_F(HeldCarts, UnreadableCartsStayParked)
{
    // The two carts fail at different stages: the first payload is cut off and is no longer valid
    // JSON, while the second parses but is rejected when the reader throws.
    const QString damaged = repo->hold(std::nullopt, cart("Rawa"), std::nullopt);
    db().execute(QStringLiteral("UPDATE held_carts SET payload = '{\"lines\":[' WHERE id = ?"), { damaged });
    const QString refused = repo->hold(std::nullopt, JsonMap { { "version", 99 } }, std::nullopt);
    const auto reader = [](const JsonMap& payload) {
        if (!payload.contains("lines"))
            throw FormatException(QStringLiteral("Warenkorb ohne Zeilen"));
    };
    for (const QString& id : { damaged, refused }) {
        SCOPED_TRACE(id == damaged ? "damaged payload" : "refused by the reader");
        const HeldCartTake take = repo->take(id, reader);
        EXPECT_EQ(take.status, HeldCartTakeStatus::damaged);
        // The cart is handed back along with the damaged status, so the caller can still show it.
        ASSERT_TRUE(take.cart);
        EXPECT_TRUE(take.cart->damage);
    }
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM held_carts")), 2);
    // The payload must be a JSON object; an array is refused before a row is written.
    EXPECT_THROW(repo->hold(std::nullopt, JsonMap::array(), std::nullopt), ArgumentError);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM held_carts")), 2);
}

} // namespace

} // namespace held_cart_repository_test
