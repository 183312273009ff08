/*
 * Exercises the category and brand side of the catalog: listing through watchers, saving,
 * reordering, soft deletion and the assignment of print stations. Most tests follow one pattern:
 * create rows through the repository, empty the outbox, step the clock, act, then compare the
 * rows' stamps and the marks left behind. Emptying the outbox matters because creating a row
 * already marks it. Stepping the clock separates the stamps of the action from those of the setup.
 */
#include "catalog_fixture.h"

#include "data/repositories/setup_authority.h"
#include "support/event_loop.h"

namespace catalog_groups_test {

using namespace tarlex;
using namespace tarlex::testing;

namespace {

// A manager is signed in because that role may write groups; the test about rights swaps the
// session for others.
class CatalogGroups : public CatalogRepoTest {
protected:
    void SetUp() override
    {
        CatalogRepoTest::SetUp();
        signIn(kManager);
    }
    // Saves through the repository, so it needs a signed-in member with the right to write and
    // leaves an outbox mark. Without an id a new one is created and returned. The default order of
    // 100 equals what a row inserted without a sort order gets.
    QString category(const char* name, int64_t sortOrder = 100, std::optional<QString> id = std::nullopt)
    {
        CategoryDraft draft;
        draft.id = std::move(id);
        draft.nameI18n = { { QStringLiteral("en"), QString::fromUtf8(name) } };
        draft.sortOrder = sortOrder;
        return groups->saveCategory(draft);
    }
    // Finds deleted rows as well. A missing id makes at(0) throw, so the test fails there instead
    // of reading past the end.
    CategoryRow categoryRow(const QString& id)
    {
        return selectRows(db(), app().categories(), QStringLiteral("WHERE id = ?"), { id }).at(0);
    }
    // Moves the clock but not the base time of at(), so after one default tick a new stamp equals
    // at(1000).
    void tick(int64_t ms = 1000) { wall.advance(std::chrono::milliseconds(ms)); }
};

TEST_F(CatalogGroups, CategoriesListByOrderThenCreationAndFollowChanges)
{
    // Declared before the watcher because the callback writes to it by reference. The watcher
    // reports once on registration, here with an empty list.
    std::vector<std::vector<QString>> seen;
    const auto watch = groups->watchCategories([&](const std::vector<CategoryRow>& rows) {
        std::vector<QString> ids;
        for (const CategoryRow& row : rows)
            ids.push_back(row.id);
        seen.push_back(ids);
    });
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(seen.back().empty());

    const QString first = category("First", 10);
    // "First" and "Second" share sort order 10, so only their creation times, two ticks apart,
    // decide which comes first. "Gone" has order 5 and would lead the list if its deletion were
    // ignored.
    tick();
    const QString later = category("Later", 20);
    tick();
    const QString second = category("Second", 10);
    const QString gone = category("Gone", 5);
    groups->softDeleteCategory(gone);
    // Later notifications arrive through the event loop. Several changes may be reported together,
    // so the test checks the last list and only a lower bound for the number of reports.
    tarlex::test::drainEvents();
    EXPECT_EQ(seen.back(), (std::vector<QString> { first, second, later }));
    EXPECT_GE(seen.size(), 2u);
}

TEST_F(CatalogGroups, BrandsListInCreationOrderWhateverTheirNames)
{
    std::vector<QString> names;
    const auto watch = groups->watchBrands([&](const std::vector<BrandRow>& rows) {
        // Each report replaces the previous one, so the final check sees the latest list alone.
        names.clear();
        for (const BrandRow& row : rows)
            names.push_back(row.nameI18n.front().second);
    });
    for (const char* name : { "Zain", "Asia", "Mango" }) {
        groups->saveBrand({ .id = std::nullopt, .nameI18n = { { QStringLiteral("en"), QString::fromUtf8(name) } } });
        // Gives each brand its own creation time; the names are chosen so that an alphabetical
        // list would start with "Asia".
        tick();
    }
    tarlex::test::drainEvents();
    EXPECT_EQ(
        names, (std::vector<QString> { QStringLiteral("Zain"), QStringLiteral("Asia"), QStringLiteral("Mango") }));
}

// Saving an existing id updates it in place; the station is kept when the draft leaves it out.
TEST_F(CatalogGroups, SavingUpdatesByIdAndKeepsWhatTheDraftLeavesOut)
{
    CategoryDraft draft;
    draft.nameI18n = { { QStringLiteral("en"), QStringLiteral("Drinks") } };
    // The field is an optional within an optional: the outer one says whether the draft mentions
    // the station at all, the inner one holds the station or none.
    draft.printStationId = std::optional<QString>(QStringLiteral("bar"));
    const QString id = groups->saveCategory(draft);
    EXPECT_EQ(categoryRow(id).storeId, kStore);
    const QDateTime created = categoryRow(id).createdAt;
    tick();

    draft.id = id;
    draft.nameI18n = { { QStringLiteral("en"), QStringLiteral("Cold drinks") } };
    draft.colorCode = QStringLiteral("#000000");
    draft.printStationId.reset(); // absent: keep "bar"
    EXPECT_EQ(groups->saveCategory(draft), id);
    CategoryRow row = categoryRow(id);
    EXPECT_EQ(row.nameI18n.front().second, QStringLiteral("Cold drinks"));
    EXPECT_EQ(row.colorCode, QStringLiteral("#000000"));
    EXPECT_EQ(row.printStationId, QStringLiteral("bar"));
    // An update keeps the creation time, which the list order relies on, and moves only the update
    // time by the one tick.
    EXPECT_EQ(row.createdAt, created);
    EXPECT_EQ(row.updatedAt, at(1000));

    // The explicit type matters: assigning std::nullopt would empty the outer optional, which
    // means "keep" and not "clear".
    draft.printStationId = std::optional<QString>(); // present none: clear it
    groups->saveCategory(draft);
    EXPECT_EQ(categoryRow(id).printStationId, std::nullopt);

    // A soft-deleted category stays deleted when saved again; an unknown id is created.
    groups->softDeleteCategory(id);
    groups->saveCategory(draft);
    EXPECT_TRUE(categoryRow(id).deletedAt);
    EXPECT_EQ(category("New", 100, QStringLiteral("chosen-id")), QStringLiteral("chosen-id"));
    EXPECT_EQ(categoryRow(QStringLiteral("chosen-id")).createdAt, at(1000));
    // The first category was saved and deleted several times but appears once, in its original
    // place: a repeated mark does not add a second entry to the queue.
    EXPECT_EQ(marked(QStringLiteral("categories")), (std::vector<QString> { id, QStringLiteral("chosen-id") }));
}

TEST_F(CatalogGroups, ReorderNumbersByPositionAndSkipsUnknownRepeatedAndForeignIds)
{
    const QString a = category("A");
    const QString b = category("B");
    const QString gone = category("Gone");
    groups->softDeleteCategory(gone);
    insert(db(), app().stores(),
        StoresCompanion::insert(
            QStringLiteral("s2"), QStringLiteral("o1"), QStringLiteral("Other"), QStringLiteral("IQD"), at()));
    // Inserted directly for the second store. No sort order is given, so the 100 expected later is
    // the column's default.
    CategoriesCompanion foreign
        = CategoriesCompanion::insert(QStringLiteral("foreign"), QStringLiteral("s2"), at(), at());
    insert(db(), app().categories(), foreign);
    db().execute(QStringLiteral("DELETE FROM outbox"));
    tick();

    // The order is (position + 1) * 10, taken from the place in the list: b at 0 gets 10, a at 1
    // gets 20. The second b would give 30 but is ignored, and the last three ids change nothing.
    groups->reorderCategories({ b, a, b, QStringLiteral("unknown"), gone, QStringLiteral("foreign") });
    EXPECT_EQ(categoryRow(b).sortOrder, 10);
    EXPECT_EQ(categoryRow(a).sortOrder, 20);
    EXPECT_EQ(categoryRow(gone).sortOrder, 100);
    EXPECT_EQ(categoryRow(QStringLiteral("foreign")).sortOrder, 100);
    EXPECT_EQ(categoryRow(a).updatedAt, at(1000));
    EXPECT_EQ(marked(QStringLiteral("categories")), (std::vector<QString> { b, a }));

    // The unknown id still uses up position 1, so b at position 2 gets 30 and not 20.
    groups->reorderCategories({ a, QStringLiteral("unknown"), b }); // the gap stays
    EXPECT_EQ(categoryRow(a).sortOrder, 10);
    EXPECT_EQ(categoryRow(b).sortOrder, 30);
}

TEST_F(CatalogGroups, DeletingAGroupStampsItAgainAndLeavesItsProducts)
{
    const QString drinks = category("Drinks");
    // A brand without any name is accepted.
    const QString brand = groups->saveBrand({ .id = std::nullopt, .nameI18n = {} });
    ProductsCompanion product = ProductsCompanion::insert(QStringLiteral("p1"), kStore, at(), at());
    product.categoryId = std::optional<QString>(drinks);
    product.brandId = std::optional<QString>(brand);
    insert(db(), app().products(), product);
    db().execute(QStringLiteral("DELETE FROM outbox"));

    // This first deletion is stamped with the base time. Its mark is removed and the clock moved
    // on, so the values checked below can come only from the second deletion.
    groups->softDeleteCategory(drinks);
    db().execute(QStringLiteral("DELETE FROM outbox"));
    tick();
    groups->softDeleteCategory(drinks); // stamped and marked again
    groups->softDeleteBrand(brand);
    groups->softDeleteBrand(QStringLiteral("unknown")); // no row: no mark
    EXPECT_EQ(categoryRow(drinks).deletedAt, at(1000));
    EXPECT_EQ(categoryRow(drinks).updatedAt, at(1000));
    EXPECT_EQ(marked(QStringLiteral("categories")), (std::vector<QString> { drinks }));
    EXPECT_EQ(marked(QStringLiteral("brands")), (std::vector<QString> { brand }));
    // The product keeps pointing at both deleted groups, so code that follows these ids has to
    // expect a deleted row.
    const ProductRow stored = selectRows(db(), app().products()).at(0);
    EXPECT_EQ(stored.categoryId, drinks);
    EXPECT_EQ(stored.brandId, brand);
}

TEST_F(CatalogGroups, PrintStationsChangeOnlyRowsThatDiffer)
{
    const QString hot = category("Hot");
    const QString cold = category("Cold");
    addCatalogProduct({ .id = QStringLiteral("p1") });
    addCatalogProduct({ .id = QStringLiteral("p2"), .deleted = true }); // deleted rows are not excluded
    db().execute(QStringLiteral("DELETE FROM outbox"));
    tick();

    // The count covers changed rows and not ids passed in: "hot" counts once despite being listed
    // twice, the unknown id adds nothing, and the two products bring it to 3.
    EXPECT_EQ(groups->assignPrintStation(QStringLiteral("kitchen"), { hot, hot, QStringLiteral("unknown") },
                  { QStringLiteral("p1"), QStringLiteral("p2") }),
        3);
    EXPECT_EQ(categoryRow(hot).printStationId, QStringLiteral("kitchen"));
    EXPECT_EQ(categoryRow(hot).updatedAt, at(1000));
    EXPECT_EQ(
        marked(QStringLiteral("products")), (std::vector<QString> { QStringLiteral("p1"), QStringLiteral("p2") }));

    // The same station again: nothing to change, nothing marked.
    db().execute(QStringLiteral("DELETE FROM outbox"));
    EXPECT_EQ(groups->assignPrintStation(QStringLiteral("kitchen"), { hot }, { QStringLiteral("p1") }), 0);
    EXPECT_EQ(outboxRows(), 0);
    // Another station replaces it; none clears only rows that have one.
    EXPECT_EQ(groups->assignPrintStation(QStringLiteral("bar"), { hot }, {}), 1);
    // "hot" has "bar" and "p1" still has "kitchen", so two rows are cleared. "cold" has no station
    // and is neither counted nor marked.
    EXPECT_EQ(groups->assignPrintStation(std::nullopt, { hot, cold }, { QStringLiteral("p1") }), 2);
    EXPECT_EQ(categoryRow(hot).printStationId, std::nullopt);
    EXPECT_EQ(marked(QStringLiteral("categories")), (std::vector<QString> { hot }));
    EXPECT_EQ(marked(QStringLiteral("products")), (std::vector<QString> { QStringLiteral("p1") }));
}

// Group writes need "product.write"; a cashier, nobody and an unknown member are refused
// before anything is written, the system may.
TEST_F(CatalogGroups, WritesNeedTheProductRight)
{
    const std::vector<std::pair<const char*, std::optional<QString>>> refused {
        { "cashier", kCashier },
        { "nobody", std::nullopt },
        { "unknown member", QStringLiteral("ghost") },
    };
    for (const auto& [name, member] : refused) {
        SCOPED_TRACE(name);
        if (member)
            session.set(*member);
        else
            session.clear();
        EXPECT_THROW(category("X"), CatalogException);
        EXPECT_THROW(groups->saveBrand({}), CatalogException);
        // Even a call with nothing to do is refused, so the right is checked before the arguments
        // matter.
        EXPECT_THROW(groups->reorderCategories({}), CatalogException);
        EXPECT_THROW(groups->softDeleteBrand(QStringLiteral("b")), CatalogException);
        EXPECT_THROW(groups->assignPrintStation(std::nullopt, {}, {}), CatalogException);
    }
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM categories")), 0);
    EXPECT_EQ(outboxRows(), 0);
    // The session still holds the unknown member of the last case.
    try {
        groups->saveBrand({});
    } catch (const CatalogException& e) {
        EXPECT_EQ(e.code(), kForbidden);
        EXPECT_EQ(e.message(), QStringLiteral("CatalogException(forbidden)"));
    }
    // The actor passed in takes precedence over the session, which still names a member who would
    // be refused. The empty draft is enough to save a category.
    EXPECT_NO_THROW(groups->saveCategory({}, SetupAuthority::actor()));
    session.set(kOwner);
    EXPECT_NO_THROW(category("Owner's"));
}

TEST_F(CatalogGroups, WithoutAStoreNothingIsWritten)
{
    // The manager stays signed in, so the refusal comes from the missing store and not from the
    // rights, which would raise a CatalogException.
    db().execute(QStringLiteral("DELETE FROM stores"));
    try {
        category("X");
        FAIL() << "saved without a store";
    } catch (const StateError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Kein Laden eingerichtet."));
    }
    EXPECT_THROW(groups->saveBrand({}), StateError);
    // Neither count can be negative, so a sum of 0 means that both tables are empty.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM categories")) + outboxRows(), 0);
}

} // namespace

} // namespace catalog_groups_test
