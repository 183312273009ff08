// A fresh device set up against the loopback cloud through the whole program, as a new user
// does it: from the welcome screen to a new account's start guide, or to a shop picked from
// an account of two; a set-up closed before its end starts again at the welcome screen; and a
// sale the cloud refuses shows on the sync screen with its invoice number.

#include "app_state/router/router.h"
#include "app_state/router/router_view.h"
#include "app_state/session/app_session.h"
#include "core/security/pin_hash.h"
#include "data/cloud/server_url.h"
#include "data/providers/data_providers.h"
#include "data/providers/kv_repository_provider.h"
#include "data/providers/store_repository_provider.h"
#include "data/repositories/kv_repository.h"
#include "data/repositories/store_repository.h"
#include "features/onboarding/state/onboarding_state.h"
#include "features/onboarding/view/cloud/setup_cloud_screen.h"
#include "features/onboarding/view/frame/pin_setup_view.h"
#include "features/onboarding/view/guide/start_guide_screen.h"
#include "features/onboarding/view/welcome/welcome_screen.h"
#include "features/pos/state/payment_booking.h"
#include "host/app_root.h"
#include "services/sync/sync_status.h"
#include "support/event_loop.h"
#include "support/loopback_cloud.h"
#include "support/sale_drafts.h"
#include "support/screen_grab.h"
#include "support/screen_walk.h"
#include "ui/controls/pin_pad.h"
#include "ui/controls/text_field.h"
#include "ui/motion.h"

#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace cloud_walk_test {

namespace {

using namespace tarlex;

// The test parameter is a language tag. It picks the language button on the welcome screen and
// goes into the names of the saved pictures, so each test walks the whole way once per language.
class CloudWalkTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override { cloud.sendReference(); }
    // The application is built on a reference to the window, so it goes first. The events left
    // over are run while the folder and the loopback cloud still exist, since both are members and
    // outlive this call.
    void TearDown() override
    {
        app.reset();
        window.reset();
        test::drainEvents();
    }

