/*
 * Runs the application root on a real window and a temporary database file, drives it through the
 * router, the session and table writes, and checks what the window and the session then hold. Most
 * cases seed the file through a short-lived container, start the root on the same path and unlock
 * with a member row read back from it. Reactions to a write or a lock may arrive through the event
 * loop, so the cases pump it before they look. Two cases expect the start to fail and build the
 * root by hand; the ProgramEntry cases need no root.
 */
#include "app_state/preferences/full_screen.h"
#include "app_state/router/router.h"
#include "app_state/router/router_view.h"
#include "app_state/router/screen_registry.h"
#include "app_state/session/app_session.h"
#include "app_state/session/unlock.h"
#include "core/security/pin_hash.h"
#include "data/db/table_access.h"
#include "data/providers/data_providers.h"
#include "data/providers/kv_repository_provider.h"
#include "data/repositories/kv_repository.h"
#include "features/onboarding/view/cloud/setup_cloud_screen.h"
#include "features/onboarding/view/welcome/welcome_screen.h"
#include "features/styleguide/view/styleguide_screen.h"
#include "host/app_root.h"
#include "host/bootstrap.h"
#include "host/customer_display_process.h"
#include "host/desktop_host.h"
#include "host/licences.h"
#include "l10n/app_locale.h"
#include "l10n/gen/app_localizations.h"
#include "l10n/l10n.h"
#include "support/event_loop.h"
#include "ui/container_scope.h"
#include "ui/controls/adaptive_sheet.h"

#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace app_root_test {

using namespace tarlex;
using namespace tarlex::app_state;
using namespace tarlex::host;

namespace {

class AppRootTest : public ::testing::Test {
protected:
    // The database file exists before the root starts, so that a test can seed it first.
    void seed(const std::function<void(AppDatabase&, KvRepository&)>& fill)
    {
        // The seeder has its own container on the same path and drops whatever is handed to its
        // scheduler. It is local, so it is gone before start() builds the root's container.
        state::ProviderContainer seeder(
            { databasePathProvider.overrideWithValue(path()) }, { .scheduler = [](std::function<void()>) {} });
        fill(*seeder.read(appDatabaseProvider), *seeder.read(kvRepositoryProvider));
    }
    void seedStore()
    {
        seed([](AppDatabase& db, KvRepository& kv) {
            const QDateTime now = QDateTime::currentDateTimeUtc();
            insert(db.db(), db.stores(),
                StoresCompanion::insert(
                    QStringLiteral("s1"), QStringLiteral("o1"), QStringLiteral("Laden"), QStringLiteral("IQD"), now));
            // Each id serves as user id and as name, so "cashier" can be found by its user_id
            // later. Both members share the PIN 1234, and the two roles make the landing page
            // differ.
            for (const auto& [id, role] : { std::pair { "owner", "OWNER" }, std::pair { "cashier", "CASHIER" } }) {
                MembersCompanion member = MembersCompanion::insert(QString::fromLatin1(id), QStringLiteral("s1"),
                    QString::fromLatin1(id), QString::fromLatin1(role), now);
                member.pinHash = std::optional<QString>(PinHash::hash(QStringLiteral("1234")));
                insert(db.db(), db.members(), member);
            }
            // Mode and store id are the pair that configure() takes in the services case; "s1"
            // must match the store row and the members inserted above.
            kv.identity().appMode().set(QStringLiteral("offline"));
            kv.identity().storeId().set(QStringLiteral("s1"));
        });
    }
    // Returns void because ASSERT_TRUE leaves the function it stands in without a value. It waits
    // until the session is ready, so a case whose bootstrap fails can't use it.
    void start(std::vector<state::Override> extra = {})
    {
        window.resize(900, 640);
        extra.push_back(databasePathProvider.overrideWithValue(path()));
        app = std::make_unique<TarlexApp>(window, std::move(extra));
        window.show();
        // The condition asks session() anew on each pass, for up to five seconds; the drain
        // afterwards lets events still queued run before a case looks at the route.
        ASSERT_TRUE(test::processEventsUntil([&] { return session().ready; }, 5000));
        test::drainEvents();
    }
    // Gives the state of this moment by value. A wait has to call it inside its condition, since a
    // copy taken earlier would not follow a lock or a rename.
    AppSession session() { return app->container().read(sessionProvider); }
    QString location() { return app->router().currentLocation().toString(); }
    // The user must have been seeded: the first row of the selection is taken without a look at
    // whether there is one. The result is a copy, which later updates of the table don't touch.
    MemberRow member(const QString& userId)
    {
        return *selectRows(app->container().read(appDatabaseProvider)->db(),
            app->container().read(appDatabaseProvider)->members(), QStringLiteral("WHERE \"user_id\" = ?"), { userId })
                    .begin();
    }
    QString path() const { return dir.filePath(QStringLiteral("t.sqlite")); }

