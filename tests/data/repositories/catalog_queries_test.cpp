/*
 * Runs the catalogue's list queries and watches against a real database and checks rows, order and
 * redelivery after writes. The search tests take their expected rows from a plain SQL statement
 * over the same tables, so the indexed, ordered and walking ways of searching must all agree with
 * it. Rows go in through raw SQL, which is why the helpers that feed a watch also mark the written
 * table; a rerun then arrives through the event loop, so a test drains or waits for events before
 * it looks at the results. The fixtures build on each other, from an empty store to thousands of
 * products.
 */
#include "../repo_fixture.h"

#include "core/search_text.h"
#include "data/repositories/catalog_query_repository.h"
#include "data/repositories/product_page_index.h"
#include "data/repositories/product_search_index.h"
#include "data/repositories/product_search_plan.h"
#include "support/event_loop.h"

#include <QStringList>

#include <algorithm>

namespace catalog_queries_test {

using namespace tarlex;
using namespace tarlex::testing;
using tarlex::test::drainEvents;

namespace {

// One row for add(). The name is stored exactly as given, so a test that wants the search form has
// to pass it through normalizeSearch itself, and one that wants an unnormalised row can leave that
// out.
struct Product {
    QString id;
    QString name; // the search text as stored
    std::optional<QString> barcode = std::nullopt;
    bool active = true;
    bool deleted = false;
    std::optional<QString> category = std::nullopt;
};

// Holds the repository under test, the raw SQL helpers and the plain statement that search results
// are compared with. Rows belong to store s1, and their created and updated times are 0, so no
// order seen in a test can come from those times.
class CatalogQueries : public RepoTest {
protected:
    // The base set-up comes first because the database and the app are used right after it. The
    // search index is built while there are no products, so the rows a test adds later reach it by
    // way of the writes themselves, not by a build over a full table.
    void SetUp() override
    {
        RepoTest::SetUp();
        addStore();
        ensureProductSearchIndex(app());
        repo = std::make_unique<CatalogQueryRepository>(app(), &clock, &session);
    }
    // Optional fields that are not given are bound as NULL, and a deleted product gets a deletion
    // time of 1. The insert is raw SQL, so the table is marked as written afterwards for the
    // watches that depend on it.
    void add(const Product& p)
    {
        db().execute(QStringLiteral("INSERT INTO products (id, store_id, name_search, barcode, is_active, deleted_at, "
                                    "category_id, created_at, updated_at) VALUES (?, 's1', ?, ?, ?, ?, ?, 0, 0)"),
            { p.id, p.name, p.barcode ? SqlValue(*p.barcode) : SqlValue(), int64_t(p.active ? 1 : 0),
                p.deleted ? SqlValue(int64_t(1)) : SqlValue(), p.category ? SqlValue(*p.category) : SqlValue() });
        db().markWritten(QStringLiteral("products"));
    }
    void extraBarcode(const QString& productId, const QString& code, int64_t packMilli = 1000)
    {
        db().execute(
            QStringLiteral("INSERT INTO product_barcodes (product_id, barcode, pack_size_milli) VALUES (?, ?, ?)"),
            { productId, code, packMilli });
        db().markWritten(QStringLiteral("product_barcodes"));
    }
    // Adds a signed change in thousandths of a unit: 2000 is two units in, -500 half a unit out.
    // The stored stock figure of the product is left alone, so the stock a list shows has to be
    // that figure plus these rows.
    void movement(const QString& productId, int64_t delta)
    {
        // The counter runs over the whole test and not per product, so the ids m1, m2 and so on
        // stay distinct when several products get movements.
        db().execute(QStringLiteral("INSERT INTO stock_movements (id, store_id, product_id, type_key, qty_delta_milli, "
                                    "created_at) VALUES (?, 's1', ?, 'ADJUSTMENT', ?, 0)"),
            { QStringLiteral("m%1").arg(++m_movements), productId, delta });
        db().markWritten(QStringLiteral("stock_movements"));
    }
    // Marks no table as written, unlike the helpers above, so prices have to be in place before a
    // watch starts if its first result is to show them.
    void price(const QString& productId, const QString& currency, int64_t sell)
    {
        db().execute(QStringLiteral("INSERT INTO product_prices (product_id, currency_code, sell_minor, updated_at) "
                                    "VALUES (?, ?, ?, 0)"),
            { productId, currency, sell });
    }
    // Keeps the order and any duplicates, so comparing two id lists checks the sorting as well as
    // the rows.
    static std::vector<QString> ids(const std::vector<ProductListItem>& items)
    {
        std::vector<QString> out;
        for (const ProductListItem& item : items)
            out.push_back(item.product.id);
        return out;
    }
    // The list as the plain statement gives it: every word a LIKE over the whole search text,
    // or the trimmed query as own or extra barcode; by search text and id.
    std::vector<QString> plainList(const ProductListQuery& q)
    {
        // The statement and its arguments grow side by side: each placeholder added to the text
        // has its value appended in the same step. Swapping two of the blocks below in one place
        // alone would bind values to the wrong conditions.
        QString sql = QStringLiteral("SELECT id FROM products WHERE deleted_at IS NULL");
        std::vector<SqlValue> args;
        if (!q.includeInactive)
            sql += QStringLiteral(" AND is_active = 1");
        if (q.categoryId) {
            sql += QStringLiteral(" AND category_id = ?");
            args.emplace_back(*q.categoryId);
        }
        // A query that is missing, empty or just blanks has no words, so no search condition is
        // added and the whole list comes back.
        const std::vector<QString> tokens = q.query ? searchTokens(*q.query) : std::vector<QString>();
        if (!tokens.empty()) {
            QStringList likes;
            for (QString token : tokens) {
                // The backslash has to be doubled first. Done last, it would also double the
                // backslashes put before % and _, and those would be wildcards again. The word 50%
                // becomes 50\% here and is bound as %50\%%, which matches the text "50%" anywhere
                // in a name.
                token.replace(QStringLiteral("\\"), QStringLiteral("\\\\"))
                    .replace(QStringLiteral("%"), QStringLiteral("\\%"))
                    .replace(QStringLiteral("_"), QStringLiteral("\\_"));
                likes << QStringLiteral("name_search LIKE ? ESCAPE '\\'");
                args.emplace_back(QStringLiteral("%") + token + QStringLiteral("%"));
            }
            // The outer brackets keep the OR inside the search part. Without them a matching
            // barcode would bring in deleted products and ignore the category. All words must be
            // in the name, or the code must match; a code match needs no word at all.
            sql += QStringLiteral(" AND ((") + likes.join(QStringLiteral(" AND "))
                + QStringLiteral(
                    ") OR barcode = ? OR id IN (SELECT product_id FROM product_barcodes WHERE barcode = ?))");
            // Codes are compared with the trimmed query as typed, not with its words: " 7290001 "
            // finds the code 7290001, while a code typed with a second word beside it finds
            // nothing by code.
            args.emplace_back(q.query->trimmed());
            args.emplace_back(q.query->trimmed());
        }
        // Many names in these tests are equal, so the id is needed to make the order complete.
        // Without it, two pages could repeat or skip a row.
        sql += QStringLiteral(" ORDER BY name_search, id");
        // An offset without a limit is ignored, and the whole list is expected then.
        if (q.limit) {
            sql += QStringLiteral(" LIMIT ? OFFSET ?");
            args.emplace_back(*q.limit);
            args.emplace_back(q.offset.value_or(0));
        }
        std::vector<QString> out;
        for (const ResultRow& row : db().select(sql, args))
            out.push_back(std::get<QString>(row.values().at(0)));
        return out;
    }

