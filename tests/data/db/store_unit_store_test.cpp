#include "../table_fixture.h"
#include "data/db/store_unit_store.h"
#include "support/event_loop.h"

namespace store_unit_store_test {

using namespace tarlex;
using namespace tarlex::testing;

namespace {

class StoreUnitStore : public TableTest {
protected:
    void unit(const char* id, const char* store, int64_t createdOffset, std::optional<QString> builtin = std::nullopt)
    {
        StoreUnitsCompanion c = StoreUnitsCompanion::insert(
            QString::fromLatin1(id), QString::fromLatin1(store), at(createdOffset), at(createdOffset));
        c.builtinKey = builtin;
        insert(db(), app().storeUnits(), c);
    }
    void product(const char* id, const char* store, const char* unitKey, bool deleted = false, bool active = true)
    {
        ProductsCompanion c
            = ProductsCompanion::insert(QString::fromLatin1(id), QString::fromLatin1(store), at(), at());
        c.unitKey = QString::fromLatin1(unitKey);
        c.isActive = active;
        c.deletedAt = deleted ? std::optional<QDateTime>(at()) : std::nullopt;
        insert(db(), app().products(), c);
    }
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
    unit("u-b", "s1", 0);
    unit("u-a", "s1", 0); // the same millisecond: by id
    unit("u-0", "s1", 5000, QStringLiteral("kg"));
    unit("u-early", "s2", -1000);
    EXPECT_EQ(idsOf(storeUnitRows(app(), QStringLiteral("s1"))),
        (std::vector<QString> { QStringLiteral("u-a"), QStringLiteral("u-b"), QStringLiteral("u-0") }));
    EXPECT_EQ(idsOf(storeUnitRows(app(), std::nullopt)),
        (std::vector<QString> {
            QStringLiteral("u-early"), QStringLiteral("u-a"), QStringLiteral("u-b"), QStringLiteral("u-0") }));
    const std::vector<StoreUnitRef> refs = storeUnitRefs(app(), QStringLiteral("s1"));
    ASSERT_EQ(refs.size(), 3u);
    EXPECT_EQ(refs[2].builtinKey, QStringLiteral("kg"));
    EXPECT_EQ(refs[2].createdAt, at(5000).toMSecsSinceEpoch());

    std::vector<QString> watched;
    auto watch = watchStoreUnitRows(app(), [&](const std::vector<StoreUnitRow>& rows) { watched = idsOf(rows); });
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
    EXPECT_EQ(usedUnitKeys(app(), QStringLiteral("s1")), (QSet<QString> { QStringLiteral("kg") }));
    EXPECT_EQ(usedUnitKeys(app(), std::nullopt), (QSet<QString> { QStringLiteral("kg"), QStringLiteral("box") }));

    QSet<QString> keys;
    QHash<QString, int64_t> counts;
    auto keyWatch = watchUsedUnitKeys(app(), [&](const QSet<QString>& k) { keys = k; });
    auto countWatch = watchUnitUsageCounts(app(), [&](const QHash<QString, int64_t>& c) { counts = c; });
    EXPECT_EQ(counts, (QHash<QString, int64_t> { { QStringLiteral("kg"), 2 }, { QStringLiteral("box"), 1 } }));
    ProductsCompanion restored;
    restored.deletedAt = std::optional<QDateTime>();
    update(db(), app().products(), restored, QStringLiteral("id = 'p3'"));
    product("p5", "s2", "box");
    tarlex::test::drainEvents();
    EXPECT_TRUE(keys.contains(QStringLiteral("liter")));
    EXPECT_EQ(counts.value(QStringLiteral("box")), 2);
    EXPECT_EQ(counts.value(QStringLiteral("liter")), 1);
}

} // namespace

} // namespace store_unit_store_test