    // Members are destroyed in reverse order: the root goes first, then the window it was built
    // on, then the folder with the database it had open.
    QTemporaryDir dir;
    QWidget window;
    std::unique_ptr<TarlexApp> app;
};

TEST_F(AppRootTest, AFreshMachineStartsIntoTheWelcomeRoute)
{
    start();
    EXPECT_FALSE(session().isConfigured());
    EXPECT_EQ(location(), QStringLiteral("/welcome"));
    EXPECT_TRUE(qobject_cast<onboarding::WelcomeScreen*>(app->view().currentScreen()));

    // Nothing is configured yet, so this also shows that the guard lets the set-up route through
    // instead of sending it back to /welcome.
    app->router().go(QStringLiteral("/setup/cloud"));
    test::drainEvents();
    EXPECT_EQ(location(), QStringLiteral("/setup/cloud"));
    EXPECT_TRUE(dynamic_cast<onboarding::SetupCloudScreen*>(app->view().currentScreen()))
        << "the cloud set-up is reached from the welcome screen before any shop exists";
}

TEST_F(AppRootTest, ASeededStoreStartsLockedAndLandsByRole)
{
    seedStore();
    start();
    EXPECT_EQ(location(), QStringLiteral("/lock"));

    unlockMember(app->container(), member(QStringLiteral("cashier")));
    test::drainEvents();
    EXPECT_EQ(location(), QStringLiteral("/pos"));

    app->container().notifier(sessionProvider).lock();
    test::drainEvents();
    // The lock keeps the page it covers in its query, with the slash encoded: "/pos" becomes
    // "from=%2Fpos". The first lock location had no such part, as no page had been open yet.
    EXPECT_EQ(location(), QStringLiteral("/lock?from=%2Fpos"));
    unlockMember(app->container(), member(QStringLiteral("owner")));
    test::drainEvents();
    EXPECT_EQ(location(), QStringLiteral("/pos")) << "the page asked for comes back when the role may open it";

    app->router().go(QStringLiteral("/styleguide"));
    EXPECT_TRUE(qobject_cast<styleguide::StyleguideScreen*>(app->view().currentScreen()));
    // Asking for /lock while signed in leads to the member's own landing page. For the owner that
    // is /home, which shows that the /pos above came from the remembered page and not from the
    // role.
    app->router().go(QStringLiteral("/lock"));
    EXPECT_EQ(location(), QStringLiteral("/home"));
}

// The lock covers the page with the sheets it opened, hidden and unanswered, for the member who
// locked; every other sheet of the window closes before the lock screen shows. Another member
// who signs in finds none of them: the page's sheet is closed then, as dismissed too, never as
// a submitted form.
TEST_F(AppRootTest, LockingClosesEverySheetButThePagesWhichGoesWithAnotherMember)
{
    seedStore();
    start();
    unlockMember(app->container(), member(QStringLiteral("owner")));
    test::drainEvents();
    struct Opened {
        // Starts with a value, so that an empty result can come from the callback alone: a sheet
        // that was never answered still holds "untouched".
        std::optional<QVariant> result = QVariant(QStringLiteral("untouched"));
        bool closed = false;
        // Turns null when the sheet is deleted, so checking it after the lock proves that the
        // page's sheet still exists and is merely hidden.
        QPointer<ui::AdaptiveSheet> sheet;
    };
    // The widget a sheet is opened from decides whose it is: the current screen makes it the
    // page's, the bare window makes it no page's. The callback writes through a reference, so the
    // record has to outlive its sheet.
    const auto open = [](QWidget* from, Opened& opened) {
        opened.sheet = ui::showAdaptiveSheet(from,
            { .builder
                = [](QWidget& parent, ui::AdaptiveSheet&) { return new QLabel(QStringLiteral("form"), &parent); } },
            [&opened](std::optional<QVariant> value) {
                opened.closed = true;
                opened.result = value;
            });
    };
    Opened page;
    // Hides the fixture's window of the same name, which is why the next lines reach that one
    // through this->window.
    Opened window;
    open(app->view().currentScreen(), page);
    open(&this->window, window);
    ASSERT_TRUE(page.sheet && window.sheet);
    app->container().notifier(sessionProvider).lock();
    test::drainEvents();
    // Compares the path without the query, because the lock location also carries the page to
    // return to.
    EXPECT_EQ(app->router().currentLocation().path(), QStringLiteral("/lock"));
    EXPECT_TRUE(window.closed) << "the window's sheet stays open under the lock";
    EXPECT_FALSE(window.result) << "closed as dismissed, never as a submitted form";
    EXPECT_FALSE(page.closed) << "the page's sheet was answered at the lock";
    ASSERT_TRUE(page.sheet);
    EXPECT_FALSE(page.sheet->isVisible()) << "the page's sheet shows over the lock screen";

    unlockMember(app->container(), member(QStringLiteral("cashier")));
    test::drainEvents();
    EXPECT_FALSE(app->router().currentLocation().path().startsWith(QStringLiteral("/lock")));
    EXPECT_TRUE(page.closed) << "the owner's sheet is left for the cashier";
    EXPECT_FALSE(page.result) << "closed as dismissed, never as a submitted form";
}

// A sheet's buttons stand outside its content, over the whole window and outside every screen:
// a sheet opened from one of them (a second step of a form) is built inside the root's
// providers all the same. The window outlives this root, and offers them no longer after it.
TEST_F(AppRootTest, ASheetOpenedFromAnotherSheetsButtonsReadsTheRootsProviders)
{
    seedStore();
    start();
    unlockMember(app->container(), member(QStringLiteral("owner")));
    test::drainEvents();
    QPointer<QWidget> actions;
    ui::showAdaptiveSheet(app->view().currentScreen(),
        { .builder = [](QWidget& parent, ui::AdaptiveSheet&) { return new QLabel(QStringLiteral("first"), &parent); },
            .actions = { [&actions](QWidget& parent, ui::AdaptiveSheet&) -> QWidget* {
                // Keeps the parent that the button's builder is given, to open the second sheet
                // from there; the sheet's own content would be a different starting point.
                actions = &parent;
                return new QPushButton(QStringLiteral("next"), &parent);
            } } });
    test::drainEvents();
    ASSERT_TRUE(actions);
    // Holds the premise of the case: were the buttons inside the screen, the providers could be
    // found through the screen and the next step would prove nothing.
    ASSERT_FALSE(app->view().currentScreen()->isAncestorOf(actions));

    state::ProviderContainer* built = nullptr;
    ui::showAdaptiveSheet(actions,
        { .builder = ui::scopedBuilder(
              actions, [&built](state::ProviderContainer& container, QWidget& parent, ui::AdaptiveSheet&) -> QWidget* {
                  built = &container;
                  return new QLabel(QStringLiteral("second"), &parent);
              }) });
    test::drainEvents();
    // Compares addresses: the builder must get the root's own container, not another one with
    // equal contents.
    EXPECT_EQ(built, &app->container());

    app->container().notifier(sessionProvider).lock();
    test::drainEvents();
    // Destroys the root while the fixture's window lives on, so the lookup on the window shows
    // whether the root took its container back.
    app.reset();
    EXPECT_EQ(ui::containerScopeOf(&window), nullptr);
}

// Three writes to the signed-in member's row, each with its own outcome: a new name and role reach
// the session, a blank name is ignored, and a new PIN hash signs the member out.
TEST_F(AppRootTest, TheGuardLocksOnAChangedPinAndFollowsARename)
{
    seedStore();
    start();
    unlockMember(app->container(), member(QStringLiteral("cashier")));
    test::drainEvents();
    AppDatabase& db = *app->container().read(appDatabaseProvider);

    MembersCompanion rename;
    rename.name = QStringLiteral("Rawa");
    rename.roleKey = QStringLiteral("MANAGER");
    update(db.db(), db.members(), rename, QStringLiteral("\"user_id\" = 'cashier'"));
    // The user is checked before the name, since the session holds none while it is locked.
    ASSERT_TRUE(test::processEventsUntil(
        [&] { return session().user && session().user->name == QStringLiteral("Rawa"); }, 3000));
    EXPECT_EQ(session().user->role, QStringLiteral("MANAGER"));

    MembersCompanion blank;
    blank.name = QStringLiteral("  ");
    update(db.db(), db.members(), blank, QStringLiteral("\"user_id\" = 'cashier'"));
    // Nothing is expected to change here, so there is no condition to wait for; the queue is
    // drained instead before the name is compared.
    test::drainEvents();
    test::drainEvents();
    EXPECT_EQ(session().user->name, QStringLiteral("Rawa")) << "a blank name keeps the old one";

    MembersCompanion newPin;
    newPin.pinHash = std::optional<QString>(PinHash::hash(QStringLiteral("9999")));
    update(db.db(), db.members(), newPin, QStringLiteral("\"user_id\" = 'cashier'"));
    ASSERT_TRUE(test::processEventsUntil([&] { return !session().user; }, 3000));
}

// The member row verified at unlock is the baseline: a PIN changed between the check and
// the unlock is a change, not the new normal.
TEST_F(AppRootTest, TheGuardsBaselineIsTheRowVerifiedAtUnlock)
{
    seedStore();
    start();
    // Taken before the update, so this copy holds the hash of 1234 while the table goes on to hold
    // that of 9999.
    const MemberRow verified = member(QStringLiteral("cashier"));
    AppDatabase& db = *app->container().read(appDatabaseProvider);
    MembersCompanion newPin;
    newPin.pinHash = std::optional<QString>(PinHash::hash(QStringLiteral("9999")));
    update(db.db(), db.members(), newPin, QStringLiteral("\"user_id\" = 'cashier'"));
    // Lets the news of the update pass while nobody is signed in. The lock expected below then has
    // to come from comparing the table with the row given to unlockMember, as no write follows the
    // unlock.
    test::drainEvents();
    unlockMember(app->container(), verified);
    ASSERT_TRUE(test::processEventsUntil([&] { return !session().user; }, 3000));
}

// Records each call in order, so a repeated call with the same value would show as an extra entry.
class CountingScreenAwake final : public ScreenAwake {
public:
    void keepAwake(bool on) override { calls.push_back(on); }
    std::vector<bool> calls;
};

TEST_F(AppRootTest, TheDisplayStaysAwakeOnlyWhileTheTillIsOpen)
{
    seedStore();
    auto awake = std::make_shared<CountingScreenAwake>();
    // The test keeps its own share of the object, so it can read the calls after handing it over
    // as a pointer to the base type.
    start({ screenAwakeProvider.overrideWithValue(std::shared_ptr<ScreenAwake>(awake)) });
    unlockMember(app->container(), member(QStringLiteral("owner")));
    test::drainEvents();
    app->router().go(QStringLiteral("/pos"));
    app->router().go(QStringLiteral("/home"));
    app->router().go(QStringLiteral("/orders"));
    // /pos gives true and leaving it for /home gives false. The unlock before them adds no entry
    // either, as the list begins with the true of /pos.
    EXPECT_EQ(awake->calls, (std::vector<bool> { true, false })) << "home to orders calls nothing";
}

TEST_F(AppRootTest, ServicesFollowTheSessionsSetUp)
{
    int starts = 0;
    int stops = 0;
    int checks = 0;
    seed([](AppDatabase&, KvRepository& kv) {
        kv.identity().appMode().set(QStringLiteral("cloud"));
        kv.identity().storeId().set(QStringLiteral("s1"));
    });
    // The hooks are given in the order start, stop, check. The counts run: one start and one check
    // at launch in cloud mode, one stop and a second check on the change to offline, and another
    // stop on reset.
    start({ appServiceHooksProvider.overrideWithValue({ [&] { ++starts; }, [&] { ++stops; },
        [&] {
            // Counted before the throw, so a failed check still shows in the number.
            ++checks;
            throw std::runtime_error("kein Netz");
        } }) });
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(checks, 1) << "a failing check goes to the log only";
    SessionController& controller = app->container().notifier(sessionProvider);
    controller.unlock({ QStringLiteral("u"), QStringLiteral("U"), QStringLiteral("OWNER") });
    controller.lock();
    // The sum is still the single start from launch, so neither a second start nor a stop has
    // happened.
    EXPECT_EQ(starts + stops, 1) << "locking and unlocking touch no service";
    controller.configure(QStringLiteral("offline"), QStringLiteral("s1"));
    EXPECT_EQ(stops, 1);
    EXPECT_EQ(checks, 2);
    controller.reset();
    EXPECT_EQ(stops, 2);
}

TEST_F(AppRootTest, AFailedBootstrapShowsTheErrorAndRetries)
{
    int attempts = 0;
    window.resize(900, 640);
    // Built without start(), which would wait for a ready session that can't come: the provider
    // throws whenever it is built.
    app = std::make_unique<TarlexApp>(window,
        std::vector<state::Override> { databasePathProvider.overrideWithValue(path()),
            kvRepositoryProvider.overrideWith([&](state::Ref&) -> std::shared_ptr<KvRepository> {
                ++attempts;
                throw std::runtime_error("Speicher nicht lesbar");
            }) });
    window.show();
    ASSERT_TRUE(test::processEventsUntil([&] { return app->container().read(bootstrapProvider).hasError(); }, 3000));
    test::drainEvents();
    EXPECT_FALSE(session().ready);
    auto* error = window.findChild<QLabel*>(QStringLiteral("splash-error"));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->text(), QStringLiteral("Speicher nicht lesbar"));
    // Read after the failure has settled, so the wait below needs one more attempt than whatever
    // number the first start took.
    const int before = attempts;
    auto* retry = window.findChild<QPushButton*>(QStringLiteral("splash-retry"));
    ASSERT_TRUE(retry);
    retry->click();
    ASSERT_TRUE(test::processEventsUntil([&] { return attempts > before; }, 3000));
}

