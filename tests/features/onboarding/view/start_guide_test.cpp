/*
 * Clicks through the start guide in a real window over a seeded store and checks what it leaves
 * behind. GuideShop seeds the shop through freshShop, signs the owner in, puts a counting sync
 * service in the container and only then builds the screen, so the guide finds them in place. Its
 * walk method presses Next card by card through click, which drains the event loop after each
 * press so the next step is current before it is read. The tests then compare the stored shop, the
 * number of sync requests, the paths navigated to and the sign-up entry with each case.
 */
#include "app_state/session/app_session.h"
#include "core/security/pin_hash.h"
#include "data/db/table_access.h"
#include "data/providers/data_providers.h"
#include "data/providers/kv_repository_provider.h"
#include "data/providers/store_repository_provider.h"
#include "data/repositories/repo_support.h"
#include "features/onboarding/state/onboarding_state.h"
#include "features/onboarding/view/guide/start_guide_screen.h"
#include "services/sync/sync_status.h"
#include "support/event_loop.h"
#include "support/seeded_store.h"
#include "ui/controls/app_button.h"
#include "ui/controls/confirm_dialog.h"
#include "ui/motion.h"

#include <QAbstractButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace start_guide_test {

namespace {

using namespace tarlex;

// Stands in for the sync service: a request does no work and only raises the count, so a test can
// tell one push from none or from two.
struct CountingSync final : SyncService {
    void syncNow() override { ++cycles; }
    int cycles = 0;
};

// A shop fresh from its set-up: a supermarket, the column's default, whose only member is its
// owner with a PIN.
void freshShop(AppDatabase& app)
{
    // Only the fields set on the companion are written, and the filter limits the update to the
    // shop with id s1.
    StoresCompanion kind;
    kind.businessTypeKey = QStringLiteral("SUPERMARKET");
    update(app.db(), app.stores(), kind, QStringLiteral("\"id\" = ?"), { QStringLiteral("s1") });
    MembersCompanion owner = MembersCompanion::insert(QStringLiteral("m-owner"), QStringLiteral("s1"),
        QStringLiteral("Sara"), QStringLiteral("OWNER"), tarlex::testing::seededStoreTime());
    // The owner needs a stored hash and not the plain digits, since the column holds the hashed
    // PIN.
    owner.pinHash = PinHash::hash(QStringLiteral("1111"));
    insert(app.db(), app.members(), owner);
}

// The seeded fresh shop, its owner signed in, the guide open on it.
struct GuideShop {
    // The scheduler given to the container drops the callbacks handed to it, so work that goes
    // through it never runs during a test.
    explicit GuideShop(const char* appMode)
        : seeded(nullptr, appMode, freshShop, {}, state::ContainerOptions { .scheduler = [](std::function<void()>) {} })
    {
        // The session and the acting member are set separately and must name the same member,
        // m-owner, whom freshShop inserted.
        container.notifier(app_state::sessionProvider)
            .unlock({ QStringLiteral("m-owner"), QStringLiteral("Sara"), QStringLiteral("OWNER") });
        container.read(sessionActorProvider)->set(QStringLiteral("m-owner"));
        // The counter has to be in place before the screen exists, or a request could reach
        // another service and go uncounted.
        container.notifier(syncServiceProvider).set(sync);
        test::drainEvents();

        // With motion reduced, a step should not have to wait for an animation before its buttons
        // can be clicked.
        ui::setReduceMotion(window, true);
        // Navigation is recorded instead of followed, so went lists the paths the guide asked for
        // in order.
        screen = new onboarding::StartGuideScreen(
            container, [this](const QString& to) { went.push_back(to); }, &window);
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(screen);
        window.resize(800, 700);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        // The screen has no step until its data has arrived; clicking before that would find no
        // card.
        test::processEventsUntil([this] { return screen->currentStep().has_value(); });
    }

    // Finds a button by object name and clicks its centre. Several buttons may share a name, such
    // as Next on different cards, so hidden ones are skipped and the last visible one wins. With
    // none visible the assertion ends this helper only, not the test that called it.
    void click(const QString& name)
    {
        QAbstractButton* found = nullptr;
        for (QAbstractButton* button : window.findChildren<QAbstractButton*>(name))
            if (button->isVisible())
                found = button;
        ASSERT_NE(found, nullptr) << name.toStdString();
        QTest::mouseClick(found, Qt::LeftButton, {}, found->rect().center());
        test::drainEvents();
    }

