// A visitor starts the demo from the welcome screen, uses the sample shop, and the demo's ping
// to a loopback peer tells how much; "Create account" then leaves nothing of the sample shop
// and opens the sign-up with what the visitor gave at the start.

#include "app_state/router/router.h"
#include "app_state/router/router_view.h"
#include "core/security/pin_hash.h"
#include "data/cloud/server_url.h"
#include "data/providers/catalog_repository_provider.h"
#include "data/providers/customer_repository_provider.h"
#include "data/providers/data_providers.h"
#include "data/providers/kv_repository_provider.h"
#include "data/providers/store_repository_provider.h"
#include "data/repositories/catalog_repository.h"
#include "data/repositories/customer_repository.h"
#include "data/repositories/store_repository.h"
#include "features/lock/view/lock_route.h"
#include "features/lock/view/lock_screen.h"
#include "features/lock/view/pin_panel.h"
#include "features/onboarding/flow/demo_mode.h"
#include "features/onboarding/state/onboarding_state.h"
#include "features/pos/state/payment_booking.h"
#include "host/app_root.h"
#include "l10n/app_locale.h"
#include "l10n/l10n.h"
#include "services/demo/demo_register_service.h"
#include "support/event_loop.h"
#include "support/http_peer.h"
#include "support/sale_drafts.h"
#include "support/screen_grab.h"
#include "support/screen_walk.h"
#include "ui/controls/app_button.h"
#include "ui/controls/confirm_dialog.h"
#include "ui/controls/pin_pad.h"
#include "ui/controls/text_field.h"
#include "ui/motion.h"

#include <QAbstractButton>
#include <QLabel>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace demo_usage_test {

