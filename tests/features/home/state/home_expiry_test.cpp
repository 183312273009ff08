#include "app_state/timer/app_timer.h"
#include "app_state/timer/store_day_tick.h"
#include "data/providers/stock_lot_providers.h"
#include "data/providers/stock_repository_provider.h"
#include "data/repositories/stock_repository.h"
#include "features/home/state/home_providers.h"
#include "features/stock/stock_window.h"
#include "support/fake_timers.h"

#include <gtest/gtest.h>

namespace home_expiry_test {

namespace {

using namespace tarlex;
using tarlex::stock::stock_window::addStockProduct;
using tarlex::store_settings::settings_window::SettingsWindow;

bool countsBecome(SettingsWindow& w, home::ExpiryCounts counts)
{
    return test::processEventsUntil([&] { return w.container->read(home::expiryCountsProvider) == counts; });
}

// A dashboard left open over the store's midnight: the program's one day tick alone moves the
// counts to the new day, for nothing else changes then. Lots received and written off move
// them as they are written.
TEST(HomeExpiryCounts, FollowTheStoresDayAndLotWrites)
{
    auto timers = std::make_shared<test::FakeTimerFactory>();
    SettingsWindow w("OWNER", "en", "offline",
        [](AppDatabase& app) {
            for (const char* id : { "p-today", "p-week", "p-eight", "p-old", "p-new" })
                addStockProduct(app, QString::fromLatin1(id));
            app.db().execute(QStringLiteral("UPDATE \"stores\" SET \"timezone\" = 'Asia/Baghdad'"));
        },
        { app_state::timerFactoryProvider.overrideWithValue(std::shared_ptr<app_state::TimerFactory>(timers)) });
    // Midnight in Baghdad is 21:00 UTC: until then it is the 7th.
    const QDateTime midnight(QDate(2026, 3, 7), QTime(21, 0), Qt::UTC);
    w.m_wall.set(midnight.addSecs(-3600));
    w.container->invalidate(appClockProvider);
    StockRepository& stock = *w.container->read(stockRepositoryProvider);
    const std::optional<QString> none;
    stock.receiveStock(1000, QStringLiteral("2026-03-07"), none, none, QStringLiteral("p-today"), none);
    stock.receiveStock(1000, QStringLiteral("2026-03-14"), none, none, QStringLiteral("p-week"), none);
    stock.receiveStock(1000, QStringLiteral("2026-03-15"), none, none, QStringLiteral("p-eight"), none);
    stock.receiveStock(1000, QStringLiteral("2026-03-01"), none, none, QStringLiteral("p-old"), none);

    state::Subscription tick = w.container->listen(app_state::storeDayTickProvider, [](const bool*, const bool&) {});
    state::Subscription counts = w.container->listen(home::expiryCountsProvider, [](auto, auto) {});
    // On the 7th: the old lot has expired; today's lot and the one in 7 days are within the week.
    ASSERT_TRUE(countsBecome(w, { 1, 2 })) << w.container->read(home::expiryCountsProvider).expired;

    // The last second of the day passes; until the tick fires nothing knows.
    w.m_wall.set(midnight.addSecs(-1));
    timers->advance(std::chrono::minutes(59));
    w.settle();
    EXPECT_EQ(w.container->read(home::expiryCountsProvider), (home::ExpiryCounts { 1, 2 }));

    // On the 8th: yesterday's lot has expired, and the lot 8 days off is 7 days off.
    w.m_wall.set(midnight.addSecs(2));
    timers->advance(std::chrono::seconds(65));
    EXPECT_TRUE(countsBecome(w, { 2, 2 }));

    stock.receiveStock(1000, QStringLiteral("2026-03-09"), none, none, QStringLiteral("p-new"), none);
    EXPECT_TRUE(countsBecome(w, { 2, 3 })) << "a lot received for tomorrow";
    w.m_wall.advance(std::chrono::seconds(1));
    const std::vector<StockLotRow> old = selectRows(w.app().db(), w.app().stockLots(),
        QStringLiteral("WHERE \"product_id\" = ?"), { SqlValue(QStringLiteral("p-old")) });
    ASSERT_EQ(old.size(), 1u);
    stock.writeOffLot(old.front().id, 1000, none);
    EXPECT_TRUE(countsBecome(w, { 1, 3 })) << "the expired lot written off whole";
    EXPECT_EQ(w.container->read(home::expiryCountsProvider),
        home::expiryCountsOf(*loadedLots(w.container->read(productLotsProvider)), QStringLiteral("2026-03-08")))
        << "the worker's counts are those of the lots on the day";
}

} // namespace

} // namespace home_expiry_test
