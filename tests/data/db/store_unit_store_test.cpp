/*
 * Checks how store units are listed and which unit keys count as used by products, read once and
 * through watches. The fixture writes units and products, and the tests compare the direct reads
 * with what the watch callbacks deliver. A watch lives as long as the variable holding it, and
 * after a write the event loop has to run before its new result is looked at.
 */
#include "../table_fixture.h"
#include "data/db/store_unit_store.h"
#include "data/repositories/repo_indexes.h"
#include "support/event_loop.h"

namespace store_unit_store_test {

using namespace tarlex;
using namespace tarlex::testing;

namespace {

class StoreUnitStore : public TableTest {
protected:
    // createdOffset sets both times of the row, so a test controls the sort order by it; equal
    // offsets leave the order to the id.
    void unit(const char* id, const char* store, int64_t createdOffset, std::optional<QString> builtin = std::nullopt)
    {
        StoreUnitsCompanion c = StoreUnitsCompanion::insert(
            QString::fromLatin1(id), QString::fromLatin1(store), at(createdOffset), at(createdOffset));
        c.builtinKey = builtin;
        insert(db(), app().storeUnits(), c);
    }
    // The unit key is plain text here: no store_units row has to exist for it, and the usage test
    // writes none.
    void product(const char* id, const char* store, const char* unitKey, bool deleted = false, bool active = true)
    {
        ProductsCompanion c
            = ProductsCompanion::insert(QString::fromLatin1(id), QString::fromLatin1(store), at(), at());
        c.unitKey = QString::fromLatin1(unitKey);
        c.isActive = active;
        c.deletedAt = deleted ? std::optional<QDateTime>(at()) : std::nullopt;
        insert(db(), app().products(), c);
    }
    // Keeps the order of the rows, so that comparing the ids checks the sorting as well.
    static std::vector<QString> idsOf(const std::vector<StoreUnitRow>& rows)
    {
        std::vector<QString> ids;
        for (const StoreUnitRow& row : rows)
            ids.push_back(row.id);
        return ids;
    }
};

TEST_F(StoreUnitStore, RowsComeByCreationThenIdForOneStoreOrAll)
{
    // Written before u-a although it must come after it, so insertion order cannot pass for the
    // right order.
    unit("u-b", "s1", 0);
    unit("u-a", "s1", 0); // the same millisecond: by id
    unit("u-0", "s1", 5000, QStringLiteral("kg"));
    // Older than the others but in another store: missing from the list of s1, first in the list
    // of all stores.
    unit("u-early", "s2", -1000);
    EXPECT_EQ(idsOf(storeUnitRows(app(), QStringLiteral("s1"))),
        (std::vector<QString> { QStringLiteral("u-a"), QStringLiteral("u-b"), QStringLiteral("u-0") }));
    EXPECT_EQ(idsOf(storeUnitRows(app(), std::nullopt)),
        (std::vector<QString> {
            QStringLiteral("u-early"), QStringLiteral("u-a"), QStringLiteral("u-b"), QStringLiteral("u-0") }));
    const std::vector<StoreUnitRef> refs = storeUnitRefs(app(), QStringLiteral("s1"));
    ASSERT_EQ(refs.size(), 3u);
    // Index 2 is u-0, the newest of s1; the references keep the order of the rows and carry the
    // time as milliseconds.
    EXPECT_EQ(refs[2].builtinKey, QStringLiteral("kg"));
    EXPECT_EQ(refs[2].createdAt, at(5000).toMSecsSinceEpoch());

    std::vector<QString> watched;
    auto watch = watchStoreUnitRows(app(), [&](const std::vector<StoreUnitRow>& rows) { watched = idsOf(rows); });
    // No events have run yet, so the first result must have arrived within the call itself.
    EXPECT_EQ(watched.size(), 4u);
    unit("u-late", "s3", 9000);
    tarlex::test::drainEvents();
    EXPECT_EQ(watched.back(), QStringLiteral("u-late"));
}

TEST_F(StoreUnitStore, DeletedProductsNoLongerUseTheirUnitInactiveOnesDo)
{
    product("p1", "s1", "kg");
    product("p2", "s1", "kg", false, false); // inactive
    product("p3", "s1", "liter", true); // deleted
    product("p4", "s2", "box");
    product("p6", "s2", "piece");
    // Read by one scan on a file without the live products' unit index, key by key through it
    // once it is built: the same keys either way, a store's own and a store without products.
    for (const bool indexed : { false, true }) {
        SCOPED_TRACE(indexed ? "through the unit index" : "without the unit index");
        // The first round must be the one without the index, because nothing removes it once it is
        // built.
        if (indexed)
            ensureRepositoryIndexes(db());
        // Makes sure that each round really takes the way it is named after; the keys alone would
        // not show it.
        ASSERT_EQ(repositoryIndexPresent(db(), QStringLiteral("perf_products_unit_live")), indexed);
        EXPECT_EQ(usedUnitKeys(app(), QStringLiteral("s1")), (QSet<QString> { QStringLiteral("kg") }));
        EXPECT_EQ(usedUnitKeys(app(), QStringLiteral("s2")),
            (QSet<QString> { QStringLiteral("box"), QStringLiteral("piece") }));
        EXPECT_EQ(usedUnitKeys(app(), QStringLiteral("s9")), QSet<QString> {});
        EXPECT_EQ(usedUnitKeys(app(), std::nullopt),
            (QSet<QString> { QStringLiteral("kg"), QStringLiteral("box"), QStringLiteral("piece") }));
        // Watched, on a worker while the index is missing.
        QSet<QString> watched;
        auto watch = watchUsedUnitKeys(app(), [&](const QSet<QString>& k) { watched = k; });
        // The set starts empty, and being filled is the sign that the first result has come.
        ASSERT_TRUE(tarlex::test::processEventsUntil([&] { return !watched.isEmpty(); }));
        EXPECT_EQ(watched, usedUnitKeys(app(), std::nullopt));
    }

    QSet<QString> keys;
    QHash<QString, int64_t> counts;
    auto keyWatch = watchUsedUnitKeys(app(), [&](const QSet<QString>& k) { keys = k; });
    // The index exists by now, so the three keys are there without running the event loop.
    EXPECT_EQ(keys.size(), 3);
    // The counts are read on a worker: the first ones arrive through the event loop.
    auto countWatch = watchUnitUsageCounts(app(), [&](const QHash<QString, int64_t>& c) { counts = c; });
    ASSERT_TRUE(tarlex::test::processEventsUntil([&] { return !counts.isEmpty(); }));
    // kg counts 2 because the inactive p2 still uses it; liter has no entry, as its only product
    // is deleted.
    EXPECT_EQ(counts,
        (QHash<QString, int64_t> {
            { QStringLiteral("kg"), 2 }, { QStringLiteral("box"), 1 }, { QStringLiteral("piece"), 1 } }));
    ProductsCompanion restored;
    // A present none clears deleted_at and brings p3 back, with its other columns untouched.
    restored.deletedAt = std::optional<QDateTime>();
    update(db(), app().products(), restored, QStringLiteral("id = 'p3'"));
    product("p5", "s2", "box");
    tarlex::test::drainEvents();
    EXPECT_TRUE(keys.contains(QStringLiteral("liter")));
    // box reaches 2 with p5, the last write. A count that includes it also includes the earlier
    // return of p3, so liter can be checked right after.
    ASSERT_TRUE(tarlex::test::processEventsUntil([&] { return counts.value(QStringLiteral("box")) == 2; }));
    EXPECT_EQ(counts.value(QStringLiteral("liter")), 1);
}

} // namespace

} // namespace store_unit_store_test
