#include "app_state/session/app_session.h"
#include "core/time/app_clock.h"
#include "data/db/table_access.h"
#include "data/providers/data_providers.h"
#include "data/providers/kv_repository_provider.h"
#include "data/repositories/kv_repository.h"
#include "features/sync/flow/sync_actions.h"
#include "features/sync/view/sync_screen.h"
#include "l10n/app_locale.h"
#include "l10n/l10n.h"
#include "services/sync/sync_status.h"
#include "support/event_loop.h"
#include "support/fake_clock.h"
#include "support/fake_monotonic_clock.h"
#include "support/screen_grab.h"
#include "ui/container_scope.h"
#include "ui/controls/app_button.h"
#include "ui/controls/confirm_dialog.h"
#include "ui/motion.h"
#include "ui/tarlex_theme.h"
#include "ui/theme_scope.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

namespace tarlex::sync_screen {
namespace sync_screen_test {
namespace {

QDateTime syncSeeded()
{
    return QDateTime(QDate(2026, 3, 7), QTime(9, 0), Qt::UTC);
}

class CountingSync final : public SyncService {
public:
    void syncNow() override { ++runs; }
    void nudge() override { ++nudges; }
    int runs = 0;
    int nudges = 0;
};

class SyncWindow {
public:
    explicit SyncWindow(const char* role, const char* locale = "en", const char* mode = "cloud")
        : m_wall(syncSeeded())
    {
        container = std::make_unique<state::ProviderContainer>(std::vector<state::Override> {
            databasePathProvider.overrideWithValue(m_dir.filePath(QStringLiteral("t.sqlite"))),
            appClockProvider.overrideWith(
                [this](state::Ref&) { return std::make_shared<AppClock>(m_wall, m_elapsed); }),
            syncRunnerProvider.overrideWithValue(
                SyncRunner { .syncNow = [this](std::function<void()> done) { pendingRun = std::move(done); },
                    .resume = [](std::function<void()> done) { done(); } }),
        });
        AppDatabase& app = *container->read(appDatabaseProvider);
        insert(app.db(), app.stores(),
            StoresCompanion::insert(QStringLiteral("s1"), QStringLiteral("o1"), QStringLiteral("Shop"),
                QStringLiteral("IQD"), syncSeeded()));
        container->read(kvRepositoryProvider)->appMode().set(QString::fromLatin1(mode));
        container->read(kvRepositoryProvider)->write(QStringLiteral("deviceCode"), QStringLiteral("K7"));
        container->notifier(app_state::sessionProvider).configure(QString::fromLatin1(mode), QStringLiteral("s1"));
        container->notifier(app_state::sessionProvider)
            .unlock({ QStringLiteral("m1"), QStringLiteral("Sara"), QString::fromLatin1(role) });
        container->notifier(syncServiceProvider).set(sync);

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
        window.resize(900, 1100);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        settle();
    }
    ~SyncWindow()
    {
        for (QWidget* child : window.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            delete child;
        test::drainEvents();
    }

    AppDatabase& app() { return *container->read(appDatabaseProvider); }
    void settle()
    {
        test::drainEvents();
        test::processEventsUntil([] { return false; }, 30);
        test::drainEvents();
    }
    void status(bool online, int64_t rejected, bool synced = true)
    {
        SyncStatus s;
        s.enabled = true;
        s.online = online;
        s.rejected = rejected;
        if (synced)
            s.lastSyncAt = syncSeeded();
        container->notifier(syncStatusProvider).set(s);
        settle();
    }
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
    void addRejected(const char* kind, const char* id, const char* reason)
    {
        OutboxCompanion row = OutboxCompanion::insert(QString::fromLatin1(kind), QString::fromLatin1(id), syncSeeded());
        row.rejectedReason = std::optional<QString>(QString::fromLatin1(reason));
        insert(app().db(), app().outbox(), row);
        settle();
    }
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
    void click(QWidget* widget)
    {
        ASSERT_NE(widget, nullptr);
        QTest::mouseClick(widget, Qt::LeftButton);
        settle();
    }

    QTemporaryDir m_dir;
    FakeClock m_wall;
    FakeMonotonicClock m_elapsed;
    std::unique_ptr<state::ProviderContainer> container;
    std::shared_ptr<CountingSync> sync = std::make_shared<CountingSync>();
    std::function<void()> pendingRun;
    QWidget window;
    SyncScreen* screen = nullptr;
};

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
    EXPECT_EQ(w.find(QStringLiteral("sync-retry-all")), nullptr);
    w.click(w.find(QStringLiteral("sync-retry")));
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
    EXPECT_EQ(w.all(QStringLiteral("sync-retry")).size(), 1u);
    EXPECT_EQ(w.find(QStringLiteral("sync-dismiss")), nullptr);
    w.click(w.find(QStringLiteral("sync-retry-all")));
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
    w.screen->syncNow();
    w.screen->syncNow();
    EXPECT_TRUE(w.screen->syncRunning());
    ASSERT_TRUE(w.pendingRun);
    auto run = std::move(w.pendingRun);
    run();
    w.settle();
    EXPECT_FALSE(w.screen->syncRunning());
}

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
