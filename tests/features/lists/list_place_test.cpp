// The back-office lists keep the user's place while their data comes again: the demo pharmacy
// opened through the program's database provider, each page reached through the router, Tab
// until the list has the keys, the arrows down a few rows and the wheel over the page; then a
// row of the page's data is written as a pull from another device writes it (in a transaction
// that names its table), and the list, its current row, the focus, the page's scroll and any
// search typed stay where they were.

#include "../routed_screens.h"

#include "app_state/session/app_session.h"
#include "app_state/timer/app_timer.h"
#include "app_state/timer/store_day.h"
#include "core/security/pin_hash.h"
#include "data/db/app_database.h"
#include "data/demo/demo_assets.h"
#include "data/demo/demo_seeder.h"
#include "data/providers/data_providers.h"
#include "data/providers/kv_repository_provider.h"
#include "data/providers/payroll_repository_provider.h"
#include "data/repositories/kv_repository.h"
#include "data/repositories/payroll_repository.h"
#include "features/payroll/view/payout_history_list.h"
#include "l10n/app_locale.h"
#include "l10n/l10n.h"
#include "support/event_loop.h"
#include "support/screen_grab.h"
#include "support/settled.h"
#include "support/spontaneous_wheel.h"
#include "ui/controls/sliver_page.h"
#include "ui/lists/adaptive_list_view.h"
#include "ui/motion.h"
#include "ui/tarlex_theme.h"
#include "ui/theme_scope.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace tarlex::list_place_test {
namespace {

// The program's timers as Qt runs them, with a count of the one-shot ones still to fire: a
// test waits for a debounce to have done its work rather than for its length.
class CountedTimers final : public app_state::TimerFactory {
public:
    std::unique_ptr<app_state::AppTimer> createTimer() override
    {
        return std::make_unique<Timer>(m_qt->createTimer(), m_due);
    }
    bool anyDue() const { return *m_due > 0; }

private:
    class Timer final : public app_state::AppTimer {
    public:
        Timer(std::unique_ptr<app_state::AppTimer> inner, std::shared_ptr<int> due)
            : m_inner(std::move(inner))
            , m_due(std::move(due))
        {
        }
        ~Timer() override { uncount(); }
        void start(std::chrono::milliseconds interval, bool repeating, std::function<void()> fire) override
        {
            uncount();
            if (!repeating) {
                m_counted = true;
                ++*m_due;
            }
            // The inner timer goes with this one, so it never fires after it.
            m_inner->start(interval, repeating, [this, fire = std::move(fire)] {
                uncount();
                fire();
            });
        }
        void stop() override
        {
            uncount();
            m_inner->stop();
        }
        bool isActive() const override { return m_inner->isActive(); }

    private:
        void uncount()
        {
            if (m_counted)
                --*m_due;
            m_counted = false;
        }
        std::unique_ptr<app_state::AppTimer> m_inner;
        std::shared_ptr<int> m_due;
        bool m_counted = false;
    };