    std::unique_ptr<CatalogQueryRepository> repo;
    int m_movements = 0;
};

// A catalogue whose names trip up a search: short words, LIKE wildcards and the escape
// character as text, Eastern digits, vowel marks, accents and case, a surrogate pair, names
// stored unnormalised by an old pull, codes that are only extra barcodes, and enough rows of
// one common word that a search for it walks the list instead of the index.
class SearchEquality : public CatalogQueries {
protected:
    void SetUp() override
    {
        CatalogQueries::SetUp();
        // Pairs that differ in one respect: t05 and t06 tell a literal underscore from a wildcard,
        // t01 and t03 hold the same two words in another order, and t14 and t15 share a name, so
        // that the id decides. t03 is inactive and t13 deleted, which keeps them out of the lists
        // that leave such rows out.
        const std::vector<Product> tricky {
            { QStringLiteral("t01"), normalizeSearch(QStringLiteral("حليب نيدو 400 غرام")), QStringLiteral("6281000") },
            { QStringLiteral("t02"), normalizeSearch(QStringLiteral("حَليب المراعي كامل الدسم")) },
            { QStringLiteral("t03"), normalizeSearch(QStringLiteral("نيدو حليب مجفف")), std::nullopt, false },
            { QStringLiteral("t04"), normalizeSearch(QStringLiteral("خصم 50% شامبو")) },
            { QStringLiteral("t05"), normalizeSearch(QStringLiteral("a_b connector 50x")) },
            { QStringLiteral("t06"), normalizeSearch(QStringLiteral("axb connector")) },
            { QStringLiteral("t07"), normalizeSearch(QStringLiteral("back\\slash tool")) },
            { QStringLiteral("t08"), normalizeSearch(QStringLiteral("Café Noir ١٢٣٤٥")) },
            { QStringLiteral("t09"), normalizeSearch(QStringLiteral("cafe latte 12345")) },
            { QStringLiteral("t10"), QStringLiteral("ÉCLAIR NIDO raw") }, // stored as pulled, not lowered
            { QStringLiteral("t11"), normalizeSearch(QStringLiteral("apple 🍎 juice")) },
            { QStringLiteral("t12"), normalizeSearch(QStringLiteral("\"quoted\" name ab")) },
            { QStringLiteral("t13"), normalizeSearch(QStringLiteral("deleted milk")), std::nullopt, true, true },
            { QStringLiteral("t14"), normalizeSearch(QStringLiteral("plain soap")), QStringLiteral("111") },
            { QStringLiteral("t15"), normalizeSearch(QStringLiteral("plain soap")), std::nullopt, true, false,
                QStringLiteral("c1") },
            { QStringLiteral("t16"), normalizeSearch(QStringLiteral("100% cotton shirt")), std::nullopt, true, false,
                QStringLiteral("c1") },
        };
        for (const Product& p : tricky)
            add(p);
        extraBarcode(QStringLiteral("t06"), QStringLiteral("7290001"));
        extraBarcode(QStringLiteral("t13"), QStringLiteral("7290002")); // of a deleted product
        // A code that is also a word: a search for "soap" must list t14 and t15 for their names
        // and t02 for this code, although its name lacks the word.
        extraBarcode(QStringLiteral("t02"), QStringLiteral("soap"));
        // The common word, in more rows than the index is asked to sort.
        db().transaction([&] {
            // Two rows in three hold "tomato". The number at the end repeats after 97, so there
            // are 291 different names, each shared by some 44 rows. Row 15 is 'برتقال طازج 15',
            // active and in c1; row 22 is 'tomato fresh 22' and inactive, since 22 divides by 11.
            db().execute(QStringLiteral(
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 13000) "
                "INSERT INTO products (id, store_id, name_search, is_active, category_id, created_at, updated_at) "
                "SELECT printf('f%05d', i), 's1', CASE i % 3 WHEN 0 THEN 'برتقال طازج ' WHEN 1 THEN 'tomato fresh ' "
                "ELSE 'tomato ab_c ' END || (i % 97), i % 11 <> 0, CASE WHEN i % 5 = 0 THEN 'c1' END, 0, 0 FROM n"));
        });
    }
};

TEST_F(SearchEquality, ListsExactlyTheRowsOfThePlainStatementInItsOrder)
{
    // The list mixes words with many rows, with a few and with none, words too short for a
    // trigram, wildcards as text, codes with and without blanks around them, and two queries that
    // hold no word and so ask for the whole catalogue.
    const std::vector<const char*> queries {
        "حليب",
        "حليب نيدو",
        "نيدو حليب",
        "حَليب",
        "ح",
        "نيدو 400",
        "50%",
        "%",
        "_",
        "a_b",
        "\\",
        "back\\slash",
        "١٢٣٤٥",
        "12345",
        "café",
        "CAFÉ",
        "cafe",
        "nido",
        "NIDO",
        "éclair",
        "🍎",
        "apple 🍎",
        "\"quoted\"",
        "ab",
        "ab ab",
        "7290001",
        " 7290001 ",
        "7290002",
        "6281000",
        "111",
        "soap",
        "plain",
        "   ",
        "",
        "tomato",
        "tomato fresh",
        "fresh 5",
        "tomato ab_c",
        "برتقال",
        "برتقال 4",
        "طازج 96",
        "xyzzy",
        "to",
        "c",
    };
    // One way of asking for a list. Each query runs with each shape, because filters and paging
    // can change which rows a search has to read before it may stop.
    struct Shape {
        const char* name;
        bool includeInactive;
        std::optional<QString> category;
        std::optional<int64_t> limit;
        std::optional<int64_t> offset;
    };
    // The third page skips 240 rows, two pages of 120. The short page starts at 3, which is no
    // multiple of its limit, so nothing may rely on whole pages. The last shape expects the
    // complete list, as the plain statement drops an offset that has no limit.
    const std::vector<Shape> shapes {
        { "whole list", false, std::nullopt, std::nullopt, std::nullopt },
        { "first page", false, std::nullopt, 120, std::nullopt },
        { "third page", false, std::nullopt, 120, 240 },
        { "with inactive, short page", true, std::nullopt, 20, 3 },
        { "one category", false, QStringLiteral("c1"), 120, std::nullopt },
        { "offset without limit", false, std::nullopt, std::nullopt, 50 },
    };
    for (const char* text : queries) {
        for (const Shape& shape : shapes) {
            SCOPED_TRACE(QStringLiteral("query \"%1\", %2")
                             .arg(QString::fromUtf8(text), QLatin1String(shape.name))
                             .toStdString());
            const ProductListQuery q { .query = QString::fromUtf8(text),
                .categoryId = shape.category,
                .includeInactive = shape.includeInactive,
                .limit = shape.limit,
                .offset = shape.offset };
            // Equal vectors mean the same rows in the same order, so a right set of rows in the
            // wrong order fails too.
            EXPECT_EQ(ids(repo->products(q)), plainList(q));
        }
    }
}

// Paging by key asks for what follows the last row seen instead of counting rows from the start.
// On data that doesn't change, both ways have to give identical pages, including where a page ends
// among rows of the same name and the id part of the key decides.
TEST_F(SearchEquality, WalkingPagesByTheLastKeyGivesTheOffsetPages)
{
    for (const char* text : { "tomato", "حليب", "" }) {
        SCOPED_TRACE(text);
        // No key yet: the first page starts at the top of the list.
        std::optional<ProductPageKey> after;
        for (int64_t page = 0; page < 4; ++page) {
            const ProductListQuery byKey { .query = QString::fromUtf8(text), .limit = 120, .after = after };
            const ProductListQuery byOffset { .query = QString::fromUtf8(text), .limit = 120, .offset = page * 120 };
            const std::vector<ProductListItem> rows = repo->products(byKey);
            EXPECT_EQ(ids(rows), plainList(byOffset)) << "page " << page;
            // The empty page is compared before the loop ends, so the end of the list is tested as
            // well. Stopping here is also needed because an empty vector has no last row. "حليب"
            // has two active rows, so its second page is already empty.
            if (rows.empty())
                break;
            after = ProductPageKey::of(rows.back());
        }
    }
}

TEST_F(SearchEquality, ReadingTheIndexInListOrderListsTheRowsOfThePlainStatement)
{
    // The rows above came in runs of equal names with growing ids, more than the gaps between
    // the keys hold: the next start builds the index afresh, as here.
    EXPECT_FALSE(productSearchIndexSettled(db()));
    // The ordered reading tested below needs a settled index, and the rows of the fixture left it
    // unsettled. Without this second build, the plan checks that follow would not hold.
    ensureProductSearchIndex(app());
    ASSERT_TRUE(productSearchIndexSettled(db()));
    // Codes that name rows without the words, among rows read in list order.
    extraBarcode(QStringLiteral("t05"), QStringLiteral("tomato"));
    // The own barcode of t14 is set to two words, so the query "tomato fresh" has to bring in a
    // soap by its code, placed by its name among thousands of tomato rows.
    db().execute(QStringLiteral("UPDATE products SET barcode = 'tomato fresh' WHERE id = 't14'"));
    db().markWritten(QStringLiteral("products"));
    // Common words are read in list order; a word with a rare trigram, or none at all, reads
    // its few candidates whole.
    EXPECT_TRUE(productSearchPlan(db(), searchTokens(QStringLiteral("tomato")), 120).orderedMatch);
    // One rare word is enough to keep the candidates few, since a row must contain both words.
    EXPECT_TRUE(productSearchPlan(db(), searchTokens(QStringLiteral("tomato nido")), 120).candidates);
    EXPECT_TRUE(productSearchPlan(db(), searchTokens(QStringLiteral("tomatoes")), 120).candidates);
    // Each text mixes what the trigram index can answer with what is left over: a single letter or
    // digit is too short for a trigram and has to be checked on the row itself. Two of the texts
    // are also codes of products without those words.
    const std::vector<const char*> queries {
        "tomato", // many rows, and a code of a row without the word
        "tomato fresh", // many rows, and an own code
        " tomato ",
        "ato", // one trigram
        "fresh 9", // a digit left to LIKE
        "tomato a", // one letter left to LIKE
        "tomato ab_c 4",
        "برتقال", // Arabic
        "طازج ٩", // an Eastern digit
        "tomato برتقال", // common words that never meet
        "tomatoes", // no row
    };
    struct Shape {
        const char* name;
        bool includeInactive;
        std::optional<QString> category;
        int64_t limit;
        int64_t offset;
    };
    // The tenth page starts at 1080, nine pages of 120, which makes the ordered reading skip many
    // matches before the first row it returns. The inactive and category shapes make it pass over
    // matches that the filters refuse.
    const std::vector<Shape> shapes {
        { "first page", false, std::nullopt, 120, 0 },
        { "tenth page", false, std::nullopt, 120, 1080 },
        { "with inactive", true, std::nullopt, 50, 7 },
        { "one category", false, QStringLiteral("c1"), 120, 120 },
    };
    for (const char* text : queries) {
        for (const Shape& shape : shapes) {
            SCOPED_TRACE(QStringLiteral("query \"%1\", %2")
                             .arg(QString::fromUtf8(text), QLatin1String(shape.name))
                             .toStdString());
            const ProductListQuery q { .query = QString::fromUtf8(text),
                .categoryId = shape.category,
                .includeInactive = shape.includeInactive,
                .limit = shape.limit,
                .offset = shape.offset };
            EXPECT_EQ(ids(repo->products(q)), plainList(q));
        }
        // Pages after the last key of the one before, from a key that is no longer there too.
        std::optional<ProductPageKey> after;
        // Counts the rows deleted from the pages already read, since the expected offset has to
        // move back by as many.
        int64_t gone = 0;
        for (int64_t page = 0; page < 3; ++page) {
            SCOPED_TRACE(
                QStringLiteral("query \"%1\" by key, page %2").arg(QString::fromUtf8(text)).arg(page).toStdString());
            const std::vector<ProductListItem> rows
                = repo->products({ .query = QString::fromUtf8(text), .limit = 120, .after = after });
            // Page 1 ends with row 240 of the list, which is then deleted. What used to be row 241
            // is now row 240, so page 2 is expected at offset 2 * 120 - 1 = 239. Paging by key
            // needs no such correction, because the key marks a place in the order, whether or not
            // its row still exists.
            EXPECT_EQ(
                ids(rows), plainList({ .query = QString::fromUtf8(text), .limit = 120, .offset = page * 120 - gone }));
            if (rows.empty())
                break;
            after = ProductPageKey::of(rows.back());
            // The deletion comes after the comparison of this page and after its key was taken.
            // The row stays deleted for the queries that follow, which does no harm: the expected
            // rows are read from the same table.
            if (page == 1) {
                db().execute(QStringLiteral("DELETE FROM products WHERE id = ?"), { rows.back().product.id });
                gone = 1;
            }
        }
    }
}

// The index speeds up a search but must not decide its result: with the index unusable, word, code
// and wildcard searches have to give the same rows.
TEST_F(SearchEquality, WithoutTheIndexTheSameRowsComeFromThePlainWalk)
{
    // One missing trigger is enough for the index to count as absent. Its contents are still
    // there, but updates would no longer reach them.
    db().execute(QStringLiteral("DROP TRIGGER product_search_update"));
    ASSERT_FALSE(productSearchIndexPresent(db()));
    for (const char* text : { "حليب نيدو", "7290001", "50%" }) {
        SCOPED_TRACE(text);
        const ProductListQuery q { .query = QString::fromUtf8(text), .limit = 120 };
        EXPECT_EQ(ids(repo->products(q)), plainList(q));
    }
    // Ensuring the index again makes it complete, not merely leaves what it finds.
    ensureProductSearchIndex(app());
    EXPECT_TRUE(productSearchIndexPresent(db()));
}

// Ten thousand products named from a skewed vocabulary of Arabic and Latin words (written
// with the letter variants, vowel marks, Eastern digits and capitals a pull may bring, and
// stored in their search form), some inactive, deleted, in a category or with an extra
// barcode: enough rows that a common word walks the list and a rare one reads its
// candidates, and the random queries below run into both.
class SearchAtScale : public CatalogQueries {
protected:
    // The position in this list sets how common a word is, so moving a word changes which searches
    // read candidates and which walk. Two entries hold two words each, and several are there for
    // their marks, digits, capitals or wildcards.
    static const std::vector<const char*>& vocabulary()
    {
        // Most common first: a name picks words with a skew towards the front.
        static const std::vector<const char*> words { "حليب", "fresh", "طازج", "المراعي", "milk", "ماء", "نيدو", "عصير",
            "جبنة", "Cola", "شاي", "قهوة", "إفطار", "مُعلّب", "رز", "زيت", "pasta", "سكّر", "tea", "بسكويت", "مياه", "oil",
            "ليبتون", "صابون", "shampoo", "دوف", "kiri", "كيري", "barilla", "شوكولاتة", "tide", "ديتول", "bonjorno",
            "فيري", "بامبرز", "قليل الدسم", "كامل الدسم", "١٠٠غ", "٥٠٠مل", "1.5l", "2kg", "50%", "a_b", "x\\y",
            "Ünïcode", "ÉCLAIR", "كوكا", "بيبسي", "مصابيح", "بطاريات", "عائلي", "اقتصادي", "zuveto", "kalomi", "ravesa",
            "دجاج", "لحم", "تمر", "عسل", "ملح" };
        return words;
    }
    // A small generator of its own, so that the numbers do not depend on a library. The
    // multiplication wraps at 32 bits, which is well defined for unsigned values, and the low 8
    // bits are dropped because they repeat after short periods. From the seed 7 the first result
    // is 13397077, so the first product is a "Fresh" one.
    uint32_t next()
    {
        m_state = m_state * 1103515245u + 12345u;
        return (m_state >> 8) & 0xFFFFFF;
    }
    // The smaller of two draws leans to the front: with a size of 10, index 0 comes from 19 of the
    // 100 possible pairs and index 9 from just one. The two draws may happen in either order
    // without changing the result. The size must not be 0.
    std::size_t skewed(std::size_t size) { return std::min(next() % size, next() % size); }

