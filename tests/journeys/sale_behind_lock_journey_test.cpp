// A sale confirmed while another connection holds the write lock of the program's file (another
// program's write, or a step of derived data that no batch can split): the window goes on
// turning and the payment shows that it is booking; the sale is booked once as soon as the lock
// is let go, and a lock that is never let go ends as a booking that fails, with nothing booked
// and the cart kept. A quit or a lock while the sale waits neither loses nor doubles it.

#include "journey.h"

#include "app_state/session/app_session.h"
#include "core/state/provider_container.h"
#include "features/pos/state/cart_autosave.h"
#include "support/at_rest.h"
#include "support/event_loop.h"
#include "ui/controls/app_button.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QTimer>

#include <sqlite3.h>

#include <chrono>
#include <functional>
#include <thread>

namespace sale_behind_lock_journey_test {

using namespace tarlex;

namespace {

const QString kCode = QStringLiteral("1234567890128");
const QString kMilkCode = QStringLiteral("4006381333931");

// A write of another connection to the same file, begun (BEGIN IMMEDIATE) and holding the write
// lock until it is let go.
class ForeignWriter {
public:
    explicit ForeignWriter(const QString& path)
    {
        sqlite3_open_v2(path.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr);
        m_holding = sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~ForeignWriter()
    {
        release();
        sqlite3_close(m_db);
    }
    ForeignWriter(const ForeignWriter&) = delete;
    ForeignWriter& operator=(const ForeignWriter&) = delete;

    bool holding() const { return m_holding; }
    void release()
    {
        if (m_holding)
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        m_holding = false;
    }

private:
    sqlite3* m_db = nullptr;
    bool m_holding = false;
};

// How often a 10 ms timer of the window's thread ran: a loop held by a wait runs it once at most.
// `onTick` runs at each of its turns.
class LoopTicks {
public:
    explicit LoopTicks(std::function<void(int count)> onTick = {})
        : m_onTick(std::move(onTick))
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            ++m_count;
            if (m_onTick)
                m_onTick(m_count);
        });
        m_timer.start(10);
    }
    int count() const { return m_count; }

private:
    std::function<void(int)> m_onTick;
    QTimer m_timer;
    int m_count = 0;
};

class SaleBehindLock : public journey::Journey {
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
    // At the till with the cash typed, after the cashier's pause that lets the till save its
    // cart; then, another connection's write holding the lock (`writer`), confirmed with Return,
    // the payment showing the booking.
    void confirmBehind(std::unique_ptr<ForeignWriter>& writer)
    {
        payAtTill(kCode, QStringLiteral("2000"));
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(test::processEventsUntil([&] { return cartSaved(); }, int(pos::kCartAutosaveQuiet.count()) + 5000))
            << "the till saved its cart";
        writer = std::make_unique<ForeignWriter>(databasePath());
        ASSERT_TRUE(writer->holding());
        QTest::qWait(2 * journey::kTypingGapMs);
        key(Qt::Key_Return);
        ASSERT_TRUE(test::processEventsUntil([&] { return showsBooking(); }, 250)) << "the payment shows the booking";
        ASSERT_EQ(orders(), 0);
    }
    // The quantity of the product with that barcode booked in sales, and held by the saved cart.
    int64_t soldMilli(const QString& code) const
    {
        return scalar(QStringLiteral("SELECT COALESCE(SUM(quantity_milli), 0) FROM order_items WHERE product_id = ?"),
            { productByBarcode(code, "id") })
            .toLongLong();
    }
    int64_t savedMilli(const QString& code) const
    {
        const QJsonDocument saved = QJsonDocument::fromJson(
            scalar(QStringLiteral("SELECT value FROM kv WHERE key = 'pos.openCart'")).toString().toUtf8());
        const QString productId = productByBarcode(code, "id").toString();
        int64_t milli = 0;
        for (const QJsonValue line :
            saved.object().value(QStringLiteral("cart")).toObject().value(QStringLiteral("lines")).toArray()) {
            if (line.toObject().value(QStringLiteral("productId")).toString() == productId)
                milli += line.toObject().value(QStringLiteral("quantityMilli")).toInteger();
        }
        return milli;
    }
    // A scanner's keys to the till's search field, which has the focus.
    void scan(const QString& code)
    {
        type(code, journey::kScannerGapMs);
        key(Qt::Key_Return);
    }
    // The idle lock's call, made here as its timer makes it (the payment sheet holds the keys).
    void idleLock()
    {
        QTimer::singleShot(0, &window(), [this] { container().notifier(app_state::sessionProvider).lock(); });
    }
    // A milk added to the catalogue, the tea's sale confirmed behind `writer`'s lock, the till
    // locked by its idle timer while the sale waits and unlocked again by the cashier: back at
    // the till with the sale still booking.
    void backAtTheTillWhileTheSaleWaits(std::unique_ptr<ForeignWriter>& writer)
    {
        addProduct(QStringLiteral("Milk"), QStringLiteral("500"), kMilkCode, journey::kTypingGapMs);
        confirmBehind(writer);
        ASSERT_FALSE(HasFatalFailure());
        idleLock();
        ASSERT_TRUE(reach(QStringLiteral("/lock"), 3000)) << "the till locked while its sale waits";
        unlockAs(QStringLiteral("Sam"), QStringLiteral("1357"));
        go(QStringLiteral("/pos"));
        ASSERT_TRUE(reach(QStringLiteral("/pos")));
    }
    ui::AppButton* confirmButton() const { return find<ui::AppButton>(QStringLiteral("pos-confirm"), 100); }
    bool showsBooking() const
    {
        ui::AppButton* confirm = confirmButton();
        return confirm && confirm->busy();
    }
};