    std::shared_ptr<app_state::TimerFactory> m_qt = app_state::qtTimerFactory();
    std::shared_ptr<int> m_due = std::make_shared<int>(0);
};

// The demo pharmacy on a folder of its own, signed in as its owner.
struct DemoShop {
    DemoShop()
    {
        container = std::make_unique<state::ProviderContainer>(
            std::vector<state::Override> {
                databasePathProvider.overrideWithValue(dir.filePath(QStringLiteral("t.sqlite"))),
                app_state::timerFactoryProvider.overrideWithValue(std::shared_ptr<app_state::TimerFactory>(timers)) },
            state::ContainerOptions { .scheduler = [](std::function<void()>) {} });
        std::optional<DemoSeedResult> made;
        // The PINs are never typed here: a stand-in hash spares the memory-hard one.
        seedDemo(
            container->read(appDatabaseProvider), QStringLiteral("PHARMACY"), loadDemoCatalogAsset(),
            [](const QString&, std::function<void(std::optional<QString>)> done) { done(QStringLiteral("unused")); },
            std::nullopt, QStringLiteral("en"), container->read(appClockProvider),
            [&](std::optional<DemoSeedResult> result, std::exception_ptr) { made = result; });
        test::processEventsUntil([&] { return made.has_value(); }, 20000);
        if (!made)
            return;
        container->read(kvRepositoryProvider)->identity().appMode().set(QStringLiteral("demo"));
        auto& session = container->notifier(app_state::sessionProvider);
        session.configure(QStringLiteral("demo"), made->storeId);
        const std::vector<ResultRow> owner = db().select(
            QStringLiteral("SELECT user_id, name FROM members WHERE role_key = 'OWNER' AND is_active = 1 LIMIT 1"));
        if (owner.empty())
            return;
        session.unlock({ std::get<QString>(owner[0].values()[0]), std::get<QString>(owner[0].values()[1]),
            QStringLiteral("OWNER") });
        // The store's own day, not SQLite's UTC one: in the hours when the two differ (the last
        // evening of a month in Baghdad) expenses dated by UTC fall outside the list's month.
        const QString today = QStringLiteral("'%1'").arg(app_state::storeToday(*container));
        // What the sample shop lacks comes as a pull from another device brings it: this month's
        // expenses, the employees of the payroll, what the customers owe and dated lots of a
        // few products, some expired.
        pullWrite(QStringLiteral("INSERT INTO expenses (id, store_id, category_key, currency_code, amount_minor,"
                                 " spent_on, created_at, updated_at) SELECT 'x' || n.value, s.id, 'rent', 'IQD',"
                                 " 1000 * n.value, %1, p.created_at, p.created_at FROM stores s,"
                                 " (SELECT created_at FROM products LIMIT 1) p, json_each('[1,2,3,4,5,6,7,8,9,10]') n")
                      .arg(today),
            QStringLiteral("expenses"));
        pullWrite(QStringLiteral("INSERT INTO employees (id, store_id, name, salary_currency, base_salary_minor,"
                                 " created_at, updated_at) SELECT 'w' || n.value, s.id, 'Worker ' || n.value, 'IQD',"
                                 " 500000, p.created_at, p.created_at FROM stores s,"
                                 " (SELECT created_at FROM products LIMIT 1) p, json_each('[1,2,3,4,5,6,7,8,9]') n"),
            QStringLiteral("employees"));
        // A year of the first employee's wages paid, one payout a month.
        pullWrite(
            QStringLiteral("INSERT INTO salary_payouts (id, store_id, employee_id, month_year, currency_code,"
                           " base_minor, net_minor, paid_at) SELECT 'pay' || n.value, s.id, 'w1',"
                           " printf('2025-%02d', n.value), 'IQD', 500000, 500000 - n.value,"
                           " 1000 * CAST(strftime('%s', printf('2025-%02d-28', n.value)) AS INTEGER) FROM stores s,"
                           " json_each('[1,2,3,4,5,6,7,8,9,10,11,12]') n"),
            QStringLiteral("salary_payouts"));
        pullWrite(QStringLiteral("INSERT INTO customer_ledger_entries (id, store_id, customer_id, type_key,"
                                 " currency_code, amount_minor, created_at) SELECT 'd' || c.id, c.store_id, c.id,"
                                 " 'OPENING', 'IQD', 15000, p.created_at FROM customers c,"
                                 " (SELECT created_at FROM products LIMIT 1) p"),
            QStringLiteral("customer_ledger_entries"));
        pullWrite(QStringLiteral("INSERT INTO stock_lots (id, product_id, lot_number, expiry_date,"
                                 " qty_remaining_milli, received_at) SELECT 'lot-' || p.id, p.id, 'L' || p.rowid,"
                                 " date(%1, (p.rowid % 40 - 10) || ' days'), 900000, p.created_at"
                                 " FROM products p WHERE p.deleted_at IS NULL ORDER BY p.id LIMIT 30")
                      .arg(today),
            QStringLiteral("stock_lots"));
        ready = true;
    }

