// Two devices of one shop, a till and the back office, each the program on a data folder of
// its own, both signed in to the one cloud account: what is done on one shows on the other
// after a sync, as their users meet it.

#include "journey.h"

#include "core/state/provider_container.h"
#include "data/cloud/server_url.h"
#include "services/sync/sync_status.h"
#include "support/at_rest.h"
#include "support/event_loop.h"
#include "support/loopback_cloud.h"
#include "ui/controls/money_text.h"
#include "ui/controls/text_field.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>

#include <functional>

namespace two_devices_journey_test {

using namespace tarlex;

const QString kTea = QStringLiteral("1234567890128");
const QString kMilk = QStringLiteral("4006381333931");

class TwoDevices : public journey::Journey {
protected:
    enum class Device { till, office };

    TwoDevices()
    {
        cloud.sendReference();
        cloud.foldRecords();
        cloud.addAccount({ QStringLiteral("sam@example.com"), QStringLiteral("pass word"), QStringLiteral("u9"),
            QStringLiteral("Sam"), { { QStringLiteral("a"), QStringLiteral("Branch A") } } });
    }

    std::vector<state::Override> theCloud() { return { serverBaseUrlProvider.overrideWithValue(cloud.url()) }; }

    // The program closed on the device in use and started on the other one's folder.
    void on(Device device)
    {
        stop();
        useHome(device == Device::till ? home() : m_office.path());
        m_lastSync = QFileInfo::exists(databasePath()) ? lastSync() : QString();
        start(theCloud());
    }

    // The first start of a device: signed in to the shop's account, its owner's PIN set when
    // the device asks for one; ends on the home page.
    void signIn(Device device)
    {
        on(device);
        ASSERT_NO_FATAL_FAILURE(openCloudSignIn(QStringLiteral("en")));
        click(QStringLiteral("cloud-email"));
        type(QStringLiteral("sam@example.com"));
        click(QStringLiteral("cloud-password"));
        type(QStringLiteral("pass word"));
        click(QStringLiteral("cloud-sign-in"));
        ASSERT_TRUE(test::processEventsUntil(
            [&] {
                return find(QStringLiteral("pin-setup-first"), 0) != nullptr || location() == QStringLiteral("/home")
                    || location().startsWith(QStringLiteral("/lock"));
            },
            30000))
            << "at " << location().toStdString();
        if (find(QStringLiteral("pin-setup-first"), 0)) {
            type(QStringLiteral("1357"));
            key(Qt::Key_Return);
            ASSERT_NE(find(QStringLiteral("pin-setup-repeat")), nullptr);
            type(QStringLiteral("1357"));
            key(Qt::Key_Return);
        }
        // The device goes on to its home page, or to the lock screen first when it asks who is there.
        ASSERT_TRUE(test::processEventsUntil(
            [&] { return location() == QStringLiteral("/home") || location().startsWith(QStringLiteral("/lock")); },
            30000))
            << "at " << location().toStdString();
        if (location().startsWith(QStringLiteral("/lock")))
            ASSERT_NO_FATAL_FAILURE(unlockAs(QStringLiteral("Sam"), QStringLiteral("1357")));
        ASSERT_TRUE(reach(QStringLiteral("/home"), 30000)) << "at " << location().toStdString();
        ASSERT_TRUE(synced()) << "the first sync of the device ends";
    }

    // Both devices signed in, the till's product known to both; ends on the office.
    void bothWithTea()
    {
        ASSERT_NO_FATAL_FAILURE(signIn(Device::till));
        addProduct(QStringLiteral("Tea"), QStringLiteral("2500"), kTea, journey::kScannerGapMs);
        ASSERT_NO_FATAL_FAILURE(syncNow());
        ASSERT_NO_FATAL_FAILURE(signIn(Device::office));
        ASSERT_TRUE(productByBarcode(kTea, "id").isValid()) << "the till's product came to the office";
    }

