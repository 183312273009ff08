/*
 * Drives the application through one demo visit in a single window, from the language choice over
 * the contact form, the lock screen and a cashier's PIN to the till, then out through the exit
 * dialog. Widgets are looked up by object name and get simulated clicks and keys; after a step
 * that changes the route, the test pumps events until the router reports the expected location.
 * Provider overrides put the database in a temporary folder, point the API client at the test's
 * own peer and replace the PIN hasher. The steps build on each other, so a failed wait ends the
 * test.
 */
#include "app_state/router/router.h"
#include "app_state/router/router_view.h"
#include "app_state/session/app_session.h"
#include "core/security/pin_hash.h"
#include "data/cloud/demo_api.h"
#include "data/providers/data_providers.h"
#include "data/providers/kv_repository_provider.h"
#include "data/providers/store_repository_provider.h"
#include "features/lock/view/lock_route.h"
#include "features/lock/view/lock_screen.h"
#include "features/lock/view/pin_panel.h"
#include "features/onboarding/face/demo_bar.h"
#include "features/onboarding/state/onboarding_state.h"
#include "features/onboarding/view/demo/demo_start_screen.h"
#include "features/onboarding/view/welcome/welcome_screen.h"
#include "host/app_root.h"
#include "support/event_loop.h"
#include "support/http_peer.h"
#include "support/screen_grab.h"
#include "support/screen_walk.h"
#include "ui/controls/app_button.h"
#include "ui/controls/confirm_dialog.h"
#include "ui/controls/pin_pad.h"
#include "ui/controls/text_field.h"
#include "ui/motion.h"

#include <QAbstractButton>
#include <QNetworkAccessManager>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace demo_walk_test {

namespace {

using namespace tarlex;

// A visitor tries the demo from the welcome screen to a sale screen and leaves it again; the
// demo's registration goes to a loopback peer.
class DemoWalkTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        // The answer is set before the application exists, so it is ready whenever the
        // registration request goes out.
        peer.answer(test::PeerAnswer::json(200, R"({"ok":true,"demoId":"d1","token":"t1","referral":"none"})"));
        window = std::make_unique<QWidget>();
        // Set before the application builds its screens on this window, so that lookups and
        // screenshots need not wait for transitions.
        ui::setReduceMotion(*window, true);
        window->resize(1100, 800);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        auto api = std::make_shared<DemoApi>(peer.url(), std::make_shared<QNetworkAccessManager>());
        // The replacement hasher calls done before it returns, so a PIN hash is ready within the
        // call and needs no further turn of the event loop.
        app = std::make_unique<host::TarlexApp>(*window,
            std::vector<state::Override> { databasePathProvider.overrideWithValue(dir.filePath("t.sqlite")),
                demoApiProvider.overrideWithValue(api),
                onboarding::pinHasherProvider.overrideWithValue(
                    onboarding::PinHasher([](const QString& pin, auto done) { done(PinHash::hash(pin)); })) });
    }
    // The application was built on *window and works on the database in dir, so it ends while both
    // still exist.
    void TearDown() override { app.reset(); }

    QString location() const { return app->router().currentLocation().toString(); }
    // Searches from the window, which also covers widgets outside the current screen; a result of
    // null means that no match is visible.
    template <class W = QWidget> W* find(const QString& name)
    {
        return test::findVisible<W>([this] { return window.get(); }, name);
    }
    void click(const QString& name)
    {
        // A failed ASSERT leaves this helper but not the test body, so the message carries the
        // widget name and the route.
        ASSERT_TRUE(test::clickVisible([this] { return window.get(); }, name))
            << name.toStdString() << " at " << location().toStdString();
    }
    void type(const char* field, const QString& text)
    {
        auto* input = find<ui::KTextField>(QString::fromLatin1(field));
        ASSERT_NE(input, nullptr) << field;
        // The keys go to the inner line edit, since KTextField is the control around it.
        QTest::keyClicks(input->lineEdit(), text);
    }
    void grab(const char* step)
    {
        // Pending layout and paint events run first, so the picture shows the settled step; the
        // names come out like demo_walk_en_1_type.
        test::drainEvents();
        EXPECT_FALSE(tarlex::testing::saveScreenGrab(
            *window, QStringLiteral("demo_walk_%1_%2").arg(QString::fromLatin1(GetParam()), QString::fromLatin1(step)))
                         .isEmpty());
    }

    test::HttpPeer peer;
    QTemporaryDir dir;
    std::unique_ptr<QWidget> window;
    std::unique_ptr<host::TarlexApp> app;
};