    // One transaction around the whole loop spares a commit for each of the ten thousand inserts.
    void SetUp() override
    {
        CatalogQueries::SetUp();
        db().transaction([&] {
            for (int i = 0; i < 10000; ++i) {
                // A kind of goods first, so that the list order clusters by kind.
                static const char* const kinds[] = { "حليب", "Fresh" };
                QStringList name { QString::fromUtf8(kinds[next() % 2]) };
                for (int w = 0, n = 1 + int(next() % 3); w < n; ++w)
                    name << QString::fromUtf8(vocabulary()[skewed(vocabulary().size())]);
                name << QStringLiteral("%1").arg(next() % 1000);
                // Padded to five digits, so that ids sort as text in the order of their numbers,
                // as s00042 before s00100.
                const QString id = QStringLiteral("s%1").arg(i, 5, 10, QLatin1Char('0'));
                // The divisors have no common factor, so the properties meet in many combinations.
                // Product 28 has the barcode 62828, is active and is in c1; product 0 is inactive
                // and deleted, yet has a barcode and an extra one.
                add({ id, normalizeSearch(name.join(QLatin1Char(' '))),
                    i % 7 == 0 ? std::optional<QString>(QStringLiteral("628%1").arg(i)) : std::nullopt, i % 13 != 0,
                    i % 29 == 0, i % 4 == 0 ? std::optional<QString>(QStringLiteral("c1")) : std::nullopt });
                if (i % 11 == 0)
                    extraBarcode(id, QStringLiteral("729%1").arg(i));
            }
        });
    }
    // A word as a cashier types it: whole, half-typed, in capitals, with a vowel mark, another
    // form of alef, yeh or heh, or Eastern digits; sometimes a code.
    QString typedWord()
    {
        // An entry of two words gives its first word alone, since the caller joins words into a
        // query itself.
        QString word = QString::fromUtf8(vocabulary()[skewed(vocabulary().size())]).split(QLatin1Char(' ')).first();
        switch (next() % 9) {
        case 0:
            // At least one letter is kept; half of a single letter would otherwise be an empty
            // word.
            return word.left(std::max<qsizetype>(1, word.size() / 2));
        case 1:
            return word.toUpper();
        case 2:
            // Puts a fatha after the first letter, a mark that the stored search form is meant to
            // match without.
            return word.size() > 1 ? word.left(1) + QChar(0x064E) + word.mid(1) : word;
        case 3:
            // Alef becomes alef with hamza above, and yeh becomes alef maksura. A word with
            // neither letter comes back unchanged.
            return word.replace(QChar(0x0627), QChar(0x0623)).replace(QChar(0x064A), QChar(0x0649));
        case 4:
            return word.replace(QChar(0x0647), QChar(0x0629));
        case 5: {
            QString eastern;
            // Shifts ASCII digits to the Arabic-Indic block and leaves other characters alone: '5'
            // is 5 places after '0' and becomes U+0665.
            for (const QChar c : word)
                eastern
                    += c.unicode() >= u'0' && c.unicode() <= u'9' ? QChar(char16_t(0x0660 + (c.unicode() - u'0'))) : c;
            return eastern;
        }
        case 6:
            // Most of these codes belong to no product, as own barcodes exist for multiples of 7
            // and extra ones for multiples of 11. Searches that find nothing are thereby tested as
            // well.
            return next() % 2 ? QStringLiteral("628%1").arg(next() % 10000)
                              : QStringLiteral("729%1").arg(next() % 10000);
        default:
            return word;
        }
    }

