#include "app_state/session/app_session.h"
#include "data/db/table_access.h"
#include "data/providers/data_providers.h"
#include "features/lock/view/lock_route.h"
#include "features/lock/view/lock_screen.h"
#include "l10n/app_locale.h"
#include "l10n/l10n.h"
#include "ui/motion.h"
#include "ui/theme_scope.h"

#include "support/event_loop.h"
#include "support/seeded_store.h"

#include <QAbstractButton>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace lock_route_test {

namespace {

using namespace tarlex;

// The lock screen over the real session side: a member allowed without PIN signs in with
// one tap, and the session then holds that member.
TEST(LockRoute, ATapSignsTheMemberIntoTheSession)
{
    // The seeded "Corner Shop" with a cashier Lina besides its own two, locked again.
    tarlex::testing::SeededStore store("CASHIER", "offline", [](AppDatabase& app) {
        StoresCompanion change;
        change.name = QStringLiteral("Corner Shop");
        tarlex::testing::changeSeededStore(app, change);
        MembersCompanion lina = MembersCompanion::insert(QStringLiteral("m1"), QStringLiteral("s1"),
            QStringLiteral("Lina"), QStringLiteral("CASHIER"), tarlex::testing::seededStoreTime());
        lina.withoutPin = true;
        lina.isActive = true;
        insert(app.db(), app.members(), lina);
    });
    state::ProviderContainer& container = *store.container;
    container.notifier(app_state::sessionProvider).lock();
    tarlex::test::drainEvents();
    ASSERT_FALSE(container.read(app_state::currentUserProvider).has_value());

    QWidget window;
    new LocalizationScope(lookupAppLocalizations(AppLocale::fromTag(QStringLiteral("en"))), &window);
    applyTheme(window, ui::TarlexTheme::light());
    ui::setReduceMotion(window, true);
    auto* route = new lock::LockRoute(container, &window);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(route);
    window.resize(1200, 800);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QAbstractButton* tile = nullptr;
    ASSERT_TRUE(tarlex::test::processEventsUntil([&] {
        tile = route->findChild<QAbstractButton*>(QStringLiteral("lock-member-m1"));
        return tile != nullptr;
    }));
    QTest::mouseClick(tile, Qt::LeftButton);
    tarlex::test::drainEvents();
    const std::optional<app_state::SessionUser> user = container.read(app_state::currentUserProvider);
    ASSERT_TRUE(user.has_value());
    EXPECT_EQ(user->userId, QStringLiteral("m1"));
}

// The route made inside a window already on screen, as the router makes it after a lock: the
// lock screen is built once, for the window's width, and its first layout keeps that build.
TEST(LockRoute, IsBuiltOnceForTheWidthItShowsAt)
{
    tarlex::testing::SeededStore store("OWNER", "offline");
    state::ProviderContainer& container = *store.container;
    container.notifier(app_state::sessionProvider).lock();
    tarlex::test::drainEvents();

    QWidget window;
    new LocalizationScope(lookupAppLocalizations(AppLocale::fromTag(QStringLiteral("en"))), &window);
    applyTheme(window, ui::TarlexTheme::light());
    ui::setReduceMotion(window, true);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    window.resize(1200, 800);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    auto* route = new lock::LockRoute(container, &window);
    layout->addWidget(route);
    ASSERT_TRUE(tarlex::test::processEventsUntil(
        [&] { return route->screen() && route->screen()->findChild<QWidget*>(QStringLiteral("lock-members")); }));
    lock::LockScreen* screen = route->screen();
    EXPECT_TRUE(screen->wide());
    const QPointer<QWidget> members = screen->findChild<QWidget*>(QStringLiteral("lock-members"));
    tarlex::test::drainEvents();
    EXPECT_EQ(screen->size(), QSize(1200, 800));
    EXPECT_TRUE(screen->wide());
    // Still the body of the first build, on screen.
    ASSERT_FALSE(members.isNull());
    EXPECT_TRUE(members->isVisible());
}

} // namespace

} // namespace lock_route_test
