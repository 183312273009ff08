/*
 * Starts the whole application on a seeded database file and takes a cashier from the lock screen
 * to the till, once for each language. The fixture seeds the file, builds the application on it
 * and waits for "/lock"; the test then sends mouse and key events to the real widgets and reads
 * the router's location to see where they led. Screens and widgets turn up while events are
 * processed, so each step waits for a condition before it uses what it found.
 */
#include "app_state/router/router.h"
#include "app_state/router/router_view.h"
#include "app_state/session/app_session.h"
#include "core/security/pin_hash.h"
#include "data/db/table_access.h"
#include "data/providers/data_providers.h"
#include "data/repositories/store_repository.h"
#include "features/lock/view/lock_route.h"
#include "features/lock/view/lock_screen.h"
#include "features/lock/view/pin_panel.h"
#include "features/pos/view/screen/pos_screen.h"
#include "host/app_root.h"
#include "support/event_loop.h"
#include "support/first_start_shop.h"
#include "support/screen_grab.h"
#include "ui/controls/pin_pad.h"
#include "ui/motion.h"

#include <QAbstractButton>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace pos_app_test {

namespace {

using namespace tarlex;

// A shop made the way the first start makes it (its own store, currencies, rate, owner and
// terminal), a cashier added to it, and the whole application started on its data.
class PosAppTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        test::seedFirstStartShop(path(), QString::fromLatin1(GetParam()),
            [](AppDatabase& db, KvRepository&, const OfflineStoreCreated& made) {
                // The id given here comes back in the object names the test looks for,
                // "lock-member-cashier" and "pin-cashier".
                MembersCompanion cashier = MembersCompanion::insert(QStringLiteral("cashier"), made.storeId,
                    QStringLiteral("Omar"), QStringLiteral("CASHIER"), QDateTime::currentDateTimeUtc());
                // Only the hash is stored; the test later types the same four digits, so the two
                // must change together.
                cashier.pinHash = std::optional<QString>(PinHash::hash(QStringLiteral("5678")));
                insert(db.db(), db.members(), cashier);
            });
        ui::setReduceMotion(window, true);
        window.resize(1280, 800);
        // The override points the application at the file seeded above. Without it the cashier
        // would not be in its data.
        app = std::make_unique<host::TarlexApp>(
            window, std::vector<state::Override> { databasePathProvider.overrideWithValue(path()) });
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // A fatal failure here keeps the test body from running, so the body can rely on starting
        // at the lock screen.
        ASSERT_TRUE(test::processEventsUntil([&] { return location() == QStringLiteral("/lock"); }))
            << "at " << location().toStdString();
    }
    // The application goes first, while the window it was given and the directory with its
    // database still exist.
    void TearDown() override { app.reset(); }

    QString path() const { return dir.filePath(QStringLiteral("t.sqlite")); }
    QString location() const { return app->router().currentLocation().toString(); }

    QTemporaryDir dir;
    QWidget window;
    std::unique_ptr<host::TarlexApp> app;
};

TEST_P(PosAppTest, ACashierUnlocksIntoTheTill)
{
    auto* route = dynamic_cast<lock::LockRoute*>(app->view().currentScreen());
    ASSERT_NE(route, nullptr);
    QAbstractButton* tile = nullptr;
    ASSERT_TRUE(test::processEventsUntil([&] {
        // Looked up afresh on each pass, since the tile may not exist yet; the last result stays
        // in the outer variable for the click.
        tile = route->findChild<QAbstractButton*>(QStringLiteral("lock-member-cashier"));
        return tile && tile->isVisible();
    }));
    QTest::mouseClick(tile, Qt::LeftButton);
    ui::PinPad* pad = nullptr;
    ASSERT_TRUE(test::processEventsUntil([&] {
        // The panel may still be null after the click. Checking the pad's name makes sure the
        // digits go to the pad of the chosen member.
        pad = route->screen()->pinPanel() ? route->screen()->pinPanel()->pad() : nullptr;
        return pad && pad->objectName() == QStringLiteral("pin-cashier");
    }));
    QTest::keyClicks(pad, QStringLiteral("5678"));
    QTest::keyClick(pad, Qt::Key_Return);
    ASSERT_TRUE(test::processEventsUntil([&] { return location() == QStringLiteral("/pos"); }))
        << "at " << location().toStdString();

    pos::PosScreen* till = nullptr;
    ASSERT_TRUE(test::processEventsUntil([&] {
        // The cast gives null while another screen is current, so the wait also covers a location
        // that changes before its screen does.
        till = dynamic_cast<pos::PosScreen*>(app->view().currentScreen());
        return till && till->findChild<QWidget*>(QStringLiteral("pos-layout"));
    })) << "the till shows its layout on the onboarded store";
    EXPECT_EQ(app->view().shellFrame(), nullptr) << "the till fills the window without the shell";
    // The route's change settles over a short transition before the field shows.
    EXPECT_TRUE(test::processEventsUntil([&] {
        auto* search = till->findChild<QWidget*>(QStringLiteral("pos-search"));
        return search && search->isVisible();
    })) << "the search field shows";
    test::drainEvents();
    // The language is part of the name, so the runs save under different names, such as
    // "pos_app_till_ar" and "pos_app_till_en".
    EXPECT_FALSE(
        tarlex::testing::saveScreenGrab(window, QStringLiteral("pos_app_till_") + QString::fromLatin1(GetParam()))
            .isEmpty());
}

// The generator uses the language itself as the test's suffix, so a failure reads ".../ar" or
// ".../en" instead of an index.
INSTANTIATE_TEST_SUITE_P(Languages, PosAppTest, ::testing::Values("ar", "en"),
    [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

} // namespace

} // namespace pos_app_test
