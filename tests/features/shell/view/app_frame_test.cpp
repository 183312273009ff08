#include "app_state/preferences/preferences.h"
#include "app_state/router/router.h"
#include "app_state/router/router_view.h"
#include "app_state/session/app_session.h"
#include "core/security/pin_hash.h"
#include "data/cloud/server_url.h"
#include "data/db/table_access.h"
#include "data/providers/data_providers.h"
#include "data/providers/kv_repository_provider.h"
#include "features/home/view/home_route.h"
#include "features/home/view/home_screen.h"
#include "features/lock/view/lock_route.h"
#include "features/lock/view/lock_screen.h"
#include "features/lock/view/pin_panel.h"
#include "features/pos/view/screen/pos_screen.h"
#include "features/products/list/view/products_screen.h"
#include "features/quick_list/view/quick_list_screen.h"
#include "features/shell/state/update_reminder.h"
#include "features/shell/view/app_shell.h"
#include "features/shell/view/shell_frame.h"
#include "features/shell/view/update_notice.h"
#include "features/shell/view/user_menu.h"
#include "host/app_root.h"
#include "services/account/account_state.h"
#include "services/sync/sync_status.h"
#include "services/update/update_state.h"
#include "support/event_loop.h"
#include "support/http_peer.h"
#include "support/screen_grab.h"
#include "support/seeded_store.h"
#include "ui/catalogue.h"
#include "ui/controls/adaptive_shell.h"
#include "ui/controls/pin_pad.h"
#include "ui/controls/sliver_page.h"
#include "ui/motion.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QResizeEvent>
#include <QTest>
#include <QToolButton>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <tuple>
#include <vector>

namespace app_frame_test {

namespace {

using namespace tarlex;

// The whole frame on a seeded store: the lock screen, the session, the router, the shell and
// the dashboard, driven the way a member does it.
class AppFrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The seeded store as the supermarket "Corner Shop" whose owner and cashier sign in by
        // PIN; its database is closed again before the program opens it.
        seeded = std::make_unique<tarlex::testing::SeededStore>(
            "OWNER", mode(),
            [](AppDatabase& db) {
                StoresCompanion store;
                store.name = QStringLiteral("Corner Shop");
                store.businessTypeKey = QStringLiteral("SUPERMARKET");
                tarlex::testing::changeSeededStore(db, store);
                remove(db.db(), db.members());
                for (const auto& [id, name, role, pin] : { std::tuple { "owner", "Sara Ahmed", "OWNER", "1234" },
                         std::tuple { "cashier", "Omar Ali", "CASHIER", "5678" } }) {
                    MembersCompanion member = MembersCompanion::insert(QString::fromLatin1(id), QStringLiteral("s1"),
                        QString::fromUtf8(name), QString::fromLatin1(role), tarlex::testing::seededStoreTime());
                    member.pinHash = std::optional<QString>(PinHash::hash(QString::fromLatin1(pin)));
                    insert(db.db(), db.members(), member);
                }
            },
            std::vector<state::Override> {}, state::ContainerOptions { .scheduler = [](std::function<void()>) {} });
        seeded->container->read(kvRepositoryProvider)->identity().storeId().set(QStringLiteral("s1"));
        seeded->container.reset();
        ui::setReduceMotion(window, true);
        window.resize(1280, 800);
        // The update check and every cloud client ask this machine, where nothing is to be had.
        cloud.answer(test::PeerAnswer::json(404, "{}"));
        app = std::make_unique<host::TarlexApp>(window,
            std::vector<state::Override> {
                databasePathProvider.overrideWithValue(path()), serverBaseUrlProvider.overrideWithValue(cloud.url()) });
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        ASSERT_TRUE(test::processEventsUntil([&] { return location() == QStringLiteral("/lock"); }));
    }
    void TearDown() override { app.reset(); }
    // The device's mode: set up for itself alone unless a test's fixture says otherwise.
    virtual const char* mode() const { return "offline"; }

    QString path() const { return seeded->m_dir.filePath(QStringLiteral("t.sqlite")); }
    QString location() const { return app->router().currentLocation().toString(); }
    state::ProviderContainer& container() { return app->container(); }

