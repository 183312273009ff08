/*
 * Checks the home screen against a database seeded with known sales and debts, so that the counts
 * and sums on its cards can be told in advance. SeededStore fills a temporary database through the
 * same provider container the screen is given; HomeWindow then builds the screen over it, waits
 * for its figures and writes down the routes it asks for. The store has to be made first and
 * outlive the window, since the screen works on the store's container. The tests find the screen's
 * parts by object name, click them or add a sale, and compare texts and routes.
 */
#include "data/db/table_access.h"
#include "data/providers/data_providers.h"
#include "data/repositories/repo_support.h"
#include "features/home/home_screen.h"
#include "l10n/app_locale.h"
#include "l10n/l10n.h"
#include "ui/controls/app_button.h"
#include "ui/controls/money_text.h"
#include "ui/motion.h"
#include "ui/theme_scope.h"
#include "ui/typography.h"

#include "screen_grab.h"
#include "support/event_loop.h"

#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <QApplication>

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace tarlex;
using namespace tarlex::home;

// A store with two sales today, one yesterday and three customers who owe, in a database of
// its own.
struct SeededStore {
    // The container takes its database path from `dir`, so the directory must exist by then. The
    // scheduler drops every task handed to it. The store goes in first, then its member, who is
    // also made the acting one, then the sales and last the customers with their debts.
    SeededStore()
        : container(std::vector<state::Override> { databasePathProvider.overrideWithValue(
                        dir.filePath(QStringLiteral("t.sqlite"))) },
            state::ContainerOptions { .scheduler = [](std::function<void()>) {} })
    {
        AppDatabase& app = *container.read(appDatabaseProvider);
        now = container.read(appClockProvider)->now();
        StoresCompanion store = StoresCompanion::insert(
            QStringLiteral("s1"), QStringLiteral("o1"), QStringLiteral("Corner Shop"), QStringLiteral("IQD"), now);
        store.timezone = QStringLiteral("UTC");
        insert(app.db(), app.stores(), store);
        insert(app.db(), app.members(),
            MembersCompanion::insert(QStringLiteral("m1"), QStringLiteral("s1"), QStringLiteral("  Sara Ahmed"),
                QStringLiteral("OWNER"), now));
        container.read(sessionActorProvider)->set(QStringLiteral("m1"));
        // Today's two receipts come to 15,000 + 2,500 = 17,500. The 99,000 of the day before would
        // show in either figure if it were counted.
        sale("o1", 15000, now);
        sale("o2", 2500, now);
        sale("o0", 99000, now.addDays(-1));
        const auto customers = container.read(customerRepositoryProvider);
        // The debts come to 5,000 + 2,000 = 7,000 IQD and 700 + 300 = 1,000 USD in minor units.
        // Aso owes in both currencies, so four entries belong to three customers, and counting
        // entries would give a wrong number.
        for (const auto& [name, iqd, usd] :
            { std::tuple { "Rawa", 5000, 0 }, std::tuple { "Aso", 2000, 700 }, std::tuple { "Dana", 0, 300 } }) {
            CustomerDraft draft;
            draft.name = QString::fromLatin1(name);
            const QString id = customers->saveCustomer(draft);
            for (const auto& [currency, amount] : { std::pair { "IQD", iqd }, std::pair { "USD", usd } }) {
                // A zero means no debt in that currency and gets no ledger entry: Rawa has none in
                // USD, Dana none in IQD.
                if (amount == 0) {
                    continue;
                }
                LedgerEntryDraft entry;
                entry.amountMinor = amount;
                entry.currencyCode = QString::fromLatin1(currency);
                entry.customerId = id;
                entry.typeKey = QStringLiteral("OPENING");
                customers->addLedgerEntry(entry, Actor::system());
            }
        }
    }

    // Puts a paid order straight into the orders table, its subtotal equal to its total. `at`
    // fills both times of the row and so decides the day the sale falls on. It can also be called
    // while a window is open, to see the screen follow.
    void sale(const char* id, int64_t total, const QDateTime& at)
    {
        AppDatabase& app = *container.read(appDatabaseProvider);
        OrdersCompanion order = OrdersCompanion::insert(QString::fromLatin1(id), QStringLiteral("s1"),
            QString::fromLatin1(id), QStringLiteral("m1"), QStringLiteral("IQD"), at, at);
        order.paymentStatusKey = QStringLiteral("paid");
        order.totalMinor = total;
        order.subtotalMinor = total;
        insert(app.db(), app.orders(), order);
    }

    // Built by hand, not read back, so the store's id, timezone and currency must match the row
    // the constructor inserted. The name keeps its two leading spaces, and the greeting still has
    // to come out as "Hello Sara". `role` changes the session alone; the member's row stays OWNER.
    HomeSession session(const char* role = "OWNER") const
    {
        StoreRow store;
        store.id = QStringLiteral("s1");
        store.name = QStringLiteral("Corner Shop");
        store.timezone = QStringLiteral("UTC");
        store.primaryCurrencyCode = QStringLiteral("IQD");
        return { QStringLiteral("m1"), QStringLiteral("  Sara Ahmed"), QString::fromLatin1(role), store,
            QStringLiteral("offline") };
    }

    // `dir` stands before `container` because members are built in this order and the container's
    // path comes from `dir`. They go in reverse, so the container is gone before the directory is
    // removed.
    QTemporaryDir dir;
    state::ProviderContainer container;
    QDateTime now;
};