namespace {

using namespace tarlex;
using json = nlohmann::ordered_json;

// Shared by the route and by the search through the requests, so that both mean the same path.
const QByteArray kPingPath = QByteArrayLiteral("/api/v1/demo/ping");

// The whole application on a fresh device; the cloud service is a loopback peer that takes
// every demo registration and ping.
class DemoUsageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        peer.route(QByteArrayLiteral("POST"), QByteArrayLiteral("/api/v1/demo/register"),
            test::PeerAnswer::json(200, R"({"ok":true,"demoId":"d1","token":"t1","referral":"none"})"));
        peer.route(QByteArrayLiteral("POST"), kPingPath, test::PeerAnswer::json(200, R"({"ok":true})"));
        // A request outside the two routes gets a 404, so other calls to the cloud fail at once
        // instead of reaching a real server.
        peer.answer(test::PeerAnswer::json(404, "{}"));
        window = std::make_unique<QWidget>();
        ui::setReduceMotion(*window, true);
        window->resize(1100, 800);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        app = std::make_unique<host::TarlexApp>(*window,
            std::vector<state::Override> { databasePathProvider.overrideWithValue(dir.filePath("t.sqlite")),
                serverBaseUrlProvider.overrideWithValue(peer.url()),
                onboarding::pinHasherProvider.overrideWithValue(
                    onboarding::PinHasher([](const QString& pin, auto done) { done(PinHash::hash(pin)); })) });
    }
    // The application goes while the window it was built on and the peer it talks to still exist.
    void TearDown() override { app.reset(); }

    state::ProviderContainer& container() { return app->container(); }
    KvRepository& kv() { return *container().read(kvRepositoryProvider); }
    QString location() const { return app->router().currentLocation().toString(); }
    template <class W = QWidget> W* find(const QString& name)
    {
        return test::findVisible<W>([this] { return window.get(); }, name);
    }
    void click(const QString& name)
    {
        ASSERT_TRUE(test::clickVisible([this] { return window.get(); }, name))
            << name.toStdString() << " at " << location().toStdString();
    }
    void type(const char* field, const QString& text)
    {
        auto* input = find<ui::KTextField>(QString::fromLatin1(field));
        ASSERT_NE(input, nullptr) << field;
        QTest::keyClicks(input->lineEdit(), text);
    }

    // From the welcome screen through both steps of the demo start to the lock screen.
    void startDemo(const QString& language)
    {
        ASSERT_TRUE(test::processEventsUntil([&] { return location() == QStringLiteral("/welcome"); }));
        click(QStringLiteral("welcome-language-") + language);
        click(QStringLiteral("welcome-next"));
        click(QStringLiteral("welcome-demo-link"));
        ASSERT_TRUE(test::processEventsUntil([&] { return location() == QStringLiteral("/demo-start"); }));
        click(QStringLiteral("type-tile-SUPERMARKET"));
        click(QStringLiteral("demo-start-next"));
        type("demo-start-name", QStringLiteral("Sara"));
        type("demo-start-phone", QStringLiteral("0770 123 4567"));
        type("demo-start-email", QStringLiteral("sara@example.com"));
        click(QStringLiteral("demo-start-submit"));
        // The wait is longer than the others because the sample shop, with its past sales, is made
        // before the lock screen opens.
        ASSERT_TRUE(test::processEventsUntil([&] { return location() == QStringLiteral("/lock"); }, 30000))
            << "at " << location().toStdString();
    }
    // Gives the first member with the role. With none, the failure is recorded and an empty row is
    // returned, since ASSERT cannot be used in a function that returns a value.
    MemberRow member(const char* role)
    {
        for (const MemberRow& row : container().read(storeRepositoryProvider)->members()) {
            if (row.roleKey == QLatin1String(role))
                return row;
        }
        ADD_FAILURE() << "no " << role;
        return {};
    }
    void unlockCashier()
    {
        auto* route = dynamic_cast<lock::LockRoute*>(app->view().currentScreen());
        ASSERT_NE(route, nullptr);
        click(QStringLiteral("lock-member-") + member("CASHIER").userId);
        ui::PinPad* pad = nullptr;
        ASSERT_TRUE(test::processEventsUntil([&] {
            // The panel comes only after a member is chosen, so both steps of the pointer are
            // checked again on each pass until the pad exists.
            pad = route->screen()->pinPanel() ? route->screen()->pinPanel()->pad() : nullptr;
            return pad != nullptr;
        }));
        // The digits must match the PIN that the sample shop gives its cashier; otherwise the till
        // at /pos does not open.
        QTest::keyClicks(pad, QStringLiteral("3872"));
        QTest::keyClick(pad, Qt::Key_Return);
        ASSERT_TRUE(test::processEventsUntil([&] { return location() == QStringLiteral("/pos"); }, 20000))
            << "at " << location().toStdString();
    }

    // A cash sale of one custom amount, booked the way the till books it.
    // A sale of the sample cashier, signed in for it as at the till.
    void sell(const QString& id)
    {
        const QString cashier = member("CASHIER").userId;
        // The actor is set before the booking and stays set afterwards. Code that follows and
        // needs another role has to set its own.
        container().read(sessionActorProvider)->set(cashier);
        container().read(pos::paymentBookingProvider).createSale(test::cashSaleOfAmount(id, cashier));
    }

    // Lets the registration in the background settle, makes the next ping due and runs the
    // service once; the body of the ping it sent.
    json pingNow()
    {
        const auto service = container().read(services::demoRegisterServiceProvider);
        // All three conditions are needed: the service is idle, a token has been saved and no
        // registration is waiting. Idle alone would also be true before the registration has
        // begun.
        EXPECT_TRUE(test::processEventsUntil([&] {
            return !service->running() && kv().read(QStringLiteral("demo.token"))
                && !kv().read(QStringLiteral("demo.registerPending"));
        })) << "the demo registers";
        // A last ping at time 0 lies far enough back to make the next one due now, without waiting
        // for the real interval.
        kv().write(QStringLiteral("demo.lastPingAt"), QStringLiteral("0"));
        // Requests up to here belong to earlier work. Counting them first keeps an old ping from
        // being taken for the new one.
        const size_t before = peer.requests().size();
        bool done = false;
        service->run([&done] { done = true; });
        EXPECT_TRUE(test::processEventsUntil([&] { return done; }));
        // The search runs from the newest request back to the mark. With 3 requests before and 5
        // now, it looks at indexes 4 and 3. The index is i - 1, so the unsigned counter stays
        // above zero even when the mark is 0.
        for (size_t i = peer.requests().size(); i > before; --i) {
            if (peer.requests().at(i - 1).target == kPingPath)
                return json::parse(peer.requests().at(i - 1).body.toStdString());
        }
        ADD_FAILURE() << "no ping went out";
        // The caller's lookup of "counters" in this empty object gives null, so its comparison
        // fails too instead of throwing.
        return json::object();
    }
    int64_t rows(const char* table)
    {
        // Each row counts, including products that are only marked as deleted. A result of 0
        // therefore means an empty table, not just nothing to show.
        return std::get<int64_t>(container()
                                     .read(appDatabaseProvider)
                                     ->db()
                                     .select(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(table))
                                     .at(0)
                                     .values()
                                     .at(0));
    }

    // The peer and the folder are declared first and so are destroyed last, after the application
    // and window that depend on them.
    test::HttpPeer peer;
    QTemporaryDir dir;
    std::unique_ptr<QWidget> window;
    std::unique_ptr<host::TarlexApp> app;
};