    // The fixed start makes the draws repeat from run to run. The products and the queries share
    // this one sequence, so an added draw in the set-up changes every query that comes after it.
    uint32_t m_state = 7;
};

TEST_F(SearchAtScale, RandomQueriesListTheRowsOfThePlainStatementPageByPage)
{
    // Both plans are in play: a common word has more candidates than a page's walk reads, a
    // rare one fewer.
    EXPECT_FALSE(productSearchCandidates(db(), searchTokens(QStringLiteral("حليب")), 120));
    // The result is empty when the candidates are too many for the rows wanted, and holds them
    // when they are few. These two words show one case each, with the rows of a first page.
    EXPECT_TRUE(productSearchCandidates(db(), searchTokens(QStringLiteral("ravesa")), 120));

    int walked = 0;
    for (int i = 0; i < 200; ++i) {
        QStringList words;
        for (int w = 0, n = 1 + int(next() % 3); w < n; ++w)
            words << typedWord();
        // Some queries start with a blank or have two between the words, which must change nothing
        // in the result. The offset is 0, 120 or 240, so first, second and third pages are all
        // asked for.
        const ProductListQuery q { .query = (next() % 5 == 0 ? QStringLiteral(" ") : QString())
                + words.join(next() % 4 == 0 ? QStringLiteral("  ") : QStringLiteral(" ")),
            .categoryId = next() % 6 == 0 ? std::optional<QString>(QStringLiteral("c1")) : std::nullopt,
            .includeInactive = next() % 5 == 0,
            .limit = 120,
            .offset = 120 * int64_t(next() % 3) };
        SCOPED_TRACE(QStringLiteral("query \"%1\" offset %2").arg(*q.query).arg(*q.offset).toStdString());
        // Asks with the number of rows needed to fill this page, counted from the top of the list:
        // 240 for the second page. A deeper page can thus be read by another plan than the first
        // page of the same words.
        if (!productSearchCandidates(db(), searchTokens(*q.query), *q.offset + 120))
            ++walked;
        EXPECT_EQ(ids(repo->products(q)), plainList(q));
    }
    // At least 6 and at most 194 of the 200 queries must have walked the list. If a change to the
    // data or to the limits pushed them all to one plan, the comparison would still pass while
    // testing half of the code, and these bounds would fail instead.
    EXPECT_GT(walked, 5);
    EXPECT_LT(walked, 195);
}

TEST_F(CatalogQueries, ProductListsCarryPricesAndStockAndFollowWrites)
{
    add({ QStringLiteral("p1"), QStringLiteral("milk"), QStringLiteral("111") });
    add({ QStringLiteral("p2"), QStringLiteral("milk") }); // same text: by id
    add({ QStringLiteral("p3"), QStringLiteral("bread") });
    price(QStringLiteral("p1"), QStringLiteral("USD"), 2);
    price(QStringLiteral("p1"), QStringLiteral("IQD"), 1500);
    // The stock shown for p1 is 5000 + 2000 - 500 = 6500. This update marks no table, which is
    // fine because no watch is running yet.
    db().execute(QStringLiteral("UPDATE products SET stock_qty_milli = 5000 WHERE id = 'p1'"));
    movement(QStringLiteral("p1"), 2000);
    movement(QStringLiteral("p1"), -500);

    std::vector<std::vector<ProductListItem>> seen;
    // The first result arrives during this call, before any event is processed. The returned
    // handle is kept in a variable for as long as results are wanted.
    auto watch = repo->watchProducts(
        { .query = QStringLiteral("milk") }, [&](const std::vector<ProductListItem>& items) { seen.push_back(items); });
    ASSERT_EQ(seen.size(), 1u);
    ASSERT_EQ(ids(seen.back()), (std::vector<QString> { QStringLiteral("p1"), QStringLiteral("p2") }));
    EXPECT_EQ(seen.back()[0].stockMilli, 6500);
    ASSERT_EQ(seen.back()[0].prices.size(), 2u);
    // USD was written first, so this order comes from the currency code and not from the order of
    // the rows.
    EXPECT_EQ(seen.back()[0].prices[0].currencyCode, QStringLiteral("IQD"));
    EXPECT_EQ(seen.back()[0].prices[1].currencyCode, QStringLiteral("USD"));
    EXPECT_TRUE(seen.back()[1].prices.empty());

    movement(QStringLiteral("p2"), 3000);
    drainEvents();
    // Exactly one new result: a change of stock reruns the list even though the products in it
    // stay the same.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen.back()[1].stockMilli, 3000);

    // With a search, a new extra barcode counts at once.
    extraBarcode(QStringLiteral("p3"), QStringLiteral("milk"));
    drainEvents();
    ASSERT_EQ(seen.size(), 3u);
    // The bread now matches by its code but keeps its place by name, so it comes before both
    // milks. Code matches get no special position.
    EXPECT_EQ(
        ids(seen.back()), (std::vector<QString> { QStringLiteral("p3"), QStringLiteral("p1"), QStringLiteral("p2") }));
}

// Until the search index is complete a search reads every product's text: in a large
// catalogue the watched search is read on a worker, its first result coming through the event
// loop with the rows the plain statement lists; once the index is complete it is read at once.
TEST_F(CatalogQueries, ALargeCataloguesSearchWithoutTheIndexIsReadOnAWorker)
{
    // The fixture built the index for an empty catalogue, so it has to be removed before the rows
    // are written.
    dropProductSearchIndex(db());
    // Twenty of the twenty thousand products are teas, p01000 to p20000. The search has few
    // results but a great deal of text to read, which is what makes it worth a worker.
    db().execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
                                "INSERT INTO products (id, store_id, name_search, created_at, updated_at) SELECT "
                                "printf('p%05d', i), 's1', CASE WHEN i % 1000 = 0 THEN 'tea ' || i ELSE 'bread ' || i "
                                "END, 0, 0 FROM n"));
    const ProductListQuery query { .query = QStringLiteral("tea"), .limit = 120 };
    std::vector<std::vector<QString>> seen;
    // Both halves of the test start the watch through this one function, so the index is the sole
    // difference between them.
    const auto listen = [&] {
        return repo->watchProducts(query, [&](const std::vector<ProductListItem>& rows) {
            std::vector<QString> ids;
            for (const ProductListItem& row : rows)
                ids.push_back(row.product.id);
            seen.push_back(ids);
        });
    };
    std::vector<QString> expected;
    for (int i = 1000; i <= 20000; i += 1000)
        expected.push_back(QStringLiteral("p%1").arg(i, 5, 10, QLatin1Char('0')));
    // Names sort as text, so "tea 10000" comes before "tea 2000". The comparison rebuilds each
    // name from its id: p02000 loses its letter and its leading zeros and becomes "tea 2000".
    std::sort(expected.begin(), expected.end(), [](const QString& a, const QString& b) {
        return (QStringLiteral("tea ") + QString::number(a.mid(1).toInt()))
            < (QStringLiteral("tea ") + QString::number(b.mid(1).toInt()));
    });
    {
        // The inner block ends this watch before the index is built, so that it can't add results
        // to those of the second one.
        const auto watch = listen();
        // Checked before any event is processed; a read made inside the call would already have
        // filled the list.
        EXPECT_TRUE(seen.empty()) << "nothing read on the caller's thread";
        ASSERT_TRUE(tarlex::test::processEventsUntil([&] { return !seen.empty(); }));
        EXPECT_EQ(seen.front(), expected);
    }
    seen.clear();
    ensureProductSearchIndex(app());
    const auto watch = listen();
    // No events are processed between the start of the watch and this check, so the result must
    // have come during the call.
    ASSERT_EQ(seen.size(), 1u) << "with the index the search is read at once";
    EXPECT_EQ(seen.front(), expected);
}