    // A new window and application on the same data folder, as after a restart.
    void start()
    {
        // On the first call both pointers are empty and these resets do nothing. On a later call
        // the old application must be gone before a new one opens the same database file.
        app.reset();
        window.reset();
        test::drainEvents();
        window = std::make_unique<QWidget>();
        ui::setReduceMotion(*window, true);
        window->resize(1100, 900);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        // The database path is the same at each start, which is how a second application finds
        // what the first one wrote. The hasher calls `done` before it returns, so a PIN is hashed
        // on the spot and no test has to wait for a worker.
        app = std::make_unique<host::TarlexApp>(*window,
            std::vector<state::Override> {
                databasePathProvider.overrideWithValue(dir.filePath(QStringLiteral("t.sqlite"))),
                serverBaseUrlProvider.overrideWithValue(cloud.url()),
                onboarding::pinHasherProvider.overrideWithValue(
                    onboarding::PinHasher([](const QString& pin, auto done) { done(PinHash::hash(pin)); })) });
    }
    // The reference belongs to the current application. After another start() it is dead, so the
    // tests ask again instead of keeping it.
    state::ProviderContainer& container() { return app->container(); }
    KvRepository& kv() { return *container().read(kvRepositoryProvider); }
    QString location() const { return app->router().currentLocation().toString(); }
    bool reach(const char* path, int ms = 20000)
    {
        // Events keep running during the wait, and the whole location is compared, not just its
        // beginning. False means that the time ran out, so callers assert the result and print
        // where the program stands.
        return test::processEventsUntil([&] { return location() == QLatin1String(path); }, ms);
    }
    template <class W = QWidget> W* find(const QString& name)
    {
        // The window is handed over as a function because start() replaces it. A null result means
        // that no visible widget of that name and type was found.
        return test::findVisible<W>([this] { return window.get(); }, name);
    }
    void click(const QString& name)
    {
        ASSERT_TRUE(test::clickVisible([this] { return window.get(); }, name))
            << name.toStdString() << " at " << location().toStdString();
    }
    void type(const char* field, const QString& text)
    {
        // The object name belongs to the outer field, while the keys must go to the line edit
        // inside it. Nothing is cleared first, so the text is added to whatever the field holds.
        auto* input = find<ui::KTextField>(QString::fromLatin1(field));
        ASSERT_NE(input, nullptr) << field << " at " << location().toStdString();
        input->lineEdit()->setFocus();
        QTest::keyClicks(input->lineEdit(), text);
    }
    void grab(const char* step)
    {
        // Pending events run first, so that the picture shows the settled screen. An empty result
        // counts as a failure but does not end the walk. In English the first step is saved as
        // "cloud_walk_en_1_signup".
        test::drainEvents();
        EXPECT_FALSE(tarlex::testing::saveScreenGrab(
            *window, QStringLiteral("cloud_walk_%1_%2").arg(QString::fromLatin1(GetParam()), QString::fromLatin1(step)))
                         .isEmpty());
    }
    // The welcome screen's language and start choices, then one of its account links.
    void openCloudSetUp(const char* link)
    {
        // Both account links end at the same location, /setup/cloud, so reaching it does not tell
        // which form is open. A test that cares has to look for the form itself.
        ASSERT_TRUE(reach("/welcome")) << "at " << location().toStdString();
        click(QStringLiteral("welcome-language-") + QString::fromLatin1(GetParam()));
        click(QStringLiteral("welcome-next"));
        click(QString::fromLatin1(link));
        ASSERT_TRUE(reach("/setup/cloud")) << "at " << location().toStdString();
    }
    void signIn(const char* shop)
    {
        // The address and password must equal those in addAccountOfTwoShops(), or the list of
        // shops does not come up. The argument is a shop's id, not its label: "a" clicks
        // "cloud-store-a".
        type("cloud-email", QStringLiteral("sam@example.com"));
        type("cloud-password", QStringLiteral("pass word"));
        click(QStringLiteral("cloud-sign-in"));
        ASSERT_NE(find(QStringLiteral("cloud-store-list")), nullptr) << "an account of two shops asks for one";
        click(QStringLiteral("cloud-store-") + QString::fromLatin1(shop));
    }
    // Waits for the PIN step, which comes after the first pull.
    onboarding::PinSetupView* pinStep()
    {
        return test::findVisible<onboarding::PinSetupView>(
            [this] { return window.get(); }, QStringLiteral("pin-setup"));
    }
    void typePin(const QString& pin, const QString& stage)
    {
        onboarding::PinSetupView* view = pinStep();
        ASSERT_NE(view, nullptr);
        // The pad's object name tells the first entry from the repeat. Without this wait the
        // second PIN could be typed into the pad of the first stage.
        ASSERT_TRUE(test::processEventsUntil(
            [&] { return view->pad() && view->pad()->isVisible() && view->pad()->objectName() == stage; }));
        QTest::keyClicks(view->pad(), pin);
        QTest::keyClick(view->pad(), Qt::Key_Return);
        test::drainEvents();
    }
    std::vector<QString> ids(const char* table, const char* column = "id")
    {
        std::vector<QString> found;
        // Names cannot be bound as SQL parameters, so table and column are put into the text; pass
        // literals only. The column must hold text, because std::get throws for another type.
        // Sorting gives a fixed order to compare with.
        const QString sql
            = QStringLiteral("SELECT %1 FROM %2 ORDER BY 1").arg(QLatin1String(column), QLatin1String(table));
        for (const ResultRow& row : container().read(appDatabaseProvider)->db().select(sql))
            found.push_back(std::get<QString>(row.values().at(0)));
        return found;
    }
    void addAccountOfTwoShops()
    {
        // The later checks rest on these ids: "u9" is the user expected among the members and on
        // the sale, and "a" and "b" are the ids expected in the stores table.
        cloud.addAccount({ QStringLiteral("sam@example.com"), QStringLiteral("pass word"), QStringLiteral("u9"),
            QStringLiteral("Sam"),
            { { QStringLiteral("a"), QStringLiteral("Branch A") },
                { QStringLiteral("b"), QStringLiteral("Branch B") } } });
    }

