/*
 * Checks how the open sale survives in one key-value row, kOpenCartKey, and when that row is
 * written, restored, parked or removed. Cart changes make the autosave dirty; a quiet time, an
 * explicit flush, hiding the program or locking the session then writes the cart with its store's
 * id. On the next run restore() brings the copy back, parks it among the held carts or keeps its
 * text aside. The tests move a timer by hand instead of waiting, and look at the stored text
 * directly to see whether a write took place.
 */
#include "core/json_text.h"
#include "data/db/table_rules/held_cart_payload.h"
#include "data/providers/data_providers.h"
#include "features/pos/state/cart_autosave.h"
#include "features/pos/state/payment_booking.h"
#include "pos_fixture.h"
#include "support/sale_drafts.h"

#include <gtest/gtest.h>

namespace tarlex::pos {
namespace cart_autosave_test {
namespace {

using namespace std::chrono_literals;

// Both the id and the price are fixed, so adding this product twice raises the quantity of one
// line: two adds give a single line of 2000 thousandths.
PosProduct tea()
{
    PosProduct product;
    product.id = QStringLiteral("tea");
    product.nameI18n = { { QStringLiteral("en"), QStringLiteral("Tea") } };
    product.priceMinor = 300;
    return product;
}

class CartAutosaveTest : public test::PosFixture {
protected:
    CartAutosaveTest()
    {
        addStore();
        configure();
    }

    // Reads the provider on each call instead of keeping a reference, so that a test which calls
    // restart() goes on with the autosave of the new run. A bare autosave() at the start of a test
    // has the object in place before the cart changes.
    CartAutosave& autosave() { return *container->read(cartAutosaveProvider); }
    std::optional<QString> storedText() { return kv().read(kOpenCartKey); }
    std::vector<HeldCart> held() { return listHeldCarts(database().db()); }