// Unlike the lists, the watch of a single product goes on showing it after a soft delete, with its
// deletion time set. An unknown id gives an empty result instead of none.
TEST_F(CatalogQueries, OneProductIsWatchedDeletedOrNot)
{
    add({ QStringLiteral("p1"), QStringLiteral("milk") });
    std::vector<std::optional<ProductDetail>> seen;
    auto watch = repo->watchProduct(
        QStringLiteral("p1"), [&](const std::optional<ProductDetail>& detail) { seen.push_back(detail); });
    // This watch stays open through the writes below, so a result it gets after them is checked to
    // be empty as well.
    auto missing = repo->watchProduct(
        QStringLiteral("nope"), [&](const std::optional<ProductDetail>& detail) { EXPECT_FALSE(detail); });
    ASSERT_EQ(seen.size(), 1u);
    ASSERT_TRUE(seen.back());
    EXPECT_EQ(seen.back()->stockMilli, 0);

    movement(QStringLiteral("p1"), 1500);
    drainEvents();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen.back()->stockMilli, 1500);

    // A raw update, so the table has to be marked by hand; without the mark the drain below would
    // bring no third result.
    db().execute(QStringLiteral("UPDATE products SET deleted_at = 1 WHERE id = 'p1'"));
    db().markWritten(QStringLiteral("products"));
    drainEvents();
    ASSERT_EQ(seen.size(), 3u);
    ASSERT_TRUE(seen.back());
    EXPECT_TRUE(seen.back()->product.deletedAt);
}

