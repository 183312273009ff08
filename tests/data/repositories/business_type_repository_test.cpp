/*
 * Drives a store's change of trade against a real database and checks both what it writes and what
 * it leaves alone. A call to change() passes several gates, among them the trade key, the member's
 * rights, the store and open restaurant data, before it stores the new type and adds suggested
 * categories. Refusal tests therefore compare the stored type and, where it matters, the
 * categories, the outbox and the kv table with their state before the call. Rows are seeded
 * straight into the tables, so the marks found later come from the change itself. The last test
 * wires the same repository through the provider container.
 */
#include "catalog_fixture.h"

#include "core/state/provider_container.h"
#include "data/providers/business_type_repository_provider.h"
#include "data/providers/data_providers.h"
#include "data/providers/store_repository_provider.h"
#include "data/repositories/business_type_repository.h"
#include "data/repositories/store_repository.h"
#include "data/sync/kv_keys.h"

#include <QTemporaryDir>

namespace business_type_repository_test {

using namespace tarlex;
using namespace tarlex::testing;

namespace {

// The seeded store "s1" (a supermarket) with its owner signed in, a catalog, and the store
// and business-type repositories over the same database, clock and session.
class BusinessType : public CatalogRepoTest {
protected:
    // The base SetUp has to run first: it opens the database, seeds the members and creates the
    // category repository that is dereferenced below. The owner is signed in by default because a
    // change by a lesser role is refused; tests about rights replace the session later.
    void SetUp() override
    {
        CatalogRepoTest::SetUp();
        signIn(kOwner);
        // This one must exist before the next line, which dereferences it. Both repositories get
        // the clock and the session by address, so a later sign-in or clock step in a test reaches
        // them without rebuilding.
        stores = std::make_unique<StoreRepository>(app(), &clock, &session);
        types = std::make_unique<BusinessTypeRepository>(app(), *stores, *groups, &clock, &session);
    }
    // Writes the column directly, so neither the rights check nor the check for open table data
    // runs. There is no WHERE clause: the fixture has a single store, and a second one would be
    // changed too.
    void setType(const QString& key)
    {
        db().execute(QStringLiteral("UPDATE stores SET business_type_key = ?"), { key });
    }
    QString storedType() { return std::get<QString>(stored(QStringLiteral("SELECT business_type_key FROM stores"))); }
    // An empty tableId makes a counter bill, which does not tie the store to its tables. The id is
    // also passed as the third value, so bills with different ids differ there as well.
    void addOrder(const QString& id, const QString& status, std::optional<QString> tableId)
    {
        OrdersCompanion o = OrdersCompanion::insert(id, kStore, id, kCashier, QStringLiteral("IQD"), at(), at());
        o.paymentStatusKey = status;
        o.tableId = std::move(tableId);
        insert(db(), app().orders(), o);
    }
    // The start is relative to the fixed base time of at(), not to the moving clock: 0 starts
    // exactly at the base time, -1 one millisecond before it. Advancing the clock can therefore
    // turn an upcoming booking into a past one.
    void addReservation(const QString& id, const QString& status, int64_t startOffsetMs)
    {
        ReservationsCompanion r;
        r.id = id;
        r.tableId = QStringLiteral("t1");
        r.guestName = QStringLiteral("Guest");
        r.startsAt = at(startOffsetMs);
        r.statusKey = status;
        r.createdAt = at();
        r.updatedAt = at();
        insert(db(), app().reservations(), r);
    }
    // Outbox entries waiting for the push; `rejected` ones the server refused.
    void addPending(const QString& kind, const QString& id, bool rejected = false)
    {
        // The rejection below is matched by entity id alone, so it would also hit an entry of
        // another kind with the same id. Give each pending entity its own id when only one of them
        // should count as rejected.
        OutboxDao(app(), session, clock).markDirty(kind, id, at());
        if (rejected)
            db().execute(QStringLiteral("UPDATE outbox SET rejected_reason = 'bad' WHERE entity_id = ?"), { id });
    }
    void addCategory(
        const QString& id, const QString& language, const QString& name, int64_t sortOrder, bool deleted = false)
    {
        // Stores a name in one language only, which lets a test check whether a suggestion is
        // recognised through a language other than the one used for the change.
        CategoriesCompanion row;
        row.id = id;
        row.storeId = kStore;
        row.nameI18n = I18nMap { { language, name } };
        row.sortOrder = sortOrder;
        if (deleted)
            row.deletedAt = std::optional<QDateTime>(at());
        row.createdAt = at();
        row.updatedAt = at();
        insert(db(), app().categories(), row);
    }