json counters(int sales, int added, int deleted, int customers)
{
    // The type is ordered_json, which compares objects in the order of their keys. These four must
    // stand in the same order as in the ping's body.
    return json { { "sales", sales }, { "itemsAdded", added }, { "itemsDeleted", deleted },
        { "customersAdded", customers } };
}

TEST_F(DemoUsageTest, TheNextPingCountsWhatTheVisitorDidAndANewDemoStartsFromZero)
{
    startDemo(QStringLiteral("en"));
    ASSERT_GT(rows("orders"), 0) << "the sample shop comes with two weeks of sales";
    // The orders are there, yet the count is 0: rows made with the sample shop must not be taken
    // for the visitor's work.
    EXPECT_EQ(pingNow()["counters"], counters(0, 0, 0, 0)) << "the sample shop itself is no use of the demo";

    sell(QStringLiteral("visit-1"));
    sell(QStringLiteral("visit-2"));
    CatalogRepository& catalog = *container().read(catalogRepositoryProvider);
    const Actor owner = Actor::member(member("OWNER").userId);
    container().read(sessionActorProvider)->set(member("OWNER").userId); // the owner keeps the catalog
    ProductDraft product;
    product.nameI18n = { { QStringLiteral("en"), QStringLiteral("House tea") } };
    PriceDraft price;
    price.currencyCode = QStringLiteral("IQD");
    price.sellMinor = 1500;
    ProductSave save;
    save.prices = std::vector<PriceDraft> { price };
    save.actingFor = owner;
    // This is the one added item. The actor who saves is the owner, set just above, because the
    // sales before left the cashier as the session's actor.
    catalog.saveProduct(product, save);
    // The lowest rowid that is not deleted picks a product of the sample shop rather than the tea
    // just added. One item added and one deleted must show side by side and not cancel out.
    const auto sample
        = container()
              .read(appDatabaseProvider)
              ->db()
              .select(QStringLiteral("SELECT id FROM products WHERE deleted_at IS NULL ORDER BY rowid LIMIT 1"));
    catalog.softDeleteProduct(std::get<QString>(sample.at(0).values().at(0)), owner);
    CustomerDraft customer;
    customer.name = QStringLiteral("Dana");
    container().read(customerRepositoryProvider)->saveCustomer(customer);
    // Two sales, the tea, the removed sample product and Dana give (2, 1, 1, 1).
    EXPECT_EQ(pingNow()["counters"], counters(2, 1, 1, 1));

    // The old demo must be cleared before the new one is started, and a failed reset ends the test
    // here.
    ASSERT_TRUE(onboarding::resetDemoWith(onboarding::onboardingPorts(container())));
    // The value stays empty while the start runs. Without a store id it becomes "failed", so the
    // wait ends in both cases and the check after it tells them apart.
    std::optional<QString> started;
    onboarding::startDemoWith(onboarding::onboardingPorts(container()), QStringLiteral("BAKERY"), {},
        [&started](std::optional<QString> storeId) { started = storeId.value_or(QStringLiteral("failed")); });
    ASSERT_TRUE(test::processEventsUntil([&] { return started.has_value(); }, 30000));
    ASSERT_NE(started, QStringLiteral("failed"));
    EXPECT_EQ(pingNow()["counters"], counters(0, 0, 0, 0)) << "a new demo counts from 0";
}