    // Next on every card, turning shifts on on the way when asked.
    void walk(bool turnShiftsOn)
    {
        // The limit of ten steps keeps a guide that stops advancing from looping forever; the
        // check after the loop then reports it.
        for (int step = 0; screen->currentStep() != onboarding::GuideStep::done && step < 10; ++step) {
            if (turnShiftsOn && screen->currentStep() == onboarding::GuideStep::shifts)
                click(QStringLiteral("guide-shiftsEnabled"));
            click(QStringLiteral("start-guide-next"));
        }
        EXPECT_EQ(screen->currentStep(), onboarding::GuideStep::done);
    }

    // Members are destroyed in reverse order, so the window and the screen it owns go before the
    // container and the store they read from. The container reference also needs the seeded store
    // to be built first.
    tarlex::testing::SeededStore seeded;
    state::ProviderContainer& container = *seeded.container;
    std::shared_ptr<CountingSync> sync = std::make_shared<CountingSync>();
    QWidget window;
    onboarding::StartGuideScreen* screen = nullptr;
    QStringList went;
};

// A cloud shop's saved guide choices are pushed at once; nothing changed or a shop of its
// own asks the sync service for nothing.
TEST(StartGuide, ACloudShopsSavedChoicesAskForASyncCycle)
{
    // Each case pairs an app mode and a choice with the sync requests expected: turning shifts on
    // gives 1 in a cloud shop and 0 offline, and an untouched cloud guide gives 0.
    struct Case {
        const char* name;
        const char* appMode;
        bool change;
        int cycles;
    };
    for (const Case& c :
        { Case { "cloud, a switch turned", "cloud", true, 1 }, Case { "cloud, nothing changed", "cloud", false, 0 },
            Case { "offline, a switch turned", "offline", true, 0 } }) {
        SCOPED_TRACE(c.name);
        GuideShop shop(c.appMode);
        // An empty step also differs from done, so without this check walk would start clicking on
        // a guide that has not loaded.
        ASSERT_TRUE(shop.screen->currentStep().has_value());
        shop.walk(c.change);
        // The stored flag is checked beside the count, so a case expecting 0 requests still proves
        // whether the choice was saved.
        EXPECT_EQ(shop.container.read(storeRepositoryProvider)->currentStore()->shiftsEnabled, c.change);
        EXPECT_EQ(shop.sync->cycles, c.cycles);
    }
}

// A demo's last card offers the demo's own shortcuts; "create an account" removes the sample
// shop first and opens the sign-up only once it is gone.
TEST(StartGuide, ADemoCreatesItsRealAccountOnlyAfterTheSampleShopIsGone)
{
    struct Case {
        const char* name;
        bool confirm;
        std::optional<bool> removed; // none: the reset was never asked
        bool signUp;
    };
    for (const Case& c : { Case { "confirmed and removed", true, true, true },
             Case { "confirmed, the removal failed", true, false, false },
             Case { "cancelled", false, std::nullopt, false } }) {
        SCOPED_TRACE(c.name);
        GuideShop shop("demo");
        int resets = 0;
        // The replacement reset answers at once through its callback with the case's outcome, so
        // no sample shop is really removed and the failure path can be played.
        shop.container.notifier(onboarding::demoResetProvider).set([&](QWidget*, std::function<void(bool)> done) {
            ++resets;
            done(c.removed.value_or(false));
        });
        shop.walk(false);
        EXPECT_NE(shop.window.findChild<QWidget*>(QStringLiteral("start-guide-tile-pos")), nullptr);
        EXPECT_EQ(shop.window.findChild<QWidget*>(QStringLiteral("start-guide-tile-product")), nullptr)
            << "a shop's own shortcuts are not a demo's";
        shop.click(QStringLiteral("start-guide-tile-account"));
        auto* dialog = shop.window.findChild<ui::ConfirmDialog*>();
        ASSERT_NE(dialog, nullptr);
        QTest::mouseClick(c.confirm ? dialog->confirmButton() : dialog->cancelButton(), Qt::LeftButton);
        test::drainEvents();
        // The optional is tested for being set, not for its value: a failed removal holds false
        // and still expects one reset, while a cancelled dialog holds nothing and expects none.
        EXPECT_EQ(resets, c.removed ? 1 : 0);
        // Navigation and the switch to sign-up must go together. After a failed removal or a
        // cancel, no path is recorded and the entry still reads signIn.
        EXPECT_EQ(shop.went, c.signUp ? QStringList { QStringLiteral("/setup/cloud") } : QStringList {});
        EXPECT_EQ(shop.container.read(onboarding::cloudEntryProvider),
            c.signUp ? onboarding::CloudEntry::signUp : onboarding::CloudEntry::signIn);
    }
}

} // namespace

} // namespace start_guide_test