    // Picks the member on the lock screen and types the PIN on the pad's keyboard.
    void unlockWithKeys(const QString& userId, const QString& pin)
    {
        auto* route = dynamic_cast<lock::LockRoute*>(app->view().currentScreen());
        ASSERT_NE(route, nullptr) << "the lock screen is shown at " << location().toStdString();
        // The member who unlocked last comes back preselected, with the pad open.
        const QString padName = QStringLiteral("pin-") + userId;
        ui::PinPad* pad = nullptr;
        QAbstractButton* tile = nullptr;
        ASSERT_TRUE(test::processEventsUntil([&] {
            pad = route->screen()->pinPanel() ? route->screen()->pinPanel()->pad() : nullptr;
            tile = route->findChild<QAbstractButton*>(QStringLiteral("lock-member-") + userId);
            return (pad && pad->objectName() == padName) || (tile && tile->isVisible());
        }));
        if (!pad || pad->objectName() != padName) {
            QTest::mouseClick(tile, Qt::LeftButton);
            ASSERT_TRUE(test::processEventsUntil([&] {
                pad = route->screen()->pinPanel() ? route->screen()->pinPanel()->pad() : nullptr;
                return pad && pad->objectName() == padName;
            }));
        }
        QTest::keyClicks(pad, pin);
        QTest::keyClick(pad, Qt::Key_Return);
        ASSERT_TRUE(test::processEventsUntil([&] {
            return container().read(app_state::currentUserProvider).has_value();
        })) << "the PIN signs the member in";
        test::drainEvents();
    }
    shell::AppShellFrame* frame() const { return dynamic_cast<shell::AppShellFrame*>(app->view().shellFrame()); }

    std::unique_ptr<tarlex::testing::SeededStore> seeded;
    test::HttpPeer cloud;
    QWidget window;
    std::unique_ptr<host::TarlexApp> app;
};

// The same frame on a device of the cloud, which looks for updates by itself.
class AppFrameCloudTest : public AppFrameTest {
protected:
    const char* mode() const override { return "cloud"; }
};

// The program's update check at start asks the server it is given, never the real one.
TEST_F(AppFrameCloudTest, TheUpdateCheckAsksTheServerItIsGiven)
{
    EXPECT_TRUE(test::processEventsUntil([&] { return !cloud.requestsTo("/v1/version.json").empty(); }))
        << "the version check reached the server of the test";
}

// A device set up for itself alone sends the update server nothing by itself: not at start, not
// by the time a member has unlocked into the dashboard (the cloud device above has asked long
// before that).
TEST_F(AppFrameTest, ADeviceKeptToItselfAsksTheUpdateServerNothing)
{
    unlockWithKeys(QStringLiteral("owner"), QStringLiteral("1234"));
    ASSERT_TRUE(test::processEventsUntil([&] { return location() == QStringLiteral("/home"); }));
    test::drainEvents();
    EXPECT_TRUE(cloud.requestsTo("/v1/version.json").empty()) << "the version check left the device";
}

TEST_F(AppFrameTest, AnOwnerUnlocksIntoTheDashboardInsideTheShell)
{
    unlockWithKeys(QStringLiteral("owner"), QStringLiteral("1234"));
    EXPECT_EQ(location(), QStringLiteral("/home"));
    auto* route = dynamic_cast<home::HomeRoute*>(app->view().currentScreen());
    ASSERT_NE(route, nullptr) << "the dashboard, not the not-found screen";
    shell::AppShellFrame* shellFrame = frame();
    ASSERT_NE(shellFrame, nullptr);
    ASSERT_NE(shellFrame->shell(), nullptr);
    EXPECT_TRUE(shellFrame->contentArea().isAncestorOf(route));
    EXPECT_TRUE(shellFrame->shell()->framed()) << "an owner is offered more than one destination";
    const std::vector<shell::ShellEntry> entries = shellFrame->shell()->entries();
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries.front().id, QStringLiteral("dashboard"));
    EXPECT_TRUE(std::any_of(entries.begin(), entries.end(), [](const auto& e) {
        return e.id == QStringLiteral("staff");
    })) << "the owner may manage the staff";
    EXPECT_EQ(shellFrame->shell()->selectedIndex(), 0);
    EXPECT_TRUE(route->screen()->greeting().contains(QStringLiteral("Sara"))) << "the session's member is greeted";
    const QString arabicGreeting = route->screen()->greeting();
    EXPECT_FALSE(tarlex::testing::saveScreenGrab(window, QStringLiteral("app_frame_home_ar")).isEmpty());

    // The shell follows the language; the dashboard stays the same page.
    container().read(app_state::preferencesProvider)->setLocale(QStringLiteral("en"));
    ASSERT_TRUE(test::processEventsUntil([&] { return window.layoutDirection() == Qt::LeftToRight; }));
    test::drainEvents();
    EXPECT_EQ(app->view().currentScreen(), route);
    EXPECT_TRUE(frame()->contentArea().isAncestorOf(route)) << "the page survives the shell's rebuild";
    ASSERT_NE(route->screen(), nullptr);
    EXPECT_NE(route->screen()->greeting(), arabicGreeting) << "the dashboard speaks the new language";
    EXPECT_FALSE(tarlex::testing::saveScreenGrab(window, QStringLiteral("app_frame_home_en")).isEmpty());

    // A tap on a destination replaces the location; the highlight follows it.
    const auto products = std::find_if(
        entries.begin(), entries.end(), [](const auto& e) { return e.id == QStringLiteral("products"); });
    ASSERT_NE(products, entries.end());
    // The quick list opens inside the shell under the products tab.
    app->router().go(QStringLiteral("/products/quick"));
    test::drainEvents();
    EXPECT_EQ(frame()->shell()->selectedIndex(), int(products - entries.begin()));
    auto* quick = qobject_cast<quick_list::QuickListScreen*>(app->view().currentScreen());
    ASSERT_TRUE(quick) << "the route builds the quick list";
    EXPECT_TRUE(frame()->contentArea().isAncestorOf(quick));

    // Its back button leaves it for the product list, nothing being changed.
    ASSERT_TRUE(test::processEventsUntil([&] { return quick->findChild<QToolButton*>(QStringLiteral("quick-back")); }));
    quick->findChild<QToolButton*>(QStringLiteral("quick-back"))->click();
    test::drainEvents();
    EXPECT_EQ(location(), QStringLiteral("/products"));
    // The tab's own page is the product list.
    auto* list = qobject_cast<product_list::ProductsScreen*>(app->view().currentScreen());
    ASSERT_TRUE(list) << "the products tab opens the product list";
    EXPECT_TRUE(frame()->contentArea().isAncestorOf(list));
    EXPECT_EQ(frame()->shell()->selectedIndex(), int(products - entries.begin()));
}

