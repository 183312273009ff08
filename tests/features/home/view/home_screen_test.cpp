/*
 * Shows the home page over a seeded store and checks its figures, cards, rows and navigation.
 * SeededStore builds the database and the provider container and adds sales, debts and, on
 * request, stock; HomeWindow puts a HomeScreen on that container and records the paths it asks to
 * open. Late answers come through the event loop, so the tests pump events until a named widget
 * appears and then read it. Data wanted at the first read is written before the window is built,
 * while later writes test that the page follows. The store is declared before the window, because
 * the page works on the store's container until it is destroyed.
 */
#include "app_state/session/app_session.h"
#include "core/format/datetime.h"
#include "data/db/table_access.h"
#include "data/providers/customer_repository_provider.h"
#include "data/providers/data_providers.h"
#include "data/providers/kv_repository_provider.h"
#include "data/repositories/kv_repository.h"
#include "data/repositories/repo_support.h"
#include "data/repositories/setup_authority.h"
#include "features/home/view/home_screen.h"
#include "features/home/view/home_status_card.h"
#include "features/reports/face/revenue_cards.h"
#include "features/reports/state/report_providers.h"
#include "l10n/app_locale.h"
#include "l10n/gen/app_localizations.h"
#include "l10n/l10n.h"
#include "l10n/locale_rules.h"
#include "services/sync/sync_status.h"
#include "ui/controls/app_button.h"
#include "ui/controls/ltr_text.h"
#include "ui/controls/money_text.h"
#include "ui/controls/note_box.h"
#include "ui/motion.h"
#include "ui/theme_scope.h"
#include "ui/typography.h"

#include "../../routed_screens.h"
#include "support/drawn_text.h"
#include "support/event_loop.h"
#include "support/screen_grab.h"
#include "support/seeded_store.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTest>
#include <QTextLayout>
#include <QVBoxLayout>

#include <QApplication>

#include <gtest/gtest.h>

#include <memory>

namespace home_screen_test {

namespace {

using namespace tarlex;
using namespace tarlex::home;

// The seeded store as the home sees it: a supermarket on UTC whose only member is its owner
// "Sara Ahmed", with two sales today, one yesterday and three customers who owe.
void seedHome(AppDatabase& app)
{
    // The store row "s1" is already there, so it is updated, while the member is a new row. The
    // UTC zone fixes where a day begins, which decides what counts as today's sales and as an
    // expired lot.
    StoresCompanion store;
    store.name = QStringLiteral("Corner Shop");
    store.businessTypeKey = QStringLiteral("SUPERMARKET");
    store.timezone = QStringLiteral("UTC");
    update(app.db(), app.stores(), store, QStringLiteral("\"id\" = ?"), { QStringLiteral("s1") });
    insert(app.db(), app.members(),
        MembersCompanion::insert(QStringLiteral("m1"), QStringLiteral("s1"), QStringLiteral("  Sara Ahmed"),
            QStringLiteral("OWNER"), tarlex::testing::seededStoreTime()));
}

// Data and container of one test. The container gets a scheduler that drops the functions handed
// to it, and the constructor body writes its rows only after the members below are initialised, so
// it can use the container and the clock.
struct SeededStore {
    // `extra` overrides providers of the program's composition.
    explicit SeededStore(std::vector<state::Override> extra = {})
        : shop { nullptr, "offline", seedHome, std::move(extra),
            state::ContainerOptions { .scheduler = [](std::function<void()>) {} } }
    {
        // The acting member is set before the customers and their debts are written through the
        // repository. The sales go straight into the tables and name their member themselves.
        container.read(sessionActorProvider)->set(QStringLiteral("m1"));
        // Today adds up to 15000 + 2500 = 17500 over two receipts. Yesterday's 99000 is larger
        // than that on purpose: counted by mistake it would show in today's revenue, and it makes
        // yesterday the best day of the week.
        sale("o1", 15000, now);
        sale("o2", 2500, now);
        sale("o0", 99000, now.addDays(-1));
        const auto customers = container.read(customerRepositoryProvider);
        // The debts come to 5000 + 2000 = 7000 in IQD and 700 + 300 = 1000 minor units in USD. The
        // second customer owes in both currencies, so the debt card must count people and not
        // entries: 3, not 4.
        for (const auto& [name, iqd, usd] :
            { std::tuple { "Rawa", 5000, 0 }, std::tuple { "Aso", 2000, 700 }, std::tuple { "Dana", 0, 300 } }) {
            CustomerDraft draft;
            draft.name = QString::fromLatin1(name);
            const QString id = customers->saveCustomer(draft);
            for (const auto& [currency, amount] : { std::pair { "IQD", iqd }, std::pair { "USD", usd } }) {
                // A customer gets no entry in a currency with no debt, so the first one has no USD
                // entry and the last one no IQD entry.
                if (amount == 0) {
                    continue;
                }
                LedgerEntryDraft entry;
                entry.amountMinor = amount;
                entry.currencyCode = QString::fromLatin1(currency);
                entry.customerId = id;
                entry.typeKey = QStringLiteral("OPENING");
                customers->addLedgerEntry(entry, SetupAuthority::actor());
            }
        }
    }