// Confirmed with a click while the lock is held: the lock is let go by the window's loop once
// it turned a few times and 300 ms passed, which a loop held by the booking's wait never does
// before that wait gives up; the payment shows the booking meanwhile, and the sale is booked
// once when the lock is let go.
TEST_F(SaleBehindLock, ASaleConfirmedBehindAnotherWritersLockIsBookedOnceTheLockIsLetGo)
{
    payAtTill(kCode, QStringLiteral("2000"));
    ASSERT_FALSE(HasFatalFailure());
    ForeignWriter writer(databasePath());
    ASSERT_TRUE(writer.holding());
    QElapsedTimer held;
    held.start();
    bool letGoByTheLoop = false;
    LoopTicks ticks([&](int count) {
        // Let go on the loop's own turns: a loaded machine turns it late, never too few times.
        if (!letGoByTheLoop && count >= 3 && held.elapsed() >= 300) {
            letGoByTheLoop = true;
            writer.release();
        }
    });

    click(QStringLiteral("pos-confirm"));
    EXPECT_TRUE(writer.holding()) << "the click came back before the lock was let go";
    EXPECT_TRUE(test::processEventsUntil([&] { return showsBooking(); }, 250)) << "the payment shows the booking";
    grab(QStringLiteral("booking_behind_a_lock"));
    EXPECT_EQ(orders(), 0);

    ASSERT_NE(find(QStringLiteral("pos-success"), 15000), nullptr) << "the sale is booked";
    EXPECT_TRUE(letGoByTheLoop) << "the window's loop turned while the sale waited";
    EXPECT_FALSE(writer.holding()) << "booked once the lock was let go";
    EXPECT_EQ(orders(), 1);
    ASSERT_TRUE(test::sceneAtRest()) << "the window never came to rest; the keys are on " << where();
    EXPECT_EQ(orders(), 1) << "booked once";
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM order_items")).toLongLong(), 1);
}

