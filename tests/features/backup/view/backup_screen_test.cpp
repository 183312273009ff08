/*
 * Drives the backup screen and the import sheet as a user would, over a seeded store with a
 * database and folders of its own. Each widget test builds a BackupWindow, opens a screen or sheet
 * in it, and runs the event loop until a widget, a provider or a state says the background work
 * has ended. Widgets are looked up by object name, and their texts are compared with the page's
 * own catalogue, so the same test holds in English and Arabic. Files land under the store's folder
 * in backups/auto, backups/tmp and backups/export, which the tests inspect directly.
 */
#include "app_state/session/app_session.h"
#include "core/state/provider_container.h"
#include "data/backup/backup_files.h"
#include "data/backup/backup_series.h"
#include "data/backup/backup_service.h"
#include "data/backup/disk_space.h"
#include "data/backup/import_plan.h"
#include "data/backup/tarlex_format.h"
#include "data/db/app_database.h"
#include "data/db/table_access.h"
#include "data/providers/data_providers.h"
#include "data/providers/kv_repository_provider.h"
#include "data/repositories/kv_repository.h"
#include "features/backup/face/backup_flows.h"
#include "features/backup/face/import_sheet.h"
#include "features/backup/view/backup_screen.h"
#include "l10n/app_locale.h"
#include "l10n/gen/app_localizations.h"
#include "l10n/l10n.h"
#include "support/event_loop.h"
#include "support/fake_backup_file_actions.h"
#include "support/screen_grab.h"
#include "support/seeded_store.h"
#include "support/settled.h"
#include "ui/catalogue.h"
#include "ui/controls/app_button.h"
#include "ui/controls/notices.h"
#include "ui/motion.h"
#include "ui/tarlex_theme.h"
#include "ui/theme_scope.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace backup_screen_test {