    // Writes one paid order directly into the table, with the same time in both of its time
    // fields. The id also serves as the next argument of the insert, so it has to be new for each
    // sale.
    void sale(const char* id, int64_t total, const QDateTime& at)
    {
        AppDatabase& app = *container.read(appDatabaseProvider);
        OrdersCompanion order = OrdersCompanion::insert(QString::fromLatin1(id), QStringLiteral("s1"),
            QString::fromLatin1(id), QStringLiteral("m1"), QStringLiteral("IQD"), at, at);
        order.paymentStatusKey = QStringLiteral("paid");
        // Total and subtotal are equal, so the order carries no discount.
        order.totalMinor = total;
        order.subtotalMinor = total;
        insert(app.db(), app.orders(), order);
    }

    // Seven tracked products below their minimum (stock from 0 to 3 pieces and half a
    // kilogram), one exactly at it, and lots that expired or expire within the week.
    void seedStock()
    {
        // Quantities are in thousandths of the unit: 500 of a "kg" product is half a kilogram,
        // 3000 of a "piece" product is three pieces.
        AppDatabase& app = *container.read(appDatabaseProvider);
        const auto product = [&](const char* id, const char* name, int64_t stockMilli, int64_t minMilli,
                                 const char* unit = "piece") {
            ProductsCompanion row = ProductsCompanion::insert(QString::fromLatin1(id), QStringLiteral("s1"), now, now);
            row.nameI18n = I18nMap { { QStringLiteral("en"), QString::fromLatin1(name) } };
            row.stockQtyMilli = stockMilli;
            row.minStockMilli = minMilli;
            row.stockTracked = true;
            row.unitKey = QString::fromLatin1(unit);
            insert(app.db(), app.products(), row);
        };
        // This product has a minimum of 2000 where the others have 5000, which separates two ways
        // of ordering. By amount its 500 comes before the 1000 of p4; by share of the minimum its
        // 25% would come after the 20% of p4.
        product("p1", "Sugar", 500, 2000, "kg");
        product("p2", "Tea", 0, 5000);
        product("p3", "Rice", 3000, 5000);
        product("p4", "Salt", 1000, 5000);
        product("p5", "Oil", 2000, 5000);
        product("p6", "Flour", 4000, 5000);
        product("p7", "Beans", 4500, 5000);
        // Stock equal to the minimum is the edge case: 5000 against 5000 must not be listed for
        // reordering.
        product("p8", "Lentils", 5000, 5000);
        // Expiry days are counted from the store's own day and not from the machine's, so the
        // offsets keep their meaning wherever the test runs.
        const QString today = storeDayKey(now, QStringLiteral("UTC"));
        const auto day
            = [&](int offset) { return QDate::fromString(today, Qt::ISODate).addDays(offset).toString(Qt::ISODate); };
        const auto lot = [&](const char* id, const char* productId, const QString& expiry, int64_t milli) {
            StockLotsCompanion row
                = StockLotsCompanion::insert(QString::fromLatin1(id), QString::fromLatin1(productId), now);
            row.expiryDate = std::optional<QString>(expiry);
            row.qtyRemainingMilli = milli;
            insert(app.db(), app.stockLots(), row);
        };
        // Offsets -2 and -1 are expired, 3 and 6 fall within the seven days, and 20 lies beyond
        // them. The card therefore has to say 2 expired and 2 soon.
        lot("l1", "p3", day(-2), 1000);
        lot("l2", "p4", day(-1), 1000);
        lot("l3", "p5", day(3), 2000);
        lot("l4", "p6", day(6), 1000);
        lot("l5", "p8", day(20), 1000);
    }

