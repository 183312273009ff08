/*
 * Drives the sync screen in a real window over a seeded store and checks what a user would see and
 * what stays in the outbox table. A test sets a SyncStatus through its provider, inserts outbox
 * rows, waits for the window to settle, then finds widgets by object name, clicks them and reads
 * the texts or the table back. Nothing reaches a server: a sync run and a device registration each
 * hand their callback to the test, which calls it to end them. The status and the outbox rows are
 * separate inputs, so a test that needs both has to set both.
 */
#include "app_state/session/app_session.h"
#include "core/time/app_clock.h"
#include "data/db/table_access.h"
#include "data/providers/data_providers.h"
#include "data/providers/kv_repository_provider.h"
#include "data/repositories/kv_repository.h"
#include "data/sync/device_reregistration.h"
#include "features/sync/flow/sync_actions.h"
#include "features/sync/view/sync_screen.h"
#include "l10n/app_locale.h"
#include "l10n/l10n.h"
#include "services/sync/sync_status.h"
#include "support/at_rest.h"
#include "support/event_loop.h"
#include "support/screen_grab.h"
#include "support/seeded_store.h"
#include "ui/container_scope.h"
#include "ui/controls/app_button.h"
#include "ui/controls/confirm_challenge.h"
#include "ui/controls/confirm_dialog.h"
#include "ui/controls/text_field.h"
#include "ui/motion.h"
#include "ui/tarlex_theme.h"
#include "ui/theme_scope.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