// The widths every shell and list page of the window is given, as they are given.
class PageWidths final : public QObject {
public:
    PageWidths() { qApp->installEventFilter(this); }
    ~PageWidths() override { qApp->removeEventFilter(this); }
    std::vector<int> shells;
    std::vector<int> pages;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize) {
            const int width = static_cast<QResizeEvent*>(event)->size().width();
            if (qobject_cast<ui::AdaptiveShell*>(watched))
                shells.push_back(width);
            else if (qobject_cast<ui::KSliverPage*>(watched))
                pages.push_back(width);
        }
        return false;
    }
};

// The products list opened from the till, where no shell frame stands: the frame is made with
// the page, and the frame's navigation and the list page, each built by the width it gets,
// are built for the width they show at and never for a new widget's 100 pixels first.
TEST_F(AppFrameTest, AShellFrameMadeWithItsPageIsLaidOutOnceAtTheWindowsWidth)
{
    unlockWithKeys(QStringLiteral("owner"), QStringLiteral("1234"));
    app->router().go(QStringLiteral("/pos"));
    test::drainEvents();
    ASSERT_EQ(location(), QStringLiteral("/pos"));
    ASSERT_EQ(app->view().shellFrame(), nullptr) << "the till stands without the shell";

    PageWidths widths;
    app->router().go(QStringLiteral("/products"));
    auto* list = qobject_cast<product_list::ProductsScreen*>(app->view().currentScreen());
    ASSERT_TRUE(list);
    ASSERT_TRUE(test::processEventsUntil([&] { return list->body() && list->body()->isVisible(); }));
    test::drainEvents();
    auto* shell = frame()->findChild<ui::AdaptiveShell*>();
    ASSERT_NE(shell, nullptr);
    EXPECT_EQ(shell->formFactor(), ui::FormFactor::expanded);
    EXPECT_EQ(shell->width(), window.width());
    EXPECT_EQ(list->sliverPage()->width(), frame()->contentArea().width());
    EXPECT_EQ(widths.shells, std::vector<int> { window.width() });
    ASSERT_FALSE(widths.pages.empty());
    for (const int width : widths.pages)
        EXPECT_EQ(width, frame()->contentArea().width());
}

TEST_F(AppFrameTest, ACashierLandsOnTheTillOutsideTheShell)
{
    unlockWithKeys(QStringLiteral("cashier"), QStringLiteral("5678"));
    EXPECT_EQ(location(), QStringLiteral("/pos"));
    EXPECT_TRUE(dynamic_cast<pos::PosScreen*>(app->view().currentScreen())) << "the route builds the till";
    EXPECT_EQ(app->view().shellFrame(), nullptr) << "the till fills the window without the shell";
}

