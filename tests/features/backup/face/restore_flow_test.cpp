/*
 * Drives a restore from the user's side: the sheet opens, its sum is answered, Return starts the
 * work and the result comes back through a callback. The helpers type into the real widgets and
 * read the notice on screen, while a fake stands in for the file dialogs. Nearly every step ends
 * in the event loop, so the tests wait on a condition before they check state. Refusals are judged
 * by their notice and by what stayed untouched: the database, the stored keys and the backup
 * folders beside the database. The last test runs the same path inside the whole app, from the
 * store set-up to the lock screen.
 */
#include "app_state/router/router.h"
#include "app_state/router/router_view.h"
#include "app_state/session/app_session.h"
#include "data/backup/tarlex_format.h"
#include "data/db/app_database.h"
#include "data/db/table_access.h"
#include "data/providers/data_providers.h"
#include "data/providers/kv_repository_provider.h"
#include "data/providers/store_repository_provider.h"
#include "data/telemetry/activity_queue.h"
#include "features/backup/face/backup_flows.h"
#include "features/backup/face/restore_sheet.h"
#include "host/app_root.h"
#include "l10n/app_locale.h"
#include "l10n/gen/app_localizations.h"
#include "l10n/l10n.h"
#include "support/event_loop.h"
#include "support/fake_backup_file_actions.h"
#include "support/screen_grab.h"
#include "ui/catalogue.h"
#include "ui/controls/adaptive_sheet.h"
#include "ui/controls/app_button.h"
#include "ui/controls/confirm_challenge.h"
#include "ui/controls/notices.h"
#include "ui/motion.h"
#include "ui/tarlex_theme.h"
#include "ui/theme_scope.h"

#include "../restore_backup_support.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace restore_flow_test {