    // Writes of the key-value table fail until unblock().
    void blockWrites()
    {
        // An insert and an update fire different triggers, so both are needed: the row may or may
        // not exist when the write comes. RAISE(ABORT) makes the statement fail and undoes its
        // changes. Deletes have no trigger here and still pass.
        database().db().execute(QStringLiteral(
            "CREATE TRIGGER kv_full_insert BEFORE INSERT ON kv BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
        database().db().execute(QStringLiteral(
            "CREATE TRIGGER kv_full_update BEFORE UPDATE ON kv BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
    }
    void unblock()
    {
        database().db().execute(QStringLiteral("DROP TRIGGER kv_full_insert"));
        database().db().execute(QStringLiteral("DROP TRIGGER kv_full_update"));
    }
};

TEST_F(CartAutosaveTest, OpenSaleComesBackAfterARestartWithoutItsApproval)
{
    autosave();
    cart().add(tea(), 2000);
    cart().setCartDiscount(2000);
    cart().approveDiscount(QStringLiteral("boss"), 2000);
    const nlohmann::ordered_json written = current()->toJson();
    // The changes alone write nothing; the copy appears once the quiet time has run out.
    EXPECT_EQ(storedText(), std::nullopt);
    timers->advance(kCartAutosaveQuiet);
    ASSERT_TRUE(storedText().has_value());

    // The program dies here; the next run opens the same database.
    restart();
    configure();
    EXPECT_EQ(autosave().restore(), CartRestore::restored);
    const PosCartPtr back = current();
    ASSERT_EQ(back->lines.size(), 1u);
    EXPECT_EQ(back->lines[0].quantityMilli, 2000);
    EXPECT_EQ(back->cartDiscountBp, 2000);
    // The discount of 2000 basis points comes back but its approval does not, so a restart can't
    // carry one person's consent into another run.
    EXPECT_EQ(back->discountApprovedBy, std::nullopt);
    EXPECT_EQ(back->discountApprovedBp, 0);
    EXPECT_EQ(back->lastLineId, std::nullopt);
    EXPECT_EQ(back->flashSerial, 0);
    // Apart from the two approval fields, the restored cart must serialise to just what was on the
    // till before the restart. A new cart field that is lost on the way through toJson() and back
    // shows up here only if it is part of that text.
    nlohmann::ordered_json expected = written;
    expected.erase("discountApprovedBy");
    expected.erase("discountApprovedBp");
    EXPECT_EQ(back->toJson(), expected);
    // Restoring is no change of the sale: the stored copy already matches it, so nothing waits to
    // be written. A second restore() in the same run reports none.
    EXPECT_FALSE(autosave().dirty());
    EXPECT_EQ(autosave().restore(), CartRestore::none);
}

TEST_F(CartAutosaveTest, ChangedCartIsWrittenAfterASecondOfQuiet)
{
    autosave();
    cart().add(tea());
    // The quiet time starts anew with each change. The adds come at 0 and 600 ms, so at 1200 ms
    // only 600 ms have been quiet and nothing is stored, although more than a second has passed
    // since the first add. At 1600 ms the second is full.
    timers->advance(600ms);
    cart().add(tea());
    timers->advance(600ms);
    EXPECT_EQ(storedText(), std::nullopt);
    timers->advance(400ms);
    const std::optional<QString> text = storedText();
    ASSERT_TRUE(text.has_value());
    const std::optional<nlohmann::ordered_json> value = readJsonText(*text);
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ((*value)["storeId"], "s1");
    EXPECT_EQ((*value)["cart"]["lines"][0]["quantityMilli"], 2000);

    // Removing the last line deletes the copy at once.
    cart().remove(current()->lines[0].id);
    EXPECT_EQ(storedText(), std::nullopt);
}

TEST_F(CartAutosaveTest, HidingWritesOnceAndAnEmptyCartIsNeverWritten)
{
    autosave().onLifecycle(AppLifecycle::hidden);
    EXPECT_EQ(storedText(), std::nullopt);
    // A table alone makes the cart worth saving. Going inactive doesn't write it, going hidden
    // does, without waiting for the quiet time.
    cart().setTable(QStringLiteral("t1"));
    autosave().onLifecycle(AppLifecycle::inactive);
    EXPECT_EQ(storedText(), std::nullopt);
    autosave().onLifecycle(AppLifecycle::hidden);
    ASSERT_TRUE(storedText().has_value());
    // Unchanged since: a second hide writes nothing over what is stored.
    kv().write(kOpenCartKey, QStringLiteral("marker"));
    autosave().onLifecycle(AppLifecycle::paused);
    EXPECT_EQ(storedText(), QStringLiteral("marker"));
}

// The lock keeps the till under it as it was, so no leaving of the till writes the sale: the
// lock itself writes it at once, not a quiet time later; an unlock writes nothing.
TEST_F(CartAutosaveTest, ALockWritesTheChangedCartAtOnce)
{
    const app_state::SessionUser cashier { QStringLiteral("u1"), QStringLiteral("Aso"), QStringLiteral("CASHIER") };
    // The session has to be open first, so that the lock() below is a real change of state for the
    // autosave to react to.
    container->notifier(app_state::sessionProvider).unlock(cashier);
    autosave();
    cart().add(tea());
    EXPECT_EQ(storedText(), std::nullopt);
    container->notifier(app_state::sessionProvider).lock();
    const std::optional<QString> text = storedText();
    ASSERT_TRUE(text.has_value()) << "the lock did not write the sale";
    EXPECT_EQ((*readJsonText(*text))["cart"]["lines"][0]["quantityMilli"], 1000);
    EXPECT_FALSE(autosave().dirty());

    // The marker replaces the stored sale behind the autosave's back, so a write on unlock would
    // show as a changed text.
    kv().write(kOpenCartKey, QStringLiteral("marker"));
    container->notifier(app_state::sessionProvider).unlock(cashier);
    EXPECT_EQ(storedText(), QStringLiteral("marker")) << "the unlock wrote over the stored sale";
}

// A cart without lines still counts as an open sale when it has a table; compare the cart with
// neither, which restore() drops.
TEST_F(CartAutosaveTest, TableOnlyCartIsRestored)
{
    autosave();
    cart().setTable(QStringLiteral("t1"));
    autosave().flush();
    restart();
    configure();
    EXPECT_EQ(autosave().restore(), CartRestore::restored);
    EXPECT_EQ(current()->tableId, QStringLiteral("t1"));
}

TEST_F(CartAutosaveTest, StoredCartIsParkedWhenASaleWasAlreadyStarted)
{
    // The fixed id "old" marks the stored line, so the test can tell the parked sale from the one
    // started on the till.
    PosCart stored = *PosCartOps([] { return QStringLiteral("old"); }).add(PosCart::empty(), tea(), 0);
    stored.customer = PosCustomerRef { QStringLiteral("k1"), QStringLiteral("Dana"), std::nullopt, 0, std::nullopt };
    kv().write(kOpenCartKey,
        QString::fromStdString(nlohmann::ordered_json { { "storeId", "s1" }, { "cart", stored.toJson() } }.dump()));
    autosave();
    cart().add(tea(), 5000);
    // The sale in progress wins: the stored one moves to the held carts under its customer's name,
    // and the current one is saved in its place at once, with no timer advanced in between.
    // Neither sale is lost.
    EXPECT_EQ(autosave().restore(), CartRestore::parked);
    const std::vector<HeldCart> parked = held();
    ASSERT_EQ(parked.size(), 1u);
    EXPECT_EQ(parked[0].row.label, QStringLiteral("Dana"));
    EXPECT_EQ(parked[0].row.payload["lines"][0]["id"], "old");
    // The current sale is the stored one now.
    const std::optional<nlohmann::ordered_json> now = readJsonText(storedText().value_or(QString()));
    ASSERT_TRUE(now.has_value());
    EXPECT_EQ((*now)["cart"]["lines"][0]["quantityMilli"], 5000);
}

// One stored text and what restore() must make of it: the result, how many carts are then held,
// and whether the raw text is kept under a second key.
struct AsideCase {
    const char* name;
    std::string text;
    CartRestore result;
    size_t heldCarts;
    bool keptAside;
};

class CartAutosaveAside : public CartAutosaveTest, public ::testing::WithParamInterface<AsideCase> { };

// In all cases the open-cart row is gone afterwards and the till stays empty, so the next start
// doesn't meet the same text again. What can be read but belongs elsewhere is parked; what can't
// be read is kept word for word under the prefix followed by kStart.
TEST_P(CartAutosaveAside, CopyThatCannotComeBackIsNeverDiscarded)
{
    const AsideCase& c = GetParam();
    kv().write(kOpenCartKey, QString::fromStdString(c.text));
    EXPECT_EQ(autosave().restore(), c.result);
    EXPECT_EQ(held().size(), c.heldCarts);
    EXPECT_EQ(storedText(), std::nullopt);
    const std::optional<QString> aside = kv().read(kUnreadableCartKeyPrefix + QString::number(kStart));
    EXPECT_EQ(aside.has_value(), c.keptAside);
    if (c.keptAside) {
        EXPECT_EQ(*aside, QString::fromStdString(c.text));
    }
    EXPECT_TRUE(current()->isEmpty());
}

// A readable cart with one line, but of store s9 while the fixture is set up for s1.
const std::string kOtherStore = nlohmann::ordered_json {
    { "storeId", "s9" },
    { "cart",
        { { "lines",
            { { { "id", "a" }, { "productId", "p" }, { "unitPriceMinor", 5 }, { "quantityMilli", 1000 } } } } } }
}.dump();

// The name of each case becomes part of the test's name, so it has to be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, CartAutosaveAside,
    ::testing::Values(AsideCase { "AnotherStoresSaleIsParked", kOtherStore, CartRestore::parked, 1, false },
        AsideCase { "TextThatIsNoJsonIsKeptAside", "{not json", CartRestore::none, 0, true },
        AsideCase { "CartOfTheWrongTypeIsKeptAside", R"({"storeId":"s1","cart":{"cartDiscountMinor":"x"}})",
            CartRestore::none, 0, true },
        AsideCase { "MissingCartIsKeptAside", R"({"storeId":"s1"})", CartRestore::none, 0, true },
        AsideCase {
            "EmptyCartIsSimplyDropped", R"({"storeId":"s1","cart":{"lines":[]}})", CartRestore::none, 0, false }),
    [](const ::testing::TestParamInfo<AsideCase>& info) { return std::string(info.param.name); });

TEST_F(CartAutosaveTest, ChangingTheStoreParksTheOpenSale)
{
    autosave();
    cart().add(tea());
    cart().setCustomer(PosCustomerRef { QStringLiteral("k1"), QStringLiteral("Dana"), std::nullopt, 0, std::nullopt });
    autosave().flush();
    ASSERT_TRUE(storedText().has_value());
    // Switching the store empties the till, but the sale goes to the held carts first and its
    // saved copy is removed. Were the copy left, the next restore() would bring back a sale that
    // is already held.
    configure(QStringLiteral("s2"));
    EXPECT_TRUE(current()->isEmpty());
    const std::vector<HeldCart> parked = held();
    ASSERT_EQ(parked.size(), 1u);
    EXPECT_EQ(parked[0].row.label, QStringLiteral("Dana"));
    EXPECT_EQ(storedText(), std::nullopt);
    // The app mode counts the same.
    cart().add(tea());
    configure(QStringLiteral("s2"), QStringLiteral("cloud"));
    EXPECT_EQ(held().size(), 2u);
}

TEST_F(CartAutosaveTest, FailedWriteStaysDirtyIsReportedOnceAndIsRetried)
{
    std::vector<QString> reports;
    // The listener hears of a run of failures once: the write after the quiet time fails and is
    // reported, the flush after the second add fails silently. The cart stays dirty throughout,
    // which is what makes a later retry possible.
    autosave().setFailureListener([&](const QString& reason) { reports.push_back(reason); });
    blockWrites();
    cart().add(tea());
    timers->advance(kCartAutosaveQuiet);
    EXPECT_TRUE(autosave().dirty());
    cart().add(tea());
    autosave().flush();
    EXPECT_EQ(reports.size(), 1u);
    EXPECT_EQ(storedText(), std::nullopt);

    unblock();
    // The retry writes the cart as it is now, with both adds (2000), not the state whose write
    // failed first. Its success also ends the run of failures.
    autosave().onLifecycle(AppLifecycle::hidden);
    EXPECT_FALSE(autosave().dirty());
    const std::optional<nlohmann::ordered_json> value = readJsonText(storedText().value_or(QString()));
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ((*value)["cart"]["lines"][0]["quantityMilli"], 2000);

    // A new run of failures is reported again.
    blockWrites();
    cart().add(tea());
    autosave().flush();
    EXPECT_EQ(reports.size(), 2u);
}

// The till's booking of the sale that pays its cart: the one commit that writes the sale
// removes the saved cart, and the paid cart, still on the till (its emptying failed, or is yet
// to come), is never written again: not after the quiet time of a change made before the
// sale, not when the program ends. A new sale is saved again.
TEST_F(CartAutosaveTest, PaidCartIsRemovedWithItsSaleAndNeverWrittenAgain)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // The booking names a cashier, so the member has to exist, be active and be the session's
    // actor before the sale is created.
    MembersCompanion member = MembersCompanion::insert(
        QStringLiteral("c1"), QStringLiteral("s1"), QStringLiteral("Lina"), QStringLiteral("CASHIER"), now);
    member.isActive = true;
    member.withoutPin = true;
    insert(database().db(), database().members(), member);
    container->read(sessionActorProvider)->set(QStringLiteral("c1")); // the cashier who sells
    autosave();
    cart().add(tea());
    timers->advance(kCartAutosaveQuiet);
    ASSERT_TRUE(storedText().has_value());
    // Leaves a change waiting for its quiet time when the sale is booked, the moment at which a
    // late timer could bring the paid cart back.
    cart().add(tea());
    // Listening starts after the setup writes, so the list holds only the commits of the booking
    // and of what follows it.
    std::vector<TableSet> commits;
    const Subscription listening
        = database().db().addChangeListener([&](const TableSet& tables) { commits.push_back(tables); });

    container->read(paymentBookingProvider)
        .createSale(test::cashSaleOfAmount(QStringLiteral("o1"), QStringLiteral("c1")));
    // The order and the removal of the saved cart share one commit. With two, a stop between them
    // could leave a paid sale that comes back as an open one.
    ASSERT_EQ(commits.size(), 1u);
    EXPECT_TRUE(commits[0].contains(QStringLiteral("orders")));
    EXPECT_TRUE(commits[0].contains(rowMark(QStringLiteral("kv"), kOpenCartKey)));
    EXPECT_EQ(storedText(), std::nullopt);
    // Both the pending quiet time and the end of the program pass without a write, though the paid
    // cart is still on the till.
    timers->advance(kCartAutosaveQuiet);
    autosave().onLifecycle(AppLifecycle::detached);
    EXPECT_EQ(storedText(), std::nullopt);
    cart().clear();
    EXPECT_EQ(commits.size(), 1u) << "emptying the paid cart wrote again";

    cart().add(tea());
    timers->advance(kCartAutosaveQuiet);
    EXPECT_TRUE(storedText().has_value());
}

} // namespace
} // namespace cart_autosave_test
} // namespace tarlex::pos