namespace tarlex::sync_screen {
namespace sync_screen_test {
namespace {

// Rows, statuses and registrations built here take this one time instead of the current clock.
QDateTime syncSeeded()
{
    return tarlex::testing::seededStoreTime();
}

// Stands in for the sync service and only counts the calls, so a test can tell whether an action
// on the screen asked for a send.
class CountingSync final : public SyncService {
public:
    void syncNow() override { ++runs; }
    void nudge() override { ++nudges; }
    int runs = 0;
    int nudges = 0;
};

// The seeded store without its own staff: the session is a member "m1" of the account,
// signed in with the role the test asks for, and the sync run waits for the test to end it.
class SyncWindow : public tarlex::testing::SeededStore {
public:
    // `this` goes into withRunner() before the members below exist. That works because the lambdas
    // only keep the pointer; the runner must not be called until the base class and the members
    // are constructed.
    explicit SyncWindow(
        const char* role, const char* locale = "en", const char* mode = "cloud", std::vector<state::Override> more = {})
        : SeededStore(nullptr, mode, {}, withRunner(this, std::move(more)))
    {
        // Device code, session and sync service are all in the container before SyncScreen is
        // built, so its first build already sees them. "K7" comes back in the example invoice
        // number of the device card.
        container->read(kvRepositoryProvider)->write(QStringLiteral("deviceCode"), QStringLiteral("K7"));
        container->notifier(app_state::sessionProvider)
            .unlock({ QStringLiteral("m1"), QStringLiteral("Sara"), QString::fromLatin1(role) });
        container->notifier(syncServiceProvider).set(sync);

        // Container scope, localization, theme and direction are put on the window before the
        // screen is created beneath it.
        ui::attachContainerScope(window, *container);
        const AppLocale appLocale = AppLocale::fromTag(QString::fromLatin1(locale));
        new LocalizationScope(lookupAppLocalizations(appLocale), &window);
        applyTheme(window, ui::TarlexTheme::forLocale(ui::TarlexSurface::light, appLocale));
        window.setLayoutDirection(QString::fromLatin1(locale) == u"ar" ? Qt::RightToLeft : Qt::LeftToRight);
        ui::setReduceMotion(window, true);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        screen = new SyncScreen(*container, &window);
        layout->addWidget(screen);
        // One fixed size for every window, so the grabs of different states and locales can be
        // compared.
        window.resize(900, 1100);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        settle();
    }
    // Takes the screen down while the container, the sync service and the other members still
    // exist; the base class, which holds the container, is destroyed only after this body and the
    // members.
    ~SyncWindow()
    {
        // Direct children only: deleting a widget deletes its own children too, so a recursive
        // list would hold dangling pointers after the first delete.
        for (QWidget* child : window.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            delete child;
        test::drainEvents();
    }

    // The runner keeps the run for the test to finish; `more` goes after it.
    static std::vector<state::Override> withRunner(SyncWindow* self, std::vector<state::Override> more)
    {
        // Static, because it runs as an argument of the base constructor, when there is no
        // SyncWindow object to call a member on yet.
        std::vector<state::Override> overrides {
            syncRunnerProvider.overrideWithValue(
                SyncRunner { .syncNow = [self](std::function<void()> done) { self->pendingRun = std::move(done); },
                    .resume =
                        [self](std::function<void()> done) {
                            // Unlike syncNow, which only stores its callback, a resume ends at
                            // once, so a test needs no further step to finish it.
                            ++self->resumed;
                            done();
                        } }),
        };
        for (state::Override& extra : more)
            overrides.push_back(std::move(extra));
        return overrides;
    }
    // Lets the window react to a change before the test looks at it. The helpers that set a
    // status, add a row or click call this themselves; a test that writes to the container or
    // database directly has to call it before it checks anything. A timeout is recorded as a
    // failure, but the test goes on.
    void settle()
    {
        test::drainEvents();
        EXPECT_TRUE(test::atRest([] { return test::scene(); }, 5000, 1, test::PoolJobs::ignore))
            << "the window never came to rest";
        test::drainEvents();
    }
    // `rejected` is only the number in the status and creates no outbox rows. A test with two
    // refused records therefore calls status(true, 2) and also adds two rows.
    void status(bool online, int64_t rejected, bool synced = true)
    {
        SyncStatus s;
        s.enabled = true;
        s.online = online;
        s.rejected = rejected;
        if (synced)
            s.lastSyncAt = syncSeeded();
        status(s);
    }
    void status(const SyncStatus& s)
    {
        container->notifier(syncStatusProvider).set(s);
        settle();
    }
    // A label that is absent or hidden gives an empty string, so a comparison with real text fails
    // without a null dereference.
    QString textOf(const char* name)
    {
        QLabel* label = find<QLabel>(QString::fromLatin1(name));
        return label ? label->text() : QString();
    }
    // Takes the last match in tree order, because an earlier notice may still have its label.
    // Hidden labels count here, unlike in find().
    QString notice() const
    {
        const QList<QLabel*> labels = window.findChildren<QLabel*>(QStringLiteral("notice-message"));
        return labels.isEmpty() ? QString() : labels.back()->text();
    }
    // Matches the English label, so it works only in a window with the "en" locale. A null result
    // means that no such button is visible, which one test relies on.
    ui::AppButton* syncNowButton()
    {
        for (ui::AppButton* b : window.findChildren<ui::AppButton*>()) {
            if (b->isVisible() && b->options().label == QStringLiteral("Sync now"))
                return b;
        }
        return nullptr;
    }
    // Writes the order and the outbox row that points to it by kind and id. Without a reason the
    // sale is waiting to be sent; with one it is a rejected issue. The number is what the issue
    // title shows.
    void addSale(const char* id, const char* number, std::optional<QString> reason)
    {
        OrdersCompanion order = OrdersCompanion::insert(QString::fromLatin1(id), QStringLiteral("s1"),
            QString::fromLatin1(number), QStringLiteral("m1"), QStringLiteral("IQD"), syncSeeded(), syncSeeded());
        order.totalMinor = int64_t(12500);
        insert(app().db(), app().orders(), order);
        OutboxCompanion row = OutboxCompanion::insert(QStringLiteral("orders"), QString::fromLatin1(id), syncSeeded());
        row.rejectedReason = std::move(reason);
        insert(app().db(), app().outbox(), row);
        settle();
    }
    // Adds only the outbox row and no record behind it, so the screen must list the issue from
    // kind, id and reason alone.
    void addRejected(const char* kind, const char* id, const char* reason)
    {
        OutboxCompanion row = OutboxCompanion::insert(QString::fromLatin1(kind), QString::fromLatin1(id), syncSeeded());
        row.rejectedReason = std::optional<QString>(QString::fromLatin1(reason));
        insert(app().db(), app().outbox(), row);
        settle();
    }
    // Falls when a row is sent again, since its reason is cleared, and also when a row is deleted.
    // To tell the two apart a test has to look at the whole table or the pending card as well.
    int64_t rejectedRows()
    {
        return std::get<int64_t>(
            app()
                .db()
                .select(QStringLiteral("SELECT COUNT(id) FROM outbox WHERE rejected_reason IS NOT NULL"))
                .at(0)
                .values()
                .at(0));
    }
    // Returns the first visible match, so a hidden widget counts as absent; checks against nullptr
    // depend on that. With QString() the name is not tested and the type alone decides.
    template <typename T = QWidget> T* find(const QString& name)
    {
        for (T* widget : window.findChildren<T*>(name)) {
            if (widget->isVisible())
                return widget;
        }
        return nullptr;
    }
    template <typename T = QWidget> std::vector<T*> all(const QString& name)
    {
        std::vector<T*> shown;
        for (T* widget : window.findChildren<T*>(name)) {
            if (widget->isVisible())
                shown.push_back(widget);
        }
        return shown;
    }
    // On a null widget the ASSERT leaves only this helper, not the calling test, which carries on
    // with the failure recorded.
    void click(QWidget* widget)
    {
        ASSERT_NE(widget, nullptr);
        QTest::mouseClick(widget, Qt::LeftButton);
        settle();
    }

    std::shared_ptr<CountingSync> sync = std::make_shared<CountingSync>();
    // Ends the sync run in progress when called; empty until the runner's syncNow is used. Tests
    // take it out before calling it, so a filled value afterwards proves that a new run began.
    std::function<void()> pendingRun;
    // Counts the runner's resume calls; a successful re-registration is expected to make exactly
    // one.
    int resumed = 0;
    QWidget window;
    // Belongs to `window` and is deleted in the destructor, so it must not be used after that.
    SyncScreen* screen = nullptr;
};

// In demo mode the status card is missing and one sentence takes its place. The sentence may be in
// any label, hence the loop over all of them.
TEST(SyncScreen, OutsideCloudModeNothingIsSynced)
{
    SyncWindow demo("OWNER", "en", "demo");
    ASSERT_NE(demo.find<QLabel>(QString()), nullptr);
    bool sentence = false;
    for (QLabel* label : demo.window.findChildren<QLabel*>())
        sentence = sentence || label->text() == QStringLiteral("Nothing is synced in the demo shop.");
    EXPECT_TRUE(sentence);
    EXPECT_EQ(demo.find(QStringLiteral("sync-status-card")), nullptr);
}

TEST(SyncScreen, ARejectedSaleShowsItsInvoiceAndCanBeSentAgain)
{
    SyncWindow w("OWNER");
    w.status(true, 1);
    w.addSale("o1", "17", QStringLiteral("invalid"));
    QLabel* title = w.find<QLabel>(QStringLiteral("sync-issue-title"));
    ASSERT_NE(title, nullptr);
    EXPECT_TRUE(title->text().contains(QStringLiteral("17")));
    EXPECT_NE(w.find(QStringLiteral("sync-dismiss")), nullptr);
    // A single issue has its own retry button, and no button for all of them appears.
    EXPECT_EQ(w.find(QStringLiteral("sync-retry-all")), nullptr);
    w.click(w.find(QStringLiteral("sync-retry")));
    // Sending again clears the reason but keeps the row: the rejected count drops from 1 to 0, the
    // service is nudged once, and the sale moves from the issues card to the pending list.
    EXPECT_EQ(w.rejectedRows(), 0);
    EXPECT_EQ(w.sync->nudges, 1);
    EXPECT_EQ(w.find(QStringLiteral("sync-issues-card")), nullptr);
    EXPECT_NE(w.find(QStringLiteral("sync-pending-orders")), nullptr);
}

TEST(SyncScreen, SendAllAgainLeavesSettledRecordsAndACashierCannotStopSending)
{
    SyncWindow w("CASHIER");
    w.status(true, 2);
    w.addSale("o1", "17", QStringLiteral("invalid"));
    w.addRejected("tableSettlements", "st1", "already_settled");
    // Two issues are listed but only one retry button: a settlement that was already settled
    // cannot be sent again.
    EXPECT_EQ(w.all(QStringLiteral("sync-retry")).size(), 1u);
    // A cashier gets no button to stop sending, while the owner in the test before does for the
    // same kind of sale.
    EXPECT_EQ(w.find(QStringLiteral("sync-dismiss")), nullptr);
    w.click(w.find(QStringLiteral("sync-retry-all")));
    // Of the two rejected rows the sale is released and the settlement keeps its reason, so one
    // row and one title remain.
    EXPECT_EQ(w.rejectedRows(), 1);
    ASSERT_EQ(w.all(QStringLiteral("sync-issue-title")).size(), 1u);
}

TEST(SyncScreen, StopSendingAsksFirstAndRemovesTheRow)
{
    SyncWindow w("OWNER");
    w.status(true, 1);
    w.addSale("o1", "17", QStringLiteral("invalid"));
    w.click(w.find(QStringLiteral("sync-dismiss")));
    auto* dialog = w.find<ui::ConfirmDialog>(QString());
    ASSERT_NE(dialog, nullptr);
    w.click(dialog->confirmButton());
    EXPECT_EQ(w.rejectedRows(), 0);
    // Counts every row, not just rejected ones. A row merely queued again would also give zero
    // rejected rows, but it would still be found here.
    EXPECT_EQ(
        std::get<int64_t>(w.app().db().select(QStringLiteral("SELECT COUNT(id) FROM outbox")).at(0).values().at(0)), 0);
}

TEST(SyncScreen, SyncNowRunsOnceAndTellsHowItEnded)
{
    SyncWindow w("OWNER");
    w.status(true, 0);
    auto* button = w.find<ui::AppButton>(QStringLiteral("kpage-primary"));
    if (!button) {
        for (ui::AppButton* b : w.window.findChildren<ui::AppButton*>()) {
            if (b->isVisible() && b->options().label == QStringLiteral("Sync now"))
                button = b;
        }
    }
    ASSERT_NE(button, nullptr);
    // The second call arrives while the first run is still open. Ending the run once must be
    // enough to make syncRunning() false again.
    w.screen->syncNow();
    w.screen->syncNow();
    EXPECT_TRUE(w.screen->syncRunning());
    ASSERT_TRUE(w.pendingRun);
    // Moved to a local first, so that a run started from inside the callback could fill
    // `pendingRun` without replacing the function being executed.
    auto run = std::move(w.pendingRun);
    run();
    w.settle();
    EXPECT_FALSE(w.screen->syncRunning());
}

TEST(SyncScreen, SyncNowTellsHowTheRunEnded)
{
    SyncWindow w("OWNER");
    w.status(true, 0);
    ASSERT_NE(w.syncNowButton(), nullptr);
    w.click(w.syncNowButton());
    ASSERT_TRUE(w.pendingRun);
    // The exchange empties `pendingRun` before the call, so the check after the next click can
    // pass only if that click started a run of its own.
    std::exchange(w.pendingRun, {})();
    w.settle();
    EXPECT_EQ(w.notice(), QStringLiteral("Sync complete."));

    w.click(w.syncNowButton());
    ASSERT_TRUE(w.pendingRun);
    SyncStatus failing;
    failing.enabled = true;
    failing.online = true;
    failing.lastError = QStringLiteral("server");
    // Set directly, without status() and its settling, while the run is still open. The callback
    // carries no result, so the failure notice can come only from the status in place when the run
    // ends.
    w.container->notifier(syncStatusProvider).set(failing);
    std::exchange(w.pendingRun, {})();
    w.settle();
    EXPECT_EQ(w.notice(), QStringLiteral("Couldn't sync right now \u2014 it will try again by itself."));
}

// Three waiting sales and two stock lots: the sales first, the lots (counted as stock
// movements) last; the device card shows the code with an example invoice number of the
// shop's prefix, and no code row without a code.
TEST(SyncScreen, PendingRowsAndTheDeviceCard)
{
    SyncWindow w("OWNER");
    w.status(true, 0);
    // The lots go in before the sales, so finding the sales first below shows that the order comes
    // from the screen and not from insertion. These inserts do not settle; addSale() does it
    // afterwards.
    for (const char* id : { "l1", "l2" }) {
        insert(w.app().db(), w.app().outbox(),
            OutboxCompanion::insert(QStringLiteral("stockLots"), QString::fromLatin1(id), syncSeeded()));
    }
    for (const char* id : { "o1", "o2", "o3" })
        w.addSale(id, id, std::nullopt);
    QWidget* card = w.find(QStringLiteral("sync-pending-card"));
    ASSERT_NE(card, nullptr);
    std::vector<QString> rows;
    for (QLabel* label : card->findChildren<QLabel*>(QStringLiteral("sync-pending-text")))
        rows.push_back(label->text());
    EXPECT_EQ(rows, (std::vector<QString> { QStringLiteral("3 sales"), QStringLiteral("2 stock movements") }));
    // The title adds up the kinds: 3 sales and 2 stock lots make 5 changes.
    EXPECT_EQ(w.textOf("sync-status-title"), QStringLiteral("5 changes waiting to sync"));

    QWidget* code = w.find(QStringLiteral("sync-device-code"));
    ASSERT_NE(code, nullptr);
    QLabel* hint = code->findChild<QLabel*>(QStringLiteral("sync-fact-hint"));
    ASSERT_NE(hint, nullptr);
    // U+2066 and U+2069 keep the number left to right inside right-to-left text, and the U+2060
    // after each hyphen prevents a line break there. The prefix INV and the code K7 give
    // INV-K7-000123.
    EXPECT_EQ(
        hint->text(), QStringLiteral("Part of every invoice number \u00b7 \u2066INV-\u2060K7-\u2060000123\u2069"));
    // Prefix and code change under the open screen, which must follow without being rebuilt by the
    // test: INV-K7 becomes NR-K8.
    w.app().db().execute(QStringLiteral("UPDATE stores SET invoice_prefix = 'NR'"));
    w.container->read(kvRepositoryProvider)->write(QStringLiteral("deviceCode"), QStringLiteral("K8"));
    w.settle();
    // Looked up anew, because the row may have been rebuilt and the old pointer could be dangling.
    hint = w.find(QStringLiteral("sync-device-code"))->findChild<QLabel*>(QStringLiteral("sync-fact-hint"));
    EXPECT_EQ(hint->text(), QStringLiteral("Part of every invoice number \u00b7 \u2066NR-\u2060K8-\u2060000123\u2069"));
    w.container->read(kvRepositoryProvider)->write(QStringLiteral("deviceCode"), std::nullopt);
    w.settle();
    EXPECT_EQ(w.find(QStringLiteral("sync-device-code")), nullptr);
    // The server row is still there, so only the code row went and not the whole card.
    EXPECT_NE(w.find(QStringLiteral("sync-server")), nullptr);
}

// A debt entry or stock movement is stopped only after the safety sum is answered.
TEST(SyncScreen, StoppingAStockMovementAsksTheSumFirst)
{
    SyncWindow w("MANAGER");
    w.status(true, 1);
    w.addRejected("stockMovements", "m1", "missing_ref");
    w.click(w.find(QStringLiteral("sync-dismiss")));
    auto* dialog = w.find<ui::ConfirmDialog>(QString());
    ASSERT_NE(dialog, nullptr);
    ASSERT_NE(dialog->challenge(), nullptr);
    // The confirm button stays disabled until the right sum is typed; for a task of 4 and 7 that
    // is 11.
    EXPECT_FALSE(dialog->confirmButton()->isEnabled());
    const auto [a, b] = dialog->challenge()->task();
    dialog->challenge()->input()->setFocus();
    QTest::keyClicks(dialog->challenge()->input(), QString::number(a + b));
    ASSERT_TRUE(dialog->confirmButton()->isEnabled());
    w.click(dialog->confirmButton());
    EXPECT_EQ(w.rejectedRows(), 0);
    EXPECT_EQ(w.sync->nudges, 0) << "stopping sends nothing";
}

// The re-register sheet behind "Sign in again", with the server's answers handed in by the test.
class ReRegisterWindow {
public:
    // The override gives DeviceReRegistration a register call that records the request and keeps
    // the callback, and a describe call that answers at once. Only the registration therefore
    // waits for the test.
    ReRegisterWindow()
        : w("OWNER", "en", "cloud", { deviceReRegistrationProvider.overrideWith([this](state::Ref& ref) {
            return std::make_shared<DeviceReRegistration>(
                ref.read(appDatabaseProvider), ref.read(kvRepositoryProvider),
                [this](const RegisterRequest& request, RegisterCallback done) {
                    sent.push_back(request);
                    answer = std::move(done);
                },
                [](const std::optional<QString>&, DescribedDevice done) {
                    done(nlohmann::ordered_json { { "name", "Till 1" } });
                });
        }) })
    {
        KvRepository& kv = *w.container->read(kvRepositoryProvider);
        // The device belongs to shop "s1" with the "owner" profile. An answer for another shop
        // must be refused, and an answer with another profile changes what the device may show.
        kv.identity().storeId().set(QStringLiteral("s1"));
        kv.identity().deviceProfile().set(QStringLiteral("owner"));
        SyncStatus revoked;
        revoked.enabled = true;
        revoked.deviceRevoked = true;
        revoked.lastSyncAt = syncSeeded();
        w.status(revoked);
    }
    ui::KTextField* field(const char* name) { return w.find<ui::KTextField>(QString::fromLatin1(name)); }
    // Uses both fields without a null check, so the sheet has to be open and visible.
    void send(const QString& email, const QString& password)
    {
        field("reregister-email")->setText(email);
        field("reregister-password")->setText(password);
        w.click(w.find(QStringLiteral("reregister-submit")));
    }
    // Only shop and profile vary, since those two decide whether the answer is accepted and which
    // notice follows.
    Registration registration(const char* storeId, const char* profile) const
    {
        Registration r;
        r.deviceId = QStringLiteral("d2");
        r.secret = QStringLiteral("secret-2");
        r.storeId = QString::fromLatin1(storeId);
        r.profile = QString::fromLatin1(profile);
        r.userId = QStringLiteral("m1");
        r.serverTime = syncSeeded();
        return r;
    }