    Database& db() { return container->read(appDatabaseProvider)->db(); }
    // A write of rows as a pull applies it: one transaction, its table named for the watchers.
    void pullWrite(const QString& sql, const QString& table)
    {
        db().transaction([&] {
            db().execute(sql);
            db().markWritten(table);
        });
    }

    QTemporaryDir dir;
    std::shared_ptr<CountedTimers> timers = std::make_shared<CountedTimers>();
    std::unique_ptr<state::ProviderContainer> container;
    bool ready = false;
};

struct PlaceWindow {
    PlaceWindow(DemoShop& shop, const QString& location, const char* tag)
        : routed(location)
    {
        const AppLocale locale = AppLocale::fromTag(QString::fromLatin1(tag));
        new LocalizationScope(lookupAppLocalizations(locale), &window);
        ui::applyTheme(window, ui::TarlexTheme::forLocale(ui::TarlexSurface::light, locale));
        window.setLayoutDirection(QString::fromLatin1(tag) == u"ar" ? Qt::RightToLeft : Qt::LeftToRight);
        ui::setReduceMotion(window, true);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(routed.makeView(*shop.container, window));
        window.resize(1280, 640);
        window.show();
        QApplication::setActiveWindow(&window);
    }

    QWidget window;
    test::RoutedScreens routed;
};

// What scrolls the list: the page around it, else the nearest scrolling area (the list itself
// when it scrolls its own rows).
QWidget* scrollerOf(QWidget* widget)
{
    for (QWidget* up = widget; up; up = up->parentWidget()) {
        if (qobject_cast<ui::KSliverPage*>(up))
            return up;
    }
    for (QWidget* up = widget; up; up = up->parentWidget()) {
        if (qobject_cast<QAbstractScrollArea*>(up))
            return up;
    }
    return nullptr;
}

double scrolledBy(QWidget* scroller)
{
    if (auto* page = qobject_cast<ui::KSliverPage*>(scroller))
        return page->scrollOffset();
    if (auto* area = qobject_cast<QAbstractScrollArea*>(scroller))
        return area->verticalScrollBar()->value();
    return -1;
}

struct PlaceCase {
    const char* name;
    // The page's location; `%1` takes the id that `idSql` reads from the shop.
    const char* location;
    const char* idSql;
    // The list, or the box of the rows that the keys walk.
    const char* list;
    // The search field typed into before the keys go to the list, and what is typed; none when
    // the page has no search.
    const char* search;
    const char* typed;
    // The write that changes the page's data, and its table.
    const char* sql;
    const char* table;
};

std::vector<PlaceCase> placeCases()
{
    return {
        { "the customers", "/customers", nullptr, "customer-rows-list", nullptr, nullptr,
            "UPDATE customers SET note = 'pulled'", "customers" },
        { "the customers found by a search", "/customers", nullptr, "customer-rows-list", "customers-search", "a",
            "UPDATE customers SET note = 'pulled again'", "customers" },
        { "the customers who owe", "/customers?filter=debt", nullptr, "debts-view", nullptr, nullptr,
            "UPDATE customers SET note = 'pulled'", "customers" },
        { "the expenses", "/expenses", nullptr, "expense-list", nullptr, nullptr, "UPDATE expenses SET note = 'pulled'",
            "expenses" },
        { "the payroll", "/payroll", nullptr, "payroll-screen", nullptr, nullptr,
            "UPDATE employees SET name = name || ' 2' WHERE id = 'w9'", "employees" },
        { "the staff", "/staff", nullptr, "staff-list", nullptr, nullptr,
            "UPDATE members SET name = name || ' 2' WHERE user_id = (SELECT max(user_id) FROM members)", "members" },
        { "a product's history", "/products/%1/history",
            "SELECT product_id FROM stock_movements GROUP BY product_id "
            "ORDER BY count(*) DESC LIMIT 1",
            "history-list", nullptr, nullptr, "UPDATE stock_movements SET note = 'pulled'", "stock_movements" },
        { "the products of a report", "/reports/products", nullptr, "report-products-list", nullptr, nullptr,
            "UPDATE products SET name_i18n = json_set(name_i18n, '$.en', json_extract(name_i18n, '$.en') || ' 2', '$.ar', json_extract(name_i18n, '$.ar') || ' 2') WHERE id = (SELECT max(id) FROM products)",
            "products" },
        { "the labels", "/labels", nullptr, "label-rows", nullptr, nullptr,
            "UPDATE products SET name_i18n = json_set(name_i18n, '$.en', json_extract(name_i18n, '$.en') || ' 2', '$.ar', json_extract(name_i18n, '$.ar') || ' 2') WHERE id = (SELECT max(id) FROM products)",
            "products" },
        { "the quick list", "/products/quick", nullptr, "quick-list", nullptr, nullptr,
            "UPDATE products SET name_i18n = json_set(name_i18n, '$.en', json_extract(name_i18n, '$.en') || ' 2', '$.ar', json_extract(name_i18n, '$.ar') || ' 2') WHERE id = (SELECT max(id) FROM products)",
            "products" },
        { "the products", "/products", nullptr, "products-list", nullptr, nullptr,
            "UPDATE products SET name_i18n = json_set(name_i18n, '$.en', json_extract(name_i18n, '$.en') || ' 2', '$.ar', json_extract(name_i18n, '$.ar') || ' 2') WHERE id = (SELECT max(id) FROM products)",
            "products" },
        { "an employee's payouts", "/payroll/%1", "SELECT 'w1'", "payroll-payouts", nullptr, nullptr,
            "UPDATE salary_payouts SET net_minor = net_minor - 1 WHERE employee_id = 'w1'", "salary_payouts" },
        { "an employee's payouts as an entry of theirs comes", "/payroll/%1", "SELECT 'w1'", "payroll-payouts", nullptr,
            nullptr,
            "INSERT INTO employee_advances (id, store_id, employee_id, type_key, currency_code, amount_minor,"
            " created_at, updated_at) SELECT 'adv' || (SELECT count(*) FROM employee_advances), store_id, id,"
            " 'bonus', 'IQD', 2500, created_at, updated_at FROM employees WHERE id = 'w1'",
            "employee_advances" },
        { "the shift history", "/shifts", nullptr, "shift-history-list", nullptr, nullptr,
            "UPDATE cashier_shifts SET notes = 'counted again'", "cashier_shifts" },
        { "the expiry list", "/expiry", nullptr, "expiry-list", nullptr, nullptr,
            "UPDATE stock_lots SET lot_number = lot_number || '-2', qty_remaining_milli = 800000", "stock_lots" },
    };
}

// Whether `widget` is `box` or inside it.
bool within(const QWidget* widget, const QWidget* box)
{
    for (const QWidget* up = widget; up; up = up->parentWidget()) {
        if (up == box)
            return true;
    }
    return false;
}

// The visible widget of that name.
QWidget* shown(const QWidget& root, const QString& name)
{
    for (QWidget* widget : root.findChildren<QWidget*>(name)) {
        if (widget->isVisibleTo(&root))
            return widget;
    }
    return nullptr;
}

// Where the keys are: the widget with the focus, named by the names of it and its boxes up to
// the window (a row made again in its place gives its control the same names), and in a list
// its current row.
struct Place {
    QPointer<QWidget> focus;
    QString path;
    int row = -1;
    bool operator==(const Place& other) const { return path == other.path && row == other.row; }
};

Place placeNow()
{
    Place place;
    place.focus = QApplication::focusWidget();
    for (QWidget* up = place.focus; up; up = up->parentWidget()) {
        if (!up->objectName().isEmpty())
            place.path.prepend(u'/' + up->objectName());
    }
    if (auto* view = qobject_cast<QAbstractItemView*>(place.focus.data()))
        place.row = view->currentIndex().row();
    return place;
}

std::string describe(const Place& place)
{
    if (place.path.isEmpty())
        return "no focus";
    return place.path.toStdString() + " row " + std::to_string(place.row);
}

TEST(ListPlace, ARefreshKeepsTheCurrentRowFocusScrollAndSearch)
{
    DemoShop shop;
    ASSERT_TRUE(shop.ready) << "the demo pharmacy is made";
    for (const char* tag : { "en", "ar" }) {
        for (const PlaceCase& c : placeCases())
            [&] {
                SCOPED_TRACE(std::string(tag) + ": " + c.name);
                QString location = QString::fromLatin1(c.location);
                if (c.idSql) {
                    const std::vector<ResultRow> rows = shop.db().select(QString::fromLatin1(c.idSql));
                    ASSERT_FALSE(rows.empty()) << "the shop has one";
                    location = location.arg(std::get<QString>(rows[0].values()[0]));
                }
                PlaceWindow w(shop, location, tag);
                const QString name = QString::fromLatin1(c.list);
                QPointer<QWidget> box;
                // The rows are there once the box holds a few widgets that take the keys.
                const auto keyStops = [&] {
                    int stops = 0;
                    if (box) {
                        for (QWidget* widget : box->findChildren<QWidget*>())
                            if (widget->isVisibleTo(&w.window) && (widget->focusPolicy() & Qt::TabFocus))
                                ++stops;
                    }
                    return stops;
                };
                const bool listed = test::processEventsUntil(
                    [&] {
                        box = shown(w.window, name);
                        if (auto* view = qobject_cast<QAbstractItemView*>(box.data()))
                            return view->model() && view->model()->rowCount() >= 3;
                        if (QAbstractItemView* view = box ? box->findChild<QAbstractItemView*>() : nullptr)
                            return view->isVisibleTo(&w.window) && view->model() && view->model()->rowCount() >= 3;
                        return keyStops() >= 3;
                    },
                    10000);
                ASSERT_TRUE(listed) << "the list shows rows at " << location.toStdString() << ": "
                                    << (box ? "a list with " : "no list") << keyStops() << " stops";
                test::drainEvents();
                QPointer<QLineEdit> search;
                if (c.search) {
                    QWidget* field = shown(w.window, QString::fromLatin1(c.search));
                    ASSERT_NE(field, nullptr) << c.search;
                    search = field->findChild<QLineEdit*>();
                    ASSERT_NE(search, nullptr);
                    search->setFocus(Qt::TabFocusReason);
                    QTest::keyClicks(QApplication::focusWidget(), QString::fromLatin1(c.typed));
                    // The search waits for the typing to pause; then its rows are read and shown.
                    ASSERT_TRUE(test::processEventsUntil([&] { return !shop.timers->anyDue(); }, 5000))
                        << "the search is made";
                    ASSERT_TRUE(test::waitUntilSettled(test::windowsShape, &shop.db().watches()))
                        << "the search's rows are shown";
                    box = shown(w.window, name);
                    ASSERT_NE(box, nullptr) << "the search leaves rows";
                }
                for (int tab = 0; tab < 120 && !within(QApplication::focusWidget(), box); ++tab)
                    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &w.window, Qt::Key_Tab);
                ASSERT_TRUE(within(QApplication::focusWidget(), box)) << "Tab reaches the list";
                // Down the rows: the arrows in a list, Tab over rows of their own.
                const bool inList = qobject_cast<QAbstractItemView*>(QApplication::focusWidget()) != nullptr;
                for (int step = 0; step < 3; ++step)
                    QTest::keyClick(QApplication::focusWidget(), inList ? Qt::Key_Down : Qt::Key_Tab);
                test::drainEvents();
                const Place place = placeNow();
                ASSERT_TRUE(within(place.focus, box)) << "the keys stay in the list: " << describe(place);
                if (inList) {
                    ASSERT_GE(place.row, 1);
                }
                QPointer<QWidget> page = scrollerOf(place.focus);
                ASSERT_NE(page, nullptr);
                test::turnWheel(*place.focus, 2);
                const double offset = scrolledBy(page);
                const QString typed = search ? search->text() : QString();

                shop.pullWrite(QString::fromLatin1(c.sql), QString::fromLatin1(c.table));
                // The place is looked at once the write's reads have handed their rows over and
                // the window has come to rest with them: a refresh that moved the keys, the row or
                // the page would have done so by then, and one still to come would keep it busy.
                ASSERT_TRUE(test::waitUntilSettled(
                    [&] {
                        const Place now = placeNow();
                        return now.path + u' ' + QString::number(now.row) + u' '
                            + QString::number(page ? scrolledBy(page) : -1.0) + u' ' + test::windowsShape();
                    },
                    &shop.db().watches()))
                    << "the list comes to rest after the pulled write";
                EXPECT_EQ(shown(w.window, name), box.data()) << "the same list";
                const Place after = placeNow();
                EXPECT_TRUE(after == place)
                    << "the keys stay: " << describe(place) << " before, " << describe(after) << " after";
                EXPECT_EQ(scrollerOf(after.focus), page.data()) << "the same page";
                if (page) {
                    EXPECT_DOUBLE_EQ(scrolledBy(page), offset) << "the page stays";
                }
                if (c.search) {
                    ASSERT_NE(search, nullptr) << "the search field stays";
                    EXPECT_EQ(search->text(), typed);
                }
                tarlex::testing::saveScreenGrab(
                    w.window, QStringLiteral("list-place-") + QString::fromLatin1(tag) + u'-' + name);
            }();
    }
}

