#include "../repo_fixture.h"

#include "data/repositories/product_search_index.h"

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
                                "rowid, name_search FROM products WHERE id = 'p3'"));
    EXPECT_EQ(found("zucchini"), 0);
    ensureProductSearchIndex(app());
    EXPECT_EQ(found("zucchini"), 1);
    ensureProductSearchIndex(app()); // in step: nothing to do
    EXPECT_EQ(found("courgette"), 1);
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