namespace {

using namespace tarlex;
using namespace tarlex::backup;
using tarlex::test::drainEvents;
using tarlex::test::FakeBackupFileActions;
using tarlex::test::processEventsUntil;

// Pending events run first, so a notice that was only queued is up when it is read. An empty
// string stands both for no notice and for a notice without its message label.
QString shownNotice(const QWidget& window)
{
    drainEvents();
    QWidget* pill = ui::notice_detail::shownPill(window);
    if (!pill)
        return {};
    auto* label = pill->findChild<QLabel*>(QStringLiteral("notice-message"));
    return label ? label->text() : QString();
}

// Searches from the last match back to the first and returns the first visible one, since a
// rebuilt page can hold old and new widgets of one name. With none visible it falls back to the
// last hidden one: null means that no such widget exists, but a result does not prove that it is
// on show.
template <class T> T* newest(const QWidget& root, const QString& name)
{
    // Carries out pending deleteLater calls. Without this a widget the page has already dropped
    // would still be found, and checks for its absence would fail.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const QList<T*> found = root.findChildren<T*>(name);
    for (auto it = found.rbegin(); it != found.rend(); ++it) {
        if ((*it)->isVisible())
            return *it;
    }
    return found.isEmpty() ? nullptr : found.last();
}

// A window in one language over the seeded shop as "Al-Nour" on the system's clock, its owner
// signed in, the dialogs faked.
class BackupWindow {
public:
    // A null builder or space keeps the container's own. The overrides are handed to the store
    // while it is constructed, so fakes cannot be swapped in later through this class.
    BackupWindow(const char* language, const QString& mode, std::shared_ptr<BackupBuilder> builder = nullptr,
        std::shared_ptr<DiskSpace> space = nullptr)
        : m_store(
            "OWNER", mode.toLatin1().constData(),
            [](AppDatabase& app) {
                StoresCompanion change;
                change.name = QStringLiteral("Al-Nour");
                tarlex::testing::changeSeededStore(app, change);
            },
            overrides(builder, space))
    {
        const AppLocale locale = AppLocale::fromTag(QString::fromLatin1(language));
        // Parented to the window, which deletes it; it has to be there before a screen is opened,
        // as the screen's texts come from this language.
        new LocalizationScope(lookupAppLocalizations(locale), &m_window);
        ui::applyTheme(m_window, ui::TarlexTheme::forLocale(ui::TarlexSurface::light, locale));
        // Keeps grabs and visibility checks from depending on how far an animation has run.
        ui::setReduceMotion(m_window, true);
        m_window.resize(1000, 900);
        m_window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&m_window));
        QApplication::setActiveWindow(&m_window);
    }
    // Screens and sheets hold on to the container, so they are deleted here while the window and
    // the container are both still whole. Only direct children are listed: each takes its own
    // descendants along, and a recursive list would go on to pointers already freed.
    ~BackupWindow()
    {
        for (QWidget* child : m_window.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            delete child;
    }

    // The window owns the screen. No layout places it, so it takes the window's size by hand, and
    // a child added to a window already on show stays hidden until show is called.
    BackupScreen* open()
    {
        auto* screen = new BackupScreen(
            *m_container, [](const QString&) {}, &m_window);
        screen->resize(m_window.size());
        screen->show();
        drainEvents();
        return screen;
    }
    state::ProviderContainer& container() { return *m_container; }
    QWidget& window() { return m_window; }
    KvRepository& kv() { return *m_container->read(kvRepositoryProvider); }
    QString dir() const { return m_store.m_dir.path(); }

    // Has to stay declared above m_store: members are built in order of declaration, and the
    // store's initialiser calls overrides(), which reads this pointer. The fake records the saves
    // it is asked for, so a test can see what was offered.
    std::shared_ptr<FakeBackupFileActions> actions = std::make_shared<FakeBackupFileActions>();

private:
    std::vector<state::Override> overrides(
        const std::shared_ptr<BackupBuilder>& builder, const std::shared_ptr<DiskSpace>& space)
    {
        // The tests write export times counted back from the system's time, so the container must
        // tell the same time; under a fixed clock "seven days ago" would have another age.
        std::vector<state::Override> out { tarlex::testing::systemClockOverride(),
            backupFileActionsProvider.overrideWithValue(std::shared_ptr<BackupFileActions>(actions)) };
        if (builder)
            out.push_back(backupBuilderProvider.overrideWithValue(builder));
        if (space)
            out.push_back(diskSpaceProvider.overrideWithValue(space));
        return out;
    }

    // The order of these three matters. m_container refers to a member of m_store and needs it
    // built first, and m_window, being last, is destroyed before the container.
    tarlex::testing::SeededStore m_store;
    std::unique_ptr<state::ProviderContainer>& m_container = m_store.container;
    QWidget m_window;
};

TEST(BackupScreenSizesTest, BytesReadAsTheirUnit)
{
    // The unit is chosen from the byte count before rounding: 1048575 is one byte short of a
    // megabyte, so it stays in KB and rounds up to 1024. Likewise 13000 / 1024 is 12.7 and reads
    // as 13 KB, while megabytes keep one decimal.
    const std::vector<std::pair<int64_t, const char*>> cases { { 512, "512 B" }, { 1023, "1023 B" }, { 1024, "1 KB" },
        { 13000, "13 KB" }, { 1048575, "1024 KB" }, { 1048576, "1.0 MB" }, { 1572864, "1.5 MB" } };
    for (const auto& [bytes, text] : cases)
        EXPECT_EQ(formatBytes(bytes), QString::fromLatin1(text)) << bytes;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // No export at all counts as stale. The age limit is met at exactly seven days; 6 days and 23
    // hours, 167 hours, is still fresh.
    EXPECT_TRUE(exportStale(std::nullopt, now));
    EXPECT_FALSE(exportStale(now.addSecs(-(6 * 24 + 23) * 3600), now));
    EXPECT_TRUE(exportStale(now.addDays(-7), now));
}