// A data file written by a newer version of the program: the start says so in the language the
// device was set to, whole, with what to do, and leaves the file exactly as it was.
TEST_F(AppRootTest, ADatabaseOfANewerVersionSaysSoInTheDevicesLanguageAndStaysAsItWas)
{
    struct Case {
        const char* name;
        std::optional<QString> stored;
        const char* language;
    };
    // The second case stores no language and expects Arabic, the one used when the device has no
    // choice of its own.
    const std::vector<Case> cases = {
        { "German chosen on the device", QStringLiteral("de"), "de" },
        { "no language chosen", std::nullopt, "ar" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both cases use the same path, so the file of the one before has to go; on the first pass
        // there is nothing to remove.
        QFile::remove(path());
        {
            // The block closes this database before its bytes are read and before the root opens
            // the same file.
            std::unique_ptr<AppDatabase> newer = AppDatabase::open(path());
            if (c.stored)
                KvRepository(*newer).write(QStringLiteral("locale"), *c.stored);
            // Leaving write-ahead mode moves everything into the main file. Otherwise part of the
            // content could stand in a side file, and comparing the one file would miss it.
            newer->db().select(QStringLiteral("PRAGMA journal_mode = DELETE"));
            newer->db().setUserVersion(99);
        }
        const QByteArray before = [&] {
            QFile file(path());
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }();

        // Each case has its own window, so the searches by object name can't find a label of the
        // case before. It is declared ahead of the root and so outlives it.
        QWidget shown;
        shown.resize(900, 640);
        auto started = std::make_unique<TarlexApp>(
            shown, std::vector<state::Override> { databasePathProvider.overrideWithValue(path()) });
        shown.show();
        ASSERT_TRUE(
            test::processEventsUntil([&] { return started->container().read(bootstrapProvider).hasError(); }, 3000));
        test::drainEvents();

        const AppLocalizations l = lookupAppLocalizations(AppLocale(QString::fromLatin1(c.language)));
        auto* title = shown.findChild<QLabel*>(QStringLiteral("splash-too-new-title"));
        auto* text = shown.findChild<QLabel*>(QStringLiteral("splash-too-new-text"));
        ASSERT_TRUE(title && text);
        EXPECT_TRUE(title->isVisible() && text->isVisible());
        EXPECT_EQ(title->text(), l.shellStartTooNewTitle());
        EXPECT_EQ(text->text(), l.shellStartTooNewText(99, AppDatabase::schemaVersion));
        // Whole: the text wraps and its box is as tall as the wrapped text.
        EXPECT_TRUE(text->wordWrap());
        // A label can wrap its text and still be cut off by its box; heightForWidth gives the
        // height the text needs at the width it actually got.
        EXPECT_GE(text->height(), text->heightForWidth(text->width()));
        for (const QLabel* label : shown.findChildren<QLabel*>()) {
            if (!label->isVisible())
                continue;
            EXPECT_FALSE(label->text().contains(QStringLiteral("ist neuer als die App")))
                << label->objectName().toStdString();
        }
        auto* retry = shown.findChild<QPushButton*>(QStringLiteral("splash-retry"));
        ASSERT_TRUE(retry);
        // The retry runs into the same file, so the comparison below also covers a second attempt
        // at opening it.
        retry->click();
        test::drainEvents();
        // The root is gone before the file is read again, so that closing the database counts as
        // well: a write on the way out would show in the bytes.
        started.reset();

        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), before) << "the newer file is left as it was";
    }
}