    // Members are destroyed in reverse order, so the business-type repository goes before the
    // store repository it was given. The category repository belongs to the base class and
    // outlives both.
    std::unique_ptr<StoreRepository> stores;
    std::unique_ptr<BusinessTypeRepository> types;
};

TEST_F(BusinessType, FactsCountOpenTableDataUpcomingBookingsLotsAndPendingTableChanges)
{
    // A soft-deleted product does not count as a product, even with 4000 in stock, so the answer
    // turns true only with "p1".
    EXPECT_FALSE(types->hasProducts());
    addCatalogProduct({ .id = QStringLiteral("gone"), .stockMilli = 4000, .deleted = true });
    EXPECT_FALSE(types->hasProducts());
    addCatalogProduct({ .id = QStringLiteral("p1"), .stockMilli = 3000 });
    addCatalogProduct({ .id = QStringLiteral("p2"), .stockMilli = 1000 });
    EXPECT_TRUE(types->hasProducts());

    // Only the first bill counts: the second has no table and the third is already paid, which
    // gives openTableBills = 1.
    addOrder(QStringLiteral("o-open-table"), QStringLiteral("open"), QStringLiteral("t1"));
    addOrder(QStringLiteral("o-open-counter"), QStringLiteral("open"), std::nullopt);
    addOrder(QStringLiteral("o-paid-table"), QStringLiteral("paid"), QStringLiteral("t1"));
    // Two of these four count. "r-later" is an hour ahead and "r-now" starts exactly at the
    // current time, so the boundary is inclusive and a seated guest counts like a booked one.
    // "r-past" is one millisecond too early and "r-cancelled" is off despite its future start.
    addReservation(QStringLiteral("r-later"), QStringLiteral("booked"), 3600000);
    addReservation(QStringLiteral("r-now"), QStringLiteral("seated"), 0);
    addReservation(QStringLiteral("r-past"), QStringLiteral("booked"), -1);
    addReservation(QStringLiteral("r-cancelled"), QStringLiteral("cancelled"), 3600000);
    // Three of the five lots count: "l1", "l2" and "l5". "l3" is empty and "l4" is deleted. "l5"
    // still counts although its product is deleted, so the product's own state does not filter its
    // lots.
    addLot(QStringLiteral("l1"), QStringLiteral("p1"), QStringLiteral("2024-06-01"), 2000);
    addLot(QStringLiteral("l2"), QStringLiteral("p1"), QStringLiteral("2024-07-01"), 1000);
    addLot(QStringLiteral("l3"), QStringLiteral("p1"), QStringLiteral("2024-08-01"), 0);
    addLot(QStringLiteral("l4"), QStringLiteral("p2"), QStringLiteral("2024-06-01"), 1000, std::nullopt, true);
    addLot(QStringLiteral("l5"), QStringLiteral("gone"), QStringLiteral("2024-06-01"), 4000);
    // The round and the two floor plan entries make three. The refused settlement and the plain
    // order mark are left out, the first because of its rejection and the second because of its
    // kind.
    addPending(QStringLiteral("tableRounds"), QStringLiteral("round-1"));
    addPending(QStringLiteral("floorPlan"), QStringLiteral("area-1"));
    addPending(QStringLiteral("floorPlan"), QStringLiteral("table-1"));
    addPending(QStringLiteral("tableSettlements"), QStringLiteral("settle-1"), true);
    addPending(QStringLiteral("orders"), QStringLiteral("o-paid-table"));

    // The flag decides whether pending table changes are counted at all: with true the result is
    // 3, with false it is 0 over the same outbox.
    const TypeChangeFacts withPending = types->facts(true);
    EXPECT_EQ(withPending.openTableBills, 1);
    EXPECT_EQ(withPending.upcomingReservations, 2);
    EXPECT_EQ(withPending.lotsWithStock, 3);
    EXPECT_EQ(withPending.pendingTableSync, 3);
    EXPECT_EQ(types->facts(false).pendingTableSync, 0);

    // A booking that has begun no longer counts once the clock passes it.
    wall.advance(std::chrono::milliseconds(1));
    EXPECT_EQ(types->facts(false).upcomingReservations, 1);
}

TEST_F(BusinessType, AChangeThatWouldStrandOpenRestaurantDataIsRefused)
{
    // The fields up to "to" describe the situation, the rest the outcome. The text is compared
    // only when blocked is true.
    struct Case {
        const char* name;
        bool openTableOrder;
        bool pendingRound;
        bool cloud;
        const char* to;
        bool blocked;
        const char* text;
    };
    const std::vector<Case> cases {
        { "an open table bill", true, false, false, "SUPERMARKET", true,
            "BusinessTypeBlockedException(open: 1, pending: 0)" },
        { "a round still to push in cloud mode", false, true, true, "PHARMACY", true,
            "BusinessTypeBlockedException(open: 0, pending: 1)" },
        { "a pending round counts only in cloud mode", false, true, false, "PHARMACY", false, "" },
        { "a trade that keeps the tables", true, true, true, "CAFE", false, "" },
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one database, so the rows of the previous case are removed before the
        // counts below are taken. The type is reset as well, because an accepted case leaves the
        // store with its new trade.
        db().execute(QStringLiteral("DELETE FROM orders"));
        db().execute(QStringLiteral("DELETE FROM outbox"));
        db().execute(QStringLiteral("DELETE FROM kv"));
        setType(QStringLiteral("RESTAURANT"));
        const QString id = QStringLiteral("x%1").arg(++n);
        if (c.openTableOrder)
            addOrder(id, QStringLiteral("open"), QStringLiteral("t1"));
        if (c.pendingRound)
            addPending(QStringLiteral("tableRounds"), id);
        // Taken after the pending round is queued, so the later comparison measures what change()
        // adds and not what the case itself set up.
        const int64_t outboxBefore = outboxRows();
        if (!c.blocked) {
            // Suggested categories are switched off for the accepted cases, hence the result 0.
            // This also keeps the categories table empty, so the count of 0 in a refused case does
            // not depend on the order of the cases.
            EXPECT_EQ(types->change(QString::fromLatin1(c.to), false, QStringLiteral("en"), c.cloud), 0);
            EXPECT_EQ(storedType(), QString::fromLatin1(c.to));
            continue;
        }
        try {
            // Here the suggestions are switched on, so the empty categories table afterwards shows
            // that the refusal came before any category was kept.
            types->change(QString::fromLatin1(c.to), true, QStringLiteral("en"), c.cloud);
            // ADD_FAILURE lets the test go on, so the state checks below still run and show what a
            // wrongly accepted change has written.
            ADD_FAILURE() << "not refused";
        } catch (const BusinessTypeBlockedException& e) {
            EXPECT_EQ(e.message(), QString::fromLatin1(c.text));
            EXPECT_TRUE(e.check().blocked);
            EXPECT_EQ(e.check().openTableBills, c.openTableOrder ? 1 : 0);
            EXPECT_EQ(e.check().pendingTableSync, c.pendingRound ? 1 : 0);
        }
        EXPECT_EQ(storedType(), QStringLiteral("RESTAURANT"));
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM categories")), 0);
        EXPECT_EQ(outboxRows(), outboxBefore);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM kv")), 0);
    }
}

TEST_F(BusinessType, AChangeAddsTheNewTradesMissingCategoriesAfterTheLastOne)
{
    // The bakery suggests Bread, Pastries, Cakes, Sweets and Drinks; the store has the last
    // two already under other spellings, and a deleted "Bread" that neither matches nor
    // raises the sort order.
    addCategory(QStringLiteral("c-sweets"), QStringLiteral("en"), QStringLiteral("  SWEETS "), 10);
    addCategory(QStringLiteral("c-drinks"), QStringLiteral("de"), QStringLiteral("GETRÄNKE"), 40);
    addCategory(QStringLiteral("c-old"), QStringLiteral("en"), QStringLiteral("Bread"), 90, true);

    // Five suggestions minus the two already present gives 3. The highest live sort order is 40,
    // so the new rows get 50, 60 and 70; counting the deleted row's 90 would have started them at
    // 100.
    EXPECT_EQ(types->change(QStringLiteral("BAKERY"), true, QStringLiteral("de"), true), 3);
    EXPECT_EQ(storedType(), QStringLiteral("BAKERY"));
    const std::vector<CategoryRow> added = selectRows(db(), app().categories(),
        QStringLiteral("WHERE id NOT IN ('c-sweets', 'c-drinks', 'c-old') ORDER BY sort_order"));
    struct Expected {
        const char* name;
        const char* color;
        int64_t sortOrder;
    };
    const std::vector<Expected> expected {
        { "Brot", "#D97706", 50 },
        { "Gebäck", "#F59E0B", 60 },
        { "Kuchen", "#EC4899", 70 },
    };
    // ASSERT stops the test on a different size, because the loop below indexes both lists with
    // the same i.
    ASSERT_EQ(added.size(), expected.size());
    std::vector<QString> ids;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        // Named in the store's language, under that language.
        EXPECT_EQ(added[i].nameI18n, (I18nMap { { QStringLiteral("de"), QString::fromUtf8(expected[i].name) } }));
        EXPECT_EQ(added[i].colorCode, QString::fromLatin1(expected[i].color));
        EXPECT_EQ(added[i].sortOrder, expected[i].sortOrder);
        EXPECT_EQ(added[i].storeId, kStore);
        ids.push_back(added[i].id);
    }
    // Both lists are sorted because the check is about which categories are marked, not about the
    // order in which they entered the queue.
    std::sort(ids.begin(), ids.end());
    std::vector<QString> marks = marked(QStringLiteral("categories"));
    std::sort(marks.begin(), marks.end());
    EXPECT_EQ(marks, ids);
    // In cloud mode the changed setting waits for the push with the store's mark.
    EXPECT_EQ(marked(QStringLiteral("store")), (std::vector<QString> { kStore }));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM kv WHERE key = ?"), { KvKeys::storeFields(kStore) }), 1);