TEST(BackupScreenTest, EachAppModeShowsItsCards)
{
    // The mode is fixed when the store is seeded, so each case needs a window of its own. As
    // newest also returns hidden widgets, a false here means that the card was not built at all,
    // not merely hidden.
    struct Case {
        const char* mode;
        bool autoCard;
        bool restoreButton;
        bool banner;
    };
    for (const Case& c : { Case { "demo", false, false, false }, Case { "cloud", true, false, true },
             Case { "offline", true, true, false } }) {
        SCOPED_TRACE(c.mode);
        BackupWindow w("en", QString::fromLatin1(c.mode));
        BackupScreen* screen = w.open();
        EXPECT_NE(newest<QWidget>(*screen, QStringLiteral("backup-save-card")), nullptr);
        EXPECT_NE(newest<QWidget>(*screen, QStringLiteral("backup-import-card")), nullptr);
        EXPECT_EQ(newest<QWidget>(*screen, QStringLiteral("backup-auto-card")) != nullptr, c.autoCard);
        EXPECT_EQ(newest<QWidget>(*screen, QStringLiteral("backup-choose-file")) != nullptr, c.restoreButton);
        EXPECT_EQ(newest<QWidget>(*screen, QStringLiteral("backup-cloud-hint")) != nullptr, c.banner);
    }
}

TEST(BackupScreenTest, AnOldOrMissingExportWarnsOnAnOfflineDevice)
{
    BackupWindow w("en", QStringLiteral("offline"));
    BackupScreen* screen = w.open();
    const AppLocalizations en = ui::catalogueOf(screen);
    // The status is filled in after the screen opens, so the label has to be waited for before its
    // text is read.
    ASSERT_TRUE(
        processEventsUntil([&] { return newest<QLabel>(*screen, QStringLiteral("backup-last-saved")) != nullptr; }));
    EXPECT_EQ(newest<QLabel>(*screen, QStringLiteral("backup-last-saved"))->text(), en.backupNeverSaved());
    EXPECT_NE(newest<QLabel>(*screen, QStringLiteral("backup-status-warning")), nullptr);
    EXPECT_EQ(newest<QLabel>(*screen, QStringLiteral("backup-old-warning")), nullptr) << "nothing saved yet";
    // Written under the open screen: it has to follow the stored time by itself, without being
    // opened again.
    w.kv().write(
        QString::fromLatin1(kLastExportAtKey), QDateTime::currentDateTimeUtc().addDays(-7).toString(Qt::ISODateWithMs));
    ASSERT_TRUE(
        processEventsUntil([&] { return newest<QLabel>(*screen, QStringLiteral("backup-old-warning")) != nullptr; }));
    // A few moments pass between the write and the look, so the age is slightly over seven days;
    // whole days are counted, which keeps the number at 7.
    EXPECT_EQ(newest<QLabel>(*screen, QStringLiteral("backup-old-warning"))->text(), en.backupOldWarning(7));
    // One hour below the limit, so the warning has to go again.
    w.kv().write(QString::fromLatin1(kLastExportAtKey),
        QDateTime::currentDateTimeUtc().addSecs(-(6 * 24 + 23) * 3600).toString(Qt::ISODateWithMs));
    ASSERT_TRUE(
        processEventsUntil([&] { return newest<QLabel>(*screen, QStringLiteral("backup-old-warning")) == nullptr; }));
    EXPECT_NE(newest<QLabel>(*screen, QStringLiteral("backup-status-icon")), nullptr);
}

// A backup job that waits for the test, which tells its progress and ends it.
class HeldBuilder final : public BackupBuilder {
public:
    // Builds nothing and answers nothing by itself. The order, with its progress callback, and the
    // done callback wait in held, so the test decides when the job moves on and how it ends.
    void build(const Order& order, Done done) override { held.emplace_back(order, std::move(done)); }
    std::optional<BackupSummary> describe(const QString&) override { return std::nullopt; }
    std::vector<std::pair<Order, Done>> held;
};