TEST_P(DemoWalkTest, FromTheWelcomeScreenToTheTillAndOut)
{
    const QString language = QString::fromLatin1(GetParam());
    ASSERT_TRUE(test::processEventsUntil([&] { return location() == QStringLiteral("/welcome"); }));
    click(QStringLiteral("welcome-language-") + language);
    click(QStringLiteral("welcome-next"));
    click(QStringLiteral("welcome-demo-link"));
    ASSERT_TRUE(test::processEventsUntil([&] { return location() == QStringLiteral("/demo-start"); }));
    click(QStringLiteral("type-tile-PHARMACY"));
    grab("1_type");
    click(QStringLiteral("demo-start-next"));
    type("demo-start-name", QStringLiteral("Sara"));
    // Typed in national form with spaces. The stored contact checked below holds +9647701234567:
    // the leading 0 is gone and 964 stands in front.
    type("demo-start-phone", QStringLiteral("0770 123 4567"));
    type("demo-start-email", QStringLiteral("sara@example.com"));
    grab("2_contact");
    click(QStringLiteral("demo-start-submit"));
    // The demo shop and its members must exist by the time the lock screen shows, as the reads
    // below rely on them, so this wait gets its own limit.
    ASSERT_TRUE(test::processEventsUntil([&] { return location() == QStringLiteral("/lock"); }, 30000))
        << "at " << location().toStdString();

    KvRepository& kv = *app->container().read(kvRepositoryProvider);
    EXPECT_EQ(kv.read(QStringLiteral("demo.businessType")), QStringLiteral("PHARMACY"));
    EXPECT_EQ(kv.read(QStringLiteral("demo.contact")),
        QStringLiteral(R"({"name":"Sara","email":"sara@example.com","phone":"+9647701234567","phoneCountry":"IQ"})"));
    // The route can change before the peer has answered, so the token is waited for separately.
    // The wait also comes before front(), which needs at least one recorded request.
    ASSERT_TRUE(test::processEventsUntil([&] { return kv.read(QStringLiteral("demo.token")).has_value(); }))
        << "the demo registers in the background";
    EXPECT_EQ(peer.requests().front().target, QByteArrayLiteral("/api/v1/demo/register"));

    auto* card = find(QStringLiteral("lock-demo-pins"));
    ASSERT_NE(card, nullptr) << "the demo PINs show on the lock screen";
    EXPECT_NE(card->findChild<onboarding::DemoExitButton*>(), nullptr);
    grab("3_lock");
    auto* route = dynamic_cast<lock::LockRoute*>(app->view().currentScreen());
    ASSERT_NE(route, nullptr);
    std::optional<MemberRow> cashier;
    // The members are searched by role because the lock screen names its tiles by user id, which
    // is known only at run time.
    for (const MemberRow& member : app->container().read(storeRepositoryProvider)->members()) {
        if (member.roleKey == u"CASHIER")
            cashier = member;
    }
    ASSERT_TRUE(cashier);
    click(QStringLiteral("lock-member-") + cashier->userId);
    ui::PinPad* pad = nullptr;
    // The panel and its pad may not exist right after the tap, so both are asked for again on each
    // round until a pad is there.
    ASSERT_TRUE(test::processEventsUntil([&] {
        pad = route->screen()->pinPanel() ? route->screen()->pinPanel()->pad() : nullptr;
        return pad != nullptr;
    }));
    QTest::keyClicks(pad, QStringLiteral("3872"));
    // Four digits do not submit by themselves; Return does.
    QTest::keyClick(pad, Qt::Key_Return);
    ASSERT_TRUE(test::processEventsUntil([&] { return location() == QStringLiteral("/pos"); }, 20000))
        << "the cashier lands on the till, at " << location().toStdString();
    auto* bar = find<onboarding::DemoBar>(QStringLiteral("demo-bar"));
    ASSERT_NE(bar, nullptr) << "the till's header shows the demo bar";
    grab("4_till");

    click(QStringLiteral("demo-bar-exit"));
    // Looked up by type, as the test relies on no object name for the dialog.
    auto* dialog = window->findChild<ui::ConfirmDialog*>();
    ASSERT_NE(dialog, nullptr);
    grab("5_leave");
    QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    ASSERT_TRUE(test::processEventsUntil([&] { return location() == QStringLiteral("/welcome"); }))
        << "at " << location().toStdString();
    // On the way in, this link was reached through welcome-next. Finding it without that click
    // shows that the screen reopened on its second step.
    EXPECT_NE(find(QStringLiteral("welcome-demo-link")), nullptr) << "the start choices, not the language";
    EXPECT_FALSE(app->container().read(storeRepositoryProvider)->currentStore());
    grab("6_welcome");
}

// Each value serves twice: as the ending of the language button's object name and as part of the
// screenshot names.
INSTANTIATE_TEST_SUITE_P(Languages, DemoWalkTest, ::testing::Values("en", "ar"));

} // namespace

} // namespace demo_walk_test