    // The store's own trade again: nothing to do.
    const int64_t outboxBefore = outboxRows();
    EXPECT_EQ(types->change(QStringLiteral("BAKERY"), true, QStringLiteral("de"), true), 0);
    EXPECT_EQ(outboxRows(), outboxBefore);
    // Three seeded rows, the deleted one included, plus the three added by the first change.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM categories")), 6);
}

TEST_F(BusinessType, AFailingCategorySaveRollsTheTypeChangeBack)
{
    // RAISE(ABORT) undoes only the statement that failed. Rows with a sort order up to 20 are let
    // in, so the failure can come partway through the save, and the earlier writes disappear only
    // if change() keeps all of them in one transaction.
    db().execute(QStringLiteral("CREATE TEMP TRIGGER refuse_categories BEFORE INSERT ON categories "
                                "WHEN NEW.sort_order > 20 BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    EXPECT_ANY_THROW(types->change(QStringLiteral("CAFE"), true, QStringLiteral("en"), true));
    // Type, categories, outbox marks and kv entries must all be back at their starting state; a
    // mark left behind would queue a push for a change that did not happen.
    EXPECT_EQ(storedType(), QStringLiteral("SUPERMARKET"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM categories")), 0);
    EXPECT_EQ(outboxRows(), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM kv")), 0);
}

TEST_F(BusinessType, OnlyAnActiveOwnerMayChangeTheTrade)
{
    // The last argument makes the member inactive, so the role alone would pass and only the
    // active state can refuse it.
    addMember(QStringLiteral("old-owner"), QStringLiteral("OWNER"), false);
    struct Case {
        const char* name;
        std::optional<QString> actor;
    };
    const std::vector<Case> cases {
        { "nobody signed in", std::nullopt },
        { "a cashier", kCashier },
        { "a manager", kManager },
        { "a deactivated owner", QStringLiteral("old-owner") },
        { "an unknown member", QStringLiteral("stranger") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.actor)
            signIn(*c.actor);
        else
            session.clear();
        try {
            types->change(QStringLiteral("PHARMACY"), true, QStringLiteral("en"), false);
            ADD_FAILURE() << "not refused";
        } catch (const BusinessTypeException& e) {
            EXPECT_EQ(e.code(), QStringLiteral("forbidden"));
        }
        EXPECT_EQ(storedType(), QStringLiteral("SUPERMARKET"));
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM categories")), 0);
    }
    // An unknown trade is refused before anyone's rights are looked at.
    try {
        types->change(QStringLiteral("pharmacy"), false, QStringLiteral("en"), false);
        ADD_FAILURE() << "not refused";
    } catch (const ArgumentError& e) {
        EXPECT_EQ(e.name(), QStringLiteral("to"));
        EXPECT_EQ(e.value(), QStringLiteral("pharmacy"));
        EXPECT_EQ(e.message(), QStringLiteral("unbekannte Ladenart"));
    }
    signIn(kOwner);
    // No category exists at this point, because the refused attempts left none, so no suggestion
    // is skipped as already present.
    EXPECT_EQ(types->change(QStringLiteral("PHARMACY"), true, QStringLiteral("en"), false), 8);
    EXPECT_EQ(storedType(), QStringLiteral("PHARMACY"));
}

TEST_F(BusinessType, AStoreIsNeededForAChange)
{
    // The owner stays signed in and the key is valid, so the missing store is what stops the
    // change.
    db().execute(QStringLiteral("DELETE FROM stores"));
    try {
        types->change(QStringLiteral("CAFE"), false, QStringLiteral("en"), false);
        ADD_FAILURE() << "not refused";
    } catch (const StateError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Kein Laden eingerichtet."));
    }
}

// The container's repository acts for the session's member over the container's store and
// catalog repositories.
TEST(BusinessTypeProvider, ChangesTheTradeForTheSessionMember)
{
    // Declared before the container so that it is destroyed after it: the database inside this
    // folder is closed before the folder is removed.
    QTemporaryDir dir;
    // The path override makes the container open its own file in the temporary folder. The
    // scheduler drops each callback it is given, so work the container defers through it does not
    // run during the test.
    state::ProviderContainer container(std::vector<state::Override> { databasePathProvider.overrideWithValue(
                                           dir.filePath(QStringLiteral("t.sqlite"))) },
        state::ContainerOptions { .scheduler = [](std::function<void()>) {} });
    AppDatabase& app = *container.read(appDatabaseProvider);
    const QDateTime now = container.read(appClockProvider)->now();
    insert(app.db(), app.stores(),
        StoresCompanion::insert(
            QStringLiteral("s1"), QStringLiteral("o1"), QStringLiteral("Laden"), QStringLiteral("IQD"), now));
    insert(app.db(), app.members(),
        MembersCompanion::insert(
            QStringLiteral("m1"), QStringLiteral("s1"), QStringLiteral("Aso"), QStringLiteral("OWNER"), now));
    // Reading the provider twice must give the same object. That object is created while nobody is
    // signed in and still accepts the change once the member is set, so it looks up the actor on
    // each call and not at construction.
    const auto types = container.read(businessTypeRepositoryProvider);
    EXPECT_EQ(container.read(businessTypeRepositoryProvider), types);
    EXPECT_THROW(types->change(QStringLiteral("CAFE"), false, QStringLiteral("en"), false), BusinessTypeException);
    container.read(sessionActorProvider)->set(QStringLiteral("m1"));
    EXPECT_EQ(types->change(QStringLiteral("CAFE"), true, QStringLiteral("en"), false), 6);
    // Read through the container's store repository and not by SQL, which shows that both
    // providers work on the same database.
    EXPECT_EQ(container.read(storeRepositoryProvider)->currentStore()->businessTypeKey, QStringLiteral("CAFE"));
}

} // namespace

} // namespace business_type_repository_test