// A backup being built shows how far it has come on the page, whoever started it, and the line
// goes when it ends.
TEST(BackupScreenTest, TheBackupBeingBuiltShowsHowFarItHasCome)
{
    // The test keeps its own pointer to the builder, since it has to reach the held order after
    // the container has been given it.
    auto builder = std::make_shared<HeldBuilder>();
    BackupWindow w("en", QStringLiteral("offline"), builder);
    BackupScreen* screen = w.open();
    ASSERT_TRUE(processEventsUntil([&] { return newest<QWidget>(*screen, QStringLiteral("backup-device-empty")); }));
    screen->backUpNow();
    ASSERT_TRUE(processEventsUntil([&] { return !builder->held.empty(); }));
    // The snapshot is taken: the job's half of the work follows.
    builder->held[0].first.progress(0.5);
    // Half of the job reads as 70 percent and not 50, because the snapshot before it already
    // counts as part of the whole.
    ASSERT_TRUE(processEventsUntil([&] {
        auto* line = newest<QLabel>(*screen, QStringLiteral("backup-auto-progress"));
        return line && line->isVisible() && line->text() == ui::catalogueOf(screen).backupProgress(70);
    })) << qPrintable(newest<QLabel>(*screen, QStringLiteral("backup-auto-progress"))->text());
    EXPECT_FALSE(tarlex::testing::saveScreenGrab(w.window(), QStringLiteral("backup_screen_progress_en")).isEmpty());
    // Ends the job with an error instead of a backup, so no file is needed; the progress line has
    // to go after a failure too.
    builder->held[0].second(std::nullopt, std::make_exception_ptr(std::runtime_error("stopped by the test")));
    ASSERT_TRUE(processEventsUntil([&] { return !screen->autoRunning(); }));
    drainEvents();
    auto* line = newest<QLabel>(*screen, QStringLiteral("backup-auto-progress"));
    // The page may either delete the line or hide it; both count as gone.
    EXPECT_TRUE(!line || !line->isVisible());
}

// A device with 1 MB free, whatever the system says.
class NearlyFullDisk final : public DiskSpace {
public:
    std::optional<int64_t> freeBytes(const QString&) override { return 1048576; }
};

// On a device without room for a backup, "Back up now" and "Save a backup file" both say how
// much to free, in the page's language, and leave the device's backups as they were.
TEST(BackupScreenTest, TooLittleRoomForABackupSaysHowMuchToFree)
{
    for (const char* language : { "en", "ar" }) {
        SCOPED_TRACE(language);
        BackupWindow w(language, QStringLiteral("offline"), nullptr, std::make_shared<NearlyFullDisk>());
        BackupScreen* screen = w.open();
        ASSERT_TRUE(
            processEventsUntil([&] { return newest<QWidget>(*screen, QStringLiteral("backup-device-empty")); }));
        const AppLocalizations l = ui::catalogueOf(screen);
        // The expected amount is worked out from the open database, so the test does not depend on
        // how large the seeded store happens to be.
        Database& live = w.container().read(appDatabaseProvider)->db();
        const auto pragma = [&live](const char* sql) {
            return std::get<int64_t>(live.select(QString::fromLatin1(sql)).at(0).values().at(0));
        };
        // Page count times page size is the size of the database; from the room a backup of it
        // needs, the 1 MB the fake disk reports as free is taken off. The two characters are the
        // Unicode left-to-right isolate and its end, which keep number and unit in order inside an
        // Arabic sentence.
        const QString expected = l.backupErrorNoSpace(QChar(0x2066)
            + formatBytes(backupSpaceNeeded(pragma("PRAGMA page_count") * pragma("PRAGMA page_size")) - 1048576)
            + QChar(0x2069));
        // Makes sure the shortfall is at least a megabyte, the point from which formatBytes writes
        // MB.
        EXPECT_TRUE(expected.contains(QStringLiteral("MB")));

        screen->backUpNow();
        // Relies on the screen counting as running once backUpNow has been called; a flag raised
        // later could let this wait end before the check for room.
        ASSERT_TRUE(processEventsUntil([&] { return !screen->autoRunning(); }, 30000));
        EXPECT_EQ(shownNotice(w.window()), expected);
        EXPECT_FALSE(tarlex::testing::saveScreenGrab(
            w.window(), QStringLiteral("backup_screen_no_space_%1").arg(QString::fromLatin1(language)))
                         .isEmpty());

        auto* save = newest<ui::AppButton>(*screen, QStringLiteral("backup-save"));
        ASSERT_NE(save, nullptr);
        QTest::mouseClick(save, Qt::LeftButton);
        ASSERT_TRUE(processEventsUntil([&] { return !screen->saving(); }, 30000));
        EXPECT_EQ(shownNotice(w.window()), expected);
        EXPECT_TRUE(w.actions->saves.empty()) << "no file offered";
        // A folder that was never created lists as empty too, so this holds whether or not the
        // attempt got as far as making it.
        EXPECT_TRUE(QDir(w.dir() + QStringLiteral("/backups/auto")).entryList(QDir::Files).isEmpty());
        EXPECT_TRUE(QDir(w.dir() + QStringLiteral("/backups/tmp")).entryList(QDir::Files).isEmpty());
    }
}