TEST_F(CatalogQueries, QuickItemsComeInTheGivenOrderLiveAndActiveOnly)
{
    add({ QStringLiteral("a"), QStringLiteral("one") });
    add({ QStringLiteral("b"), QStringLiteral("two") });
    add({ QStringLiteral("off"), QStringLiteral("inactive"), std::nullopt, false });
    add({ QStringLiteral("gone"), QStringLiteral("deleted"), std::nullopt, true, true });
    std::vector<std::vector<QString>> seen;
    // The ids given set both order and repetition: b is asked for twice and comes twice, while the
    // inactive, unknown and deleted ones drop out without leaving a gap.
    auto watch = repo->watchProductsByIds({ QStringLiteral("b"), QStringLiteral("off"), QStringLiteral("a"),
                                              QStringLiteral("unknown"), QStringLiteral("gone"), QStringLiteral("b") },
        [&](const std::vector<ProductListItem>& items) { seen.push_back(ids(items)); });
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen.back(), (std::vector<QString> { QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("b") }));
    movement(QStringLiteral("a"), 1000);
    drainEvents();
    // The ids in the new result are the same as before; the stock of one item changed, and that
    // alone is reason for a new delivery.
    EXPECT_EQ(seen.size(), 2u);

    std::vector<std::vector<QString>> none;
    auto empty
        = repo->watchProductsByIds({}, [&](const std::vector<ProductListItem>& items) { none.push_back(ids(items)); });
    // No ids still means one result, an empty list, and it comes at once. A caller need not treat
    // an empty selection as a case of its own.
    EXPECT_EQ(none, (std::vector<std::vector<QString>> { {} }));
}