    // What a customer owes as her account's entries add up.
    qlonglong balance(const QString& customerId)
    {
        return scalar(QStringLiteral("SELECT COALESCE(SUM(amount_minor), 0) FROM customer_ledger_entries "
                                     "WHERE customer_id = ?"),
            { customerId })
            .toLongLong();
    }

    qlonglong priceOf(const QString& productId)
    {
        return scalar(QStringLiteral("SELECT sell_minor FROM product_prices WHERE product_id = ?"), { productId })
            .toLongLong();
    }

    // The product's form opened from its page, its name (when one is given) and its price typed
    // over, saved.
    void editProduct(const QString& productId, const QString& name, const QString& price)
    {
        const qlonglong was = priceOf(productId);
        go(QStringLiteral("/products/%1/edit").arg(productId));
        if (!name.isEmpty()) {
            auto* names = find(QStringLiteral("names"));
            ASSERT_NE(names, nullptr);
            auto* nameField = names->findChild<ui::KTextField*>();
            ASSERT_NE(nameField, nullptr);
            clickAt(*nameField->lineEdit());
            key(Qt::Key_A, Qt::ControlModifier);
            type(name);
        }
        click(QStringLiteral("sell"));
        key(Qt::Key_A, Qt::ControlModifier);
        type(price);
        click(QStringLiteral("form-save"));
        ASSERT_TRUE(test::processEventsUntil([&] { return priceOf(productId) != was; }, 10000)) << "the edit is saved";
    }

    // A device started again on its folder, its owner signed in on the lock screen.
    void back(Device device)
    {
        on(device);
        ASSERT_TRUE(reach(QStringLiteral("/lock"), 20000)) << "at " << location().toStdString();
        ASSERT_NO_FATAL_FAILURE(unlockAs(QStringLiteral("Sam"), QStringLiteral("1357")));
        ASSERT_TRUE(test::processEventsUntil([&] { return !location().startsWith(QStringLiteral("/lock")); }, 20000))
            << "at " << location().toStdString();
    }

    // The time of the device's last whole sync, empty before its first.
    QString lastSync() const
    {
        return scalar(QStringLiteral("SELECT value FROM kv WHERE key = 'lastSyncAt'")).toString();
    }

    // A whole sync ended since the device started or last synced here, and nothing waits to be
    // sent.
    bool synced(int ms = 60000)
    {
        const bool done = test::processEventsUntil(
            [&] { return !lastSync().isEmpty() && lastSync() != m_lastSync && waiting() == 0; }, ms);
        m_lastSync = lastSync();
        return done;
    }

    // The sync page opened and its "Sync now" pressed: everything waiting goes out and the other
    // device's changes come in (or, when the cloud is not `reached`, the attempt ends).
    void syncNow(bool reached = true)
    {
        go(QStringLiteral("/settings/sync"));
        ASSERT_TRUE(reach(QStringLiteral("/settings/sync")));
        m_lastSync = lastSync();
        const int pushes = cloud.requestsTo(QByteArrayLiteral("/api/v1/sync/push"));
        clickText(QStringLiteral("Sync now"));
        if (!reached) {
            // The cloud cannot be reached: the attempt is made and ends.
            ASSERT_TRUE(test::processEventsUntil(
                [&] { return cloud.requestsTo(QByteArrayLiteral("/api/v1/sync/push")) > pushes; }, 60000));
            // The attempt ends: the service says it no longer syncs, and the window rests.
            ASSERT_TRUE(test::processEventsUntil(
                [&] {
                    const std::optional<SyncStatus> status = container().read(syncStatusProvider);
                    return status && !status->syncing;
                },
                60000))
                << "the sync attempt never ended";
            ASSERT_TRUE(test::sceneAtRest()) << "the window never came to rest";
            return;
        }
        ASSERT_TRUE(synced()) << "the sync ran";
        test::drainEvents();
    }