TEST(ProgramEntry, TheDisplayRunsOnlyForANonEmptyVariable)
{
    struct Case {
        const char* name;
        std::optional<QString> value;
        bool display;
    };
    // An absent variable and an empty one are separate inputs, an empty optional against an
    // optional holding an empty string; both must give false.
    const Case cases[] = {
        { "absent", std::nullopt, false },
        { "empty", QString(), false },
        { "set", QStringLiteral("1"), true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(isCustomerDisplayProcess([&](const char*) { return c.value; }), c.display);
    }
}

TEST(ProgramEntry, TheWindowGetsItsTitleAndMinimumSize)
{
    QWidget window;
    // Set before the call below, so the 360 by 600 is checked as it stands after both steps.
    window.setMinimumSize(kMinimumContentSize);
    configureDesktopWindow(window);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Tarlex"));
    EXPECT_EQ(window.minimumSize(), QSize(360, 600));
}

} // namespace

namespace {

TEST(ProgramEntry, TheLicencesListTheArabicFont)
{
    const std::vector<tarlex::host::LicenceEntry>& entries = tarlex::host::licenceEntries();
    // Has to stop the test on a wrong count, because front() on an empty list is undefined.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries.front().packages, QStringList { QStringLiteral("Noto Kufi Arabic") });
    EXPECT_TRUE(entries.front().text().contains(QStringLiteral("SIL OPEN FONT LICENSE"), Qt::CaseInsensitive));
}

} // namespace

} // namespace app_root_test