    // Builds the session handed to the page by hand, so a test can choose the role. Ids, name,
    // zone and currency repeat the seeded rows, since the page's queries and the greeting have to
    // agree with the database. The spaces before the name are kept to test that the greeting drops
    // them.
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

    // Stays above the two members below: members are initialised in the order of their
    // declaration, and both of them read from the shop.
    tarlex::testing::SeededStore shop { nullptr, "offline", seedHome, {},
        state::ContainerOptions { .scheduler = [](std::function<void()>) {} } };
    state::ProviderContainer& container = *shop.container;
    // Read once, so that sales, lots and shifts of one test refer to the same moment.
    QDateTime now = container.read(appClockProvider)->now();
};

// A shown window with the home page in it. The callbacks handed to the page capture this object
// and write to its lists, so it has to stay where it was built for as long as the page lives.
struct HomeWindow {
    HomeWindow(SeededStore& seeded, const char* tag = "en", const char* role = "OWNER", bool mayOpen = true)
    {
        const AppLocale locale = AppLocale::fromTag(QString::fromLatin1(tag));
        // Language, theme, direction and reduced motion are put on the window before the page is
        // created, so that the page finds them while it builds its widgets. The scope is a child
        // of the window and is deleted with it.
        new LocalizationScope(lookupAppLocalizations(locale), &window);
        applyTheme(window, ui::TarlexTheme::forLocale(ui::TarlexSurface::light, locale));
        window.setLayoutDirection(QString::fromLatin1(tag) == u"ar" ? Qt::RightToLeft : Qt::LeftToRight);
        ui::setReduceMotion(window, true);
        // The home page is shown to a signed-in member: the figures are summed for them.
        seeded.container.notifier(app_state::sessionProvider)
            .unlock({ QStringLiteral("m1"), QStringLiteral("  Sara Ahmed"), QString::fromLatin1(role) });
        // Navigation ends in the two lists instead of opening other pages: "go" and "push" are
        // kept apart, so a test can tell which of them a click used. The access check gives the
        // same answer for whatever path is asked.
        screen = new HomeScreen(seeded.container,
            { .session = seeded.session(role),
                .go = [this](const QString& to) { went << to; },
                .push = [this](const QString& to) { pushed << to; },
                .canOpen = [mayOpen](const QString&) { return mayOpen; } },
            &window);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(screen);
        window.resize(1100, 800);
        window.show();
        // A non-fatal check, because a fatal one returns from the function and cannot be used in a
        // constructor.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        settle();
    }
    // Waits up to three seconds for the grid of figures, then handles the events still queued.
    // Running out of time is not reported here; the test then fails on the widgets it looks up.
    // Cards filled by a later answer need a wait of their own.
    void settle()
    {
        tarlex::test::processEventsUntil(
            [this] { return screen->findChild<QWidget*>(QStringLiteral("home-figures")) != nullptr; }, 3000);
        tarlex::test::drainEvents();
    }
    // Searches the whole page below the screen by object name and gives null when no widget has
    // that name or when it is of another type, which is how the tests check that something is not
    // shown.
    template <class T> T* find(const char* name) const { return screen->findChild<T*>(QString::fromLatin1(name)); }

