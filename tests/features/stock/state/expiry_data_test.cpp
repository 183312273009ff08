/*
 * Checks how the store's local day sorts stock lots into expired, this week, this month and later.
 * The lots are booked through the repositories, then grouped by calling the state functions
 * directly with a fixed day, and after that read again through the providers, where the day comes
 * from the test clock and the store's zone. Moving the day therefore takes a zone written to the
 * store and a clock step that invalidates the clock provider. The lot providers deliver later, so
 * the tests listen to them and poll. Quantities are thousandths: 1000 is one piece.
 */
#include "../stock_window.h"

#include "app_state/timer/store_day.h"
#include "core/format/datetime.h"
#include "data/providers/stock_repository_provider.h"
#include "features/home/state/home_providers.h"
#include "features/stock/state/expiry_articles.h"
#include "features/stock/state/expiry_data.h"
#include "l10n/gen/app_localizations.h"
#include "l10n/l10n.h"

#include <gtest/gtest.h>

namespace tarlex::stock {
namespace expiry_data_test {
namespace {

using stock_window::StockWindow;

QDateTime utc(int day, int hour, int minute)
{
    return QDateTime(QDate(2026, 3, day), QTime(hour, minute), Qt::UTC);
}

// The clock at `at`; the store day is recomputed when the clock provider is.
QString dayAt(StockWindow& w, const QDateTime& at)
{
    w.m_wall.set(at);
    // The clock must be set first: the recomputed day reads whatever time it holds, and without
    // the invalidation a day already read could come back unchanged.
    w.container->invalidate(appClockProvider);
    return w.container->read(app_state::storeDayProvider);
}

TEST(StoreDay, FollowsTheStoreZoneAroundLocalMidnight)
{
    StockWindow w;
    struct Case {
        const char* zone;
        QDateTime at;
        const char* day;
    };
    // Each real zone is tried one minute before its midnight and at it. Berlin is one hour ahead
    // in early March, so 23:00 UTC is 00:00 on the 8th. For the unreadable zone, 21:30 UTC is
    // 00:30 on the 8th in Baghdad but still the 7th in UTC, so the case tells those two fallbacks
    // apart.
    const Case cases[] = {
        // Baghdad is three hours ahead of UTC: 20:59 UTC is still the 7th, 21:00 the 8th.
        { "Asia/Baghdad", utc(7, 20, 59), "2026-03-07" },
        { "Asia/Baghdad", utc(7, 21, 0), "2026-03-08" },
        { "Europe/Berlin", utc(7, 22, 59), "2026-03-07" },
        { "Europe/Berlin", utc(7, 23, 0), "2026-03-08" },
        // An unreadable zone counts as Baghdad.
        { "Mars/Olympus", utc(7, 21, 30), "2026-03-08" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zone);
        w.setZone(QString::fromLatin1(c.zone));
        EXPECT_EQ(dayAt(w, c.at), QLatin1String(c.day));
        // The direct function is asked after the provider has been recomputed, and both must name
        // the same day.
        EXPECT_EQ(app_state::storeToday(*w.container), QLatin1String(c.day));
    }
}

TEST(ExpiryData, BucketsCountsOrderAndSkippedLots)
{
    StockWindow w("OWNER", "en", [](AppDatabase& app) {
        for (const char* id : { "p-a", "p-b", "p-c", "p-d", "p-e", "p-f", "p-g", "p-gone" })
            stock_window::addStockProduct(app, QString::fromLatin1(id));
    });
    const QString day = QStringLiteral("2026-03-07");
    CatalogRepository& c = w.catalog();
    StockRepository& stock = w.stock();
    const std::optional<QString> none;
    stock.receiveStock(1000, QStringLiteral("2026-03-07"), none, none, QStringLiteral("p-a"), none); // today: week
    stock.receiveStock(2000, QStringLiteral("2026-03-06"), none, none, QStringLiteral("p-b"), none); // expired
    stock.receiveStock(1000, QStringLiteral("2026-03-15"), none, none, QStringLiteral("p-c"), none); // 8 days: month
    stock.receiveStock(1000, QStringLiteral("2026-04-07"), none, none, QStringLiteral("p-d"), none); // 31: soon
    stock.receiveStock(1000, QStringLiteral("2026-06-06"), none, none, QStringLiteral("p-e"), none); // 91: ok
    stock.receiveStock(1000, QStringLiteral("2026-03-01"), none, none, QStringLiteral("p-f"), none); // expired
    stock.receiveStock(1000, QStringLiteral("2026-03-08"), none, none, QStringLiteral("p-f"), none); // tomorrow
    // Expired on the 6th, this lot would raise expiredCount to 3 if deleted products were not left
    // out. The product is deleted only after the booking, so its lot stays in the table.
    stock.receiveStock(1000, QStringLiteral("2026-03-06"), none, none, QStringLiteral("p-gone"), none);
    c.softDeleteProduct(QStringLiteral("p-gone"));
    stock.adjustStock(3000, none, QStringLiteral("p-g"), QStringLiteral("PURCHASE"), none); // undated only

    // A second repository over the same database reads the lots at once, with no provider to wait
    // for.
    StockRepository lots(w.app());
    const ExpiryData data = expiryDataOf(w.app().db(), lots.lotsByProduct(), day, std::nullopt);
    std::vector<std::pair<QString, QString>> rows;
    // p-g, with undated stock only, adds no row, so the rows all have a date to read.
    for (const ExpiryRow& row : data.rows)
        rows.emplace_back(row.product.id, *row.entry.lot.expiryDate);
    // Rows are ordered by expiry day across products, not by product or booking: p-f has two rows,
    // with p-b and p-a between them.
    EXPECT_EQ(rows,
        (std::vector<std::pair<QString, QString>> {
            { "p-f", "2026-03-01" },
            { "p-b", "2026-03-06" },
            { "p-a", "2026-03-07" },
            { "p-f", "2026-03-08" },
            { "p-c", "2026-03-15" },
            { "p-d", "2026-04-07" },
            { "p-e", "2026-06-06" },
        }));
    // A lot expires the day after its date: the 1st and the 6th are past, while the 7th still
    // counts as today.
    EXPECT_EQ(data.expiredCount, 2);
    EXPECT_EQ(data.weekCount, 2); // today and tomorrow
    // Only p-c, 8 days ahead, is in the month. p-d at 31 days and p-e at 91 have rows but are in
    // none of the three counts.
    EXPECT_EQ(data.monthCount, 1);
    for (const ExpiryRow& row : data.rows) {
        EXPECT_EQ(row.currencyCode, u"IQD"); // no cost, no store currency given
        EXPECT_EQ(row.unitKey, u"piece");
    }
    EXPECT_EQ(
        expiryDataOf(w.app().db(), lots.lotsByProduct(), day, QStringLiteral("EUR")).rows.front().currencyCode, u"EUR");
    EXPECT_EQ(expiryDataOf(w.app().db(), {}, day, std::nullopt), ExpiryData {});

    // Through the providers: the same rows once the lots have loaded, and the dashboard's
    // counts on the same store day.
    w.m_wall.set(utc(7, 9, 0));
    auto data1 = w.container->listen(expiryDataProvider, [](auto, auto) {});
    // ASSERT, not EXPECT, because the next line dereferences the value, which is absent until the
    // lots have loaded.
    ASSERT_TRUE(test::processEventsUntil([&] { return w.container->read(expiryDataProvider).hasValue(); }));
    EXPECT_EQ(w.container->read(expiryDataProvider).value()->rows.size(), 7u);
    // The dashboard counts products, soft-deleted ones among them.
    auto counts = w.container->listen(home::expiryCountsProvider, [](auto, auto) {});
    ASSERT_TRUE(test::processEventsUntil([&] { return w.container->read(home::expiryCountsProvider).expired > 0; }));
    // A product counts once, by its earliest lot: p-b, p-f and p-gone are expired, and p-a alone
    // is in the second number. p-f's lot for tomorrow adds nothing, and p-c at 8 days is too far
    // ahead.
    EXPECT_EQ(w.container->read(home::expiryCountsProvider), (home::ExpiryCounts { 3, 1 }));

    // After local midnight the lot of today has expired, on the screen and the dashboard alike.
    w.setZone(QStringLiteral("Asia/Baghdad"));
    // 21:00 UTC is 00:00 on the 8th in Baghdad. The returned day is not needed here, only the
    // clock step.
    dayAt(w, utc(7, 21, 0));
    ASSERT_TRUE(test::processEventsUntil([&] {
        const auto value = w.container->read(expiryDataProvider);
        return value.hasValue() && value.value()->expiredCount == 3;
    }));
    // p-c's lot of the 15th is now 7 days ahead instead of 8 and moves from the month into the
    // week, while p-a's has left the week as expired.
    EXPECT_EQ(w.container->read(expiryDataProvider).value()->weekCount, 2); // tomorrow's lot and p-c's
    // The dashboard's counts come from a worker of their own.
    EXPECT_TRUE(test::processEventsUntil([&] {
        return w.container->read(home::expiryCountsProvider) == home::ExpiryCounts { 4, 1 };
    }));
    // p-a has joined the expired products and p-c has taken its place in the second number. The
    // wait above does not end the test on a timeout, so this comparison still runs and reports
    // both sides.
    EXPECT_EQ(w.container->read(home::expiryCountsProvider), (home::ExpiryCounts { 4, 1 }));
}

TEST(ExpiryArticles, SetsByBadgeOnTheStoreDay)
{
    struct Seed {
        const char* id;
        std::vector<const char*> days; // one lot of 1 piece each; none: undated stock only
    };
    // The days sit on both sides of each limit, counted from the 7th: -1, 0, 7, 8, 30 and 31.
    // x-mix has an expired lot and one for tomorrow, to show which of the two decides.
    const std::vector<Seed> seeds {
        { "x-exp", { "2026-03-06" } },
        { "x-0", { "2026-03-07" } },
        { "x-7", { "2026-03-14" } },
        { "x-8", { "2026-03-15" } },
        { "x-30", { "2026-04-06" } },
        { "x-31", { "2026-04-07" } },
        { "x-mix", { "2026-03-01", "2026-03-08" } },
        { "x-undated", {} },
        { "x-empty", { "2026-03-02" } },
    };
    StockWindow w("OWNER", "en", [&](AppDatabase& app) {
        for (const Seed& seed : seeds)
            stock_window::addStockProduct(app, QString::fromLatin1(seed.id));
    });
    const std::optional<QString> none;
    for (const Seed& seed : seeds) {
        const QString id = QString::fromLatin1(seed.id);
        if (seed.days.empty())
            w.stock().adjustStock(1000, none, id, QStringLiteral("PURCHASE"), none);
        for (const char* day : seed.days)
            w.stock().receiveStock(1000, QString::fromLatin1(day), none, none, id, none);
        // Each product is booked a second after the one before, and the last step puts the
        // write-off below later than x-empty's receipt.
        w.m_wall.advance(std::chrono::seconds(1));
    }
    // A lot written off entirely marks nothing.
    w.stock().writeOffLot(w.lots(QStringLiteral("x-empty")).front().id, 1000, none);

    // Keeps the order given, so the comparisons below check the order of the ids as well as their
    // presence.
    const auto ids = [](std::initializer_list<const char*> list) {
        std::vector<QString> out;
        for (const char* id : list)
            out.push_back(QString::fromLatin1(id));
        return out;
    };
    StockRepository lots(w.app());
    const ExpiryArticles articles = stock::expiryArticlesOf(lots.lotsByProduct(), QStringLiteral("2026-03-07"));
    // A product is in one set only: x-mix is expired and missing from the week, although its other
    // lot has 1 day left.
    EXPECT_EQ(articles.expired, ids({ "x-exp", "x-mix" }));
    EXPECT_EQ(articles.week, ids({ "x-0", "x-7" }));
    // Inside a set the order is that of the ids as text, not of the days, so x-30 comes before
    // x-8. x-31, x-undated and x-empty are in no set.
    EXPECT_EQ(articles.month, ids({ "x-30", "x-8" }));
    EXPECT_EQ(articles.soon(), ids({ "x-0", "x-7", "x-30", "x-8" })); // the week ones first
    EXPECT_EQ(expiryArticlesOf({}, QStringLiteral("2026-03-07")), ExpiryArticles {});

    // Through the provider, on the store day: after local midnight today's lot has expired.
    w.setZone(QStringLiteral("Asia/Baghdad"));
    dayAt(w, utc(7, 9, 0));
    auto listening = w.container->listen(expiryArticlesProvider, [](auto, auto) {});
    // 09:00 UTC is noon on the 7th in Baghdad, so the provider has to reach the very sets computed
    // directly above.
    ASSERT_TRUE(test::processEventsUntil([&] { return w.container->read(expiryArticlesProvider) == articles; }));
    dayAt(w, utc(7, 21, 0));
    ASSERT_TRUE(
        test::processEventsUntil([&] { return w.container->read(expiryArticlesProvider).expired.size() == 3; }));
    const ExpiryArticles after = w.container->read(expiryArticlesProvider);
    EXPECT_EQ(after.expired, ids({ "x-0", "x-exp", "x-mix" }));
    EXPECT_EQ(after.week, ids({ "x-7", "x-8" })); // 6 and 7 days now
    // x-31 is 30 days away now and enters the month, as x-8 leaves it for the week.
    EXPECT_EQ(after.month, ids({ "x-30", "x-31" }));
}

// The expiry destination shows once any lot holds stock, dated or not; a lot written off
// entirely no longer counts.
TEST(ExpiryArticles, AnyLotWithStockCountsAsDatedStock)
{
    {
        StockWindow w("OWNER", "en", [&](AppDatabase& app) {
            stock_window::addStockProduct(app, QStringLiteral("p-undated"));
            // The lot gets a remaining quantity but no expiry date, and is written straight to the
            // table instead of being booked.
            StockLotsCompanion lot = StockLotsCompanion::insert(QStringLiteral("lot-undated"),
                QStringLiteral("p-undated"), store_settings::settings_window::seededAt());
            lot.qtyRemainingMilli = 1000;
            insert(app.db(), app.stockLots(), lot);
        });
        auto listening = w.container->listen(home::hasDatedStockProvider, [](auto, auto) {});
        EXPECT_TRUE(test::processEventsUntil([&] { return w.container->read(home::hasDatedStockProvider); }));
    }
    StockWindow w("OWNER", "en", [&](AppDatabase& app) { stock_window::addStockProduct(app, QStringLiteral("p")); });
    auto listening = w.container->listen(home::hasDatedStockProvider, [](auto, auto) {});
    const std::optional<QString> none;
    w.stock().receiveStock(1000, QStringLiteral("2026-05-01"), none, none, QStringLiteral("p"), none);
    // Waiting for true first gives the last check its meaning: a provider that had not loaded yet
    // could read false and pass it without the write-off.
    ASSERT_TRUE(test::processEventsUntil([&] { return w.container->read(home::hasDatedStockProvider); }));
    w.m_wall.advance(std::chrono::seconds(1));
    w.stock().writeOffLot(w.lots(QStringLiteral("p")).front().id, 1000, none);
    EXPECT_TRUE(test::processEventsUntil([&] { return !w.container->read(home::hasDatedStockProvider); }));
}

TEST(ExpiryData, DaysText)
{
    const AppLocalizations en = lookupAppLocalizations(AppLocale::fromTag(QStringLiteral("en")));
    EXPECT_EQ(expiryDaysText(en, 0), u"expires today");
    // A day already past gets no wording of its own here: a negative number reads like 0.
    EXPECT_EQ(expiryDaysText(en, -2), u"expires today");
    EXPECT_EQ(expiryDaysText(en, 1), u"one day left");
    EXPECT_EQ(expiryDaysText(en, 5), u"5 days left");
}

} // namespace
} // namespace expiry_data_test
} // namespace tarlex::stock
