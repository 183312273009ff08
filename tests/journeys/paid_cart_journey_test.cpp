// The till keeps its open sale in the program's file, so that a crash or a power cut does not
// lose it. A sale that is paid takes that saved cart with it in its own commit: once booked,
// nothing of the paid cart stays to come back at the next start, and the sale is the one synced
// write of its booking; a sale that cannot take the saved cart along is not booked, and its
// cart comes back to be paid again.

#include "journey.h"

#include "core/state/provider_container.h"
#include "data/db/app_database.h"
#include "data/providers/data_providers.h"
#include "features/pos/state/cart_autosave.h"
#include "support/event_loop.h"

#include <QTest>

#include <sqlite3.h>

namespace paid_cart_journey_test {

using namespace tarlex;

namespace {

const QString kCode = QStringLiteral("1234567890128");

// Runs one statement on a connection of its own to the program's file.
bool executeBeside(const QString& path, const char* sql)
{
    sqlite3* db = nullptr;
    const bool opened = sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK;
    sqlite3_busy_timeout(db, 5000);
    const bool done = opened && sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return done;
}

class PaidCart : public journey::Journey {
protected:
    void SetUp() override
    {
        start();
        setUpLocalShop(QStringLiteral("en"), QStringLiteral("Shop"), QStringLiteral("Sam"), QStringLiteral("1357"));
        addProduct(QStringLiteral("Tea"), QStringLiteral("1050"), kCode, journey::kTypingGapMs);
    }

    int64_t orders() const { return scalar(QStringLiteral("SELECT COUNT(*) FROM orders")).toLongLong(); }
    bool cartSaved() const
    {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM kv WHERE key = 'pos.openCart'")).toLongLong() == 1;
    }

    // At the till, the cash typed on the payment sheet, after the cashier's pause that lets the
    // till save its cart (as the cart of a person's sale is saved).
    void payTheSavedCart()
    {
        payAtTill(kCode, QStringLiteral("2000"));
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(test::processEventsUntil([&] { return cartSaved(); }, int(pos::kCartAutosaveQuiet.count()) + 5000))
            << "the till saved its cart";
    }
};

// Confirmed with Return: the sale's commit removes the saved cart, and nothing else the booking
// sets off writes it again, through the success view, past the autosave's quiet time and the
// program's end.
TEST_F(PaidCart, ASaleRemovesItsSavedCartInItsOwnCommit)
{
    payTheSavedCart();
    ASSERT_FALSE(HasFatalFailure());
    std::vector<TableSet> commits;
    const Subscription listening
        = container().read(appDatabaseProvider)->db().addChangeListener([&](const TableSet& tables) {
              commits.push_back(tables);
          });

    QTest::qWait(2 * journey::kTypingGapMs);
    key(Qt::Key_Return);
    ASSERT_NE(find(QStringLiteral("pos-success"), 15000), nullptr) << "the sale is booked";
    // Past the autosave's quiet time: a paid cart it still held would be saved again then. The
    // quiet time is the autosave's own timer, so the wait stays a time.
    QTest::qWait(int(pos::kCartAutosaveQuiet.count()) + 500);
    restart();

    EXPECT_EQ(orders(), 1);
    EXPECT_FALSE(cartSaved()) << "the paid cart stays saved";
    std::vector<TableSet> withCart;
    for (const TableSet& tables : commits) {
        if (tables.contains(rowMark(QStringLiteral("kv"), QStringLiteral("pos.openCart"))))
            withCart.push_back(tables);
    }
    ASSERT_EQ(withCart.size(), 1u) << "commits that wrote the saved cart";
    EXPECT_TRUE(withCart.front().contains(QStringLiteral("orders")))
        << "the saved cart is removed by the sale's commit";
}

// A power cut right after the sale's commit is a saved cart that no later write removes; here
// its removal is refused. The sale is then not booked, and its cart, not paid, comes back at
// the next start; paid again, it is booked once and its saved cart goes with it.
TEST_F(PaidCart, ASaleThatCannotRemoveItsSavedCartIsNotBookedAndItsCartComesBack)
{
    payTheSavedCart();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(executeBeside(databasePath(),
        "CREATE TRIGGER keep_open_cart BEFORE DELETE ON kv WHEN old.key = 'pos.openCart' "
        "BEGIN SELECT RAISE(ABORT, 'disk gone'); END"));

    QTest::qWait(2 * journey::kTypingGapMs);
    key(Qt::Key_Return);
    EXPECT_NE(find(QStringLiteral("pos-notice-failed"), 15000), nullptr) << "the booking failed";
    EXPECT_EQ(orders(), 0) << "a sale booked while its cart stays saved";
    EXPECT_TRUE(cartSaved());

    // The trigger stands for the failure only: a start that finds a trigger of someone else's in
    // the file holds it from every write, so it goes before the program starts again.
    ASSERT_TRUE(executeBeside(databasePath(), "DROP TRIGGER keep_open_cart"));
    restart();
    unlockAs(QStringLiteral("Sam"), QStringLiteral("1357"));
    go(QStringLiteral("/pos"));
    ASSERT_TRUE(reach(QStringLiteral("/pos")));
    ASSERT_TRUE(cartShows(QStringLiteral("1"))) << "the saved cart came back";
    ASSERT_EQ(orders(), 0) << "the cart that came back is one that was paid";

    click(QStringLiteral("pos-pay"));
    ASSERT_NE(find(QStringLiteral("pos-payment-sheet")), nullptr);
    type(QStringLiteral("2000"));
    QTest::qWait(2 * journey::kTypingGapMs);
    key(Qt::Key_Return);
    ASSERT_NE(find(QStringLiteral("pos-success"), 15000), nullptr) << "the sale is booked";
    EXPECT_EQ(orders(), 1);
    EXPECT_FALSE(cartSaved());
}

} // namespace

} // namespace paid_cart_journey_test