// Confirmed with Return while the lock is never let go: the loop turns all through the wait,
// which ends in the failure notice with nothing booked; the cart stays on the till, and paid
// again once the lock is free it is booked once.
TEST_F(SaleBehindLock, ALockThatIsNeverLetGoEndsInTheFailureNoticeWithTheCartKept)
{
    payAtTill(kCode, QStringLiteral("2000"));
    ASSERT_FALSE(HasFatalFailure());
    auto writer = std::make_unique<ForeignWriter>(databasePath());
    ASSERT_TRUE(writer->holding());
    LoopTicks ticks;
    // A person's pause after the amount: a Return right after the keys would be a scanner's.
    QTest::qWait(2 * journey::kTypingGapMs);
    QElapsedTimer waited;
    waited.start();
    key(Qt::Key_Return);
    EXPECT_TRUE(test::processEventsUntil([&] { return showsBooking(); }, 250)) << "the payment shows the booking";
    ASSERT_NE(find(QStringLiteral("pos-notice-failed"), 15000), nullptr) << "the booking failed on the lock";
    EXPECT_GE(waited.elapsed(), 4000) << "the booking waited for the lock as long as ever";
    EXPECT_GE(ticks.count(), 100) << "the window's loop turned all through the wait";
    EXPECT_EQ(orders(), 0);
    ui::AppButton* confirm = confirmButton();
    ASSERT_NE(confirm, nullptr);
    EXPECT_FALSE(confirm->busy());
    EXPECT_TRUE(confirm->isEnabled()) << "the cashier may try again";

    writer.reset();
    click(QStringLiteral("pos-pay-close"));
    ASSERT_TRUE(test::processEventsUntil([&] { return !find(QStringLiteral("pos-payment-sheet"), 50); }, 3000));
    EXPECT_TRUE(cartShows(QStringLiteral("1"), 3000)) << "the cart is kept";
    EXPECT_EQ(orders(), 0);

    click(QStringLiteral("pos-pay"));
    ASSERT_NE(find(QStringLiteral("pos-payment-sheet")), nullptr);
    type(QStringLiteral("2000"));
    QTest::qWait(2 * journey::kTypingGapMs);
    key(Qt::Key_Return);
    ASSERT_NE(find(QStringLiteral("pos-success"), 15000), nullptr) << "the sale is booked";
    EXPECT_EQ(orders(), 1);
}

// The window closed while the sale waits for the lock: the program's end waits for the booking,
// which goes in once the lock is let go; the next start has the sale once and no saved cart of it.
TEST_F(SaleBehindLock, AQuitWhileTheSaleIsBookedBooksItOnceAndLeavesNoPaidCart)
{
    std::unique_ptr<ForeignWriter> writer;
    confirmBehind(writer);
    ASSERT_FALSE(HasFatalFailure());
    // Let go from another thread: this one is in the program's end meanwhile.
    std::thread letGo([&writer] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        writer->release();
    });
    restart();
    letGo.join();

    EXPECT_EQ(orders(), 1) << "the sale under way at the quit";
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM order_items")).toLongLong(), 1);
    EXPECT_FALSE(cartSaved()) << "the paid cart would come back";
    unlockAs(QStringLiteral("Sam"), QStringLiteral("1357"));
    go(QStringLiteral("/pos"));
    ASSERT_TRUE(reach(QStringLiteral("/pos")));
    ASSERT_TRUE(test::sceneAtRest()) << "the window never came to rest; the keys are on " << where();
    EXPECT_NE(cartCount(), QStringLiteral("1")) << "the paid cart is on the till again";
    EXPECT_EQ(orders(), 1);
}

// The session locked while the sale waits for the lock (the payment sheet holds the keys, so
// this is the idle lock's call, made here as its timer makes it once the idle stretch is over):
// the lock screen shows at once, the sale is booked once when the lock is let go, and the till
// the cashier comes back to is empty, with no saved cart of the paid sale.
TEST_F(SaleBehindLock, AnIdleLockWhileTheSaleIsBookedBooksItOnceAndEmptiesTheTill)
{
    std::unique_ptr<ForeignWriter> writer;
    confirmBehind(writer);
    ASSERT_FALSE(HasFatalFailure());
    idleLock();
    ASSERT_TRUE(reach(QStringLiteral("/lock"), 3000)) << "the till locked while its sale waits";
    EXPECT_EQ(orders(), 0);
    writer->release();
    ASSERT_TRUE(test::processEventsUntil([&] { return orders() == 1; }, 15000)) << "the sale is booked";
    EXPECT_TRUE(test::processEventsUntil([&] { return !cartSaved(); }, 1000));

    unlockAs(QStringLiteral("Sam"), QStringLiteral("1357"));
    go(QStringLiteral("/pos"));
    ASSERT_TRUE(reach(QStringLiteral("/pos")));
    // Past the autosave's quiet time: a paid cart it still held would be saved again then. The
    // quiet time is the autosave's own timer, so the wait stays a time.
    test::processEventsUntil([] { return false; }, int(pos::kCartAutosaveQuiet.count()) + 300);
    EXPECT_NE(cartCount(), QStringLiteral("1")) << "the paid cart is still on the till";
    EXPECT_FALSE(cartSaved());
    restart();
    EXPECT_EQ(orders(), 1) << "booked once";
    EXPECT_FALSE(cartSaved());
}