// Adds the language parameter to the same fixture here only, so that the test above runs once and
// not per language.
class DemoCreateAccountTest : public DemoUsageTest, public ::testing::WithParamInterface<const char*> { };

TEST_P(DemoCreateAccountTest, OpensTheSignUpWithTheContactAndNoSampleRowLeft)
{
    startDemo(QString::fromLatin1(GetParam()));
    // The button clicked next is on the till's screen, so the cashier has to be past the lock
    // first.
    unlockCashier();
    click(QStringLiteral("demo-bar-create-account"));
    // The click only asks for confirmation; nothing is left behind until the dialog's own button
    // is pressed.
    auto* dialog = window->findChild<ui::ConfirmDialog*>();
    ASSERT_NE(dialog, nullptr);
    QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    ASSERT_TRUE(test::processEventsUntil([&] { return location() == QStringLiteral("/setup/cloud"); }))
        << "at " << location().toStdString();

    auto* name = find<ui::KTextField>(QStringLiteral("signup-name"));
    ASSERT_NE(name, nullptr) << "the sign-up form, not the sign-in";
    EXPECT_EQ(name->text(), QStringLiteral("Sara"));
    ASSERT_NE(name->labelWidget(), nullptr);
    // The expected label is looked up in the test's language, so a form built with another
    // language's texts fails even when its values are right.
    EXPECT_EQ(name->labelWidget()->text(),
        lookupAppLocalizations(AppLocale::fromTag(QString::fromLatin1(GetParam()))).onboardingOwnerName())
        << "the form is built inside the screen, in its language";
    EXPECT_EQ(find<ui::KTextField>(QStringLiteral("signup-email"))->text(), QStringLiteral("sara@example.com"));
    // Only these digits are compared, so the check does not depend on how the field spaces the
    // number or writes its prefix.
    EXPECT_TRUE(find<ui::KTextField>(QStringLiteral("signup-phone"))->text().contains(QStringLiteral("770")));
    // The check does not stop at the first table with rows, and each failure names its table, so
    // one run shows everything that was left.
    for (const char* table :
        { "stores", "members", "products", "categories", "customers", "orders", "order_items", "stock_movements" })
        EXPECT_EQ(rows(table), 0) << table;
    // Having no mode passes as well; the rule is only that the device is no longer in the demo.
    EXPECT_NE(kv().read(QStringLiteral("appMode")), QStringLiteral("demo"));
    test::drainEvents();
    EXPECT_FALSE(tarlex::testing::saveScreenGrab(
        *window, QStringLiteral("demo_create_account_signup_%1").arg(QString::fromLatin1(GetParam())))
                     .isEmpty());
}

// No name function is given here, so the two runs are numbered: /0 is English and /1 is Arabic.
INSTANTIATE_TEST_SUITE_P(Languages, DemoCreateAccountTest, ::testing::Values("en", "ar"));

} // namespace

} // namespace demo_usage_test