// Carries no state; it only ties the tests below to a language tag as their parameter.
class BackupScreenGrabTest : public ::testing::TestWithParam<const char*> { };

TEST_P(BackupScreenGrabTest, SavingABackupOffersItRecordsTheExportAndLeavesNoFileBehind)
{
    BackupWindow w(GetParam(), QStringLiteral("offline"));
    BackupScreen* screen = w.open();
    ASSERT_TRUE(processEventsUntil([&] { return newest<QWidget>(*screen, QStringLiteral("backup-device-empty")); }));
    EXPECT_FALSE(tarlex::testing::saveScreenGrab(
        w.window(), QStringLiteral("backup_screen_%1").arg(QString::fromLatin1(GetParam())))
                     .isEmpty());
    auto* save = newest<ui::AppButton>(*screen, QStringLiteral("backup-save"));
    ASSERT_NE(save, nullptr);
    QTest::mouseClick(save, Qt::LeftButton);
    // Both conditions are needed: the offer is recorded while the save is still under way, and the
    // notice and the export time are checked once it has ended.
    ASSERT_TRUE(processEventsUntil([&] { return !w.actions->saves.empty() && !screen->saving(); }, 30000));
    // Only the start of the name is compared, as the rest depends on the day the test runs.
    EXPECT_TRUE(w.actions->saves.front().suggestedName.startsWith(QStringLiteral("tarlex-Al-Nour-")));
    EXPECT_EQ(shownNotice(w.window()), ui::catalogueOf(screen).backupSaved());
    EXPECT_TRUE(w.kv().read(QString::fromLatin1(kLastExportAtKey)).has_value());
    // The file made for the save dialog must not stay behind in the shop's own folder.
    EXPECT_TRUE(QDir(w.dir() + QStringLiteral("/backups/export")).entryList(QDir::Files).isEmpty());

    // Back up now fills the device list.
    screen->backUpNow();
    ASSERT_TRUE(
        processEventsUntil([&] { return newest<QWidget>(*screen, QStringLiteral("backup-device-list")); }, 30000));
    auto* counts = newest<QLabel>(*screen, QStringLiteral("backup-row-counts"));
    ASSERT_NE(counts, nullptr);
    // The counts carry the left-to-right isolate in English as well, so their order does not hang
    // on the language around them.
    EXPECT_TRUE(counts->text().contains(QChar(0x2066)));
    EXPECT_FALSE(tarlex::testing::saveScreenGrab(
        w.window(), QStringLiteral("backup_screen_list_%1").arg(QString::fromLatin1(GetParam())))
                     .isEmpty());
}