// Without and with the derived set of low products: the set holds a wider condition (and
// deleted products), the card the same products either way.
class CatalogLowStock : public CatalogQueries, public ::testing::WithParamInterface<bool> { };

TEST_P(CatalogLowStock, CountsStrictlyBelowTheMinimumOfTrackedLiveProducts)
{
    if (GetParam())
        ensureProductPageIndexes(db());
    // Checked for both parameters, so the run without the set proves that the fixture has not
    // built it already.
    ASSERT_EQ(productLowSetPresent(db()), GetParam());
    // The product is its own name, and its minimum is 5000. Since the minimum is the same for all,
    // the stock alone decides which product is low and where it stands in the list.
    const auto product
        = [&](const QString& id, int64_t stock, bool tracked = true, bool active = true, bool deleted = false) {
              add({ id, id, std::nullopt, active, deleted });
              db().execute(
                  QStringLiteral("UPDATE products SET stock_qty_milli = ?, stock_tracked = ?, min_stock_milli = 5000 "
                                 "WHERE id = ?"),
                  { stock, int64_t(tracked ? 1 : 0), id });
          };
    // The two sides of the limit: 4999 is low, 5000 is exactly the minimum and is not. The next
    // three have no stock at all but are left out for being untracked, inactive or deleted.
    product(QStringLiteral("below"), 4999);
    product(QStringLiteral("at"), 5000);
    product(QStringLiteral("untracked"), 0, false);
    product(QStringLiteral("inactive"), 0, true, false);
    product(QStringLiteral("deleted"), 0, true, true, true);
    // Stock falls as the number rises: low1 has 600 and low6 has 100. They are written in the
    // opposite order to the one expected below.
    for (int i = 1; i <= 6; ++i)
        product(QStringLiteral("low%1").arg(i), 100 * (7 - i));

    std::vector<LowStockSummary> seen;
    auto watch = repo->watchLowStockSummary([&](const LowStockSummary& s) { seen.push_back(s); });
    // Read on a worker: the first result comes through the event loop.
    ASSERT_TRUE(tarlex::test::processEventsUntil([&] { return !seen.empty(); }));
    ASSERT_EQ(seen.size(), 1u);
    // The total counts low1 to low6 and "below", seven products, while the items stop at five,
    // lowest stock first. low1 with 600 and "below" with 4999 are therefore counted but not
    // listed.
    EXPECT_EQ(seen.back().total, 7);
    EXPECT_EQ(ids(seen.back().items),
        (std::vector<QString> { QStringLiteral("low6"), QStringLiteral("low5"), QStringLiteral("low4"),
            QStringLiteral("low3"), QStringLiteral("low2") }));

    // A movement lifts the product to its minimum: no longer low.
    movement(QStringLiteral("below"), 1);
    ASSERT_TRUE(tarlex::test::processEventsUntil([&] { return seen.size() >= 2; }));
    ASSERT_EQ(seen.size(), 2u);
    // 4999 + 1 = 5000 reaches the minimum. The product was not among the five listed, so the total
    // is where the change shows.
    EXPECT_EQ(seen.back().total, 6);
}

