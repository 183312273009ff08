// The notice of a damaged database over the program's window: a cashier sees it and can only
// hand the device over, the owner restores or goes on, and writes stay held until the owner
// has decided.

#include "app_state/session/app_session.h"
#include "core/state/provider_container.h"
#include "data/backup/backup_files.h"
#include "data/db/table_access.h"
#include "data/providers/data_providers.h"
#include "data/providers/database_health.h"
#include "features/backup/face/restore_sheet.h"
#include "features/backup/view/damage_notice.h"
#include "l10n/app_locale.h"
#include "l10n/gen/app_localizations.h"
#include "l10n/l10n.h"
#include "support/damaged_database.h"
#include "support/event_loop.h"
#include "support/fake_backup_file_actions.h"
#include "support/screen_grab.h"
#include "ui/controls/adaptive_sheet.h"
#include "ui/controls/app_button.h"
#include "ui/controls/confirm_challenge.h"
#include "ui/motion.h"
#include "ui/tarlex_theme.h"
#include "ui/theme_scope.h"

#include "features/backup/restore_backup_support.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace damage_notice_test {

namespace {

using namespace tarlex;
using namespace tarlex::backup;
using tarlex::test::drainEvents;
using tarlex::test::FakeBackupFileActions;
using tarlex::test::processEventsUntil;

// Reads the literal as UTF-8, so text outside ASCII would arrive intact too.
QString s(const char* text)
{
    return QString::fromUtf8(text);
}

// A shop's file with its products table damaged.
void writeDamagedShop(const QString& path, bool withOwner = true)
{
    const QDateTime at(QDate(2026, 3, 1), QTime(9, 30), QTimeZone::utc());
    {
        // The inner block limits the life of the database handle, so that it is released before
        // the page is damaged below. Under an open SQLite connection, a cached page could hide the
        // damage or be written back over it.
        auto app = AppDatabase::open(path);
        // One transaction covers the 400 products and the rows before them. Without it SQLite
        // would commit after every insert, which makes the setup much slower.
        app->db().transaction([&] {
            insert(app->db(), app->stores(), StoresCompanion::insert(s("s1"), s("o1"), s("Al-Nour"), s("IQD"), at));
            if (withOwner)
                insert(
                    app->db(), app->members(), MembersCompanion::insert(s("m1"), s("s1"), s("Sara"), s("OWNER"), at));
            for (int i = 0; i < 400; ++i)
                insert(app->db(), app->products(), ProductsCompanion::insert(s("p%1").arg(i), s("s1"), at, at));
        });
    }
    // Damage comes last, because the inserts above need a sound products table.
    test::damageTablePage(path, s("products"));
}

// Holds a window over a damaged shop file, with the health check finished and nobody signed in.
// The file lives in a temporary directory of its own, so a test can restore or write without
// touching another test's data.
class DamagedWindow {
public:
    explicit DamagedWindow(const char* language, bool withAutoBackup = false)
    {
        // The file has to exist under this name before the container is built, since the path
        // override below points the program's database at it.
        writeDamagedShop(m_dir.filePath(s("tarlex.sqlite")));
        if (withAutoBackup) {
            // The latest automatic backup, where the device keeps them.
            QDir(m_dir.path()).mkpath(s("backups/auto"));
            QFile file(m_dir.filePath(s("backups/auto/tarlex-auto-20260220-184500.tarlex")));
            // A constructor cannot use the ASSERT macros, so a failed step here is recorded and
            // the test still runs on.
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            // The QFile destructor at the end of this block flushes and closes the file, so the
            // backup is complete on disk before the container exists.
            file.write(test::backupFileBytes());
        }
        // The container gets the same fake object that the test holds in actions. That is how a
        // test can queue a file for the program to pick and later read pickCount.
        m_container = std::make_unique<state::ProviderContainer>(
            std::vector<state::Override> { databasePathProvider.overrideWithValue(m_dir.filePath(s("tarlex.sqlite"))),
                backupFileActionsProvider.overrideWithValue(std::shared_ptr<BackupFileActions>(actions)) });
        const AppLocale locale = AppLocale::fromTag(QString::fromLatin1(language));
        new LocalizationScope(lookupAppLocalizations(locale), &m_window);
        ui::applyTheme(m_window, ui::TarlexTheme::forLocale(ui::TarlexSurface::light, locale));
        ui::setReduceMotion(m_window, true);
        m_window.resize(1000, 760);
        // The window must be shown, because isVisible() in shows() is false for a child of a
        // hidden window.
        m_window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&m_window));
        QApplication::setActiveWindow(&m_window);
        // The callback records where the notice wants to go instead of going there. It captures
        // this, so the watch must not outlive the fixture.
        watch = new DamageNoticeWatch(m_window, *m_container, [this](const QString& to) { went.push_back(to); });
        // Waits for the check to finish, then lets the pending events run, so that tests do not
        // depend on how long the check takes.
        EXPECT_TRUE(processEventsUntil([&] { return !m_container->read(databaseHealthProvider).isLoading(); }));
        drainEvents();
    }
    ~DamagedWindow()
    {
        // The order matters: the watch goes first because it refers to the window and the
        // container, then the remaining child widgets, and the container last. Left to the member
        // destructors, the widgets would go after dispose() and could still reach for providers.
        delete watch;
        for (QWidget* child : m_window.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            delete child;
        m_container->dispose();
    }

    state::ProviderContainer& container() { return *m_container; }
    QWidget& window() { return m_window; }
    // Asks the provider on each call instead of keeping a reference, so that after a restore the
    // tests talk to the database the program uses then.
    Database& db() { return m_container->read(appDatabaseProvider)->db(); }

    void signIn(const char* role)
    {
        // The user is m1 for every role, although the members table stores m1 as OWNER. A cashier
        // in these tests is therefore a matter of the session's role, not of the stored row.
        m_container->notifier(app_state::sessionProvider).unlock({ s("m1"), s("Sara"), QString::fromLatin1(role) });
        drainEvents();
    }
    // Null while no notice stands. Fetch it anew after each step, as locking or deciding takes the
    // body away.
    DamageNoticeBody* notice() { return watch->body(); }
    bool shows(const char* name)
    {
        // False has three causes: no notice, no such widget, or a hidden one. A test that expects
        // false should first assert that the notice exists, or it would pass without one.
        auto* widget = notice() ? notice()->findChild<QWidget*>(QString::fromLatin1(name)) : nullptr;
        return widget && widget->isVisible();
    }
    void press(const char* name)
    {
        // Needs a standing notice, since the pointer is used unchecked. The ASSERT below leaves
        // this method only, so the calling test goes on after a missing button.
        auto* button = notice()->findChild<ui::AppButton*>(QString::fromLatin1(name));
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
        drainEvents();
    }

    std::shared_ptr<FakeBackupFileActions> actions = std::make_shared<FakeBackupFileActions>();
    DamageNoticeWatch* watch = nullptr;
    std::vector<QString> went;

private:
    // Declared before the container and therefore destroyed after it, so the directory is removed
    // once the container that uses the database file is gone.
    QTemporaryDir m_dir;
    std::unique_ptr<state::ProviderContainer> m_container;
    QWidget m_window;
};

