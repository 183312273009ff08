/*
 * Puts the shell's banners, sync chip, update button and update reminder into a shown window and
 * checks what a user would see. Each test starts a provider container from a Device, writes
 * account, sync, update or till state through the container's notifiers, lets the event loop run,
 * and then reads or clicks the widgets. A restart is imitated by starting a second container on
 * the same Device, which keeps the database file and the clock. Containers are declared before the
 * window, so the widgets that were handed one are destroyed first.
 */
#include "app_state/session/app_session.h"
#include "core/state/provider_container.h"
#include "core/time/app_clock.h"
#include "data/providers/data_providers.h"
#include "data/providers/kv_repository_provider.h"
#include "data/repositories/kv_repository.h"
#include "features/shell/state/update_reminder.h"
#include "features/shell/view/shell_banners.h"
#include "features/shell/view/update_notice.h"
#include "l10n/app_locale.h"
#include "l10n/l10n.h"
#include "services/account/account_state.h"
#include "services/sync/sync_status.h"
#include "services/update/update_state.h"
#include "ui/controls/adaptive_sheet.h"
#include "ui/controls/app_button.h"
#include "ui/controls/state_views.h"
#include "ui/controls/sync_status_chip.h"
#include "ui/motion.h"
#include "ui/theme_scope.h"

#include "support/event_loop.h"
#include "support/fake_clock.h"
#include "support/fake_monotonic_clock.h"

#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace shell_banners_test {