    // Members are destroyed in reverse order, so the application and the window go before the
    // cloud and the folder that they use. Keep the folder and the cloud declared first.
    QTemporaryDir dir;
    test::LoopbackCloud cloud;
    std::unique_ptr<QWidget> window;
    std::unique_ptr<host::TarlexApp> app;
};

TEST_P(CloudWalkTest, ANewAccountWithItsFirstShopEndsOnTheStartGuide)
{
    start();
    openCloudSetUp("welcome-create-account");
    ASSERT_NE(find(QStringLiteral("signup-form")), nullptr) << "the sign-up form, not the sign-in";
    grab("1_signup");
    type("signup-name", QStringLiteral("Rana"));
    type("signup-shop", QStringLiteral("Al-Nour"));
    type("signup-email", QStringLiteral("rana@example.com"));
    type("signup-password", QStringLiteral("longsecret"));
    click(QStringLiteral("signup-submit"));
    ASSERT_NE(pinStep(), nullptr) << "at " << location().toStdString();
    grab("2_pin");
    // The shop is already on the device here while the mode is still unset. A restart at this
    // point would therefore begin at the welcome screen, which the next test walks through.
    EXPECT_FALSE(kv().identity().appMode().get()) << "the app mode is written last";
    EXPECT_EQ(ids("stores"), std::vector<QString> { QStringLiteral("shop-1") }) << "the first pull brought the shop";
    // The same digits are needed twice, and each call names the stage it expects, so a pad that
    // skipped the repeat would fail here.
    typePin(QStringLiteral("1357"), QStringLiteral("pin-setup-first"));
    typePin(QStringLiteral("1357"), QStringLiteral("pin-setup-repeat"));
    ASSERT_TRUE(reach("/start-guide")) << "at " << location().toStdString();
    // The location alone says where the router stands; the cast proves that the matching screen is
    // really the one in the view.
    ASSERT_NE(dynamic_cast<onboarding::StartGuideScreen*>(app->view().currentScreen()), nullptr);
    grab("3_start_guide");
    EXPECT_EQ(kv().identity().appMode().get(), QStringLiteral("cloud"));
    EXPECT_EQ(kv().read(QStringLiteral("cloud.accountEmail")), QStringLiteral("rana@example.com"));
    const app_state::AppSession session = container().read(app_state::sessionProvider);
    ASSERT_TRUE(session.user);
    // The signed-in user's own member row must hold the PIN. The prefix shows that an Argon2id
    // hash was stored and not the digits.
    const std::optional<MemberRow> owner = container().read(storeRepositoryProvider)->member(session.user->userId);
    ASSERT_TRUE(owner && owner->pinHash);
    EXPECT_TRUE(owner->pinHash->startsWith(QStringLiteral("$argon2id$")));

    start();
    ASSERT_TRUE(reach("/lock")) << "a finished set-up opens locked; at " << location().toStdString();
}

TEST_P(CloudWalkTest, ASetUpClosedBeforeItsEndStartsAgainAtTheWelcomeScreen)
{
    addAccountOfTwoShops();
    start();
    openCloudSetUp("welcome-sign-in");
    grab("4_signin");
    signIn("a");
    ASSERT_NE(pinStep(), nullptr) << "at " << location().toStdString();
    EXPECT_EQ(ids("stores"), std::vector<QString> { QStringLiteral("a") });

    // Closed at the PIN step: a registration and shop A's data are held, but no app mode.
    start();
    // A restart keeps the folder, so shop A's rows are still there. Only the missing mode sends
    // the program back to the welcome screen.
    ASSERT_TRUE(reach("/welcome")) << "at " << location().toStdString();
    EXPECT_FALSE(kv().identity().appMode().get());
    grab("5_welcome_again");

    // This time shop B: what shop A left behind goes before B's data comes.
    openCloudSetUp("welcome-sign-in");
    signIn("b");
    ASSERT_NE(pinStep(), nullptr) << "at " << location().toStdString();
    // The comparison is exact: a row left over from shop A would give {a, b} and fail.
    EXPECT_EQ(ids("stores"), std::vector<QString> { QStringLiteral("b") });
    click(QStringLiteral("onboarding-skip-pin"));
    ASSERT_TRUE(reach("/home")) << "a sign-in ends at home; at " << location().toStdString();
    EXPECT_EQ(container().read(app_state::sessionProvider).storeId, QStringLiteral("b"));
    // The user is the same in both shops and the query does not drop duplicates, so a second row
    // for that user would show as {u9, u9}.
    EXPECT_EQ(ids("members", "user_id"), std::vector<QString> { QStringLiteral("u9") });
}

