/*
 * Walks a new device through its first start, from language, store form, owner and PIN to the
 * start guide and the home screen, and then starts the application again on the same database
 * file. One test breaks the creation off halfway with a database trigger and checks that nothing
 * of the shop remains; another checks the choices offered under app-store rules. The fixture's
 * start() can be called repeatedly and replaces window and application, while the temporary folder
 * carries the data across. walkToPin() and typePin() hold the steps that the tests share, and they
 * expect start() to have run.
 */
#include "app_state/router/router.h"
#include "app_state/router/router_view.h"
#include "app_state/session/app_session.h"
#include "data/providers/currency_repository_provider.h"
#include "data/providers/data_providers.h"
#include "data/providers/kv_repository_provider.h"
#include "data/providers/store_repository_provider.h"
#include "features/onboarding/flow/setup_store_flow.h"
#include "features/onboarding/view/frame/pin_setup_view.h"
#include "features/onboarding/view/guide/start_guide_screen.h"
#include "features/onboarding/view/store/setup_store_screen.h"
#include "features/onboarding/view/welcome/welcome_screen.h"
#include "host/app_root.h"
#include "platform/store_rules.h"
#include "support/event_loop.h"
#include "support/screen_grab.h"
#include "support/screen_walk.h"
#include "ui/controls/pin_pad.h"
#include "ui/controls/text_field.h"
#include "ui/motion.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace first_start_test {

namespace {

using namespace tarlex;

// The whole first start of a new device, driven as its owner does it, on one data folder
// that the application is started on again afterwards.
class FirstStartTest : public ::testing::TestWithParam<const char*> {
protected:
    // Ends the application while its window and data folder still exist.
    void TearDown() override { app.reset(); }

    // A new window and application on the same data folder, as after a restart.
    void start(std::vector<state::Override> more = {})
    {
        // The order matters: the application refers to the window, so it goes first. Draining the
        // events afterwards lets deferred work of the old run finish before a new application
        // opens the same file.
        app.reset();
        window.reset();
        test::drainEvents();
        window = std::make_unique<QWidget>();
        ui::setReduceMotion(*window, true);
        window->resize(1100, 800);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        // Added to whatever the caller passes, so each start works on the same file even with
        // extra overrides.
        more.push_back(databasePathProvider.overrideWithValue(path()));
        app = std::make_unique<host::TarlexApp>(*window, std::move(more));
    }
    QString path() const { return dir.filePath(QStringLiteral("t.sqlite")); }
    QString location() const { return app->router().currentLocation().toString(); }
    template <class W> W* screen()
    {
        // Waits for a screen of type W. When the wait runs out, the last cast has left null in
        // found, so callers check the result before using it.
        W* found = nullptr;
        test::processEventsUntil([&] { return (found = dynamic_cast<W*>(app->view().currentScreen())) != nullptr; });
        return found;
    }
    // The visible widget of that name inside the current screen.
    template <class W = QWidget> W* find(const QString& name)
    {
        // The root is a callable because the current screen changes with the route.
        return test::findVisible<W>([this] { return app->view().currentScreen(); }, name);
    }
    void click(const QString& name)
    {
        ASSERT_TRUE(test::clickVisible([this] { return app->view().currentScreen(); }, name))
            << name.toStdString() << " at " << location().toStdString();
    }
    void grab(const char* step)
    {
        // Events are drained so that the picture shows the finished step. Step 3 in Arabic is
        // saved as first_start_ar_3_store_form.
        test::drainEvents();
        EXPECT_FALSE(tarlex::testing::saveScreenGrab(*window,
            QStringLiteral("first_start_%1_%2").arg(QString::fromLatin1(GetParam()), QString::fromLatin1(step)))
                         .isEmpty());
    }
    // Types on the pad of that stage ("pin-setup-first" or "pin-setup-repeat").
    void typePin(const QString& pin, const QString& stage)
    {
        auto* view = find<onboarding::PinSetupView>(QStringLiteral("pin-setup"));
        ASSERT_NE(view, nullptr);
        // The view changes its pad between the two entries. The pad is therefore fetched anew on
        // each round and recognised by its object name; otherwise the digits could land on the pad
        // of the previous stage.
        ASSERT_TRUE(test::processEventsUntil(
            [&] { return view->pad() && view->pad()->isVisible() && view->pad()->objectName() == stage; }));
        QTest::keyClicks(view->pad(), pin);
        QTest::keyClick(view->pad(), Qt::Key_Return);
        // Lets the view work through the entry, so that callers can read its stage and error right
        // after this call.
        test::drainEvents();
    }
    // Language, start choice, store form and owner: up to the PIN step.
    void walkToPin(const QString& language)
    {
        ASSERT_TRUE(test::processEventsUntil([&] { return location() == QStringLiteral("/welcome"); }));
        ASSERT_NE(screen<onboarding::WelcomeScreen>(), nullptr);
        click(QStringLiteral("welcome-language-") + language);
        // The layout direction shows that the language has reached the window: "ar" turns it right
        // to left, "en" left to right.
        ASSERT_TRUE(test::processEventsUntil([&] {
            return window->layoutDirection() == (language == QLatin1String("en") ? Qt::LeftToRight : Qt::RightToLeft);
        }));
        grab("1_language");
        click(QStringLiteral("welcome-next"));
        grab("2_start_choices");
        click(QStringLiteral("welcome-offline-link"));
        ASSERT_TRUE(test::processEventsUntil([&] { return location() == QStringLiteral("/setup/store"); }));
        auto* name = find<ui::KTextField>(QStringLiteral("store-name"));
        ASSERT_NE(name, nullptr);
        QTest::keyClicks(name->lineEdit(), QStringLiteral("Al-Nour"));
        // Later checks depend on this type: the stored key is PHARMACY and the guide has six
        // steps.
        click(QStringLiteral("type-tile-PHARMACY"));
        grab("3_store_form");
        click(QStringLiteral("store-next"));
        auto* owner = find<ui::KTextField>(QStringLiteral("setup-owner-name"));
        ASSERT_NE(owner, nullptr) << "the owner step follows a valid store form";
        // The blanks around the name are deliberate: the session must later hold "Sara Ahmed"
        // without them.
        QTest::keyClicks(owner->lineEdit(), QStringLiteral("  Sara Ahmed "));
        grab("4_owner");
        click(QStringLiteral("setup-owner-next"));
        ASSERT_NE(find<onboarding::PinSetupView>(QStringLiteral("pin-setup")), nullptr);
    }