// Without a lock in between, the payment sheet showing the booking: a scan and the till's cart
// keys go to the sheet, and clicks where the till draws its search, cart, tiles and pay button
// land on the sheet's cover; nothing reaches the cart. The sale is booked once, and the till
// is empty after it, with no saved cart.
TEST_F(SaleBehindLock, WhileTheSaleIsBookedNeitherKeysNorClicksReachTheCart)
{
    addProduct(QStringLiteral("Milk"), QStringLiteral("500"), kMilkCode, journey::kTypingGapMs);
    std::unique_ptr<ForeignWriter> writer;
    confirmBehind(writer);
    ASSERT_FALSE(HasFatalFailure());
    scan(kMilkCode);
    scan(kCode);
    for (const Qt::Key pressed : { Qt::Key_Down, Qt::Key_Plus, Qt::Key_Minus, Qt::Key_Delete, Qt::Key_F4 })
        key(pressed);
    // The first tile of the grid and the first line of the cart lie near their tops.
    const std::vector<std::pair<QString, QPoint>> clicks
        = { { QStringLiteral("pos-search"), QPoint(-1, -1) }, { QStringLiteral("pos-grid"), QPoint(60, 40) },
              { QStringLiteral("pos-cart-lines"), QPoint(60, 30) }, { QStringLiteral("pos-pay"), QPoint(-1, -1) } };
    for (const auto& [name, at] : clicks) {
        QWidget* drawn = find(name, 500);
        ASSERT_NE(drawn, nullptr) << name.toStdString();
        // Where a person would click it: whatever lies on top there takes the click.
        const QPoint point = drawn->mapTo(&window(), at.x() < 0 ? drawn->rect().center() : at);
        QTest::mouseMove(window().windowHandle(), point);
        QTest::mouseClick(window().windowHandle(), Qt::LeftButton, Qt::NoModifier, point);
        test::drainEvents();
    }
    EXPECT_TRUE(showsBooking()) << "the payment still shows the booking";
    EXPECT_EQ(orders(), 0);

    writer->release();
    ASSERT_NE(find(QStringLiteral("pos-success"), 15000), nullptr) << "the sale is booked";
    EXPECT_EQ(orders(), 1);
    EXPECT_EQ(soldMilli(kCode), 1000) << "the paid tea, once";
    EXPECT_EQ(soldMilli(kMilkCode), 0);
    key(Qt::Key_Escape);
    ASSERT_TRUE(test::processEventsUntil([&] { return !find(QStringLiteral("pos-payment-sheet"), 50); }, 3000));
    // Past the autosave's quiet time: a paid cart it still held would be saved again then. The
    // quiet time is the autosave's own timer, so the wait stays a time.
    test::processEventsUntil([] { return false; }, int(pos::kCartAutosaveQuiet.count()) + 300);
    EXPECT_NE(cartCount(), QStringLiteral("1")) << "a line reached the cart while it was booked";
    EXPECT_FALSE(cartSaved());
    EXPECT_EQ(orders(), 1);
}

// Unlocked while the sale waits for the lock, the till shows the paid cart; the cashier adds a
// milk and asks to pay. No payment opens on the tea that is being booked: the till says it is
// recording, the answer leaves the milk, and the milk is paid on its own; the tea is sold once.
TEST_F(SaleBehindLock, NoPaymentOpensOnACartWhoseSaleIsStillBooked)
{
    std::unique_ptr<ForeignWriter> writer;
    backAtTheTillWhileTheSaleWaits(writer);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(test::processEventsUntil([&] { return focused() != nullptr; }, 3000));
    scan(kMilkCode);
    ASSERT_TRUE(cartShows(QStringLiteral("2"))) << "the milk reached the cart";

    click(QStringLiteral("pos-pay"));
    EXPECT_EQ(find(QStringLiteral("pos-payment-sheet"), 1000), nullptr) << "a payment of the tea being booked";
    EXPECT_NE(findText(QStringLiteral("Recording…"), 1000), nullptr) << "the till says the sale is recording";
    writer->release();
    ASSERT_TRUE(test::processEventsUntil([&] { return orders() == 1; }, 15000)) << "the sale is booked";
    ASSERT_TRUE(cartShows(QStringLiteral("1"), 3000)) << "the milk stays";

    click(QStringLiteral("pos-pay"));
    ASSERT_NE(find(QStringLiteral("pos-payment-sheet")), nullptr);
    type(QStringLiteral("2000"));
    QTest::qWait(2 * journey::kTypingGapMs);
    key(Qt::Key_Return);
    ASSERT_NE(find(QStringLiteral("pos-success"), 15000), nullptr) << "the milk is booked";
    EXPECT_TRUE(test::processEventsUntil([&] { return orders() == 2; }, 5000));
    EXPECT_EQ(soldMilli(kCode), 1000) << "the tea, once";
    EXPECT_EQ(soldMilli(kMilkCode), 1000);
}