// A sale the cloud refuses stays on the device and is listed on the sync screen by its
// invoice number; sent again once the server takes it, it leaves the list.
TEST_P(CloudWalkTest, ARefusedSaleShowsOnTheSyncScreenWithItsInvoiceNumber)
{
    addAccountOfTwoShops();
    start();
    openCloudSetUp("welcome-sign-in");
    signIn("b");
    ASSERT_NE(pinStep(), nullptr);
    click(QStringLiteral("onboarding-skip-pin"));
    ASSERT_TRUE(reach("/home"));

    const QString saleId = QStringLiteral("sale-refused");
    // The refusal is tied to one table and one id and must be in place before the sale is sent.
    // Set later, the sale could already be stored.
    cloud.refuseAsInvalid(QStringLiteral("orders"), saleId);
    container().read(pos::paymentBookingProvider).createSale(test::cashSaleOfAmount(saleId, QStringLiteral("u9")));
    // The draft is built without a number known to the test, so the number given at booking is
    // read back from the order's row.
    const QString invoice
        = std::get<QString>(container()
                                .read(appDatabaseProvider)
                                ->db()
                                .select(QStringLiteral("SELECT invoice_number FROM orders WHERE id = ?"), { saleId })
                                .at(0)
                                .values()
                                .at(0));
    // Each call asks the database again, which lets the lambda serve as a wait condition. It
    // counts entries with a reason for refusal, whatever table they belong to.
    const auto rejected = [this] {
        return std::get<int64_t>(
            container()
                .read(appDatabaseProvider)
                ->db()
                .select(QStringLiteral("SELECT COUNT(*) FROM outbox WHERE rejected_reason IS NOT NULL"))
                .at(0)
                .values()
                .at(0));
    };
    container().read(syncServiceProvider)->syncNow();
    ASSERT_TRUE(test::processEventsUntil([&] { return rejected() == 1; }, 20000)) << "the cloud refused the sale";

    app->router().go(QStringLiteral("/settings/sync"));
    ASSERT_TRUE(reach("/settings/sync"));
    QLabel* title = find<QLabel>(QStringLiteral("sync-issue-title"));
    ASSERT_NE(title, nullptr);
    // The number must stand between U+2066 and U+2069, the Unicode marks that isolate
    // left-to-right text. They keep its parts in order inside an Arabic title.
    EXPECT_TRUE(title->text().contains(QStringLiteral("\u2066") + invoice + QStringLiteral("\u2069")))
        << title->text().toStdString();
    grab("6_sync_refused");

    // The cloud has to accept the sale before the retry is clicked; in the other order it would be
    // refused once more.
    cloud.acceptAgain(QStringLiteral("orders"), saleId);
    click(QStringLiteral("sync-retry"));
    ASSERT_TRUE(
        test::processEventsUntil([&] { return cloud.timesStored(QStringLiteral("orders"), saleId) == 1; }, 20000))
        << "sent again, the sale reaches the cloud";
    // There is no further wait here: once the cloud has stored the sale, the reason must already
    // be cleared on the device.
    EXPECT_EQ(rejected(), 0);
    EXPECT_TRUE(test::processEventsUntil([&] {
        // The usual search looks for something visible, but here absence is the goal. A card that
        // is hidden, or no card at all, counts as gone, and one visible card keeps the wait going.
        for (QWidget* card : window->findChildren<QWidget*>(QStringLiteral("sync-issues-card"))) {
            if (card->isVisible())
                return false;
        }
        return true;
    })) << "the list follows the outbox";
}

// The tag itself becomes the last part of the test's name, "/en" or "/ar", so one language can be
// run by filter.
INSTANTIATE_TEST_SUITE_P(Languages, CloudWalkTest, ::testing::Values("en", "ar"),
    [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

} // namespace

} // namespace cloud_walk_test