class DamageNoticeTest : public ::testing::TestWithParam<const char*> { };

// Follows one damaged file through a cashier's sign-in, a lock, the owner's sign-in, a cancelled
// restore and the decision to go on, checking the write hold along the way. The parameter is the
// language tag.
TEST_P(DamageNoticeTest, ACashierHandsTheDeviceToTheOwnerWhoDecides)
{
    DamagedWindow w(GetParam());
    EXPECT_EQ(w.notice(), nullptr) << "the lock screen stays usable";
    // The hold is already on before anybody signs in, so it follows from the check and not from
    // the notice being shown.
    EXPECT_TRUE(w.db().writeHold());

    w.signIn("CASHIER");
    ASSERT_NE(w.notice(), nullptr);
    EXPECT_TRUE(w.shows("damage-owner-only"));
    EXPECT_TRUE(w.shows("damage-lock"));
    EXPECT_FALSE(w.shows("damage-go-on"));
    EXPECT_FALSE(w.shows("damage-restore-file"));
    // What the check found, shortly: the first damaged page, and SQLite's finding for it rather
    // than the stop of the check that followed.
    const int64_t productsRoot = std::get<int64_t>(
        w.db().select(s("SELECT rootpage FROM sqlite_schema WHERE name = 'products'")).at(0).values().at(0));
    const AppLocalizations l = lookupAppLocalizations(AppLocale::fromTag(QString::fromLatin1(GetParam())));
    EXPECT_EQ(w.notice()->findChild<QLabel*>(s("damage-found"))->text(), l.backupDamagedFoundPage(productsRoot));
    // The finding begins with the same English words in both languages, unlike the label above.
    // With a root page of 7 it would start with "Page 7: ".
    EXPECT_TRUE(
        w.notice()->findChild<QLabel*>(s("damage-findings"))->text().startsWith(s("Page %1: ").arg(productsRoot)))
        << w.notice()->findChild<QLabel*>(s("damage-findings"))->text().toStdString();
    EXPECT_TRUE(w.shows("damage-copy"));
    EXPECT_FALSE(tarlex::testing::saveScreenGrab(
        w.window(), QStringLiteral("damage_notice_cashier_%1").arg(QString::fromLatin1(GetParam())))
                     .isEmpty());
    w.press("damage-lock");
    EXPECT_FALSE(w.container().read(app_state::currentUserProvider));
    EXPECT_TRUE(processEventsUntil([&] { return w.notice() == nullptr; }));
    EXPECT_TRUE(w.db().writeHold()) << "locking decides nothing";

    w.signIn("OWNER");
    ASSERT_NE(w.notice(), nullptr);
    EXPECT_FALSE(w.shows("damage-owner-only"));
    EXPECT_TRUE(w.shows("damage-go-on"));
    EXPECT_TRUE(w.shows("damage-restore-file"));
    EXPECT_FALSE(w.shows("damage-restore-latest")) << "no backup on this device";
    EXPECT_FALSE(tarlex::testing::saveScreenGrab(
        w.window(), QStringLiteral("damage_notice_owner_%1").arg(QString::fromLatin1(GetParam())))
                     .isEmpty());

    // A restore started and then cancelled leaves the writes held.
    w.actions->queueFile(test::backupFileBytes(), s("chosen.tarlex"));
    w.press("damage-restore-file");
    RestoreSheetBody* restore = nullptr;
    ASSERT_TRUE(processEventsUntil([&] { return (restore = w.window().findChild<RestoreSheetBody*>()) != nullptr; }));
    QTest::mouseClick(restore->cancelButton(), Qt::LeftButton);
    // Starting a restore lifts the hold and ending it without success sets it again, as the flow
    // test below shows, so the test waits for the hold to return.
    EXPECT_TRUE(processEventsUntil([&] { return w.db().writeHold().has_value(); }));
    ASSERT_NE(w.notice(), nullptr);

    w.press("damage-go-on");
    EXPECT_TRUE(processEventsUntil([&] { return w.notice() == nullptr; }));
    EXPECT_FALSE(w.db().writeHold());
    // A real write shows that the hold is gone in the database itself. It goes to kv, away from
    // the damaged products table.
    w.db().execute(s("INSERT INTO kv (key, value) VALUES ('probe', '1')"));
}