    // The device started again with every pull it makes failing, until `open` has opened the page
    // that is to take the other device's change in and the device has tried a pull at least once:
    // the page is there before the change comes, which only a later try brings.
    void pullsFailUntil(const std::function<void()>& open, Device device)
    {
        const QByteArray pull = QByteArrayLiteral("/api/v1/sync/pull");
        const int pulls = cloud.requestsTo(pull);
        cloud.fault(test::LoopbackCloud::Fault::badGateway, pull, 1000);
        ASSERT_NO_FATAL_FAILURE(back(device));
        ASSERT_NO_FATAL_FAILURE(open());
        ASSERT_TRUE(test::processEventsUntil([&] { return cloud.requestsTo(pull) > pulls; }, 60000))
            << "the device tried a pull";
        test::drainEvents();
        cloud.clearFaults();
    }

    // The product's stock as its pages count it: the stored quantity and the movements since.
    qlonglong stock(const QString& barcode)
    {
        return scalar(
            QStringLiteral("SELECT p.stock_qty_milli + COALESCE((SELECT s.moved_milli FROM perf_product_stock s "
                           "WHERE s.product_id = p.id), 0) FROM products p WHERE p.barcode = ?"),
            { barcode })
            .toLongLong();
    }

    // The device's changes still to be sent.
    qlonglong waiting()
    {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM outbox WHERE rejected_reason IS NULL")).toLongLong();
    }

    test::LoopbackCloud cloud;
    QTemporaryDir m_office;
    QString m_lastSync;
};

TEST_F(TwoDevices, ASaleOnTheTillShowsOnTheOfficesOpenReceiptsAndItsStock)
{
    ASSERT_NO_FATAL_FAILURE(bothWithTea());

    ASSERT_NO_FATAL_FAILURE(back(Device::till));
    sellAtTill(kTea, QStringLiteral("5000"));
    const QString orderId = scalar(QStringLiteral("SELECT id FROM orders")).toString();
    const QString invoice = scalar(QStringLiteral("SELECT invoice_number FROM orders")).toString();
    ASSERT_FALSE(invoice.isEmpty());
    const qlonglong stockOnTill = stock(kTea);
    ASSERT_NO_FATAL_FAILURE(syncNow());

    // The office's pulls after its start fail until its receipts are open: the list is there
    // before the sale comes, and takes it in when the sync tries again.
    ASSERT_NO_FATAL_FAILURE(pullsFailUntil(
        [&] {
            go(QStringLiteral("/orders"));
            ASSERT_TRUE(reach(QStringLiteral("/orders")));
        },
        Device::office));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM orders")).toLongLong(), 0) << "the sale has not come yet";
    EXPECT_NE(findRowText(invoice, 60000), nullptr) << "the office's open receipts show the till's sale";
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM orders WHERE id = ?"), { orderId }).toLongLong(), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT total_minor FROM orders WHERE id = ?"), { orderId }).toLongLong(),
        scalar(QStringLiteral("SELECT sell_minor FROM product_prices")).toLongLong());
    EXPECT_EQ(stock(kTea), stockOnTill) << "the office counts the stock the till sold from";
}