namespace {

using namespace tarlex;
using namespace tarlex::backup;
using tarlex::test::drainEvents;
using tarlex::test::FakeBackupFileActions;
using tarlex::test::processEventsUntil;

// Pending events run first, so a notice that is still queued gets its chance to appear. With no
// pill or no label the result is a null string, which makes a comparison with the expected words
// fail instead of crashing the test.
QString noticeText(const QWidget& window)
{
    drainEvents();
    QWidget* pill = ui::notice_detail::shownPill(window);
    if (!pill)
        return {};
    auto* label = pill->findChild<QLabel*>(QStringLiteral("notice-message"));
    return label ? label->text() : QString();
}

// The old text is cleared first, or a second answer would be appended to the first: 8 and then 7
// would read 87. The digits go in as key presses, the way a user enters them, and the events are
// drained so that the Restore button has caught up before the caller looks at it.
void answer(ui::ConfirmChallenge& challenge, int value)
{
    challenge.input()->clear();
    QTest::keyClicks(challenge.input(), QString::number(value));
    drainEvents();
}

// The sum is worked out from the task the challenge holds at the moment of the call, so ask again
// for each answer instead of keeping the number. For a task of 3 and 4 it gives 7, and adding one
// gives an answer that is sure to be wrong.
int rightAnswer(const ui::ConfirmChallenge& challenge)
{
    return challenge.task().first + challenge.task().second;
}

// A window in one language over a container on a fresh data folder, with the file dialogs
// faked.
class RestoreWindow {
public:
    // The initialiser of the container uses both the folder and the fake actions. Members are
    // built in the order they are declared, not in the order written here, so those two have to
    // stay declared above the container.
    explicit RestoreWindow(const char* language)
        : m_container(std::make_unique<state::ProviderContainer>(std::vector<state::Override> {
            databasePathProvider.overrideWithValue(m_dir.filePath(QStringLiteral("t.sqlite"))),
            backupFileActionsProvider.overrideWithValue(std::shared_ptr<BackupFileActions>(actions)) }))
    {
        const AppLocale locale = AppLocale::fromTag(QString::fromLatin1(language));
        new LocalizationScope(lookupAppLocalizations(locale), &m_window);
        ui::applyTheme(m_window, ui::TarlexTheme::forLocale(ui::TarlexSurface::light, locale));
        ui::setReduceMotion(m_window, true);
        m_window.resize(1000, 760);
        m_window.show();
        // This only records a failure, because a fatal googletest assertion returns from its
        // function and cannot be used in a constructor. The test then goes on with a window that
        // may not be exposed.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&m_window));
        QApplication::setActiveWindow(&m_window);
        drainEvents();
    }
    ~RestoreWindow()
    {
        // The children go while the container and the window are still whole, so a widget that
        // reaches for either on its way out still finds it. Only direct children are listed:
        // deleting one takes its descendants with it, and a recursive list would then hold
        // dangling pointers.
        for (QWidget* child : m_window.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            delete child;
    }

    state::ProviderContainer& container() { return *m_container; }
    QWidget& window() { return m_window; }
    // The sheet may appear only after some events have run, so this waits up to three seconds for
    // it. The result of the wait is dropped and a timeout shows up as null, which is why callers
    // assert on the pointer before using it.
    RestoreSheetBody* sheet()
    {
        RestoreSheetBody* body = nullptr;
        processEventsUntil([&] { return (body = m_window.findChild<RestoreSheetBody*>()) != nullptr; }, 3000);
        return body;
    }
    KvRepository& kv() { return *m_container->read(kvRepositoryProvider); }
    // Puts a shop straight into the database, without writing the storeId key or signing anybody
    // in. Its id, s-live, differs from the s-bak of the backup, so a later query tells which of
    // the two shops the database holds.
    void addStore()
    {
        AppDatabase& database = *m_container->read(appDatabaseProvider);
        insert(database.db(), database.stores(),
            StoresCompanion::insert(QStringLiteral("s-live"), QStringLiteral("o1"), QStringLiteral("Laden"),
                QStringLiteral("IQD"), QDateTime::currentDateTimeUtc()));
    }

    // Shared with the container, so a test can queue a file and read the pick count while the flow
    // uses the same object. It must stay declared before the container, which receives it during
    // construction.
    std::shared_ptr<FakeBackupFileActions> actions = std::make_shared<FakeBackupFileActions>();

private:
    // Members are destroyed in reverse order: the window, then the container, then this folder.
    // The database path inside the folder therefore outlives the container that was given it.
    QTemporaryDir m_dir;
    std::unique_ptr<state::ProviderContainer> m_container;
    QWidget m_window;
};

class RestoreSheetTest : public ::testing::TestWithParam<const char*> { };

TEST_P(RestoreSheetTest, TheRightAnswerEnablesTheRestoreAndAFailureKeepsTheSheetOpen)
{
    RestoreWindow w(GetParam());
    auto content = std::make_shared<TarlexContent>();
    content->manifest.storeName = QStringLiteral("Al-Nour");
    content->manifest.createdAt = QDateTime(QDate(2026, 3, 1), QTime(9, 30), QTimeZone::utc());
    content->manifest.counts
        = { { QStringLiteral("products"), 12 }, { QStringLiteral("orders"), 340 }, { QStringLiteral("customers"), 5 } };
    content->manifest.partialHistory = true;
    // The manifest is filled in by hand, so the sheet has something to show, while these bytes are
    // no database. The sheet can open normally and the failure comes only once the restore itself
    // runs.
    content->sqlite = QByteArray("this is no database");
    // A list keeps two things apart that a single optional would mix up: no entry means the
    // callback has not run, and one empty entry means the sheet closed without a restore. It also
    // shows a callback that runs twice.
    std::vector<std::optional<RestoreResult>> answers;
    showRestoreSheet(&w.window(), w.container(), content,
        [&answers](std::optional<RestoreResult> result) { answers.push_back(result); });
    RestoreSheetBody* body = w.sheet();
    ASSERT_NE(body, nullptr);
    ui::AppButton* confirm = body->restoreButton();
    ASSERT_NE(confirm, nullptr);
    const QString question = body->findChild<QLabel*>(QStringLiteral("restore-question"))->text();
    // U+2068 and U+2069 are the Unicode marks that isolate a piece of text from the direction
    // around it. They keep a Latin shop name from disturbing the order of an Arabic sentence, and
    // the check holds in both languages.
    EXPECT_TRUE(question.contains(QChar(0x2068) + QStringLiteral("Al-Nour") + QChar(0x2069)));
    EXPECT_TRUE(body->findChild<QLabel*>(QStringLiteral("restore-partial"))->isVisible());
    EXPECT_FALSE(body->findChild<QLabel*>(QStringLiteral("restore-failed"))->isVisible());

    EXPECT_FALSE(confirm->isEnabled());
    answer(*body->challenge(), rightAnswer(*body->challenge()) + 1);
    EXPECT_FALSE(confirm->isEnabled()) << "a wrong answer";
    answer(*body->challenge(), rightAnswer(*body->challenge()));
    EXPECT_TRUE(confirm->isEnabled());
    EXPECT_FALSE(tarlex::testing::saveScreenGrab(
        w.window(), QStringLiteral("restore_sheet_%1").arg(QString::fromLatin1(GetParam())))
                     .isEmpty());

    // Enter in the answer starts the restore; the file's database is refused.
    QTest::keyClick(body->challenge()->input(), Qt::Key_Return);
    // No events are processed between the key press and this check, so the sheet has to count as
    // running before the key handler returns. The failure may arrive later, through the event
    // loop.
    EXPECT_TRUE(body->running());
    ASSERT_TRUE(processEventsUntil([&] { return body->failed(); }));
    EXPECT_FALSE(body->running());
    EXPECT_TRUE(body->findChild<QLabel*>(QStringLiteral("restore-failed"))->isVisible());
    EXPECT_TRUE(confirm->isEnabled()) << "the user can try again";
    EXPECT_TRUE(answers.empty()) << "the sheet stays open";
    EXPECT_FALSE(tarlex::testing::saveScreenGrab(
        w.window(), QStringLiteral("restore_sheet_failed_%1").arg(QString::fromLatin1(GetParam())))
                     .isEmpty());

    QTest::mouseClick(body->cancelButton(), Qt::LeftButton);
    ASSERT_TRUE(processEventsUntil([&] { return !answers.empty(); }));
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_FALSE(answers.front().has_value());
}

// One language runs left to right and the other right to left. The tag also becomes the last part
// of the test name, as in Languages/RestoreSheetTest.(test)/ar, and it keeps the screen grabs of
// the two runs apart.
INSTANTIATE_TEST_SUITE_P(Languages, RestoreSheetTest, ::testing::Values("en", "ar"),
    [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

TEST(RestoreRefusalTest, ABlockedRestoreWarnsAndChangesNothing)
{
    const AppLocalizations en = lookupAppLocalizations(AppLocale::fromTag(QStringLiteral("en")));
    // One row is one reason to refuse. The state is arranged on a fresh window for each row, so a
    // key or a shop written for one cannot cause the refusal in the next.
    struct Case {
        const char* name;
        std::function<void(RestoreWindow&)> arrange;
        std::function<QByteArray()> file; // none: refused before the dialog
        QString notice;
    };
    const std::vector<Case> cases = {
        { "a cloud device", [](RestoreWindow& w) { w.kv().write(QStringLiteral("appMode"), QStringLiteral("cloud")); },
            {}, en.backupRestoreCloud() },
        { "a demo device", [](RestoreWindow& w) { w.kv().write(QStringLiteral("appMode"), QStringLiteral("demo")); },
            {}, en.backupRestoreFailed() },
        { "a busy till", [](RestoreWindow& w) { w.container().notifier(app_state::posBusyProvider).set(true); }, {},
            en.backupErrorBusy() },
        { "an autosaved cart",
            [](RestoreWindow& w) { w.kv().write(QStringLiteral("pos.openCart"), QStringLiteral("{}")); }, {},
            en.backupErrorBusy() },
        { "a cashier on a device with a shop",
            [](RestoreWindow& w) {
                // The shop matters here as much as the role. The file cases further down have
                // neither a shop nor a user and still reach the file dialog, so the right to
                // restore is asked for only where there is a shop to replace.
                w.addStore();
                w.container()
                    .notifier(app_state::sessionProvider)
                    .unlock({ QStringLiteral("u-c"), QStringLiteral("Ali"), QStringLiteral("CASHIER") });
            },
            {}, en.backupRestoreNotAllowed() },
        { "nobody signed in on a device with a shop", [](RestoreWindow& w) { w.addStore(); }, {},
            en.backupRestoreNotAllowed() },
        { "not a backup file", [](RestoreWindow&) {}, [] { return QByteArray("plain text"); },
            en.backupErrorNotTarlex() },
        { "a catalog-only file", [](RestoreWindow&) {}, [] { return test::backupFileBytes({ .withDatabase = false }); },
            en.backupErrorNoSnapshot() },
        { "a file of the demo shop", [](RestoreWindow&) {},
            [] { return test::backupFileBytes({ .mode = QStringLiteral("demo") }); }, en.backupErrorDemoFile() },
        { "a file cut short", [](RestoreWindow&) {},
            [] {
                // Only the end is lost: of 5000 bytes the first 4990 remain. The beginning still
                // looks like a backup, so the notice has to say damaged, unlike the plain text
                // above, which is not taken for a backup at all.
                const QByteArray whole = test::backupFileBytes();
                return whole.left(whole.size() - 10);
            },
            en.backupErrorDamaged() },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RestoreWindow w("en");
        c.arrange(w);
        if (c.file)
            w.actions->queueFile(c.file(), QStringLiteral("chosen.tarlex"));
        std::vector<bool> answers;
        pickAndRestore(&w.window(), w.container(), { .go = [](const QString&) {} },
            [&answers](bool restored) { answers.push_back(restored); });
        ASSERT_TRUE(processEventsUntil([&] { return !answers.empty(); }));
        // Comparing the whole list checks the count as well as the value: the flow must answer
        // exactly once, and with false.
        EXPECT_EQ(answers, std::vector<bool>({ false }));
        EXPECT_EQ(noticeText(w.window()), c.notice);
        // An empty file function means the refusal has to come before the dialog, so the pick
        // count must be 0. With a file the dialog opens once and the refusal follows from what was
        // read.
        EXPECT_EQ(w.actions->pickCount, c.file ? 1 : 0);
        EXPECT_EQ(w.window().findChild<RestoreSheetBody*>(), nullptr);
    }
}

// From the Restore button to the end the till takes no sale; a sale opened while the sum was
// being answered stops the restore before anything is touched.
TEST(RestoreLockTest, TheTillIsLockedWhileTheRestoreRunsAndAnOpenSaleIsAskedAgain)
{
    RestoreWindow w("en");
    w.addStore();
    w.container()
        .notifier(app_state::sessionProvider)
        .unlock({ QStringLiteral("u-o"), QStringLiteral("Sara"), QStringLiteral("OWNER") });
    auto content = std::make_shared<TarlexContent>(readTarlex(test::backupFileBytes(), true));
    std::vector<std::optional<RestoreResult>> answers;
    showRestoreSheet(&w.window(), w.container(), content,
        [&answers](std::optional<RestoreResult> result) { answers.push_back(result); });
    RestoreSheetBody* body = w.sheet();
    ASSERT_NE(body, nullptr);
    // The right answer stays in the field for the whole test. Each later press of Return starts
    // another attempt with it, so what differs between the attempts is only the cart and the user.
    answer(*body->challenge(), rightAnswer(*body->challenge()));
    // A cart autosaved meanwhile: the restore refuses it now.
    w.kv().write(QStringLiteral("pos.openCart"), QStringLiteral("{}"));
    QTest::keyClick(body->challenge()->input(), Qt::Key_Return);
    EXPECT_TRUE(w.container().read(app_state::restoreRunningProvider)) << "locked from the button on";
    ASSERT_TRUE(processEventsUntil([&] { return body->failed(); }));
    EXPECT_FALSE(w.container().read(app_state::restoreRunningProvider));
    EXPECT_EQ(noticeText(w.window()), ui::catalogueOf(&w.window()).backupErrorBusy());
    AppDatabase& database = *w.container().read(appDatabaseProvider);
    EXPECT_EQ(database.db().select(QStringLiteral("SELECT id FROM stores")).size(), 1u);
    // The key is still unset because adding the shop writes only a row in the stores table. A
    // value here could only have come from the backup.
    EXPECT_EQ(w.kv().read(QStringLiteral("storeId")), std::nullopt) << "nothing was restored";

    // The right is asked again too: the owner locked the device and a cashier signed in.
    w.kv().write(QStringLiteral("pos.openCart"), std::nullopt);
    w.container()
        .notifier(app_state::sessionProvider)
        .unlock({ QStringLiteral("u-c"), QStringLiteral("Ali"), QStringLiteral("CASHIER") });
    QTest::keyClick(body->challenge()->input(), Qt::Key_Return);
    // The wait is for the run to end and not for a failure, because the sheet already counted as
    // failed from the first attempt before this key was pressed.
    ASSERT_TRUE(processEventsUntil([&] { return !body->running(); }));
    EXPECT_TRUE(body->failed());
    EXPECT_EQ(noticeText(w.window()), ui::catalogueOf(&w.window()).backupRestoreNotAllowed());

    // The owner again: the restore runs, and the till is free once it has ended.
    w.container()
        .notifier(app_state::sessionProvider)
        .unlock({ QStringLiteral("u-o"), QStringLiteral("Sara"), QStringLiteral("OWNER") });
    bool lockedWhileRunning = false;
    QTest::keyClick(body->challenge()->input(), Qt::Key_Return);
    lockedWhileRunning = w.container().read(app_state::restoreRunningProvider);
    // The copy runs over a connection of its own; this one writes nothing meanwhile.
    bool heldWhileCopying = false;
    // The hold lasts only while the copy runs and is gone by the time the answer is in, so it is
    // sampled on every pass of the wait. The "or" keeps a hold once it was seen, even if later
    // passes find none.
    ASSERT_TRUE(processEventsUntil([&] {
        heldWhileCopying = heldWhileCopying || database.db().writeHold().has_value();
        return !answers.empty();
    }));
    EXPECT_TRUE(lockedWhileRunning);
    EXPECT_TRUE(heldWhileCopying);
    // The first entry is this attempt's only if the two refused ones left the list empty. An
    // answer from either of them would sit in front and fail here, being without a result.
    ASSERT_TRUE(answers.front().has_value());
    EXPECT_EQ(answers.front()->storeId, QStringLiteral("s-bak"));
    // This connection sees the restored shop and writes again.
    EXPECT_FALSE(database.db().writeHold().has_value());
    EXPECT_EQ(std::get<QString>(database.db().select(QStringLiteral("SELECT id FROM stores")).at(0).values().at(0)),
        QStringLiteral("s-bak"));
    // Storing no value tests that the connection accepts writes again without leaving a cart
    // behind.
    EXPECT_NO_THROW(w.kv().write(QStringLiteral("pos.openCart"), std::nullopt));
    // The path is built from the folder of the database file: for /x/t.sqlite it is
    // /x/backups/restore.
    const QDir safety(
        QFileInfo(w.container().read(databasePathProvider)).absoluteDir().filePath(QStringLiteral("backups/restore")));
    EXPECT_FALSE(safety.entryList(QDir::Files).isEmpty()) << "the safety copy of the shop before";
    // The restore is recorded once, for the owner who ran it; the refused attempts are not.
    std::vector<std::pair<QString, std::optional<QString>>> activities;
    for (const HeartbeatActivity& item : w.container().read(activityQueueProvider)->all())
        activities.emplace_back(item.kind, item.actorUserId);
    EXPECT_EQ(activities,
        (std::vector<std::pair<QString, std::optional<QString>>> {
            { QStringLiteral("backupRestore"), QStringLiteral("u-o") } }));
    drainEvents();
    // Objects handed to deleteLater() can outlast a plain pass over the events, so their deletion
    // is forced here. The lock is then read once more, to show that tearing down the sheet does
    // not bring it back.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(w.container().read(app_state::restoreRunningProvider));
    // The database staged on the worker went with the copy.
    const QDir staging(
        QFileInfo(w.container().read(databasePathProvider)).absoluteDir().filePath(QStringLiteral("backups/tmp")));
    EXPECT_TRUE(staging.entryList({ QStringLiteral("restore-*") }, QDir::Files).isEmpty());
}

// A chosen file is read from where it is and stays open for the restore: its database is
// streamed into staging and checked against the manifest before anything is touched. A file
// changed on disk after it was read is refused there as damaged; the live shop, the safety
// copies and the staging folder stay as they were.
TEST(RestoreFileTest, AFileChangedAfterItWasReadIsRefusedBeforeTheRestoreStarts)
{
    RestoreWindow w("en");
    w.addStore();
    w.container()
        .notifier(app_state::sessionProvider)
        .unlock({ QStringLiteral("u-o"), QStringLiteral("Sara"), QStringLiteral("OWNER") });
    QTemporaryDir chosen;
    const QString path = chosen.filePath(QStringLiteral("chosen.tarlex"));
    {
        // The block closes the file, which flushes it, before the flow opens the same path.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(test::backupFileBytes());
    }
    std::shared_ptr<const TarlexContent> content;
    readOrSay(&w.window(), path, true, [&content](std::shared_ptr<const TarlexContent> read) { content = read; });
    ASSERT_TRUE(processEventsUntil([&] { return content != nullptr; }));
    EXPECT_TRUE(content->hasDatabase());
    EXPECT_FALSE(content->sqlite.has_value()) << "the database stays in the file";

    std::vector<std::optional<RestoreResult>> answers;
    showRestoreSheet(&w.window(), w.container(), content,
        [&answers](std::optional<RestoreResult> result) { answers.push_back(result); });
    RestoreSheetBody* body = w.sheet();
    ASSERT_NE(body, nullptr);
    answer(*body->challenge(), rightAnswer(*body->challenge()));
    // While the sum was answered, one byte of the file's database changed on disk.
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // The length is given because the closing null byte belongs to the SQLite header; without
        // it the search text would end after 15 bytes. Finding the header also shows that the
        // database lies uncompressed in the file, so a byte of it can be changed in place.
        const qsizetype at = file.readAll().indexOf(QByteArray("SQLite format 3\0", 16));
        ASSERT_GE(at, 0);
        // SQLite's own header takes the first 100 bytes, so this position lies behind it. With the
        // database starting at 1000 the byte at 1200 changes, and the file still begins like a
        // proper database.
        ASSERT_TRUE(file.seek(at + 200));
        char byte = 0;
        ASSERT_TRUE(file.getChar(&byte));
        // Reading the byte moved the position one further, so it has to be set back, or the
        // neighbour would be overwritten.
        ASSERT_TRUE(file.seek(at + 200));
        // An exclusive or with a value other than zero changes any byte: 0x00 becomes 0x5a and
        // 0x5a becomes 0x00. The size of the file stays the same, so only a check of the content
        // can notice it.
        ASSERT_TRUE(file.putChar(static_cast<char>(byte ^ 0x5a)));
    }
    QTest::keyClick(body->challenge()->input(), Qt::Key_Return);
    ASSERT_TRUE(processEventsUntil([&] { return body->failed(); }));
    EXPECT_TRUE(answers.empty());
    EXPECT_EQ(noticeText(w.window()), ui::catalogueOf(&w.window()).backupErrorDamaged());
    EXPECT_FALSE(w.container().read(app_state::restoreRunningProvider));
    AppDatabase& database = *w.container().read(appDatabaseProvider);
    EXPECT_FALSE(database.db().writeHold().has_value());
    EXPECT_EQ(std::get<QString>(database.db().select(QStringLiteral("SELECT id FROM stores")).at(0).values().at(0)),
        QStringLiteral("s-live"));
    EXPECT_EQ(w.kv().read(QStringLiteral("storeId")), std::nullopt) << "nothing was restored";
    const QDir folder = QFileInfo(w.container().read(databasePathProvider)).absoluteDir();
    // A folder that does not exist lists no files either, so this holds whether or not the folder
    // was ever made.
    EXPECT_TRUE(QDir(folder.filePath(QStringLiteral("backups/restore"))).entryList(QDir::Files).isEmpty())
        << "the restore never started: no safety copy was needed";
    EXPECT_TRUE(QDir(folder.filePath(QStringLiteral("backups/tmp")))
                    .entryList({ QStringLiteral("restore-*") }, QDir::Files)
                    .isEmpty());
}

// The first start of a replacement device: the owner chooses the old device's backup file on
// the store set-up screen instead of setting up a new shop.
TEST(RestoreOnboardingTest, ABackupChosenAtTheStoreSetupLeadsToTheLockScreenOfTheRestoredStore)
{
    QTemporaryDir dir;
    auto actions = std::make_shared<FakeBackupFileActions>();
    actions->queueFile(test::backupFileBytes(), QStringLiteral("tarlex-Al-Nour.tarlex"));
    QWidget window;
    ui::setReduceMotion(window, true);
    window.resize(1100, 800);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto app = std::make_unique<host::TarlexApp>(window,
        std::vector<state::Override> { databasePathProvider.overrideWithValue(dir.filePath(QStringLiteral("t.sqlite"))),
            backupFileActionsProvider.overrideWithValue(std::shared_ptr<BackupFileActions>(actions)) });
    const auto location = [&app] { return app->router().currentLocation().toString(); };
    // The app finds its first screen by itself. Waiting for it keeps that start-up move from
    // landing on top of the one to the store set-up below.
    ASSERT_TRUE(processEventsUntil([&] { return location() == QStringLiteral("/welcome"); }));
    app->router().go(QStringLiteral("/setup/store"));
    QAbstractButton* restore = nullptr;
    ASSERT_TRUE(processEventsUntil([&] {
        // The button is looked up again on each pass, and it must be visible as well as present
        // before it is clicked.
        restore = window.findChild<QAbstractButton*>(QStringLiteral("setup-restore"));
        return restore && restore->isVisible();
    }));
    QTest::mouseClick(restore, Qt::LeftButton);

    RestoreSheetBody* body = nullptr;
    ASSERT_TRUE(processEventsUntil([&] { return (body = window.findChild<RestoreSheetBody*>()) != nullptr; }));
    EXPECT_EQ(actions->pickCount, 1);
    EXPECT_TRUE(
        body->findChild<QLabel*>(QStringLiteral("restore-question"))->text().contains(QStringLiteral("Al-Nour")));
    answer(*body->challenge(), rightAnswer(*body->challenge()));
    QTest::keyClick(body->challenge()->input(), Qt::Key_Return);

    ASSERT_TRUE(processEventsUntil([&] { return location() == QStringLiteral("/lock"); }));
    EXPECT_EQ(noticeText(window), ui::catalogueOf(&app->view()).backupRestored());
    const app_state::AppSession session = app->container().read(app_state::sessionProvider);
    EXPECT_EQ(session.appMode, QStringLiteral("offline"));
    EXPECT_EQ(session.storeId, QStringLiteral("s-bak"));
    EXPECT_EQ(session.user, std::nullopt);
    // The session above is what the app holds in memory. Reading the keys as well shows that the
    // restored shop and mode are also in the store behind it.
    KvRepository& kv = *app->container().read(kvRepositoryProvider);
    EXPECT_EQ(kv.read(QStringLiteral("storeId")), QStringLiteral("s-bak"));
    EXPECT_EQ(kv.read(QStringLiteral("appMode")), QStringLiteral("offline"));
    EXPECT_EQ(
        app->container().read(storeRepositoryProvider)->member(QStringLiteral("u-sara"))->name, QStringLiteral("Sara"));
    EXPECT_EQ(window.findChild<RestoreSheetBody*>(), nullptr);
    // The app was built on the window and its database lies in the temporary folder, so it is
    // taken down while both still exist.
    app.reset();
}

} // namespace

} // namespace restore_flow_test