// The callbacks given to the screen hold `this`, so a HomeWindow must stay where it was made.
struct HomeWindow {
    HomeWindow(SeededStore& seeded, const char* tag = "en", const char* role = "OWNER")
    {
        const AppLocale locale = AppLocale::fromTag(QString::fromLatin1(tag));
        // Language, theme, direction and reduced motion are set on the window before the screen is
        // made, so that it finds them in place as it builds itself.
        new LocalizationScope(lookupAppLocalizations(locale), &window);
        applyTheme(window, ui::TarlexTheme::forLocale(ui::TarlexSurface::light, locale));
        window.setLayoutDirection(QString::fromLatin1(tag) == u"ar" ? Qt::RightToLeft : Qt::LeftToRight);
        ui::setReduceMotion(window, true);
        screen = new HomeScreen(seeded.container,
            { .session = seeded.session(role),
                .go = [this](const QString& to) { went << to; },
                .push = [this](const QString& to) { pushed << to; },
                .canOpen = [](const QString&) { return true; } },
            &window);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(screen);
        window.resize(1100, 800);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        settle();
    }
    // Waits up to 3 seconds for the figures' widget, then handles what is still queued. Running
    // out of time is not reported here; it shows in the checks that follow.
    void settle()
    {
        tarlex::test::processEventsUntil(
            [this] { return screen->findChild<QWidget*>(QStringLiteral("home-figures")) != nullptr; }, 3000);
        tarlex::test::drainEvents();
    }
    // Null when the screen has no such part, which is how the tests tell that a button or card is
    // left out.
    template <class T> T* find(const char* name) const { return screen->findChild<T*>(QString::fromLatin1(name)); }

    QWidget window;
    HomeScreen* screen = nullptr;
    QStringList went;
    QStringList pushed;
};

TEST(HomeScreen, SeededDashboard)
{
    SeededStore seeded;
    HomeWindow home(seeded);
    EXPECT_EQ(home.screen->greeting(), QStringLiteral("Hello Sara"));
    auto* count = home.find<QLabel>("home-receipts-count");
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->text(), ui::ltrIsolated(QStringLiteral("2"))) << "yesterday's sale is not today's";
    auto* revenue = home.find<QWidget>("home-revenue")->findChild<ui::MoneyText*>();
    ASSERT_NE(revenue, nullptr);
    EXPECT_TRUE(revenue->firstText().contains(QStringLiteral("17,500"))) << revenue->firstText().toStdString();
    EXPECT_EQ(home.find<QWidget>("home-no-sale"), nullptr);

    auto* debts = home.find<HomeStatusCard>("home-debts-card");
    ASSERT_NE(debts, nullptr);
    EXPECT_EQ(debts->tone(), ui::StatusTone::warn);
    EXPECT_EQ(debts->message(), QStringLiteral("3 customers"));
    ASSERT_NE(home.find<ui::MoneyText>("home-debt-IQD"), nullptr);
    EXPECT_TRUE(home.find<ui::MoneyText>("home-debt-IQD")->firstText().contains(QStringLiteral("7,000")));
    ASSERT_NE(home.find<ui::MoneyText>("home-debt-USD"), nullptr);

    QTest::mouseClick(debts, Qt::LeftButton);
    QTest::mouseClick(home.find<QWidget>("home-receipts"), Qt::LeftButton);
    QTest::mouseClick(home.find<QWidget>("home-new-sale"), Qt::LeftButton);
    EXPECT_EQ(home.went,
        (QStringList { QStringLiteral("/customers?filter=debt"), QStringLiteral("/orders"), QStringLiteral("/pos") }));

    // A new sale today shows at once.
    seeded.sale("o3", 500, seeded.now);
    // The label is looked up afresh on each turn, since a refresh may build the cards anew and
    // leave an earlier pointer stale.
    tarlex::test::processEventsUntil([&] {
        auto* label = home.find<QLabel>("home-receipts-count");
        return label && label->text() == ui::ltrIsolated(QStringLiteral("3"));
    });
    EXPECT_EQ(home.find<QLabel>("home-receipts-count")->text(), ui::ltrIsolated(QStringLiteral("3")));
}

TEST(HomeScreen, WhatARoleSeesAndTheCardLayout)
{
    SeededStore seeded;
    {
        SCOPED_TRACE("a role without checkout has no new-sale button");
        HomeWindow home(seeded, "en", "MANAGER_WITHOUT_CHECKOUT");
        EXPECT_EQ(home.find<QWidget>("home-new-sale"), nullptr);
        EXPECT_EQ(home.screen->greeting(), QStringLiteral("Hello Sara"));
    }
    {
        SCOPED_TRACE("without shifts the cards stay one under the other, whatever the width");
        HomeWindow home(seeded);
        EXPECT_NE(home.find<QWidget>("home-cards-column"), nullptr);
        EXPECT_EQ(home.find<QWidget>("home-shift-card"), nullptr);
    }
}

TEST(HomeScreen, GrabsInArabicAndEnglish)
{
    SeededStore seeded;
    // Both languages share one store, with a window for each. Only the saving of the picture is
    // checked, not how it looks.
    for (const char* tag : { "ar", "en" }) {
        SCOPED_TRACE(tag);
        HomeWindow home(seeded, tag);
        EXPECT_FALSE(
            tarlex::testing::saveScreenGrab(home.window, QStringLiteral("home_%1").arg(QString::fromLatin1(tag)))
                .isEmpty());
    }
}

} // namespace