// Names the runs by their tag, ending in /en and /ar instead of /0 and /1. GoogleTest accepts only
// letters, digits and underscores here, so a tag with a hyphen would need converting.
INSTANTIATE_TEST_SUITE_P(Languages, DamageNoticeTest, ::testing::Values("en", "ar"),
    [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

TEST(DamageNoticeRestoreTest, TheOwnerRestoresTheLatestBackupIntoASoundFile)
{
    DamagedWindow w("en", true);
    w.signIn("OWNER");
    ASSERT_NE(w.notice(), nullptr);
    ASSERT_TRUE(w.shows("damage-restore-latest"));
    EXPECT_TRUE(w.notice()->findChild<QLabel*>(s("damage-backup"))->text().contains(s("2026")));
    w.press("damage-restore-latest");
    RestoreSheetBody* restore = nullptr;
    ASSERT_TRUE(processEventsUntil([&] { return (restore = w.window().findChild<RestoreSheetBody*>()) != nullptr; }));
    EXPECT_EQ(w.actions->pickCount, 0) << "the latest backup needs no file dialog";
    // keyClicks types into the text that is there, so the field is emptied first. The answer is
    // the sum of the two numbers: for 7 and 5 the test types 12.
    restore->challenge()->input()->clear();
    QTest::keyClicks(restore->challenge()->input(),
        QString::number(restore->challenge()->task().first + restore->challenge()->task().second));
    drainEvents();
    restore->restore();
    ASSERT_TRUE(processEventsUntil([&] { return !w.went.empty(); }));
    // Comparing the whole list also catches a second, unwanted move.
    EXPECT_EQ(w.went, std::vector<QString> { s("/lock") });

    // Checked again: the restored file is sound, takes writes and holds the backup's store.
    ASSERT_TRUE(processEventsUntil([&] { return !w.container().read(databaseHealthProvider).isLoading(); }));
    EXPECT_FALSE(w.container().read(databaseHealthProvider).value().damaged());
    EXPECT_FALSE(w.db().writeHold());
    // Checks the file by its path, apart from the provider's result; nullopt means no finding.
    EXPECT_EQ(quickCheckFile(w.db().path()), std::nullopt);
    EXPECT_EQ(w.db().select(s("SELECT id FROM stores")).size(), 1u);
    // The damaged shop's store was s1. A single row with s-bak means the backup replaced the data
    // rather than being merged into it.
    EXPECT_EQ(std::get<QString>(w.db().select(s("SELECT id FROM stores")).at(0).values().at(0)), s("s-bak"));
    w.signIn("OWNER");
    EXPECT_EQ(w.notice(), nullptr);
}

// Drives the decision logic without a window. No restore really runs here; the test only reports
// its start and end, so the file stays damaged throughout.
TEST(DamageNoticeFlowTest, OnlyTheOwnerLiftsTheHoldAndARestoreIsCheckedAgain)
{
    QTemporaryDir dir;
    writeDamagedShop(dir.filePath(s("tarlex.sqlite")));
    state::ProviderContainer container(
        std::vector<state::Override> { databasePathProvider.overrideWithValue(dir.filePath(s("tarlex.sqlite"))) });
    DamageNoticeFlow flow(backupPorts(container));
    ASSERT_TRUE(processEventsUntil([&] { return !container.read(databaseHealthProvider).isLoading(); }));
    Database& db = container.read(appDatabaseProvider)->db();
    EXPECT_FALSE(flow.shouldShow()) << "nobody signed in";

    // m2 has no row in the members table; the role in the session is enough. A manager sees the
    // notice, but both attempts to decide return false and leave the hold on.
    container.notifier(app_state::sessionProvider).unlock({ s("m2"), s("Ali"), s("MANAGER") });
    EXPECT_TRUE(flow.shouldShow());
    EXPECT_FALSE(flow.goOn());
    EXPECT_FALSE(flow.restoreStarting());
    EXPECT_TRUE(db.writeHold());

    container.notifier(app_state::sessionProvider).unlock({ s("m1"), s("Sara"), s("OWNER") });
    EXPECT_TRUE(flow.restoreStarting());
    EXPECT_FALSE(db.writeHold()) << "the restore writes";
    // False reports that the data was not replaced, so the hold comes back at once, without a new
    // check.
    flow.restoreEnded(false);
    EXPECT_TRUE(db.writeHold());

    // A restore that replaced the data does not prove the file sound: it is checked again,
    // and this one is still damaged.
    EXPECT_TRUE(flow.restoreStarting());
    flow.restoreEnded(true);
    ASSERT_TRUE(processEventsUntil([&] { return !container.read(databaseHealthProvider).isLoading(); }));
    EXPECT_TRUE(container.read(databaseHealthProvider).value().damaged());
    EXPECT_TRUE(db.writeHold());
    container.dispose();
}

// A device without members (not set up yet): nobody could sign in, so the notice stands at
// once and whoever is at the device decides.
TEST(DamageNoticeFlowTest, ADeviceWithoutMembersDecidesWithoutASignIn)
{
    QTemporaryDir dir;
    // Leaves out the owner's row, so the members table is empty while the store s1 still exists.
    writeDamagedShop(dir.filePath(s("tarlex.sqlite")), false);
    state::ProviderContainer container(
        std::vector<state::Override> { databasePathProvider.overrideWithValue(dir.filePath(s("tarlex.sqlite"))) });
    DamageNoticeFlow flow(backupPorts(container));
    ASSERT_TRUE(processEventsUntil([&] { return !container.read(databaseHealthProvider).isLoading(); }));
    EXPECT_TRUE(flow.shouldShow());
    EXPECT_TRUE(flow.state().mayDecide);
    EXPECT_TRUE(flow.goOn());
    EXPECT_FALSE(container.read(appDatabaseProvider)->db().writeHold());
    EXPECT_FALSE(flow.shouldShow());
    container.dispose();
}

} // namespace

} // namespace damage_notice_test