    QWidget window;
    HomeScreen* screen = nullptr;
    QStringList went;
    QStringList pushed;
};

// Gives an empty text while the tile or its label is not there, so it can be called at each turn
// of a wait without a crash and never equals a real count.
QString receiptsCount(const HomeWindow& home)
{
    auto* tile = home.find<QWidget>("report-receipts");
    auto* count = tile ? tile->findChild<QLabel*>(QStringLiteral("kpi-count")) : nullptr;
    return count ? count->text() : QString();
}

TEST(HomeScreen, SeededDashboard)
{
    SeededStore seeded;
    HomeWindow home(seeded);
    // The seeded name is two words after two spaces, so this covers both the trimming and the cut
    // to the first word.
    EXPECT_EQ(home.screen->greeting(), QStringLiteral("Hello Sara"));
    // The count is drawn as a left-to-right isolate, so the expected text needs the same invisible
    // marks around its digit.
    EXPECT_EQ(receiptsCount(home), ui::ltrIsolated(QStringLiteral("2"))) << "yesterday's sale is not today's";
    auto* revenue = home.find<QWidget>("report-revenue")->findChild<ui::MoneyText*>();
    ASSERT_NE(revenue, nullptr);
    EXPECT_TRUE(revenue->firstText().contains(QStringLiteral("17,500"))) << revenue->firstText().toStdString();
    EXPECT_EQ(home.find<QWidget>("report-revenue")->findChild<QWidget*>(QStringLiteral("kpi-hint")), nullptr)
        << "today has receipts";
    EXPECT_NE(home.find<QWidget>("report-avg-ticket"), nullptr);

    auto* debts = home.find<HomeStatusCard>("home-debts-card");
    ASSERT_NE(debts, nullptr);
    EXPECT_EQ(debts->tone(), ui::StatusTone::warn);
    // Three people with four debts between them; the one who owes in two currencies counts once.
    EXPECT_EQ(debts->message(), QStringLiteral("3 customers"));
    ASSERT_NE(home.find<ui::MoneyText>("home-debt-IQD"), nullptr);
    EXPECT_TRUE(home.find<ui::MoneyText>("home-debt-IQD")->firstText().contains(QStringLiteral("7,000")));
    ASSERT_NE(home.find<ui::MoneyText>("home-debt-USD"), nullptr);

    // The clicks are handled before each call returns, so one comparison at the end checks the
    // four targets and their order. They are "go" navigations; a "push" would land in the other
    // list and fail here.
    QTest::mouseClick(debts, Qt::LeftButton);
    QTest::mouseClick(home.find<QWidget>("report-receipts"), Qt::LeftButton);
    QTest::mouseClick(home.find<QWidget>("report-revenue"), Qt::LeftButton);
    QTest::mouseClick(home.find<QWidget>("home-new-sale"), Qt::LeftButton);
    EXPECT_EQ(home.went,
        (QStringList { QStringLiteral("/customers?filter=debt"), QStringLiteral("/orders"), QStringLiteral("/reports"),
            QStringLiteral("/pos") }));

    // A new sale today shows at once.
    seeded.sale("o3", 500, seeded.now);
    // The result of the wait is left to the next line, which shows the actual count when the third
    // sale did not arrive.
    tarlex::test::processEventsUntil([&] { return receiptsCount(home) == ui::ltrIsolated(QStringLiteral("3")); });
    EXPECT_EQ(receiptsCount(home), ui::ltrIsolated(QStringLiteral("3")));
}

// The dashboard's figures are the key figures of the report figures: one added to the list
// shows there too, with today's value, after the figures there were.
TEST(HomeScreen, AFigureAddedToTheReportFiguresShowsOnTheDashboard)
{
    // Starts from a copy of the program's own list, so the added figure stands behind the real
    // ones and the shared list stays as it is.
    std::vector<reports::ReportFigure> figures = *reports::reportFigures();
    figures.push_back({ .key = QStringLiteral("returns"),
        .icon = 0xE052,
        .label = &AppLocalizations::commonAmount,
        .format = reports::FigureFormat::count,
        .places = reports::keyFigures,
        .total = [](const reports::ReportSnapshot& s) { return std::optional<int64_t>(s.orderCount * 10); } });
    // The list is replaced while the container is being built, before the page reads it. The
    // figure's total is ten times the order count, so two receipts today give 20, a value that the
    // receipts tile beside it does not show.
    SeededStore seeded({ reports::reportFiguresProvider.overrideWithValue(
        std::make_shared<const std::vector<reports::ReportFigure>>(std::move(figures))) });
    HomeWindow home(seeded);
    auto* grid = home.find<QWidget>("home-figures");
    ASSERT_NE(grid, nullptr);
    auto* tile = home.find<QWidget>("report-returns");
    ASSERT_NE(tile, nullptr);
    auto* count = tile->findChild<QLabel*>(QStringLiteral("kpi-count"));
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->text(), ui::ltrIsolated(QStringLiteral("20"))) << "today's two receipts";
    std::vector<QString> keys;
    // The grid can hold other buttons too, so the object name's prefix picks out the figures.
    // Children are found in the order in which they were added, so the last key is the last
    // figure.
    for (QAbstractButton* view : grid->findChildren<QAbstractButton*>()) {
        if (view->objectName().startsWith(QStringLiteral("report-")))
            keys.push_back(view->objectName());
    }
    EXPECT_EQ(keys.back(), QStringLiteral("report-returns"));
}

// Before the first sale of the day the revenue says so, and a week without receipts has no
// chart.
TEST(HomeScreen, ADayWithoutSales)
{
    SeededStore seeded;
    AppDatabase& app = *seeded.container.read(appDatabaseProvider);
    // Removes yesterday's order along with today's two. With today's alone gone, the week would
    // still have a receipt and its chart. It runs before the window is built, so the page has no
    // earlier sales to show.
    app.db().execute(QStringLiteral("DELETE FROM \"orders\""));
    HomeWindow home(seeded);
    EXPECT_EQ(receiptsCount(home), ui::ltrIsolated(QStringLiteral("0")));
    auto* hint = home.find<QWidget>("report-revenue")->findChild<QWidget*>(QStringLiteral("kpi-hint"));
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(hint->accessibleName(), QStringLiteral("No sale yet today."));
    EXPECT_EQ(home.find<QWidget>("home-week-chart"), nullptr);
    EXPECT_EQ(home.find<QWidget>("report-discounts"), nullptr);
}

// Each block builds its own window and destroys it at the closing brace, so the second page starts
// afresh on the same store.
TEST(HomeScreen, WhatARoleSeesAndTheCardLayout)
{
    SeededStore seeded;
    {
        SCOPED_TRACE("a role without checkout has no new-sale button");
        // The role is a made-up key that is neither owner nor cashier. The greeting must still
        // work for it, since it depends on the name alone.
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

// The expiry, reorder and week cards read the seeded stock and sales.
TEST(HomeScreen, StockAndWeekCards)
{
    SeededStore seeded;
    // The products and lots are in place before the page opens, so its first read of the stock
    // finds them.
    seeded.seedStock();
    HomeWindow home(seeded);
    // The reorder rows and the expiry counts come from workers, in either order.
    tarlex::test::processEventsUntil([&] {
        return home.find<QWidget>("home-reorder-p2") != nullptr && home.find<QWidget>("home-expiry-card") != nullptr;
    });

    auto* expiry = home.find<HomeStatusCard>("home-expiry-card");
    ASSERT_NE(expiry, nullptr);
    // One expired lot is enough for the danger tone, even with others that merely expire soon. The
    // end of this test empties the expired ones and expects the milder tone.
    EXPECT_EQ(expiry->tone(), ui::StatusTone::danger);
    EXPECT_EQ(expiry->message(), QStringLiteral("2 expired · 2 in 7 days"));
    QTest::mouseClick(expiry, Qt::LeftButton);
    EXPECT_EQ(home.went.value(0), QStringLiteral("/expiry"));

    // The five lowest, lowest first; at the minimum is not low.
    QStringList rows;
    // The card has other buttons as well as rows; the prefix with the "p" of the product ids keeps
    // them out. Cutting the 13 characters of "home-reorder-" leaves the product id, so
    // "home-reorder-p2" gives "p2".
    for (auto* row : home.find<QWidget>("home-reorder-card")->findChildren<QAbstractButton*>()) {
        if (row->objectName().startsWith(QStringLiteral("home-reorder-p"))) {
            rows << row->objectName().mid(13);
        }
    }
    // By stock: 0, 500, 1000, 2000, 3000. The next two, 4000 and 4500, are low as well but do not
    // fit in the five rows.
    EXPECT_EQ(rows,
        (QStringList { QStringLiteral("p2"), QStringLiteral("p1"), QStringLiteral("p4"), QStringLiteral("p5"),
            QStringLiteral("p3") }));
    ASSERT_NE(home.find<QLabel>("home-reorder-more"), nullptr);
    // Seven products are below their minimum and five are listed, which leaves two.
    EXPECT_EQ(home.find<QLabel>("home-reorder-more")->text(), QStringLiteral("and 2 more products"));
    auto* sugar = home.find<QWidget>("home-reorder-p1");
    // 500 thousandths of a kilogram are written with three decimals. The number alone is isolated;
    // the unit follows outside the marks.
    EXPECT_EQ(sugar->findChild<QLabel*>(QStringLiteral("home-reorder-stock"))->text(),
        ui::ltrIsolated(QStringLiteral("0.500")) + QStringLiteral(" kg"));
    // A product page is pushed on top of the home page, unlike the expiry list above, which is
    // reached with "go".
    QTest::mouseClick(static_cast<QAbstractButton*>(sugar), Qt::LeftButton);
    EXPECT_EQ(home.pushed.value(0), QStringLiteral("/products/p1"));

    // Yesterday's and today's sales make the week's chart; yesterday was the best day.
    auto* week = home.find<ui::DayRevenueCard>("home-week-chart");
    ASSERT_NE(week, nullptr);
    // Only the beginning is compared, because the rest of the headline names the day and changes
    // with the date of the run.
    EXPECT_TRUE(week->readout()->content().headline.startsWith(QStringLiteral("Best day · ")))
        << week->readout()->content().headline.toStdString();
    // Yesterday's one sale of 99000 beats today's two, which make 17500.
    EXPECT_EQ(week->readout()->content().amountMinor, std::optional<int64_t>(99000));
    EXPECT_EQ(week->readout()->content().detail, QStringLiteral("1 receipt"));

    // Once the expired lots are used up, only the soon-expiring stock is left on the card.
    AppDatabase& app = *seeded.container.read(appDatabaseProvider);
    // Sets the field for the remaining quantity alone; the lots stay in the table with their
    // expiry days, so it is the empty stock that takes them off the card.
    StockLotsCompanion emptied;
    emptied.qtyRemainingMilli = 0;
    update(app.db(), app.stockLots(), emptied, QStringLiteral("\"id\" IN (?, ?)"),
        { SqlValue(QStringLiteral("l1")), SqlValue(QStringLiteral("l2")) });
    // The card is looked up again at each turn, because the page may replace it when the counts
    // change and a pointer from before would then be dangling. The turns without a card count as
    // not yet.
    EXPECT_TRUE(tarlex::test::processEventsUntil([&] {
        auto* card = home.find<HomeStatusCard>("home-expiry-card");
        return card && card->tone() == ui::StatusTone::warn;
    }));
}

TEST(HomeScreen, ReorderRowsWithoutAccessAndAWellStockedStore)
{
    // The stock is added between the two blocks, so the first window sees a store without products
    // or lots and the second one a store with low stock.
    SeededStore seeded;
    {
        SCOPED_TRACE("nothing to reorder");
        HomeWindow home(seeded);
        // The answer comes later than the page, so the positive sign is waited for first. Checking
        // at once that there is no expiry card would also pass before the stock had been read.
        tarlex::test::processEventsUntil([&] { return home.find<QWidget>("home-stock-ok") != nullptr; });
        EXPECT_NE(home.find<QWidget>("home-stock-ok"), nullptr);
        EXPECT_EQ(home.find<QWidget>("home-expiry-card"), nullptr) << "no lot expires";
    }
    seeded.seedStock();
    {
        SCOPED_TRACE("a member who may not open product pages");
        // The access check says no to every path here. The rows are still shown to such a member,
        // but a click must not navigate.
        HomeWindow home(seeded, "en", "OWNER", false);
        tarlex::test::processEventsUntil([&] { return home.find<QWidget>("home-reorder-p2") != nullptr; });
        auto* row = home.find<QAbstractButton>("home-reorder-p2");
        ASSERT_NE(row, nullptr);
        QTest::mouseClick(row, Qt::LeftButton);
        EXPECT_TRUE(home.pushed.isEmpty());
    }
}

// The note on waiting uploads is a note box that leads to the sync settings.
TEST(HomeScreen, WaitingUploadsNote)
{
    SeededStore seeded;
    HomeWindow home(seeded);
    // One status and the note it should give. An empty tone means that no note is expected; the
    // text is then not compared.
    struct Case {
        const char* name;
        std::optional<SyncStatus> status;
        std::optional<ui::StatusTone> tone;
        QString text;
    } cases[] = {
        { "nothing known", std::nullopt, std::nullopt, {} },
        { "sync off", SyncStatus { .pending = 4 }, std::nullopt, {} },
        { "changes wait", SyncStatus { .enabled = true, .online = true, .pending = 4 }, ui::StatusTone::info,
            QStringLiteral("4 changes waiting to sync") },
        { "refused records", SyncStatus { .enabled = true, .online = true, .rejected = 2 }, ui::StatusTone::warn,
            QStringLiteral("2 records need your attention") },
        { "all sent", SyncStatus { .enabled = true, .online = true }, std::nullopt, {} },
    };
    // The cases run on one page, each status replacing the one before it. The order matters: "all
    // sent" follows a case with a note, so it also checks that a note already shown goes away.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        seeded.container.notifier(syncStatusProvider).set(c.status);
        tarlex::test::drainEvents();
        auto* box = home.find<ui::NoteBox>("home-sync-note-box");
        // Fatal, since it compares presence with expectation: after it, a box that exists surely
        // has a tone to compare with.
        ASSERT_EQ(box != nullptr, c.tone.has_value());
        if (box) {
            EXPECT_EQ(box->options().tone, *c.tone);
            EXPECT_EQ(box->options().text, c.text);
        }
    }
    // The loop ended with nothing to upload and so without a note; a waiting change brings it back
    // for the click.
    seeded.container.notifier(syncStatusProvider).set(SyncStatus { .enabled = true, .pending = 1 });
    tarlex::test::drainEvents();
    ASSERT_NE(home.find<QAbstractButton>("home-sync-note"), nullptr);
    QTest::mouseClick(home.find<QAbstractButton>("home-sync-note"), Qt::LeftButton);
    EXPECT_EQ(home.pushed, QStringList { QStringLiteral("/settings/sync") });
}

// Takes a picture of the page in both directions of writing, wide and narrow. It checks that each
// picture could be saved, not what is in it.
TEST(HomeScreen, GrabsInArabicAndEnglish)
{
    SeededStore seeded;
    seeded.seedStock();
    for (const char* tag : { "ar", "en" }) {
        for (const auto& [width, suffix] : { std::pair { 1100, "" }, std::pair { 420, "_narrow" } }) {
            SCOPED_TRACE(std::string(tag) + suffix);
            HomeWindow home(seeded, tag);
            // The window is built at its usual width and then resized, so the narrow picture also
            // shows how the page rearranges itself. The reorder rows are awaited after that, so
            // the picture has its stock cards.
            home.window.resize(width, 900);
            tarlex::test::processEventsUntil([&] { return home.find<QWidget>("home-reorder-p2") != nullptr; });
            tarlex::test::drainEvents();
            // An empty result means that nothing was saved. The names come out as "home_ar",
            // "home_ar_narrow", "home_en" and "home_en_narrow", so no picture overwrites another.
            EXPECT_FALSE(tarlex::testing::saveScreenGrab(
                home.window, QStringLiteral("home_%1%2").arg(QString::fromLatin1(tag), QString::fromLatin1(suffix)))
                             .isEmpty());
        }
    }
}

// On a device with a till the home follows the till's shift, as the till's sales do: a member
// who did not open it (a waiter) sees it running, with the name of who opened it, not "no open
// shift, the till asks for the float".
TEST(HomeScreen, TheShiftCardFollowsTheTillsShiftWhoeverOpenedIt)
{
    SeededStore seeded;
    AppDatabase& app = *seeded.container.read(appDatabaseProvider);
    // A second member opens the shift, while the page below is shown to "m1". A card that looked
    // for the viewer's own shift would find none.
    insert(app.db(), app.members(),
        MembersCompanion::insert(QStringLiteral("m2"), QStringLiteral("s1"), QStringLiteral("Dana Karim"),
            QStringLiteral("MANAGER"), tarlex::testing::seededStoreTime()));
    // This device becomes till "t1" and the shift below carries the same id. That match is what
    // links the home page to the shift, so both are written before the window is built.
    seeded.container.read(kvRepositoryProvider)->identity().terminalId().set(QStringLiteral("t1"));
    CashierShiftsCompanion shift
        = CashierShiftsCompanion::insert(QStringLiteral("sh1"), QStringLiteral("s1"), QStringLiteral("m2"), seeded.now);
    shift.terminalId = std::optional<QString>(QStringLiteral("t1"));
    insert(app.db(), app.cashierShifts(), shift);
    tarlex::test::drainEvents();

    HomeWindow home(seeded, "en", "WAITER");
    ASSERT_TRUE(tarlex::test::processEventsUntil([&] { return home.find<HomeStatusCard>("home-shift-card"); }, 3000));
    auto* card = home.find<HomeStatusCard>("home-shift-card");
    // The ok tone stands for a running shift, and the opener's name shows that the card found this
    // shift.
    EXPECT_EQ(card->tone(), ui::StatusTone::ok) << card->message().toStdString();
    EXPECT_TRUE(card->message().contains(QStringLiteral("Dana Karim"))) << card->message().toStdString();
}

// The margin under today's profit reads the number, then the percent sign, in the line's
// direction, as the till's discount keypad reads it. Arabic read "الهامش % 0.0": the sign
// stood at the number's right, where a right-to-left line is read first.
TEST(HomeScreen, TheMarginReadsTheNumberBeforeItsPercentSign)
{
    // A new store, window and page for each language, since the language is fixed when the page is
    // built.
    for (const char* tag : { "en", "ar", "de" }) {
        SCOPED_TRACE(tag);
        SeededStore seeded;
        const AppLocale locale = AppLocale::fromTag(QString::fromLatin1(tag));
        QWidget window;
        new LocalizationScope(lookupAppLocalizations(locale), &window);
        applyTheme(window, ui::TarlexTheme::forLocale(ui::TarlexSurface::light, locale));
        window.setLayoutDirection(isRtlLocale(locale) ? Qt::RightToLeft : Qt::LeftToRight);
        ui::setReduceMotion(window, true);
        seeded.container.notifier(app_state::sessionProvider)
            .unlock({ QStringLiteral("m1"), QStringLiteral("  Sara Ahmed"), QStringLiteral("OWNER") });
        // The page is opened through its route here and not built directly, so the program's own
        // wiring creates it.
        tarlex::test::RoutedScreens routed(QStringLiteral("/home"));
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(routed.makeView(seeded.container, window));
        window.resize(1100, 800);
        window.show();
        QWidget* hint = nullptr;
        // The tile and its hint appear once the profit has been summed. The wait leaves the hint
        // in the outer variable, which the rest of the test reads.
        ASSERT_TRUE(tarlex::test::processEventsUntil(
            [&] {
                QWidget* tile = window.findChild<QWidget*>(QStringLiteral("report-profit"));
                hint = tile ? tile->findChild<QWidget*>(QStringLiteral("kpi-hint")) : nullptr;
                return hint != nullptr;
            },
            3000))
            << "today's profit shows with its margin";
        tarlex::testing::saveScreenGrab(window, QStringLiteral("home-margin-") + QString::fromLatin1(tag));
        const QString text = hint->accessibleName();
        // Finds the characters by their place in the string; the zero is the first one in the
        // text. Both checks are fatal, because the positions below need valid indexes.
        const qsizetype sign = text.indexOf(u'%');
        const qsizetype digit = text.indexOf(u'0');
        ASSERT_GE(sign, 0) << text.toStdString();
        ASSERT_GE(digit, 0) << text.toStdString();
        // Compares where the characters are painted. The order in the string says nothing about
        // that in a right-to-left line, where the layout may move the percent sign to the other
        // side of the number.
        const double signX = test::drawnX(text, hint->font(), hint->layoutDirection(), sign);
        const double digitX = test::drawnX(text, hint->font(), hint->layoutDirection(), digit);
        if (hint->layoutDirection() == Qt::RightToLeft)
            EXPECT_LT(signX, digitX) << "the sign at the number's left, read after it";
        else
            EXPECT_GT(signX, digitX) << "the sign at the number's right";
    }
}

} // namespace

} // namespace home_screen_test
