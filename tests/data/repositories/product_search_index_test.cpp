#include "../repo_fixture.h"

#include "data/repositories/catalog_query_repository.h"
#include "data/repositories/product_search_index.h"

#include <algorithm>

namespace product_search_index_test {

using namespace tarlex;
using namespace tarlex::testing;

namespace {

class ProductSearchIndex : public RepoTest {
protected:
    void SetUp() override
    {
        RepoTest::SetUp();
        addStore();
        ensureProductSearchIndex(app());
    }
    void add(const QString& id, const QString& searchText)
    {
        db().execute(QStringLiteral("INSERT INTO products (id, store_id, name_search, created_at, updated_at) VALUES "
                                    "(?, 's1', ?, 0, 0)"),
            { id, searchText });
    }
    // The products as the index keeps them, by key, and as the list sorts them.
    std::vector<QString> byKey()
    {
        std::vector<QString> ids;
        for (const ResultRow& row : db().select(QStringLiteral(
                 "SELECT p.id FROM product_search_list AS o JOIN products AS p ON p.rowid = o.product_rowid ORDER BY "
                 "o.sort_key")))
            ids.push_back(std::get<QString>(row.values().at(0)));
        return ids;
    }
    std::vector<QString> inListOrder()
    {
        std::vector<QString> ids;
        for (const ResultRow& row : db().select(QStringLiteral("SELECT id FROM products ORDER BY name_search, id")))
            ids.push_back(std::get<QString>(row.values().at(0)));
        return ids;
    }
    void expectKeyedInListOrder()
    {
        EXPECT_TRUE(productSearchIndexPresent(db()));
        EXPECT_EQ(byKey(), inListOrder());
        // FTS5 compares every indexed row with the text the list table holds for it.
        EXPECT_NO_THROW(db().execute(
            QStringLiteral("INSERT INTO product_search (product_search, rank) VALUES ('integrity-check', 1)")));
    }
    int64_t found(const char* word)
    {
        return count(QStringLiteral("SELECT COUNT(*) FROM product_search WHERE product_search MATCH ?"),
            { *productSearchMatch({ QString::fromUtf8(word) }) });
    }
};

TEST_F(ProductSearchIndex, FollowsEveryWriteAndIsRebuiltWhenOutOfStep)
{
    add(QStringLiteral("p1"), QStringLiteral("zucchini green"));
    add(QStringLiteral("p2"), QStringLiteral("zucchini yellow"));
    EXPECT_EQ(found("zucchini"), 2);
    db().execute(QStringLiteral("UPDATE products SET name_search = 'courgette green' WHERE id = 'p1'"));
    EXPECT_EQ(found("zucchini"), 1);
    EXPECT_EQ(found("courgette"), 1);
    db().execute(QStringLiteral("DELETE FROM products WHERE id = 'p2'"));
    EXPECT_EQ(found("zucchini"), 0);

    // Rows written while a trigger was gone: the next start puts it back and rebuilds.
    db().execute(QStringLiteral("DROP TRIGGER product_search_insert"));
    add(QStringLiteral("p3"), QStringLiteral("zucchini again"));
    EXPECT_EQ(found("zucchini"), 0);
    ensureProductSearchIndex(app());
    EXPECT_EQ(found("zucchini"), 1);

    // An index that lost a row with its triggers in place (a copied file) is rebuilt too.
    db().execute(QStringLiteral("INSERT INTO product_search (product_search, rowid, name_search) SELECT 'delete', "
                                "sort_key, name_search FROM product_search_list WHERE product_rowid = (SELECT rowid "
                                "FROM products WHERE id = 'p3')"));
    EXPECT_EQ(found("zucchini"), 0);
    ensureProductSearchIndex(app());
    EXPECT_EQ(found("zucchini"), 1);
    ensureProductSearchIndex(app()); // in step: nothing to do
    EXPECT_EQ(found("courgette"), 1);
}

TEST_F(ProductSearchIndex, KeysFollowTheListOrderThroughEveryWrite)
{
    add(QStringLiteral("m1"), QStringLiteral("middle"));
    ensureProductSearchIndex(app());
    // Runs typed upwards and downwards into one gap, equal names told apart by id, Arabic and
    // digits, names before the first and after the last.
    for (int i = 1; i <= 60; ++i)
        add(QStringLiteral("u%1").arg(i, 2, 10, QLatin1Char('0')),
            QStringLiteral("item %1").arg(i, 2, 10, QLatin1Char('0')));
    for (int i = 18; i >= 1; --i)
        add(QStringLiteral("d%1").arg(i, 2, 10, QLatin1Char('0')),
            QStringLiteral("item 00%1").arg(i, 2, 10, QLatin1Char('0')));
    for (const char* id : { "s3", "s1", "s2" })
        add(QString::fromUtf8(id), QStringLiteral("same name"));
    add(QStringLiteral("a1"), QStringLiteral("حليب نيدو ٤٠٠"));
    add(QStringLiteral("a2"), QStringLiteral("0001 first"));
    add(QStringLiteral("a3"), QStringLiteral("zzz last"));
    expectKeyedInListOrder();

    // A row renamed moves to its new place; an id changed does too; a write of other columns
    // or of the same text leaves it where it is.
    db().execute(QStringLiteral("UPDATE products SET name_search = 'aaa moved' WHERE id = 'u30'"));
    db().execute(QStringLiteral("UPDATE products SET id = 's0' WHERE id = 's3'"));
    db().execute(QStringLiteral("UPDATE products SET is_active = 0, name_search = name_search WHERE id = 'u31'"));
    db().execute(QStringLiteral("DELETE FROM products WHERE id IN ('u10', 'd05', 'm1')"));
    add(QStringLiteral("m2"), QStringLiteral("middle"));
    expectKeyedInListOrder();
    EXPECT_EQ(found("moved"), 1);
    EXPECT_EQ(found("item"), 60 + 18 - 3);
}

TEST_F(ProductSearchIndex, RowsWithoutAFreeKeyAreSearchedBesideTheIndexUntilTheyAreTooMany)
{
    add(QStringLiteral("a"), QStringLiteral("a"));
    add(QStringLiteral("c"), QStringLiteral("c tomato"));
    ensureProductSearchIndex(app());
    // Each name comes just before the one typed before it, narrowing the gap each time, and
    // a few more follow once none is left.
    const auto unplaced = [&] { return count(QStringLiteral("SELECT COUNT(*) FROM product_search_unplaced")); };
    int typed = 0;
    while (unplaced() < 3 && typed < 200) {
        ++typed;
        add(QStringLiteral("b%1").arg(1000 - typed), QStringLiteral("b %1 tomato").arg(1000 - typed));
    }
    ASSERT_EQ(unplaced(), 3);
    EXPECT_TRUE(productSearchIndexPresent(db()));
    EXPECT_FALSE(productSearchIndexSettled(db()));

    // The search still lists every row in order, the unplaced ones among them, by either plan.
    CatalogQueryRepository repo(app());
    for (const char* query : { "tomato", "b 9", "tomato 99" }) {
        SCOPED_TRACE(query);
        std::vector<QString> listed;
        for (const ProductListItem& item : repo.products({ .query = QString::fromUtf8(query), .limit = 120 }))
            listed.push_back(item.product.id);
        std::vector<QString> expected;
        for (const ResultRow& row : db().select(QStringLiteral("SELECT id FROM products WHERE name_search LIKE ? AND "
                                                               "name_search LIKE ? ORDER BY name_search, id LIMIT 120"),
                 { QStringLiteral("%") + QString::fromUtf8(query).split(QLatin1Char(' ')).first() + QStringLiteral("%"),
                     QStringLiteral("%") + QString::fromUtf8(query).split(QLatin1Char(' ')).last()
                         + QStringLiteral("%") }))
            expected.push_back(std::get<QString>(row.values().at(0)));
        EXPECT_EQ(listed, expected);
    }
    // An unplaced row deleted leaves the list; a build keeps the index while the few left
    // are searched beside it.
    db().execute(QStringLiteral("DELETE FROM products WHERE rowid = (SELECT MAX(product_rowid) FROM "
                                "product_search_unplaced)"));
    EXPECT_EQ(unplaced(), 2);
    const int64_t keyed = count(QStringLiteral("SELECT COUNT(*) FROM product_search_list"));
    EXPECT_TRUE(buildProductSearchIndex(db()));
    EXPECT_EQ(unplaced(), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM product_search_list")), keyed);
    EXPECT_TRUE(productSearchIndexPresent(db()));
    EXPECT_EQ(found("tomato"), typed - 2); // the unplaced ones are not in the index

    // More than a search reads beside it: the search goes without the index, and the next
    // build spreads the keys out again.
    db().transaction([&] {
        while (unplaced() <= 2000 && typed < 6000) {
            ++typed;
            add(QStringLiteral("b%1").arg(100000 - typed), QStringLiteral("b %1 tomato").arg(100000 - typed));
        }
    });
    EXPECT_FALSE(productSearchIndexPresent(db()));
    EXPECT_TRUE(buildProductSearchIndex(db()));
    EXPECT_TRUE(productSearchIndexSettled(db()));
    expectKeyedInListOrder();
    EXPECT_EQ(found("tomato"), typed);
}

TEST(ProductSearchMatch, AsksForTheEndsOfTheWordsTheTrigramsCanAnswer)
{
    struct Case {
        const char* name;
        std::vector<QString> tokens;
        std::optional<QString> match;
    };
    const std::vector<Case> cases {
        { "no tokens", {}, std::nullopt },
        { "only short words", { QStringLiteral("ab"), QStringLiteral("x") }, std::nullopt },
        { "short words left to LIKE", { QStringLiteral("ab"), QStringLiteral("milk") },
            QStringLiteral("\"mil\" AND \"ilk\"") },
        { "first and last trigram of every word", { QStringLiteral("حليب"), QStringLiteral("المراعي") },
            QStringLiteral("\"حلي\" AND \"ليب\" AND \"الم\" AND \"اعي\"") },
        { "a word of three once", { QStringLiteral("tea") }, QStringLiteral("\"tea\"") },
        { "a quote doubled", { QStringLiteral("a\"bc") }, QStringLiteral("\"a\"\"b\" AND \"\"\"bc\"") },
        { "wildcards as text", { QStringLiteral("50%"), QStringLiteral("a_b") },
            QStringLiteral("\"50%\" AND \"a_b\"") },
        { "surrogates left to LIKE", { QStringLiteral("🍎🍎") }, std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(productSearchMatch(c.tokens), c.match);
    }
}

} // namespace

} // namespace product_search_index_test