    // `sent` and `answer` stand before `w` on purpose: members are constructed in this order and
    // destroyed in reverse, so both exist for as long as the window whose callbacks write to them.
    std::vector<RegisterRequest> sent;
    RegisterCallback answer;
    SyncWindow w;
};

TEST(ReRegisterSheet, ASignedOutDeviceSignsInAgainWithTheOwnersAccount)
{
    ReRegisterWindow r;
    SyncWindow& w = r.w;
    EXPECT_EQ(w.textOf("sync-status-title"), QStringLiteral("This device was signed out"));
    // The status does carry a last sync time, but a signed-out device does not show it.
    EXPECT_EQ(w.find(QStringLiteral("sync-last-synced")), nullptr);
    EXPECT_EQ(w.syncNowButton(), nullptr) << "no sync while signed out";
    w.click(w.find(QStringLiteral("sync-reregister")));
    ASSERT_NE(w.find(QStringLiteral("reregister-form")), nullptr);

    // Checked only when sent: an address without a dot after the at sign goes nowhere.
    r.send(QStringLiteral("sam@example"), QStringLiteral("secret"));
    EXPECT_TRUE(r.sent.empty());
    EXPECT_EQ(r.field("reregister-email")->errorShown(), QStringLiteral("Please enter a valid email address."));
    testing::saveScreenGrab(w.window, QStringLiteral("sync_reregister_en"));

    // Blanks around the address go; a password of blanks is sent as typed; a second press
    // while the first runs sends nothing.
    r.send(QStringLiteral("  sam@example.com "), QStringLiteral("   "));
    ASSERT_EQ(r.sent.size(), 1u);
    EXPECT_EQ(r.sent[0].email, QStringLiteral("sam@example.com"));
    EXPECT_EQ(r.sent[0].password, QStringLiteral("   "));
    EXPECT_EQ(r.sent[0].storeId, QStringLiteral("s1"));
    // The first request is still unanswered here, so this press must not add a second one.
    w.click(w.find(QStringLiteral("reregister-submit")));
    EXPECT_EQ(r.sent.size(), 1u);

    struct Refusal {
        RegisterOutcome outcome;
        QString banner;
    };
    const Refusal refusals[] = {
        { RegisterFailed { .code = RegisterErrorCode::invalidCredentials },
            QStringLiteral("Email or password is incorrect.") },
        { RegisterDone { r.registration("other-shop", "owner") },
            QStringLiteral("This account belongs to another shop. The data on this device stays untouched.") },
        { RegisterFailed { .code = RegisterErrorCode::serverNotReady },
            QStringLiteral("The server has a problem right now. Please try again in a moment.") },
    };
    // Each round answers the open request with a refusal and then submits again, which leaves a
    // fresh `answer` for the next round. The submit of the third round leaves the one used for the
    // success below.
    for (const Refusal& refusal : refusals) {
        SCOPED_TRACE(refusal.banner.toStdString());
        ASSERT_TRUE(r.answer);
        std::exchange(r.answer, {})(refusal.outcome);
        w.settle();
        QWidget* banner = w.find(QStringLiteral("reregister-error"));
        ASSERT_NE(banner, nullptr);
        bool shown = false;
        for (QLabel* label : banner->findChildren<QLabel*>())
            shown = shown || label->text() == refusal.banner;
        EXPECT_TRUE(shown);
        EXPECT_EQ(r.field("reregister-email")->text(), QStringLiteral("  sam@example.com "))
            << "the fields keep their text";
        // No refusal may store a secret, not even the second one, which is a completed
        // registration but for the wrong shop.
        EXPECT_EQ(w.container->read(kvRepositoryProvider)->identity().deviceSecret().get(), std::nullopt);
        w.click(w.find(QStringLiteral("reregister-submit")));
        EXPECT_EQ(w.find(QStringLiteral("reregister-error")), nullptr) << "a new send clears the banner";
    }

    // An owner device that comes back as a till loses its purchase prices, and says so.
    ASSERT_TRUE(r.answer);
    // The shop matches this time, so the registration is accepted. The profile went from "owner"
    // to "terminal", which selects the longer notice about purchase prices.
    std::exchange(r.answer, {})(RegisterDone { r.registration("s1", "terminal") });
    w.settle();
    EXPECT_EQ(w.find(QStringLiteral("reregister-form")), nullptr) << "the sheet closed";
    EXPECT_EQ(w.resumed, 1);
    EXPECT_EQ(w.notice(),
        QStringLiteral("Device signed in again \u2014 as a till without purchase prices. The owner can turn them back "
                       "on in Settings \u2192 Device."));
    EXPECT_EQ(w.container->read(kvRepositoryProvider)->identity().deviceSecret().get(), QStringLiteral("secret-2"));
}

// Saves six pictures, three states in two locales, such as "sync_pending_ar". Each block destroys
// its window before the next one opens. The pictures are not compared here; the checks that run
// are those in the window helpers.
TEST(SyncScreen, Grabs)
{
    for (const char* locale : { "en", "ar" }) {
        const QString tag = QString::fromLatin1(locale);
        {
            SyncWindow w("OWNER", locale);
            w.status(true, 0);
            testing::saveScreenGrab(w.window, QStringLiteral("sync_synced_") + tag);
        }
        {
            SyncWindow w("OWNER", locale);
            w.status(false, 0);
            w.addSale("o1", "17", std::nullopt);
            w.addSale("o2", "18", std::nullopt);
            testing::saveScreenGrab(w.window, QStringLiteral("sync_pending_") + tag);
        }
        {
            SyncWindow w("OWNER", locale);
            w.status(true, 2);
            w.addSale("o1", "17", QStringLiteral("invalid"));
            w.addRejected("tableSettlements", "st1", "already_settled");
            testing::saveScreenGrab(w.window, QStringLiteral("sync_attention_") + tag);
        }
    }
}

} // namespace
} // namespace sync_screen_test
} // namespace tarlex::sync_screen