TEST_F(TwoDevices, APriceChangedAndAProductMadeInTheOfficeSellOnTheTill)
{
    ASSERT_NO_FATAL_FAILURE(bothWithTea());
    ASSERT_NO_FATAL_FAILURE(back(Device::office));
    const QString teaId = productByBarcode(kTea, "id").toString();
    ASSERT_NO_FATAL_FAILURE(editProduct(teaId, {}, QStringLiteral("3250")));
    const qlonglong newPrice = priceOf(teaId);
    addProduct(QStringLiteral("Milk"), QStringLiteral("1500"), kMilk, journey::kScannerGapMs);
    const qlonglong milkPrice = scalar(
        QStringLiteral("SELECT sell_minor FROM product_prices WHERE product_id = ?"), { productByBarcode(kMilk, "id") })
                                    .toLongLong();
    ASSERT_NO_FATAL_FAILURE(syncNow());

    // The till's first pull fails: its till is open before the new price comes.
    cloud.fault(test::LoopbackCloud::Fault::badGateway, QByteArrayLiteral("/api/v1/sync/pull"), 1);
    const int pulls = cloud.requestsTo(QByteArrayLiteral("/api/v1/sync/pull"));
    ASSERT_NO_FATAL_FAILURE(back(Device::till));
    go(QStringLiteral("/pos"));
    ASSERT_TRUE(reach(QStringLiteral("/pos")));
    ASSERT_TRUE(test::processEventsUntil(
        [&] {
            return cloud.requestsTo(QByteArrayLiteral("/api/v1/sync/pull")) > pulls + 1 && priceOf(teaId) == newPrice;
        },
        60000))
        << "the sync tried again";
    sellAtTill(kTea, QStringLiteral("5000"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT total_minor FROM orders ORDER BY created_at DESC")).toLongLong(), newPrice)
        << "the till sells at the office's new price";
    sellAtTill(kMilk, QStringLiteral("5000"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT total_minor FROM orders ORDER BY created_at DESC")).toLongLong(), milkPrice)
        << "the office's new product scans at the till";
}

TEST_F(TwoDevices, SalesOnBothWhileTheCloudIsAwayArriveOnceEachWithInvoicesApart)
{
    ASSERT_NO_FATAL_FAILURE(bothWithTea());
    // The cloud stops answering: both devices sell for a while.
    cloud.fault(test::LoopbackCloud::Fault::badGateway, {}, 100000);
    ASSERT_NO_FATAL_FAILURE(back(Device::till));
    sellAtTill(kTea, QStringLiteral("5000"));
    sellAtTill(kTea, QStringLiteral("5000"));
    ASSERT_NO_FATAL_FAILURE(back(Device::office));
    sellAtTill(kTea, QStringLiteral("5000"));
    ASSERT_GE(waiting(), 1) << "the office's sale waits";
    // The shell's chip says so, never that all is synced.
    ASSERT_NO_FATAL_FAILURE(syncNow(false));
    QWidget* chip = find(QStringLiteral("sync-chip"));
    ASSERT_NE(chip, nullptr);
    EXPECT_TRUE(test::processEventsUntil([&] { return !chip->accessibleName().isEmpty(); }, 5000));
    EXPECT_NE(chip->accessibleName(), QStringLiteral("All synced")) << "while the office's sale waits";

    cloud.clearFaults();
    ASSERT_NO_FATAL_FAILURE(syncNow());
    ASSERT_NO_FATAL_FAILURE(back(Device::till));
    ASSERT_TRUE(synced());
    ASSERT_NO_FATAL_FAILURE(syncNow());
    ASSERT_NO_FATAL_FAILURE(back(Device::office));
    ASSERT_NO_FATAL_FAILURE(syncNow());

    EXPECT_EQ(cloud.books().orderIds().size(), 3u) << "the cloud has the three sales";
    for (const QString& id : cloud.books().orderIds())
        EXPECT_EQ(cloud.timesStored(QStringLiteral("orders"), id), 1) << "sale " << id.toStdString() << " once";
    const auto onEachDevice = [&](const char* which) {
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM orders")).toLongLong(), 3) << which;
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(DISTINCT invoice_number) FROM orders")).toLongLong(), 3)
            << which << ": every receipt has a number of its own";
    };
    onEachDevice("office");
    ASSERT_NO_FATAL_FAILURE(back(Device::till));
    ASSERT_TRUE(synced());
    onEachDevice("till");
}

TEST_F(TwoDevices, TheSameProductEditedOnBothIsTakenWholeAndTheLaterEditWinsOnTheDeviceThatWasAway)
{
    ASSERT_NO_FATAL_FAILURE(bothWithTea());
    const QString teaId = productByBarcode(kTea, "id").toString();
    // The till cannot reach the cloud while its owner renames the product and prices it anew.
    cloud.fault(test::LoopbackCloud::Fault::badGateway, {}, 100000);
    ASSERT_NO_FATAL_FAILURE(back(Device::till));
    ASSERT_NO_FATAL_FAILURE(editProduct(teaId, QStringLiteral("Green tea"), QStringLiteral("2800")));
    ASSERT_GE(waiting(), 1);
    const qlonglong tillPrice = priceOf(teaId);
    // Later, in the office, which the cloud answers again: the same product changed otherwise.
    ASSERT_NO_FATAL_FAILURE(back(Device::office));
    cloud.clearFaults();
    ASSERT_NO_FATAL_FAILURE(editProduct(teaId, QStringLiteral("Black tea"), QStringLiteral("3100")));
    const qlonglong officePrice = priceOf(teaId);
    ASSERT_NE(officePrice, tillPrice);
    ASSERT_NO_FATAL_FAILURE(syncNow());

    // The till comes back: its own edit goes out as it was made, and the later one, the
    // office's, wins there, name and price together.
    ASSERT_NO_FATAL_FAILURE(back(Device::till));
    ASSERT_TRUE(synced());
    ASSERT_NO_FATAL_FAILURE(syncNow());
    EXPECT_TRUE(productByBarcode(kTea, "name_search").toString().startsWith(QStringLiteral("black tea ")));
    EXPECT_EQ(priceOf(teaId), officePrice);
    EXPECT_EQ(cloud.timesStored(QStringLiteral("products"), teaId), 3) << "made, and each edit once";

    // The office takes whichever edit the cloud sends it last, whole: one edit's name with the
    // same edit's price, never the one's name beside the other's price.
    ASSERT_NO_FATAL_FAILURE(back(Device::office));
    ASSERT_NO_FATAL_FAILURE(syncNow());
    const QString officeName = productByBarcode(kTea, "name_search").toString();
    EXPECT_TRUE((officeName.startsWith(QStringLiteral("black tea ")) && priceOf(teaId) == officePrice)
        || (officeName.startsWith(QStringLiteral("green tea ")) && priceOf(teaId) == tillPrice))
        << officeName.toStdString() << " at " << priceOf(teaId);
}

TEST_F(TwoDevices, ASaleTheOfficeHasSeenVoidedOnTheTillIsVoidOnBoth)
{
    ASSERT_NO_FATAL_FAILURE(bothWithTea());
    ASSERT_NO_FATAL_FAILURE(back(Device::till));
    sellAtTill(kTea, QStringLiteral("5000"));
    const QString orderId = scalar(QStringLiteral("SELECT id FROM orders")).toString();
    ASSERT_NO_FATAL_FAILURE(syncNow());
    ASSERT_NO_FATAL_FAILURE(back(Device::office));
    ASSERT_TRUE(synced());
    go(QStringLiteral("/orders/") + orderId);
    ASSERT_NE(find(QStringLiteral("order-total")), nullptr) << "the office sees the sale";

    ASSERT_NO_FATAL_FAILURE(back(Device::till));
    go(QStringLiteral("/orders/") + orderId);
    click(QStringLiteral("order-void"));
    click(QStringLiteral("void-reason"));
    type(QStringLiteral("Rang up twice"));
    click(QStringLiteral("void-next"));
    if (find(QStringLiteral("void-next"), 1000))
        click(QStringLiteral("void-next"));
    ASSERT_TRUE(test::processEventsUntil(
        [&] {
            return !scalar(QStringLiteral("SELECT voided_at FROM orders WHERE id = ?"), { orderId })
                        .toString()
                        .isEmpty();
        },
        10000))
        << "the till voids the sale";
    ASSERT_NO_FATAL_FAILURE(syncNow());

    ASSERT_NO_FATAL_FAILURE(back(Device::office));
    go(QStringLiteral("/orders/") + orderId);
    ASSERT_TRUE(reach(QStringLiteral("/orders/") + orderId));
    EXPECT_NE(find(QStringLiteral("order-voided-banner"), 60000), nullptr)
        << "the office's open receipt shows the void as it comes";
    EXPECT_FALSE(scalar(QStringLiteral("SELECT voided_at FROM orders WHERE id = ?"), { orderId }).toString().isEmpty());
    EXPECT_EQ(cloud.timesStored(QStringLiteral("voids"), orderId), 1) << "the void reached the cloud once";
}

TEST_F(TwoDevices, ADebtRunUpAtTheTillAndPartlyPaidInTheOfficeStandsTheSameOnBoth)
{
    ASSERT_NO_FATAL_FAILURE(bothWithTea());
    ASSERT_NO_FATAL_FAILURE(back(Device::till));
    go(QStringLiteral("/customers"));
    ASSERT_TRUE(reach(QStringLiteral("/customers")));
    click(QStringLiteral("kpage-primary"));
    ASSERT_NE(find(QStringLiteral("customer-form")), nullptr);
    ASSERT_TRUE(test::processEventsUntil([&] { return qobject_cast<QLineEdit*>(focused()) != nullptr; }, 3000));
    type(QStringLiteral("Sara"));
    key(Qt::Key_Return);
    type(QStringLiteral("7705556666"));
    key(Qt::Key_Return);
    type(QStringLiteral("Erbil"));
    key(Qt::Key_Return);
    type(QStringLiteral("100000"));
    key(Qt::Key_Return);
    ASSERT_TRUE(test::processEventsUntil(
        [&] { return scalar(QStringLiteral("SELECT id FROM customers WHERE name = 'Sara'")).isValid(); }, 5000));
    const QString sara = scalar(QStringLiteral("SELECT id FROM customers WHERE name = 'Sara'")).toString();

    // The tea sold to her on credit: the payment's Ctrl+D picks her, Return books the debt.
    go(QStringLiteral("/pos"));
    ASSERT_NE(find(QStringLiteral("pos-search")), nullptr);
    test::processEventsUntil([&] { return focused() != nullptr; }, 3000);
    ASSERT_NO_FATAL_FAILURE(scanAtTill(kTea));
    click(QStringLiteral("pos-pay"));
    ASSERT_NO_FATAL_FAILURE(openShiftIfAsked());
    ASSERT_NE(find(QStringLiteral("pos-payment-sheet")), nullptr);
    ASSERT_TRUE(test::processEventsUntil([&] { return keysWithin(QStringLiteral("pos-payment-sheet")); }, 3000));
    key(Qt::Key_D, Qt::ControlModifier);
    ASSERT_NE(find(QStringLiteral("pos-customer-picker"), 5000), nullptr);
    ASSERT_TRUE(test::processEventsUntil([&] { return keysWithin(QStringLiteral("pos-customer-search")); }, 5000));
    key(Qt::Key_Down);
    key(Qt::Key_Return);
    ASSERT_TRUE(test::processEventsUntil([&] { return keysWithin(QStringLiteral("pos-payment-sheet")); }, 5000));
    // A person's Return comes a moment after the last key; one at once is a scanner's. The gap
    // is the till's own measure of time, so it is kept as time.
    test::processEventsUntil([] { return false; }, 300);
    key(Qt::Key_Return);
    ASSERT_TRUE(test::processEventsUntil([&] { return balance(sara) > 0; }, 10000)) << "the sale stands on her account";
    const qlonglong debt = balance(sara);
    ASSERT_NO_FATAL_FAILURE(syncNow());

    // In the office she pays a part of it.
    ASSERT_NO_FATAL_FAILURE(back(Device::office));
    ASSERT_TRUE(synced());
    ASSERT_EQ(balance(sara), debt) << "the office knows her debt";
    go(QStringLiteral("/customers/") + sara);
    ASSERT_TRUE(reach(QStringLiteral("/customers/") + sara));
    click(QStringLiteral("action-receive"));
    ASSERT_NE(find(QStringLiteral("payment-form")), nullptr);
    type(QStringLiteral("1000"));
    key(Qt::Key_Return);
    ASSERT_TRUE(test::processEventsUntil([&] { return balance(sara) < debt; }, 10000)) << "the payment is booked";
    const qlonglong left = balance(sara);
    ASSERT_GT(left, 0);
    ASSERT_NO_FATAL_FAILURE(syncNow());

    // The till's pulls fail until her page is open there, before the payment comes.
    ASSERT_NO_FATAL_FAILURE(pullsFailUntil(
        [&] {
            go(QStringLiteral("/customers/") + sara);
            ASSERT_TRUE(reach(QStringLiteral("/customers/") + sara));
            ASSERT_NE(find(QStringLiteral("balance-IQD")), nullptr);
        },
        Device::till));
    EXPECT_EQ(balance(sara), debt) << "the payment has not come yet";
    const QString owed = QStringLiteral("%L1").arg(left);
    EXPECT_TRUE(test::processEventsUntil(
        [&] {
            auto* shown = find<ui::MoneyText>(QStringLiteral("balance-IQD"), 0);
            return shown && shown->firstText().contains(owed);
        },
        60000))
        << "her open page shows " << owed.toStdString() << " as the payment comes";
    ASSERT_TRUE(synced());
    EXPECT_EQ(balance(sara), left) << "the till shows what she still owes";
    EXPECT_EQ(cloud.books().debtMinor(sara), left) << "and so does the cloud";
}

TEST_F(TwoDevices, EachDeviceSellsInAShiftOfItsOwnAndItsDrawerCountsItsOwnSales)
{
    ASSERT_NO_FATAL_FAILURE(bothWithTea());
    ASSERT_NO_FATAL_FAILURE(back(Device::till));
    // The shop sells in shifts, as a shop signed up in the cloud starts.
    ASSERT_EQ(scalar(QStringLiteral("SELECT shifts_enabled FROM stores")).toLongLong(), 1);
    // The first sale of the day opens the till's drawer.
    sellAtTill(kTea, QStringLiteral("5000"));
    const QString tillShift
        = scalar(QStringLiteral("SELECT id FROM cashier_shifts WHERE status_key = 'open'")).toString();
    ASSERT_FALSE(tillShift.isEmpty()) << "the till sells in a shift";
    ASSERT_NO_FATAL_FAILURE(syncNow());

    // The office, with the till's shift pulled, sells twice in a drawer of its own.
    ASSERT_NO_FATAL_FAILURE(back(Device::office));
    ASSERT_TRUE(synced());
    ASSERT_EQ(scalar(QStringLiteral("SELECT shifts_enabled FROM stores")).toLongLong(), 1);
    sellAtTill(kTea, QStringLiteral("5000"));
    sellAtTill(kTea, QStringLiteral("5000"));
    const QString officeShift = scalar(QStringLiteral("SELECT shift_id FROM orders WHERE shift_id IS NOT ? "
                                                      "ORDER BY created_at DESC"),
        { tillShift })
                                    .toString();
    EXPECT_FALSE(officeShift.isEmpty()) << "the office's sales stand in a shift of their own";
    const auto sales = [&](const QString& shift) {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM orders WHERE shift_id = ?"), { shift }).toLongLong();
    };
    EXPECT_EQ(sales(tillShift), 1) << "the till's drawer holds the till's sale alone";
    EXPECT_EQ(sales(officeShift), 2);
    ASSERT_NO_FATAL_FAILURE(syncNow());

    ASSERT_NO_FATAL_FAILURE(back(Device::till));
    ASSERT_TRUE(synced());
    EXPECT_EQ(sales(tillShift), 1) << "on the till too";
    EXPECT_EQ(sales(officeShift), 2);
    // The till's next sale goes on into its own drawer.
    sellAtTill(kTea, QStringLiteral("5000"));
    EXPECT_EQ(sales(tillShift), 2);
}

} // namespace two_devices_journey_test