// Runs the test once for each parameter value, and the names given here show in the output which
// way failed.
INSTANTIATE_TEST_SUITE_P(LowSet, CatalogLowStock, ::testing::Bool(),
    [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "WithLowSet" : "WithoutLowSet"; });

TEST_F(CatalogQueries, PrintStationProductsIncludeInactiveOnesBySearchText)
{
    add({ QStringLiteral("k2"), QStringLiteral("b kebab") });
    add({ QStringLiteral("k1"), QStringLiteral("a falafel"), std::nullopt, false });
    add({ QStringLiteral("k3"), QStringLiteral("c deleted"), std::nullopt, true, true });
    add({ QStringLiteral("plain"), QStringLiteral("0 no station") });
    // The product without a station has the name that would sort first, so it would stand at the
    // top of the result if it were let in. k3 has a station but is deleted.
    db().execute(QStringLiteral("UPDATE products SET print_station_id = 'grill' WHERE id <> 'plain'"));
    std::vector<QString> seen;
    auto watch = repo->watchPrintStationProducts([&](const std::vector<ProductRow>& rows) {
        seen.clear();
        for (const ProductRow& row : rows)
            seen.push_back(row.id);
    });
    // The rows were written with k2 first, so the order shown here is not the order of writing.
    EXPECT_EQ(seen, (std::vector<QString> { QStringLiteral("k1"), QStringLiteral("k2") }));
}

// A sale counts once per order and product, at the time the order was settled or, without one, at
// the time it was created. Orders that are open, voided, of another store or before the start are
// left out, and so are inactive products.
TEST_F(CatalogQueries, SoldStatsCountDistinctSoldOrdersOfTheStoreSinceTheStart)
{
    add({ QStringLiteral("p1"), QStringLiteral("tea") });
    add({ QStringLiteral("p2"), QStringLiteral("coffee") });
    add({ QStringLiteral("off"), QStringLiteral("inactive"), std::nullopt, false });
    const int64_t start = 1'000'000;
    struct Order {
        const char* id;
        const char* store;
        const char* status;
        bool voided;
        int64_t createdAt;
        std::optional<int64_t> settledAt;
        std::vector<const char*> products;
    };
    // Each order departs from a plain sale in one respect, so a wrong count points to the rule
    // that broke. The lines of "open", "void" and "other" are later than the real sales: if one
    // slipped in, the last sale time would change along with the count.
    const std::vector<Order> orders {
        { "o1", "s1", "paid", false, start + 10, std::nullopt, { "p1", "p1", "p2" } }, // two lines, once
        { "o2", "s1", "paid", false, start - 50, start + 500, { "p1" } }, // settled later: counts then
        { "open", "s1", "open", false, start + 900, std::nullopt, { "p1", "p2" } },
        { "void", "s1", "paid", true, start + 900, std::nullopt, { "p1" } },
        { "other", "s2", "paid", false, start + 900, std::nullopt, { "p1" } },
        { "old", "s1", "paid", false, start - 1, std::nullopt, { "p2" } },
        { "o3", "s1", "paid", false, start + 20, std::nullopt, { "off" } },
    };
    int line = 0;
    for (const Order& o : orders) {
        db().execute(QStringLiteral("INSERT INTO orders (id, store_id, invoice_number, cashier_id, currency_code, "
                                    "payment_status_key, voided_at, created_at, updated_at, settled_at) "
                                    "VALUES (?, ?, ?, 'c', 'IQD', ?, ?, ?, 0, ?)"),
            { QString::fromLatin1(o.id), QString::fromLatin1(o.store), QString::fromLatin1(o.id),
                QString::fromLatin1(o.status), o.voided ? SqlValue(int64_t(1)) : SqlValue(), o.createdAt,
                o.settledAt ? SqlValue(*o.settledAt) : SqlValue() });
        for (const char* product : o.products)
            db().execute(QStringLiteral("INSERT INTO order_items (id, order_id, product_id, quantity_milli, "
                                        "unit_price_minor, subtotal_minor) VALUES (?, ?, ?, 1000, 1, 1)"),
                { QStringLiteral("l%1").arg(++line), QString::fromLatin1(o.id), QString::fromLatin1(product) });
    }
    std::vector<std::vector<SoldStat>> seen;
    auto watch = repo->watchSoldStats(QDateTime::fromMSecsSinceEpoch(start, QTimeZone::utc()), QStringLiteral("s1"),
        [&](const std::vector<SoldStat>& stats) {
            // Sorted in a copy because the order of the statistics is not part of what is tested.
            std::vector<SoldStat> sorted = stats;
            std::sort(sorted.begin(), sorted.end(),
                [](const SoldStat& a, const SoldStat& b) { return a.productId < b.productId; });
            seen.push_back(sorted);
        });
    // A month of sales is read on a worker: the first result comes through the event loop.
    ASSERT_TRUE(tarlex::test::processEventsUntil([&] { return !seen.empty(); }));
    ASSERT_EQ(seen.size(), 1u);
    // p1 was sold in o1 and o2, last when o2 was settled at start + 500; its two lines in o1 count
    // as one. p2 was sold in o1 alone, since "old" lies 1 ms before the start.
    EXPECT_EQ(seen.back(),
        (std::vector<SoldStat> { { QStringLiteral("p1"), 2, start + 500 }, { QStringLiteral("p2"), 1, start + 10 } }));

    // Paying the open order adds one sale to both products, p1 from 2 to 3 and p2 from 1 to 2. It
    // has no settlement time, so its creation at start + 900 becomes the last sale of both.
    db().execute(QStringLiteral("UPDATE orders SET payment_status_key = 'paid' WHERE id = 'open'"));
    db().markWritten(QStringLiteral("orders"));
    ASSERT_TRUE(tarlex::test::processEventsUntil([&] { return seen.size() >= 2; }));
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen.back(),
        (std::vector<SoldStat> { { QStringLiteral("p1"), 3, start + 900 }, { QStringLiteral("p2"), 2, start + 900 } }));
}

} // namespace

} // namespace catalog_queries_test