// The language tag becomes the end of the test's name, in place of an index. GoogleTest takes only
// letters, digits and underscores there, so a tag with a hyphen would need converting first.
INSTANTIATE_TEST_SUITE_P(Languages, BackupScreenGrabTest, ::testing::Values("en", "ar"),
    [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

// The list shows what lies in the backup folder, whoever wrote it: an automatic backup made
// while the screen is open appears without "Back up now", and so does a file copied there.
TEST(BackupScreenListTest, TheDeviceListFollowsTheBackupFolder)
{
    BackupWindow w("en", QStringLiteral("offline"));
    BackupScreen* screen = w.open();
    ASSERT_TRUE(processEventsUntil([&] { return newest<QWidget>(*screen, QStringLiteral("backup-device-empty")); }));
    bool written = false;
    // Goes to the service directly, past the screen, so the list can only learn of the backup from
    // the folder or the providers. The callback writes to a local, which outlives it because the
    // test waits for it.
    w.container()
        .read(backupServiceProvider)
        ->runAutoBackup(true, nullptr,
            [&](std::optional<DeviceBackup> backup, std::exception_ptr error) { written = backup && !error; });
    ASSERT_TRUE(processEventsUntil([&] { return written; }, 30000));
    ASSERT_TRUE(
        processEventsUntil([&] { return newest<QWidget>(*screen, QStringLiteral("backup-device-list")); }, 5000));
    EXPECT_EQ(w.container().read(deviceBackupsProvider).value().size(), 1u);

    const QDir folder(w.dir() + QStringLiteral("/backups/auto"));
    const QStringList files = folder.entryList({ QStringLiteral("*.tarlex") }, QDir::Files);
    ASSERT_EQ(files.size(), 1);
    // The copy is named through the series with a date of its own: QFile::copy refuses to
    // overwrite, so the name must differ from the first file's.
    ASSERT_TRUE(QFile::copy(folder.filePath(files.front()),
        folder.filePath(automaticBackupSeries().nameFor(QDateTime(QDate(2026, 1, 1), QTime(8, 0), QTimeZone::utc())))));
    EXPECT_TRUE(processEventsUntil(
        [&] {
            // While the folder is read again the provider may have no value yet, so that is asked
            // before the size.
            const auto list = w.container().read(deviceBackupsProvider);
            return list.hasValue() && list.value().size() == 2u;
        },
        5000));
}

// A file of another shop with a customer, read as the import reads it.
std::shared_ptr<TarlexContent> importFile(int conflicts = 0)
{
    // The store id differs from the seeded shop's "s1", so the file counts as foreign even though
    // both shops carry the same name.
    auto content = std::make_shared<TarlexContent>();
    content->manifest.storeId = QStringLiteral("other");
    content->manifest.storeName = QStringLiteral("Al-Nour");
    content->manifest.createdAt = QDateTime(QDate(2026, 3, 1), QTime(9, 30), QTimeZone::utc());
    Json products = Json::array();
    // The first three products have barcodes 100, 101 and 102, and the third is priced in EUR,
    // which this IQD shop does not use. Those from index 3 on share barcode 999, so conflicts = 7
    // adds seven products, of which one can be taken and six collide.
    for (int i = 0; i < 3 + conflicts; ++i)
        products.push_back(Json { { "id", QStringLiteral("p%1").arg(i).toStdString() },
            { "nameI18n", { { "en", QStringLiteral("Tea %1").arg(i).toStdString() } } },
            { "barcode", i >= 3 ? "999" : QStringLiteral("10%1").arg(i).toStdString() },
            { "prices", Json::array({ Json { { "currencyCode", i == 2 ? "EUR" : "IQD" }, { "sellMinor", 500 } } }) } });
    // Has no prices at all, for the sheet's line about products without one.
    products.push_back(Json { { "id", "no-price" }, { "nameI18n", { { "en", "Gift" } } } });
    content->catalog
        = Json { { "categories", Json::array({ Json { { "id", "c1" }, { "nameI18n", { { "en", "Drinks" } } } } }) },
              { "products", products } };
    // The second name is a single space: it must be treated as missing, not as a name.
    content->customers = Json { { "customers",
        Json::array({ Json { { "id", "k1" }, { "name", "Ahmed" } }, Json { { "id", "k2" }, { "name", " " } } }) } };
    return content;
}

class ImportSheetTest : public ::testing::TestWithParam<const char*> { };

TEST_P(ImportSheetTest, ThePreviewFollowsTheOptionsAndTheImportEndsDone)
{
    BackupWindow w(GetParam(), QStringLiteral("offline"));
    showImportSheet(&w.window(), w.container(), importFile());
    ImportSheetBody* body = nullptr;
    // The sheet opens before its plan is ready, so finding the body is not enough. The pointer is
    // fetched anew on each round.
    ASSERT_TRUE(processEventsUntil([&] {
        body = w.window().findChild<ImportSheetBody*>();
        return body && body->plan();
    }));
    EXPECT_TRUE(body->options().importCustomers) << "the file has customers";
    // Of four products, "Tea 0" and "Tea 1" count; "Tea 2" has only a EUR price and "Gift" has
    // none.
    EXPECT_EQ(body->plan()->counts.productsNew, 2);
    EXPECT_EQ(body->plan()->counts.customersNew, 1) << "the customer without a name is never written";
    ASSERT_NE(newest<QWidget>(*body, QStringLiteral("import-currency-EUR")), nullptr);
    EXPECT_NE(newest<QWidget>(*body, QStringLiteral("import-no-price")), nullptr);
    EXPECT_NE(newest<QWidget>(*body, QStringLiteral("import-no-name")), nullptr);
    // The sheet lays itself out anew for the preview it was handed: its grab after that.
    EXPECT_TRUE(tarlex::test::waitUntilSettled()) << "the sheet did not come to rest";
    EXPECT_FALSE(tarlex::testing::saveScreenGrab(
        w.window(), QStringLiteral("import_sheet_%1").arg(QString::fromLatin1(GetParam())))
                     .isEmpty());

    // Two switches in a row: only the plan of the last one is shown.
    body->set(body->options().copyWith(std::nullopt, std::nullopt, false));
    // Arguments left out or nullopt keep their value; the second is the stock switch, the third,
    // in the call above, the customers. This call starts from options(), so the first switch must
    // already be in there although its plan is not ready, or it would be lost.
    body->set(body->options().copyWith(std::nullopt, true));
    // The plan shown before had one customer, so it cannot satisfy this wait.
    ASSERT_TRUE(processEventsUntil([&] { return body->plan() && body->plan()->customers.empty(); }));
    EXPECT_FALSE(body->options().importCustomers);
    EXPECT_TRUE(body->options().takeStock);

    auto* start = newest<ui::AppButton>(*body, QStringLiteral("import-start"));
    ASSERT_NE(start, nullptr);
    QTest::mouseClick(start, Qt::LeftButton);
    ASSERT_TRUE(processEventsUntil([&] { return body->phase() == ImportSheetBody::Phase::done; }, 30000));
    // The import has to create what the preview promised, and no customer, since that switch was
    // turned off.
    EXPECT_EQ(body->result()->created, 2);
    EXPECT_EQ(body->result()->customers, 0);
    EXPECT_FALSE(tarlex::testing::saveScreenGrab(
        w.window(), QStringLiteral("import_sheet_done_%1").arg(QString::fromLatin1(GetParam())))
                     .isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Languages, ImportSheetTest, ::testing::Values("en", "ar"),
    [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

TEST(ImportSheetNothingTest, AFileThatBringsNothingNewLeavesImportDisabledAndManyConflictsAreCut)
{
    BackupWindow w("en", QStringLiteral("offline"));
    // Seven products fight over one barcode: the first is planned, six are skipped.
    showImportSheet(&w.window(), w.container(), importFile(7));
    ImportSheetBody* body = nullptr;
    ASSERT_TRUE(processEventsUntil([&] {
        body = w.window().findChild<ImportSheetBody*>();
        return body && body->plan();
    }));
    // Seven products share barcode 999: the first takes it and the other six are listed as
    // conflicts.
    EXPECT_EQ(body->plan()->conflicts.size(), 6u);
    // Rows are numbered from 0, so 4 is the fifth and last one shown; the sixth conflict is
    // covered by the line for the rest.
    EXPECT_NE(newest<QWidget>(*body, QStringLiteral("import-conflict-4")), nullptr);
    EXPECT_EQ(newest<QWidget>(*body, QStringLiteral("import-conflict-5")), nullptr);
    EXPECT_NE(newest<QWidget>(*body, QStringLiteral("import-more-conflicts")), nullptr);

    // The same file as this shop's, everything already here and kept.
    auto same = std::make_shared<TarlexContent>(*importFile());
    // The seeded shop's own id, which makes this a file of the same shop.
    same->manifest.storeId = QStringLiteral("s1");
    same->catalog = Json { { "products", Json::array() } };
    same->customers = Json::object();
    // The first sheet has to go before the next one opens. findChild would otherwise return the
    // old body, whose plan is already there, and the wait below would end on the wrong sheet.
    for (QWidget* child : w.window().findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        delete child;
    showImportSheet(&w.window(), w.container(), same);
    ASSERT_TRUE(processEventsUntil([&] {
        body = w.window().findChild<ImportSheetBody*>();
        return body && body->plan();
    }));
    EXPECT_FALSE(body->options().importCustomers);
    // Without customers in the file the switch is not built at all, rather than shown turned off.
    EXPECT_EQ(newest<QWidget>(*body, QStringLiteral("import-customers")), nullptr);
    EXPECT_NE(newest<QWidget>(*body, QStringLiteral("import-nothing")), nullptr);
    EXPECT_FALSE(newest<ui::AppButton>(*body, QStringLiteral("import-start"))->isEnabled());
}

// The saved file is named by the shop's day: late in the UTC day a shop east of Greenwich is
// already on the next day, early in it a shop far west is still on the one before.
TEST(BackupScreenNameTest, TheSavedFileIsNamedByTheShopsDay)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // The zone is picked so that the shop's day differs from the UTC day at whatever hour the test
    // runs. At 12:00 UTC, +13 gives 01:00 on the next day; at 11:59, -12 gives 23:59 on the day
    // before.
    const bool late = now.time().hour() >= 12;
    const QString zone = late ? QStringLiteral("+13") : QStringLiteral("-12");
    const QDate shopDay = now.date().addDays(late ? 1 : -1);
    BackupWindow w("en", QStringLiteral("offline"));
    // Written before the screen is opened, so the save already finds the shop's zone in place.
    w.container()
        .read(appDatabaseProvider)
        ->db()
        .execute(QStringLiteral("UPDATE stores SET timezone = '%1'").arg(zone));
    BackupScreen* screen = w.open();
    auto* save = newest<ui::AppButton>(*screen, QStringLiteral("backup-save"));
    ASSERT_NE(save, nullptr);
    QTest::mouseClick(save, Qt::LeftButton);
    ASSERT_TRUE(processEventsUntil([&] { return !w.actions->saves.empty() && !screen->saving(); }, 30000));
    EXPECT_EQ(w.actions->saves.front().suggestedName,
        QStringLiteral("tarlex-Al-Nour-%1.tarlex").arg(shopDay.toString(QStringLiteral("yyyyMMdd"))));
    // Baghdad is three hours ahead of UTC, so 22:30 on the 28th is 01:30 on the 29th. The slash
    // and the spaces around it become one hyphen, not three.
    EXPECT_EQ(tarlexName(QStringLiteral("Corner Shop / Main"),
                  QDateTime(QDate(2026, 12, 28), QTime(22, 30), QTimeZone::utc()), QStringLiteral("Asia/Baghdad")),
        QStringLiteral("tarlex-Corner-Shop-Main-20261229.tarlex"));
}

} // namespace

} // namespace backup_screen_test