// Whether the program quits before the booking's answer (the answer is then handed over at its
// end) or the lock is let go while it runs.
class AddedAfterAnUnlock : public SaleBehindLock, public ::testing::WithParamInterface<bool> { };

// Locked while the sale waits for the lock and unlocked again, the till still shows the paid
// cart; the cashier scans the tea again and a milk. When the booking answers, the tea it sold
// leaves the till and what was scanned since stays as the next sale, on the till and in the
// saved cart, also across a quit before the answer; paid, it is booked once more, nothing twice.
TEST_P(AddedAfterAnUnlock, StaysAsTheNextSaleWhenTheBookingAnswers)
{
    const bool quitBeforeTheAnswer = GetParam();
    std::unique_ptr<ForeignWriter> writer;
    backAtTheTillWhileTheSaleWaits(writer);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(cartShows(QStringLiteral("1"))) << "the paid cart, its sale still booking";
    ASSERT_TRUE(test::processEventsUntil([&] { return focused() != nullptr; }, 3000));
    scan(kCode);
    scan(kMilkCode);
    ASSERT_TRUE(cartShows(QStringLiteral("2"))) << "the scans reached the cart";
    ASSERT_EQ(orders(), 0) << "the sale still waits for the lock";

    if (quitBeforeTheAnswer) {
        std::thread letGo([&writer] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            writer->release();
        });
        restart();
        letGo.join();
    } else {
        writer->release();
        ASSERT_TRUE(test::processEventsUntil([&] { return orders() == 1; }, 15000)) << "the sale is booked";
        EXPECT_TRUE(cartShows(QStringLiteral("2"), 3000)) << "the lines scanned after the unlock stay on the till";
        bool paidTeaSaved = false;
        EXPECT_TRUE(test::processEventsUntil(
            [&] {
                paidTeaSaved = paidTeaSaved || savedMilli(kCode) > 1000;
                return savedMilli(kCode) == 1000 && savedMilli(kMilkCode) == 1000;
            },
            int(pos::kCartAutosaveQuiet.count()) + 5000))
            << "the saved cart is the one the till shows";
        EXPECT_FALSE(paidTeaSaved) << "the saved cart held the paid tea with the one scanned since";
        restart();
    }

    EXPECT_EQ(orders(), 1);
    EXPECT_EQ(soldMilli(kCode), 1000) << "the paid tea, once";
    EXPECT_EQ(soldMilli(kMilkCode), 0);
    EXPECT_EQ(savedMilli(kCode), 1000) << "the tea scanned after the unlock is saved";
    EXPECT_EQ(savedMilli(kMilkCode), 1000) << "the milk scanned after the unlock is saved";
    unlockAs(QStringLiteral("Sam"), QStringLiteral("1357"));
    go(QStringLiteral("/pos"));
    ASSERT_TRUE(reach(QStringLiteral("/pos")));
    ASSERT_TRUE(cartShows(QStringLiteral("2"))) << "the next sale came back";

    click(QStringLiteral("pos-pay"));
    ASSERT_NE(find(QStringLiteral("pos-payment-sheet")), nullptr);
    type(QStringLiteral("2000"));
    QTest::qWait(2 * journey::kTypingGapMs);
    key(Qt::Key_Return);
    ASSERT_NE(find(QStringLiteral("pos-success"), 15000), nullptr) << "the next sale is booked";
    EXPECT_EQ(orders(), 2);
    EXPECT_EQ(soldMilli(kCode), 2000) << "each tea sold once";
    EXPECT_EQ(soldMilli(kMilkCode), 1000);
    EXPECT_TRUE(test::processEventsUntil([&] { return !cartSaved(); }, 3000));
}

INSTANTIATE_TEST_SUITE_P(
    SaleBehindLock, AddedAfterAnUnlock, ::testing::Values(false, true), [](const ::testing::TestParamInfo<bool>& info) {
        return info.param ? std::string("QuitBeforeTheAnswer") : std::string("AnswerWhileRunning");
    });

} // namespace

} // namespace sale_behind_lock_journey_test