namespace {

using namespace tarlex;
using namespace tarlex::shell;

// Must be the key the reminder itself writes under. Two tests expect no record here and would pass
// with a wrong key; only the snooze test, which expects a record, would notice.
const QString reminderKey = QStringLiteral("update.reminderDismissed");

// A device of its own: a database file in a temporary folder and a wall clock that stands
// still until the test moves it.
struct Device {
    // Inside the initializer's parentheses the name folder means the parameter, not the member, so
    // it is the argument that gets moved in.
    explicit Device(QString folder)
        : folder(std::move(folder))
    {
    }
    // One start of the program on this device.
    std::unique_ptr<state::ProviderContainer> start()
    {
        // Each call makes a separate container on the same file and the same clock, so a stored
        // record carries over to the next start, while notifier state has to be set again.
        return std::make_unique<state::ProviderContainer>(
            std::vector<state::Override> { databasePathProvider.overrideWithValue(folder + QStringLiteral("/t.sqlite")),
                appClockProvider.overrideWithValue(clock) });
    }
    QString folder;
    // The dates in the tests are chosen around this moment: the last sync lies 15 hours before it,
    // the update deadline 38 hours after it.
    FakeClock wall { QDateTime(QDate(2027, 3, 1), QTime(9, 0), Qt::UTC) };
    FakeMonotonicClock elapsed;
    // Built from wall and elapsed, so it has to stay declared after them. The tests move
    // device.wall and rely on this clock following.
    std::shared_ptr<AppClock> clock = std::make_shared<AppClock>(wall, elapsed);
};

// A shown top-level window with the language, theme and motion setting already in place, so that a
// widget added by a test finds them when it is built.
struct Window {
    explicit Window(const char* tag = "en", int width = 1100)
    {
        const AppLocale locale = AppLocale::fromTag(QString::fromLatin1(tag));
        new LocalizationScope(lookupAppLocalizations(locale), &window);
        applyTheme(window, ui::TarlexTheme::forLocale(ui::TarlexSurface::light, locale));
        // Sheets are looked at right after the event loop has been drained, so nothing should
        // still be sliding in or out at that moment.
        ui::setReduceMotion(window, true);
        layout = new QVBoxLayout(&window);
        window.resize(width, 700);
        window.show();
        // A fatal gtest assertion cannot be used in a constructor, so a window that never gets
        // exposed is recorded as a failure and the test goes on.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    // The open sheets; a closed one only waits for its deferred deletion.
    QList<ui::AdaptiveSheet*> openSheets() const
    {
        QList<ui::AdaptiveSheet*> open;
        for (ui::AdaptiveSheet* sheet : window.findChildren<ui::AdaptiveSheet*>()) {
            if (sheet->isVisible()) {
                open.append(sheet);
            }
        }
        return open;
    }
    // For an empty list value(0) gives a null pointer instead of asserting, which lets the tests
    // compare the result with nullptr. With several sheets open it gives the first one found.
    ui::AdaptiveSheet* sheet() const { return openSheets().value(0); }
    QWidget window;
    QVBoxLayout* layout = nullptr;
};

// Counts the requests to install and does nothing else. The test keeps its own shared pointer to
// it, so it can read the count after the click.
class FakeUpdater final : public UpdateService {
public:
    void installNow() override { ++installs; }
    int installs = 0;
};

// Keeps the order of the widgets, so one comparison with an expected list checks both which
// banners show and how they are sorted.
QStringList namesOf(const QList<QWidget*>& widgets)
{
    QStringList names;
    for (const QWidget* widget : widgets) {
        names << widget->objectName();
    }
    return names;
}

// All sources are set before the banners are built, so this covers the first build; reacting to
// later changes is covered by the next test.
TEST(ShellBanners, WhichBannersShowInWhichOrder)
{
    QTemporaryDir dir;
    Device device(dir.path());
    const QDateTime lastSync = QDateTime(QDate(2027, 2, 28), QTime(18, 0), Qt::UTC);
    const SyncStatus offline { .enabled = true, .online = false, .lastSyncAt = lastSync };
    struct Case {
        const char* name;
        AccountState account;
        std::optional<UpdateState> update;
        std::optional<SyncStatus> sync;
        QStringList banners;
    };
    const AccountState unverified { AccountInfo {
        .email = QStringLiteral("sara@example.com"), .emailVerified = false } };
    // Read together, the rows give the offline rule. A past sync or a past error is needed, so a
    // fresh device stays quiet; a running sync, sync switched off or a revoked device each keep
    // the offline banner away. Rows that do not set online count as offline.
    const Case cases[] = {
        { "nothing known", {}, std::nullopt, std::nullopt, {} },
        { "a confirmed email and an online device",
            { AccountInfo { .email = QStringLiteral("sara@example.com"), .emailVerified = true } }, std::nullopt,
            SyncStatus { .enabled = true, .online = true, .lastSyncAt = lastSync }, {} },
        { "an email to confirm", unverified, std::nullopt, std::nullopt, { QStringLiteral("banner-verify-email") } },
        { "revoked while offline shows only the revoked banner", {}, std::nullopt,
            SyncStatus { .enabled = true, .lastSyncAt = lastSync, .deviceRevoked = true },
            { QStringLiteral("banner-revoked") } },
        { "a fresh device offline", {}, std::nullopt, SyncStatus { .enabled = true }, {} },
        { "offline after a failure", {}, std::nullopt,
            SyncStatus { .enabled = true, .lastError = QStringLiteral("network") },
            { QStringLiteral("offline-banner") } },
        { "offline but syncing", {}, std::nullopt,
            SyncStatus { .enabled = true, .syncing = true, .lastSyncAt = lastSync }, {} },
        { "offline with sync switched off", {}, std::nullopt, SyncStatus { .lastSyncAt = lastSync }, {} },
        { "all three in order", unverified, UpdateState { .phase = UpdatePhase::installing }, offline,
            { QStringLiteral("banner-verify-email"), QStringLiteral("banner-update"),
                QStringLiteral("offline-banner") } },
        { "an update on offer is no banner", {}, UpdateState { .phase = UpdatePhase::available }, std::nullopt, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new container for each row keeps the state of one case out of the next.
        std::unique_ptr<state::ProviderContainer> container = device.start();
        container->notifier(accountProvider).set(c.account);
        container->notifier(updateStateProvider).set(c.update);
        container->notifier(syncStatusProvider).set(c.sync);
        Window window;
        auto* banners = new ShellBanners(*container, {}, &window.window);
        window.layout->addWidget(banners);
        tarlex::test::drainEvents();
        EXPECT_EQ(namesOf(banners->banners()), c.banners);
    }
}

// One set of banners lives through the whole test, so every change below must reach it through the
// providers, without a rebuild by the test.
TEST(ShellBanners, FollowTheSourcesAndLeadToTheirPages)
{
    QTemporaryDir dir;
    Device device(dir.path());
    std::unique_ptr<state::ProviderContainer> container = device.start();
    Window window;
    QStringList went;
    auto* banners = new ShellBanners(
        *container, [&](const QString& to) { went << to; }, &window.window);
    window.layout->addWidget(banners);
    tarlex::test::drainEvents();
    // Starting from an empty list shows that the banners seen later come from the changes made
    // below.
    ASSERT_TRUE(banners->banners().isEmpty());

    const AppLocalizations& texts = lookupAppLocalizations(AppLocale::fromTag(QStringLiteral("en")));
    struct Phase {
        UpdatePhase phase;
        QString text;
    };
    for (const Phase& p : { Phase { UpdatePhase::backingUp, texts.settingsUpdateBackingUp() },
             Phase { UpdatePhase::installing, texts.settingsUpdateInstalling() },
             Phase { UpdatePhase::handedOver, texts.settingsUpdateHandedOver() } }) {
        SCOPED_TRACE(p.text.toStdString());
        container->notifier(updateStateProvider).set(UpdateState { .phase = p.phase });
        tarlex::test::drainEvents();
        // Each phase must replace the banner of the one before, not add to it. The check is fatal
        // because front() on an empty list is not allowed.
        ASSERT_EQ(banners->banners().size(), 1);
        // banners() hands out plain QWidget pointers; the cast holds only as long as the banner is
        // an ui::AppBanner.
        EXPECT_EQ(static_cast<ui::AppBanner*>(banners->banners().front())->messageLabel()->text(), p.text);
    }
    // Takes the update banner away again, so that the size of 1 expected below stands for the
    // offline banner alone.
    container->notifier(updateStateProvider).set(std::nullopt);

    // The offline banner counts what waits in the outbox, and counts again as it grows.
    container->read(sessionActorProvider)->set(QStringLiteral("m1"));
    container->read(outboxDaoProvider)->markDirty(QStringLiteral("members"), QStringLiteral("m1"));
    // The status leaves pending unset, so the 1 and later the 2 in the text have to come from the
    // outbox rows marked here.
    container->notifier(syncStatusProvider).set(SyncStatus { .enabled = true, .lastError = QStringLiteral("timeout") });
    // Waits for the exact text instead of draining once, because the count may reach the banner
    // later than the banner itself appears.
    ASSERT_TRUE(tarlex::test::processEventsUntil([&] {
        const QList<QWidget*> shown = banners->banners();
        return shown.size() == 1
            && static_cast<ui::AppBanner*>(shown.front())->messageLabel()->text()
            == ui::offlineBannerText(&window.window, 1);
    }));
    // A different id makes a second outbox entry. The status is not set again, so the text can
    // only go from 1 to 2 if the banner watches the outbox itself.
    container->read(outboxDaoProvider)->markDirty(QStringLiteral("members"), QStringLiteral("m2"));
    EXPECT_TRUE(tarlex::test::processEventsUntil([&] {
        const QList<QWidget*> shown = banners->banners();
        return shown.size() == 1
            && static_cast<ui::AppBanner*>(shown.front())->messageLabel()->text()
            == ui::offlineBannerText(&window.window, 2);
    }));

    // Revoking the device swaps the offline banner for the revoked one, and the unconfirmed email
    // puts its banner in front, which leaves two to click.
    container->notifier(syncStatusProvider).set(SyncStatus { .enabled = true, .deviceRevoked = true });
    container->notifier(accountProvider)
        .set(AccountState { AccountInfo { .email = QStringLiteral("a@b.c"), .emailVerified = false } });
    tarlex::test::drainEvents();
    ASSERT_EQ(namesOf(banners->banners()),
        (QStringList { QStringLiteral("banner-verify-email"), QStringLiteral("banner-revoked") }));
    // Clicked in the order shown, so went must list the account page first and the sync page
    // second.
    for (QWidget* banner : banners->banners()) {
        auto* action = static_cast<ui::AppBanner*>(banner)->actionButton();
        ASSERT_NE(action, nullptr);
        QTest::mouseClick(action, Qt::LeftButton);
    }
    EXPECT_EQ(went, (QStringList { QStringLiteral("/settings/account"), QStringLiteral("/settings/sync") }));
}

TEST(ShellSyncChip, ShownOnlyForAKnownEnabledSync)
{
    QTemporaryDir dir;
    Device device(dir.path());
    std::unique_ptr<state::ProviderContainer> container = device.start();
    container->read(sessionActorProvider)->set(QStringLiteral("m1"));
    // A narrow window. The checks read longLabel from the chip's look, not the drawn text, so they
    // do not depend on how much of it fits.
    Window window("en", 400);
    int opened = 0;
    auto* chip = new ShellSyncChip(
        *container, [&] { ++opened; }, &window.window);
    window.layout->addWidget(chip);
    tarlex::test::drainEvents();
    EXPECT_EQ(chip->chip(), nullptr);

    container->notifier(syncStatusProvider).set(SyncStatus { .enabled = false, .online = true });
    tarlex::test::drainEvents();
    EXPECT_EQ(chip->chip(), nullptr) << "sync switched off";

    // The status counts 5 waiting, the outbox (which is what really waits) none.
    container->notifier(syncStatusProvider).set(SyncStatus { .enabled = true, .online = true, .pending = 5 });
    // chip() stays null until there is something to show, so this waits for it before the label is
    // read.
    ASSERT_TRUE(tarlex::test::processEventsUntil([&] { return chip->chip() != nullptr; }));
    tarlex::test::drainEvents();
    const AppLocalizations& texts = lookupAppLocalizations(AppLocale::fromTag(QStringLiteral("en")));
    // The expected label comes from the same function the look is compared with, so the test fixes
    // the state and the count, here 0 and not 5, but not the wording.
    EXPECT_EQ(chip->chip()->look().longLabel, ui::syncChipLook(texts, ui::SyncIndicator::synced, 0, 0).longLabel);
    container->read(outboxDaoProvider)->markDirty(QStringLiteral("members"), QStringLiteral("m1"));
    // The chip is fetched anew and checked for null on each pass, so no pointer is kept to one
    // that may have been replaced meanwhile.
    EXPECT_TRUE(tarlex::test::processEventsUntil([&] {
        return chip->chip()
            && chip->chip()->look().longLabel == ui::syncChipLook(texts, ui::SyncIndicator::pending, 1, 0).longLabel;
    }));
    QTest::mouseClick(chip->chip(), Qt::LeftButton);
    EXPECT_EQ(opened, 1);
}

TEST(UpdateHeaderButton, HiddenWithoutAnOfferAndRedOnceOverdue)
{
    QTemporaryDir dir;
    Device device(dir.path());
    std::unique_ptr<state::ProviderContainer> container = device.start();
    Window window;
    auto* button = new UpdateHeaderButton(*container, &window.window);
    window.layout->addWidget(button);
    tarlex::test::drainEvents();
    EXPECT_FALSE(button->isVisible());

    UpdateState required { .phase = UpdatePhase::required,
        .version = QStringLiteral("3.0.0"),
        .deadline = QDateTime(QDate(2027, 3, 2), QTime(23, 0), Qt::UTC) };
    container->notifier(updateStateProvider).set(required);
    tarlex::test::drainEvents();
    EXPECT_TRUE(button->isVisible());
    EXPECT_FALSE(button->overdue());

    // One second past the deadline of 23:00:00.
    device.wall.set(QDateTime(QDate(2027, 3, 2), QTime(23, 0, 1), Qt::UTC));
    UpdateState later = required;
    // The added notes make this state differ from the last one, so setting it is a real change
    // that leads the button to compare the deadline with the moved clock.
    later.notes = QStringLiteral("Faster receipts");
    container->notifier(updateStateProvider).set(later);
    tarlex::test::drainEvents();
    EXPECT_TRUE(button->overdue());

    // The sheet from the button writes no reminder record when put off.
    QTest::mouseClick(button, Qt::LeftButton);
    tarlex::test::drainEvents();
    ASSERT_NE(window.sheet(), nullptr);
    EXPECT_NE(window.sheet()->findChild<QLabel*>(QStringLiteral("update-sheet-deadline")), nullptr);
    QTest::mouseClick(window.sheet()->findChild<QPushButton*>(QStringLiteral("update-sheet-later")), Qt::LeftButton);
    // The result of the wait is dropped because the next line checks the same condition and
    // reports it.
    tarlex::test::processEventsUntil([&] { return window.sheet() == nullptr; });
    EXPECT_EQ(window.sheet(), nullptr);
    EXPECT_FALSE(container->read(kvRepositoryProvider)->read(reminderKey).has_value());
}

// The start reminder of an important update: shown once per run, put off for 3 days by
// "Later", and shown at once for a newer version.
TEST(UpdateReminder, OncePerRunAndSnoozedByVersion)
{
    QTemporaryDir dir;
    Device device(dir.path());
    const UpdateState important {
        .phase = UpdatePhase::available, .version = QStringLiteral("2.4.0"), .important = true
    };
    // Plays one whole run: a new container and window, the reminder host, perhaps a click on
    // "Later", then a second update. The container dies at the end, so the next call is a restart
    // on the same database. A failed ASSERT leaves only this lambda, not the test.
    const auto startWith = [&](const UpdateState& state, bool expectSheet, bool putOff) {
        std::unique_ptr<state::ProviderContainer> container = device.start();
        container->notifier(updateStateProvider).set(state);
        Window window;
        window.layout->addWidget(new UpdateReminderHost(*container, &window.window));
        tarlex::test::drainEvents();
        ASSERT_EQ(window.sheet() != nullptr, expectSheet);
        if (expectSheet && putOff) {
            QTest::mouseClick(
                window.sheet()->findChild<QPushButton*>(QStringLiteral("update-sheet-later")), Qt::LeftButton);
            tarlex::test::processEventsUntil([&] { return window.sheet() == nullptr; });
        }
        // A second update arriving in the same run is not reminded again.
        UpdateState newer = state;
        // No snooze covers this version, so only the once-per-run rule can hold it back. That also
        // goes for a run whose first update was snoozed and showed nothing: the first decision
        // settles the run.
        newer.version = QStringLiteral("9.9.9");
        container->notifier(updateStateProvider).set(newer);
        tarlex::test::drainEvents();
        // A sheet left open still counts as 1; a second reminder would make it 2.
        EXPECT_EQ(window.openSheets().size(), expectSheet && !putOff ? 1 : 0);
    };
    {
        SCOPED_TRACE("the first start reminds and is put off");
        startWith(important, true, true);
    }
    // Read through a fresh start, which shows that the record reached the database. The temporary
    // container lives until the end of this statement, long enough for the decoding.
    const std::optional<ReminderDismissed> stored
        = decodeReminderDismissed(device.start()->read(kvRepositoryProvider)->read(reminderKey));
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->version, QStringLiteral("2.4.0"));
    // The clock has not moved since the click, so the stored time must match it to the
    // millisecond.
    EXPECT_EQ(stored->at, QDateTime::fromMSecsSinceEpoch(device.wall.nowMillis(), Qt::UTC));
    {
        SCOPED_TRACE("two days later: still put off");
        // 48 hours are short of the 72 that the snooze lasts.
        device.wall.advance(std::chrono::hours(48));
        startWith(important, false, false);
    }
    {
        SCOPED_TRACE("a newer version is reminded regardless of the snooze");
        UpdateState newer = important;
        newer.version = QStringLiteral("2.5.0");
        // This sheet is not put off, so the record for 2.4.0 stays as it was for the next step.
        startWith(newer, true, false);
    }
    {
        SCOPED_TRACE("three days after putting off, the old version again");
        // 48 and 24 hours make exactly 72, so the snooze is already over at the full third day,
        // not only after it.
        device.wall.advance(std::chrono::hours(24));
        startWith(important, true, false);
    }
    {
        SCOPED_TRACE("a normal update never reminds");
        UpdateState normal = important;
        normal.important = false;
        // A version without a snooze record leaves the missing important flag as the only reason
        // to stay quiet.
        normal.version = QStringLiteral("7.0.0");
        startWith(normal, false, false);
    }
}

TEST(UpdateReminder, WaitsForTheSaleAndTheSheetFollowsTheTill)
{
    QTemporaryDir dir;
    Device device(dir.path());
    std::unique_ptr<state::ProviderContainer> container = device.start();
    auto updater = std::make_shared<FakeUpdater>();
    container->notifier(updateServiceProvider).set(updater);
    // Set before the host is built, so the host meets a running sale at its very first look.
    container->notifier(app_state::posBusyProvider).set(true);
    container->notifier(updateStateProvider)
        .set(UpdateState { .phase = UpdatePhase::required, .version = QStringLiteral("3.0.0") });
    Window window;
    window.layout->addWidget(new UpdateReminderHost(*container, &window.window));
    tarlex::test::drainEvents();
    EXPECT_EQ(window.sheet(), nullptr) << "no reminder during a sale";

    // The update state is not touched here; the end of the sale alone must bring up the reminder
    // that was held back.
    container->notifier(app_state::posBusyProvider).set(false);
    ASSERT_TRUE(tarlex::test::processEventsUntil([&] { return window.sheet() != nullptr; }));
    // Both pointers belong to the open sheet and are not used again once it has closed.
    auto* now = window.sheet()->findChild<ui::AppButton*>(QStringLiteral("update-sheet-now"));
    auto* busy = window.sheet()->findChild<QLabel*>(QStringLiteral("update-sheet-busy"));
    ASSERT_NE(now, nullptr);
    ASSERT_NE(busy, nullptr);
    EXPECT_TRUE(now->isEnabled());
    EXPECT_FALSE(busy->isVisible());

    // A sale starts while the sheet is open.
    container->notifier(app_state::posBusyProvider).set(true);
    tarlex::test::drainEvents();
    EXPECT_FALSE(now->isEnabled());
    EXPECT_TRUE(busy->isVisible());
    // Qt does not pass mouse clicks to a disabled widget, so this one must have no effect.
    QTest::mouseClick(now, Qt::LeftButton);
    EXPECT_EQ(updater->installs, 0);

    container->notifier(app_state::posBusyProvider).set(false);
    tarlex::test::drainEvents();
    QTest::mouseClick(now, Qt::LeftButton);
    tarlex::test::processEventsUntil([&] { return window.sheet() == nullptr; });
    // Exactly one: the click made during the sale was not saved up and carried out later.
    EXPECT_EQ(updater->installs, 1);
    EXPECT_EQ(window.sheet(), nullptr);
    EXPECT_FALSE(container->read(kvRepositoryProvider)->read(reminderKey).has_value())
        << "updating now is not putting off";
}

} // namespace

} // namespace shell_banners_test