// Ctrl+L in the shell locks and the lock screen keeps the member; switching the member from
// the user menu locks too, and the lock screen opens on the list.
TEST_F(AppFrameTest, TheShellLocksFromTheShortcutAndTheUserMenu)
{
    unlockWithKeys(QStringLiteral("owner"), QStringLiteral("1234"));
    ASSERT_EQ(location(), QStringLiteral("/home"));
    QTest::keyClick(app->view().currentScreen(), Qt::Key_L, Qt::ControlModifier);
    test::drainEvents();
    EXPECT_FALSE(container().read(app_state::currentUserProvider).has_value());
    EXPECT_TRUE(location().startsWith(QStringLiteral("/lock")));
    EXPECT_EQ(container().read(app_state::lastUserProvider), std::optional<QString>(QStringLiteral("owner")));

    unlockWithKeys(QStringLiteral("owner"), QStringLiteral("1234"));
    ASSERT_EQ(location(), QStringLiteral("/home"));
    auto* menuButton = frame()->findChild<shell::ShellUserMenu*>();
    ASSERT_NE(menuButton, nullptr) << "the user menu stands in the shell's header";
    // Locking closes every open menu, this one included.
    QPointer<QMenu> menu(menuButton->buildMenu());
    ASSERT_TRUE(menu);
    auto* switchUser = menu->findChild<QAction*>(QStringLiteral("menu-switch-user"));
    ASSERT_NE(switchUser, nullptr);
    switchUser->trigger();
    test::drainEvents();
    EXPECT_FALSE(container().read(app_state::currentUserProvider).has_value());
    EXPECT_FALSE(container().read(app_state::lastUserProvider).has_value()) << "the lock screen opens on the list";
    EXPECT_TRUE(location().startsWith(QStringLiteral("/lock")));
    delete menu;
}

// Banners above the page and the update and sync controls in the header, in both directions.
TEST_F(AppFrameTest, TheShellShowsBannersAndHeaderControls)
{
    unlockWithKeys(QStringLiteral("owner"), QStringLiteral("1234"));
    ASSERT_EQ(location(), QStringLiteral("/home"));
    container().notifier(accountAvailableProvider).set(true);
    container()
        .notifier(accountProvider)
        .set(AccountState { AccountInfo { .email = QStringLiteral("sara@example.com"), .emailVerified = false } });
    container()
        .notifier(updateStateProvider)
        .set(UpdateState { .phase = UpdatePhase::available, .version = QStringLiteral("2.4.0") });
    container()
        .notifier(syncStatusProvider)
        .set(SyncStatus { .enabled = true,
            .online = false,
            .lastSyncAt = QDateTime::currentDateTimeUtc().addSecs(-3600),
            .lastError = QStringLiteral("network") });
    const auto shown = [&](const char* name) {
        auto* widget = frame()->findChild<QWidget*>(QString::fromLatin1(name));
        return widget && widget->isVisible();
    };
    ASSERT_TRUE(test::processEventsUntil([&] {
        return shown("offline-banner") && shown("banner-verify-email") && shown("update-header-button")
            && shown("sync-chip") && shown("user-menu-update-dot");
    }));
    auto* menuButton = frame()->findChild<shell::ShellUserMenu*>();
    ASSERT_NE(menuButton, nullptr);
    // The menu belongs to its button, which goes with the shell when the shell is rebuilt.
    QPointer<QMenu> menu(menuButton->buildMenu());
    ASSERT_NE(menu->findChild<QAction*>(QStringLiteral("menu-account")), nullptr);
    auto* update = menu->findChild<QAction*>(QStringLiteral("menu-update"));
    ASSERT_NE(update, nullptr);
    EXPECT_TRUE(update->text().contains(QStringLiteral("2.4.0")));
    update->trigger();
    delete menu;
    test::drainEvents();
    EXPECT_EQ(location(), QStringLiteral("/settings/about"));
    app->router().go(QStringLiteral("/home"));
    test::drainEvents();
    EXPECT_EQ(container().read(shell::startReminderDecidedProvider), false) << "a normal update is never reminded";

    for (const char* tag : { "en", "ar" }) {
        SCOPED_TRACE(tag);
        container().read(app_state::preferencesProvider)->setLocale(QString::fromLatin1(tag));
        ASSERT_TRUE(test::processEventsUntil([&] {
            return ui::catalogueOf(frame()).localeName() == QString::fromLatin1(tag) && shown("offline-banner");
        }));
        test::drainEvents();
        EXPECT_FALSE(
            tarlex::testing::saveScreenGrab(window, QStringLiteral("shell_banners_%1").arg(QString::fromLatin1(tag)))
                .isEmpty());
    }
}

} // namespace

} // namespace app_frame_test