    // Declared first and so destroyed last: the folder with the database outlives the window and
    // the application.
    QTemporaryDir dir;
    std::unique_ptr<QWidget> window;
    std::unique_ptr<host::TarlexApp> app;
};

TEST_P(FirstStartTest, ANewDeviceBecomesAShopAndOpensLockedOnTheNextStart)
{
    const QString language = QString::fromLatin1(GetParam());
    start();
    walkToPin(language);
    grab("5_pin");
    typePin(QStringLiteral("6058"), QStringLiteral("pin-setup-first"));
    // This pointer is kept over the following entries: the view stays in place while the pad
    // inside it changes.
    auto* view = find<onboarding::PinSetupView>(QStringLiteral("pin-setup"));
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(view->repeating()) << "the demo shop's PIN is refused";
    EXPECT_FALSE(view->error().isEmpty());
    // Still the first stage, because a refused PIN does not lead on to the repetition.
    typePin(QStringLiteral("1357"), QStringLiteral("pin-setup-first"));
    ASSERT_TRUE(test::processEventsUntil([&] { return view->repeating(); }));
    grab("6_pin_repeat");
    typePin(QStringLiteral("1357"), QStringLiteral("pin-setup-repeat"));
    // No hasher is replaced here, so this wait covers the application's own PIN hashing as well as
    // the creation of the shop.
    ASSERT_TRUE(test::processEventsUntil([&] { return location() == QStringLiteral("/start-guide"); }, 20000))
        << "at " << location().toStdString();

    // The container belongs to the running application. This reference must not be used after the
    // start() further down, which destroys that application.
    state::ProviderContainer& container = app->container();
    const app_state::AppSession session = container.read(app_state::sessionProvider);
    ASSERT_TRUE(session.user);
    EXPECT_EQ(session.user->name, QStringLiteral("Sara Ahmed"));
    // This is a copy of the row as it stands now. What the guide saves later does not show in it,
    // so the shifts switch is read from the repository again below.
    const std::optional<StoreRow> store = container.read(storeRepositoryProvider)->currentStore();
    ASSERT_TRUE(store);
    EXPECT_EQ(store->businessTypeKey, QStringLiteral("PHARMACY"));
    EXPECT_EQ(store->displayLocale, language);
    EXPECT_EQ(store->timezone, QStringLiteral("Asia/Baghdad"));
    EXPECT_EQ(container.read(currencyRepositoryProvider)->storeCurrencies().size(), 2u);
    const std::optional<MemberRow> owner = container.read(storeRepositoryProvider)->member(session.user->userId);
    // Both the member and its hash are optional, so they are checked before the hash is
    // dereferenced.
    ASSERT_TRUE(owner && owner->pinHash);
    EXPECT_TRUE(owner->pinHash->startsWith(QStringLiteral("$argon2id$"))) << "only the hash is stored";

    auto* guide = screen<onboarding::StartGuideScreen>();
    ASSERT_NE(guide, nullptr);
    // The current step is empty until the guide has one to show, and the loop below dereferences
    // it.
    ASSERT_TRUE(test::processEventsUntil([&] { return guide->currentStep().has_value(); }));
    EXPECT_EQ(guide->stepCount(), 6) << "a pharmacy has no kitchen card";
    // The limit of ten lies above the six steps expected, so a guide that stops advancing ends the
    // loop and fails at the assertion after it instead of running forever.
    for (int step = 0; guide->currentStep() != onboarding::GuideStep::done && step < 10; ++step) {
        grab(qPrintable(QStringLiteral("7_guide_%1").arg(onboarding::guideStepName(*guide->currentStep()))));
        // The switch is on this card, so it has to be clicked before Next moves on.
        if (guide->currentStep() == onboarding::GuideStep::shifts)
            click(QStringLiteral("guide-shiftsEnabled"));
        click(QStringLiteral("start-guide-next"));
    }
    ASSERT_EQ(guide->currentStep(), onboarding::GuideStep::done);
    grab("8_guide_done");
    EXPECT_TRUE(container.read(storeRepositoryProvider)->currentStore()->shiftsEnabled) << "the guide saved its switch";
    // Both keys are checked before the finish button is clicked: reaching the done step is enough
    // to clear the pending mark and to record the completion.
    EXPECT_FALSE(container.read(kvRepositoryProvider)->read(QStringLiteral("setup.guidePending")));
    EXPECT_TRUE(container.read(kvRepositoryProvider)->read(QStringLiteral("setup.guideDoneAt")));
    click(QStringLiteral("start-guide-finish"));
    ASSERT_TRUE(test::processEventsUntil([&] { return location() == QStringLiteral("/home"); }))
        << "at " << location().toStdString();
    grab("9_home");

    // From here on, container and guide refer to destroyed objects; the remaining checks go
    // through app.
    start();
    ASSERT_TRUE(test::processEventsUntil([&] { return location() == QStringLiteral("/lock"); }))
        << "at " << location().toStdString();
    grab("10_lock_after_restart");
}

TEST_P(FirstStartTest, ACreationBrokenOffStartsAgainAtTheWelcomeScreen)
{
    start();
    // The database gives out in the middle of the creation, after the store row.
    ASSERT_TRUE(test::processEventsUntil([&] { return location() == QStringLiteral("/welcome"); }));
    // The trigger makes an insert into categories fail. In SQLite, RAISE(ABORT) undoes the failing
    // statement but leaves an open transaction and its earlier changes standing, so the store row
    // goes away only if the creation itself rolls back. The trigger is stored in the file and is
    // still there after the restart.
    app->container()
        .read(appDatabaseProvider)
        ->db()
        .execute(QStringLiteral(
            "CREATE TRIGGER refuse_categories BEFORE INSERT ON categories BEGIN SELECT RAISE(ABORT, 'voll'); END"));
    walkToPin(QString::fromLatin1(GetParam()));
    // Without a PIN the creation begins at once, with no hash to wait for.
    click(QStringLiteral("onboarding-skip-pin"));
    auto* setup = screen<onboarding::SetupStoreScreen>();
    ASSERT_NE(setup, nullptr);
    ASSERT_TRUE(test::processEventsUntil([&] { return setup->flow().step() == onboarding::SetupStep::failed; }));
    grab("broken_off");
    // Checked before the restart as well, so that the running application does not hold a
    // half-made shop either.
    EXPECT_FALSE(app->container().read(storeRepositoryProvider)->currentStore());

    start();
    ASSERT_TRUE(test::processEventsUntil([&] { return location() == QStringLiteral("/welcome"); }))
        << "at " << location().toStdString();
    state::ProviderContainer& container = app->container();
    EXPECT_FALSE(container.read(storeRepositoryProvider)->currentStore()) << "no store is left behind";
    EXPECT_TRUE(container.read(storeRepositoryProvider)->members(false).empty());
    // The mode and the store id are read through the key-value repository, apart from the store
    // and member rows, so they are checked on their own: a leftover id would name a shop that does
    // not exist.
    EXPECT_FALSE(container.read(kvRepositoryProvider)->identity().appMode().get());
    EXPECT_FALSE(container.read(kvRepositoryProvider)->identity().storeId().get());
}

// Where app-store rules apply, a shop must have an account: the welcome screen offers no shop
// on this device alone there.
TEST_P(FirstStartTest, UnderAppStoreRulesTheWelcomeScreenOffersNoShopWithoutAnAccount)
{
    start({ platform::appStoreRulesProvider.overrideWithValue(true) });
    ASSERT_TRUE(test::processEventsUntil([&] { return location() == QStringLiteral("/welcome"); }));
    click(QStringLiteral("welcome-language-") + QString::fromLatin1(GetParam()));
    click(QStringLiteral("welcome-next"));
    // A visible demo link proves that the page with the start choices is reached. Without this
    // check, the missing offline link could simply mean that the language page is still showing.
    ASSERT_NE(find(QStringLiteral("welcome-demo-link")), nullptr);
    // The search includes hidden widgets, so the test accepts both designs: a link that was never
    // made leaves the loop empty, and one that exists must be hidden.
    for (QWidget* link : app->view().currentScreen()->findChildren<QWidget*>(QStringLiteral("welcome-offline-link")))
        EXPECT_FALSE(link->isVisible());
}

// The generator names the cases after the language, ending in /ar and /en instead of /0 and /1.
// GoogleTest needs such names to be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Languages, FirstStartTest, ::testing::Values("ar", "en"),
    [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

} // namespace

} // namespace first_start_test