// This month's wage paid while the keys are on an employee's payouts: the page loses its main
// action (to pay the month) and is laid out again, and its new list keeps the payout the keys
// were on, now one row down below the new payout, with the keys and the page's scroll.
TEST(ListPlace, AnEmployeesPayoutsKeepTheCurrentPayoutWhenTheMonthIsPaid)
{
    DemoShop shop;
    ASSERT_TRUE(shop.ready) << "the demo pharmacy is made";
    PlaceWindow w(shop, QStringLiteral("/payroll/w1"), "en");
    const QString name = QStringLiteral("payroll-payouts");
    const auto listed = [&](int rows) {
        auto* list = qobject_cast<ui::AdaptiveListView*>(shown(w.window, name));
        return list && list->model() && list->model()->rowCount() == rows ? list : nullptr;
    };
    ASSERT_TRUE(test::processEventsUntil([&] { return listed(12) != nullptr; }, 10000)) << "a year of payouts";
    test::drainEvents();
    ASSERT_NE(shown(w.window, QStringLiteral("kpage-primary")), nullptr) << "the month is still to pay";
    QPointer<ui::AdaptiveListView> list = listed(12);
    for (int tab = 0; tab < 120 && QApplication::focusWidget() != list; ++tab)
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &w.window, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), list.data()) << "Tab reaches the payouts";
    for (int step = 0; step < 3; ++step)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    test::drainEvents();
    const int row = list->currentIndex().row();
    ASSERT_GE(row, 1);
    const QString current = payroll::payoutHistoryModelOf(*list)->itemAt(row)->id;
    test::turnWheel(*list, 2);
    const double offset = scrolledBy(scrollerOf(list));
    EXPECT_GT(offset, 0) << "the page scrolled";

    const std::shared_ptr<PayrollRepository> payroll = shop.container->read(payrollRepositoryProvider);
    payroll->payout(QStringLiteral("w1"), payroll->currentMonth());
    ASSERT_TRUE(test::processEventsUntil([&] { return listed(13) != nullptr; }, 10000)) << "the new payout is listed";
    test::drainEvents();
    test::drainEvents();
    EXPECT_EQ(shown(w.window, QStringLiteral("kpage-primary")), nullptr) << "nothing left to pay";
    ui::AdaptiveListView* again = listed(13);
    ASSERT_NE(again, nullptr);
    ASSERT_TRUE(again->currentIndex().isValid());
    EXPECT_EQ(payroll::payoutHistoryModelOf(*again)->itemAt(again->currentIndex().row())->id, current)
        << "the payout the keys were on";
    EXPECT_EQ(again->currentIndex().row(), row + 1);
    EXPECT_EQ(QApplication::focusWidget(), again) << "the list keeps the keys";
    EXPECT_DOUBLE_EQ(scrolledBy(scrollerOf(again)), offset) << "the page stays";
    // The keys go on from where they were.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_EQ(again->currentIndex().row(), row + 2);
}

} // namespace
} // namespace tarlex::list_place_test
