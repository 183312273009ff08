/*
 * Seeds a database with a small restaurant and opens a provider container over it, so that table
 * tests can work through the repositories or put rows straight into the tables. The constructor
 * runs the seed, then sets the clock, the till's id, the mode and the signed-in user, in that
 * order. sendRound goes through the bill repository as a till does, while addOpenOrder and
 * setReservations write rows directly. The methods that change state drain the event loop at their
 * end, so a test can look at the outcome on its next line.
 */
#include "tables_fixture.h"

#include "app_state/session/app_session.h"
#include "data/db/table_access.h"
#include "data/providers/data_providers.h"
#include "data/providers/floor_plan_repository_provider.h"
#include "data/providers/kv_repository_provider.h"
#include "data/providers/reservation_repository_provider.h"
#include "data/providers/store_repository_provider.h"
#include "data/providers/table_bill_repository_provider.h"
#include "data/repositories/currency_repository.h"
#include "data/repositories/kv_repository.h"
#include "data/repositories/store_repository.h"
#include "l10n/app_locale.h"
#include "l10n/l10n.h"
#include "ui/motion.h"
#include "ui/theme_scope.h"

#include "support/event_loop.h"
#include "support/seeded_store.h"

namespace tarlex::tables_test {

namespace {

// The seeded store as the restaurant "Dar Kebab" in `zone` with reservations on, its IQD an
// active currency, the owner Sara and the cashier Dana in place of the seeded two, this device
// as till "t1" and the two dishes.
void seedRestaurant(AppDatabase& db, const QDateTime& at, const QString& zone)
{
    StoresCompanion store;
    store.name = QStringLiteral("Dar Kebab");
    store.reservationsEnabled = true;
    store.timezone = zone;
    tarlex::testing::changeSeededStore(db, store);
    insert(db.db(), db.currencies(), CurrenciesCompanion::insert(QStringLiteral("IQD"), QStringLiteral("IQD")));
    StoreCurrenciesCompanion link;
    link.isActive = true;
    // An update and not an insert: it counts on the seed already linking "s1" to IQD, and without
    // that row it would match nothing.
    update(db.db(), db.storeCurrencies(), link, QStringLiteral("\"store_id\" = ? AND \"currency_code\" = ?"),
        { QStringLiteral("s1"), QStringLiteral("IQD") });
    // Cleared before the inserts below, so the ids "owner" and "cashier" are the ones signIn can
    // find.
    remove(db.db(), db.members());
    struct Seed {
        const char* id;
        const char* name;
        const char* role;
    };
    for (const Seed& seed : { Seed { "owner", "Sara", "OWNER" }, Seed { "cashier", "Dana", "CASHIER" } }) {
        MembersCompanion member = MembersCompanion::insert(QString::fromLatin1(seed.id), QStringLiteral("s1"),
            QString::fromLatin1(seed.name), QString::fromLatin1(seed.role), at);
        member.isActive = true;
        member.withoutPin = true;
        insert(db.db(), db.members(), member);
    }
    insert(db.db(), db.terminals(), TerminalsCompanion::insert(QStringLiteral("t1"), QStringLiteral("Till 1")));
    struct Dish {
        const char* id;
        const char* name;
        const char* barcode;
        int64_t priceIqd;
    };
    for (const Dish& dish :
        { Dish { "p1", "Kebab", kKebabBarcode, 1000 }, Dish { "p2", "Ayran", kAyranBarcode, 500 } }) {
        const QString id = QString::fromLatin1(dish.id);
        ProductsCompanion product = ProductsCompanion::insert(id, QStringLiteral("s1"), at, at);
        product.isActive = true;
        product.nameI18n = I18nMap { { QStringLiteral("en"), QString::fromLatin1(dish.name) } };
        product.nameSearch = QString::fromLatin1(dish.name).toLower();
        product.barcode = QString::fromLatin1(dish.barcode);
        insert(db.db(), db.products(), product);
        ProductPricesCompanion price = ProductPricesCompanion::insert(id, QStringLiteral("IQD"), at);
        // The minor unit equals the dinar here, so 1000 is stored for 1,000 IQD with no scaling.
        price.sellMinor = dish.priceIqd;
        insert(db.db(), db.productPrices(), price);
    }
}

} // namespace

// wall, stopwatch and container are references into `seeded`, which is declared before them and so
// exists when they bind. The seed callback holds `at` and `zone` by reference and must run before
// the constructor returns. The scheduler drops each function it is handed, so work deferred
// through it does not run.
TablesStore::TablesStore(const QDateTime& at, const QString& zone, std::vector<state::Override> extra)
    : seeded(
        "OWNER", "offline", [&at, &zone](AppDatabase& db) { seedRestaurant(db, at, zone); }, std::move(extra),
        state::ContainerOptions { .scheduler = [](std::function<void()>) {} })
    , wall(seeded.m_wall)
    , stopwatch(seeded.m_elapsed)
    , container(*seeded.container)
{
    wall.set(at);
    clock = container.read(appClockProvider);
    container.read(kvRepositoryProvider)->identity().terminalId().set(QStringLiteral("t1"));
    setAppMode(QStringLiteral("offline"));
    signIn(QStringLiteral("owner"));
}

// The mode goes both to the live session and to the stored identity, so that readers of either one
// agree.
void TablesStore::setAppMode(const QString& mode)
{
    container.notifier(app_state::sessionProvider).configure(mode, QStringLiteral("s1"));
    container.read(kvRepositoryProvider)->identity().appMode().set(mode);
    tarlex::test::drainEvents();
}

// An unknown id returns early and leaves the earlier user signed in. Otherwise the session and the
// actor provider get the same id, so the rights and the author of a write belong to one person.
void TablesStore::signIn(const QString& userId)
{
    const std::optional<MemberRow> member = container.read(storeRepositoryProvider)->member(userId);
    if (!member)
        return;
    container.notifier(app_state::sessionProvider).unlock({ member->userId, member->name, member->roleKey });
    container.read(sessionActorProvider)->set(member->userId);
    tarlex::test::drainEvents();
}

void TablesStore::setReservations(bool on)
{
    StoresCompanion change;
    change.reservationsEnabled = on;
    update(app().db(), app().stores(), change, QStringLiteral("\"id\" = ?"), { QStringLiteral("s1") });
    tarlex::test::drainEvents();
}

AppDatabase& TablesStore::app()
{
    return *container.read(appDatabaseProvider);
}

FloorPlanRepository& TablesStore::plan()
{
    return *container.read(floorPlanRepositoryProvider);
}

ReservationRepository& TablesStore::reservations()
{
    return *container.read(reservationRepositoryProvider);
}

TableBillRepository& TablesStore::bills()
{
    return *container.read(tableBillRepositoryProvider);
}

void TablesStore::sendRound(const QString& tableId, int64_t quantityMilli, const QString& productId)
{
    // The counter is shared with addOpenOrder, so after "round-1" the next direct order is
    // "web-2".
    ++rounds;
    TableRoundDraft d;
    d.roundId = QStringLiteral("round-%1").arg(rounds);
    d.tableId = tableId;
    d.userId = app_state::actingUserId().value_or(QStringLiteral("owner"));
    SaleLineDraft line;
    line.id = d.roundId + QStringLiteral("-l");
    line.productId = productId;
    line.productNameI18n = I18nMap { { QStringLiteral("en"),
        productId == QLatin1String("p1") ? QStringLiteral("Kebab") : QStringLiteral("Ayran") } };
    line.quantityMilli = quantityMilli;
    line.unitPriceMinor = 1000;
    // The quantity is in thousandths and the unit price is 1,000, so both numbers coincide: 2000 ×
    // 1000 / 1000 = 2000 for two pieces.
    line.subtotalMinor = quantityMilli;
    d.lines = { line };
    d.terminalId = QStringLiteral("t1");
    d.channelKey = QStringLiteral("pos-desktop");
    bills().addRound(d);
    tarlex::test::drainEvents();
}

// Writes the order and its item without a round. The "open" payment status and the table id are
// what tie it to the table's bill.
void TablesStore::addOpenOrder(const QString& tableId, int64_t totalMinor)
{
    ++rounds;
    const QString id = QStringLiteral("web-%1").arg(rounds);
    const QDateTime at = clock->now();
    OrdersCompanion o = OrdersCompanion::insert(
        id, QStringLiteral("s1"), QStringLiteral("WEB-") + id, QStringLiteral("owner"), QStringLiteral("IQD"), at, at);
    o.paymentStatusKey = QStringLiteral("open");
    o.tableId = std::optional<QString>(tableId);
    o.subtotalMinor = totalMinor;
    o.totalMinor = totalMinor;
    insert(app().db(), app().orders(), o);
    // One line carries the whole amount, so the order and its items agree: with 1500 both say
    // 1500.
    OrderItemsCompanion i = OrderItemsCompanion::insert(id + QStringLiteral("-l"), id, 1000, totalMinor, totalMinor);
    i.productId = std::optional<QString>(QStringLiteral("p2"));
    i.productNameI18n = I18nMap { { QStringLiteral("en"), QStringLiteral("Ayran") } };
    insert(app().db(), app().orderItems(), i);
    tarlex::test::drainEvents();
}

TablesWindow::TablesWindow(const char* tag, QSize size)
{
    const AppLocale locale = AppLocale::fromTag(QString::fromLatin1(tag));
    new LocalizationScope(lookupAppLocalizations(locale), &window);
    ui::applyTheme(window, ui::TarlexTheme::forLocale(ui::TarlexSurface::light, locale));
    // Set on the window and not on the application, so two windows of different direction can
    // exist side by side; child widgets inherit it unless they set their own.
    window.setLayoutDirection(QString::fromLatin1(tag) == u"ar" ? Qt::RightToLeft : Qt::LeftToRight);
    ui::setReduceMotion(window, true);
    window.resize(size);
}

} // namespace tarlex::tables_test
