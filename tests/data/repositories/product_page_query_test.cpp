/*
 * Checks the product list page by reading it in two ways, from the products alone and with derived
 * tables kept beside them, and requiring equal results. Those tables hold the search index, sort
 * keys, counts, movement sums and the low products; they are filled in batches and then followed
 * by triggers. The tests stop, fail, slow down or interleave the batches with writes, or take a
 * trigger away, and compare what is stored with a plain query. Pages meant to show what the
 * triggers kept must be read before a helper drops and rebuilds the tables.
 */
#include "data/repositories/product_page_query.h"

#include "catalog_fixture.h"
#include "core/catalog/shown_name_fold.h"
#include "core/search_text.h"
#include "data/db/db_errors.h"
#include "data/repositories/catalog_usage.h"
#include "data/repositories/product_derived_data.h"
#include "data/repositories/product_page_index.h"
#include "data/repositories/product_search_index.h"
#include "support/event_loop.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <thread>

#include <gtest/gtest.h>

namespace tarlex {
namespace product_page_query_test {
namespace {

using testing::CatalogRepoTest;

// Gives the tests a short way to describe and write a product, and a read that runs a request with
// and without the derived tables. Tests that need to see the tables in the state the triggers left
// them call readProductPage directly, since read() builds them anew.
class ProductPageTest : public CatalogRepoTest {
protected:
    // The defaults describe a product in none of the special buckets: active, tracked, 10000
    // thousandths in stock, no minimum, no tax rate of its own, not deleted. A test names the
    // fields that matter to it, in the order declared here, as designated initializers require.
    struct Item {
        QString id;
        LocalizedText names;
        std::optional<QString> category = std::nullopt;
        bool active = true;
        bool tracked = true;
        int64_t stock = 10000;
        int64_t minStock = 0;
        std::optional<int64_t> taxBp = std::nullopt;
        std::optional<QString> barcode = std::nullopt;
        std::optional<QString> rawNames = std::nullopt; // stored as is (not valid JSON)
        bool deleted = false;
    };
    // The row goes straight into the table and not through the repository, so the search text has
    // to be built here from the names and the barcode. Extra barcodes are not part of it; a test
    // adds those separately.
    void add(const Item& item)
    {
        ProductsCompanion row = ProductsCompanion::insert(item.id, kStore, at(), at());
        row.nameI18n = item.names;
        row.nameSearch = buildProductSearch(item.names, std::nullopt, item.barcode, std::nullopt);
        row.categoryId = item.category;
        row.isActive = item.active;
        row.stockTracked = item.tracked;
        row.stockQtyMilli = item.stock;
        row.minStockMilli = item.minStock;
        row.taxBp = item.taxBp;
        row.barcode = item.barcode;
        if (item.deleted)
            row.deletedAt = std::optional<QDateTime>(at());
        insert(db(), app().products(), row);
        // A LocalizedText cannot carry broken JSON, so the raw text is put in by a second
        // statement. The search text stays as built from `names`, and such a product is sorted by
        // it.
        if (item.rawNames)
            db().execute(QStringLiteral("UPDATE products SET name_i18n = ? WHERE id = ?"), { *item.rawNames, item.id });
    }
    static LocalizedText ar(const QString& name) { return { { QStringLiteral("ar"), name } }; }
    // Whether the fill of the page's `table` has written rows and is not done.
    static bool fillUnderWay(Database& db, const QString& table)
    {
        // The schema is asked first because a select on a missing table would fail, and && stops
        // before it. The progress table is there only during part of a test, so its absence simply
        // means that no fill is running.
        return !db.select(QStringLiteral("SELECT 1 FROM sqlite_schema WHERE name = 'perf_products_page_progress'"))
                    .empty()
            && !db.select(QStringLiteral("SELECT 1 FROM perf_products_page_progress WHERE name = ? AND last_key IS "
                                         "NOT NULL AND done = 0"),
                      { table })
                    .empty();
    }

    // The page read with the derived tables beside the schema (the search index, the page's
    // sort-key indexes, the movement sums) and without them: the same rows in the same order
    // either way.
    ProductPage read(ProductPageRequest request)
    {
        // A request without a language is read as Arabic, so tests that do not care about
        // languages can leave it empty.
        if (request.languageCode.isEmpty())
            request.languageCode = QStringLiteral("ar");
        // Both drops come before the first read, or it could still use a derived table. The tables
        // are then built from nothing, and they stay in place after the call with their triggers,
        // so writes made later in the test are followed by them. The next call throws that state
        // away again.
        dropProductPageIndexes(db());
        dropProductSearchIndex(db());
        const ProductPage bare = readProductPage(db(), request);
        ensureProductSearchIndex(app());
        ensureProductPageIndexes(db());
        EXPECT_TRUE(productSearchIndexPresent(db()));
        EXPECT_TRUE(productStockSumsPresent(db()));
        const ProductPage indexed = readProductPage(db(), request);
        EXPECT_EQ(indexed, bare);
        return indexed;
    }
    static std::vector<QString> ids(const ProductPage& page)
    {
        std::vector<QString> out;
        for (const ProductListItem& item : page.items)
            out.push_back(item.product.id);
        return out;
    }
};

TEST_F(ProductPageTest, CountsPerBucketOverTheBaseCondition)
{
    add({ .id = "a", .names = ar("أ"), .stock = 0 }); // empty: low without a minimum
    add({ .id = "b", .names = ar("ب"), .stock = 3000, .minStock = 5000 }); // below the minimum
    add({ .id = "c", .names = ar("ت"), .stock = 5000, .minStock = 5000 }); // at the minimum: not low
    add({ .id = "d", .names = ar("ث"), .active = false, .stock = 0 }); // inactive is never low
    add({ .id = "e", .names = ar("ج"), .tracked = false, .stock = -5000 }); // untracked
    add({ .id = "f", .names = ar("ح"), .taxBp = 0 }); // own rate of 0 %
    add({ .id = "g", .names = ar("خ"), .stock = 0, .deleted = true });
    addMovement(QStringLiteral("m1"), QStringLiteral("c"), -1000); // live 4000: now low

    ProductPageRequest request;
    // The expired and expiring sets come from the caller as ids and are not worked out from dates.
    // "g" is deleted and "zz" does not exist, so of these three ids "b" alone counts.
    request.expiredIds = { QStringLiteral("b"), QStringLiteral("g"), QStringLiteral("zz") };
    request.expiringIds = { QStringLiteral("a"), QStringLiteral("f") };
    // The counts cover the whole base set whatever status is chosen: 6 products that are not
    // deleted, of which a, b and c are low. The status narrows the items alone, and since all fit
    // on one page, their number equals the count of the chosen bucket.
    for (ProductStatusFilter status :
        { ProductStatusFilter::all, ProductStatusFilter::low, ProductStatusFilter::inactive,
            ProductStatusFilter::ownTax, ProductStatusFilter::expired, ProductStatusFilter::expiring }) {
        SCOPED_TRACE(toString(status).toStdString());
        request.status = status;
        const ProductPage page = read(request);
        EXPECT_EQ(page.total, 6);
        EXPECT_EQ(page.lowCount, 3);
        EXPECT_EQ(page.inactiveCount, 1);
        EXPECT_EQ(page.ownTaxCount, 1);
        EXPECT_EQ(page.expiredCount, 1);
        EXPECT_EQ(page.expiringCount, 2);
        EXPECT_EQ(int64_t(page.items.size()), page.countOf(status));
    }
    request.status = ProductStatusFilter::low;
    EXPECT_EQ(ids(read(request)), (std::vector<QString> { "a", "b", "c" }));
    const ProductPage lowPage = read(request);
    // The item shows the live stock, the column's 5000 with the movement of -1000 applied, and not
    // the column itself.
    EXPECT_EQ(lowPage.items[2].stockMilli, 4000);

    request.expiredIds.clear();
    request.expiringIds.clear();
    request.status = ProductStatusFilter::expired;
    // An empty bucket still has one page, numbered 1, so a caller has no page 0 to deal with.
    const ProductPage none = read(request);
    EXPECT_EQ(none.expiredCount, 0);
    EXPECT_EQ(none.expiringCount, 0);
    EXPECT_TRUE(none.items.empty());
    EXPECT_EQ(none.pages(), 1);
    EXPECT_EQ(none.page, 1);
}

TEST_F(ProductPageTest, PagingIsClampedAndFollowsTheStatus)
{
    // Ids and names are padded to three digits so that their text order is their number order. The
    // first 120 products are low: at 50 a page that makes pages of 50, 50 and 20, so page 7 is
    // brought back to page 3, which starts at p100.
    for (int i = 0; i < 400; ++i)
        add({ .id = QStringLiteral("p%1").arg(i, 3, 10, QLatin1Char('0')),
            .names = ar(QStringLiteral("صنف %1").arg(i, 3, 10, QLatin1Char('0'))),
            .stock = i < 120 ? 0 : 1000 });
    ProductPageRequest request;
    request.status = ProductStatusFilter::low;
    request.page = 7;
    ProductPage page = read(request);
    EXPECT_EQ(page.pages(), 3);
    EXPECT_EQ(page.page, 3);
    EXPECT_EQ(page.items.size(), 20u);
    EXPECT_EQ(page.items.front().product.id, QStringLiteral("p100"));

    request.status = ProductStatusFilter::all;
    // Page numbers below 1 are taken as the first page, for zero and negative values alike.
    for (int64_t asked : { int64_t(0), int64_t(-4) }) {
        request.page = asked;
        page = read(request);
        EXPECT_EQ(page.page, 1);
        EXPECT_EQ(page.items.front().product.id, QStringLiteral("p000"));
    }
    // 400 products at 50 a page fill exactly 8 pages, so the last one is full and ends at p399.
    // There is no empty ninth page after it: asking for 9 gives 8.
    request.page = 8;
    page = read(request);
    EXPECT_EQ(page.page, 8);
    EXPECT_EQ(page.pageSize, 50);
    EXPECT_EQ(page.items.back().product.id, QStringLiteral("p399"));
    request.page = 9;
    EXPECT_EQ(read(request).page, 8);

    // One product in a category of its own: within that category the total is 1, not the 401 of
    // the whole list.
    add({ .id = "other", .names = ar("x"), .category = QStringLiteral("c1") });
    request.categoryId = QStringLiteral("c1");
    request.page = 1;
    EXPECT_EQ(ids(read(request)), (std::vector<QString> { "other" }));
    EXPECT_EQ(read(request).total, 1);
}

// Few rows of a bucket are found by one pass and sorted alone; an empty bucket reads none.
TEST_F(ProductPageTest, SparseAndEmptyBuckets)
{
    // The names run against the ids: p50 is number 09 and p12 is number 47, so p50 comes first by
    // name. A result left in id order would therefore fail for the low and the inactive bucket.
    for (int i = 0; i < 60; ++i)
        add({ .id = QStringLiteral("p%1").arg(i, 2, 10, QLatin1Char('0')),
            .names = ar(QStringLiteral("صنف %1").arg(59 - i, 2, 10, QLatin1Char('0'))),
            .active = i != 7 && i != 30,
            .stock = i == 12 || i == 50 ? 0 : 1000,
            .taxBp = i == 3 ? std::optional<int64_t>(500) : std::nullopt });
    struct Case {
        ProductStatusFilter status;
        std::vector<QString> ids;
    };
    const Case cases[] = {
        { ProductStatusFilter::low, { "p50", "p12" } },
        { ProductStatusFilter::inactive, { "p30", "p07" } },
        { ProductStatusFilter::ownTax, { "p03" } },
        { ProductStatusFilter::expired, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(toString(c.status).toStdString());
        ProductPageRequest request;
        request.status = c.status;
        const ProductPage page = read(request);
        EXPECT_EQ(ids(page), c.ids);
        EXPECT_EQ(page.countOf(c.status), int64_t(c.ids.size()));
    }
}

TEST_F(ProductPageTest, SearchByWordsAndBarcodes)
{
    add({ .id = "tea", .names = ar("شاي أخضر"), .barcode = QStringLiteral("111") });
    add({ .id = "milk", .names = ar("حليب") });
    add({ .id = "pack", .names = ar("سكر") });
    addExtraBarcode(QStringLiteral("pack"), QStringLiteral("999"), 6000);
    addExtraBarcode(QStringLiteral("milk"), QStringLiteral("5%_"), 1000);

    struct Case {
        QString query;
        std::vector<QString> ids;
    };
    add({ .id = "tea2", .names = ar("شاي احمر") });
    // "5%_" consists partly of LIKE's wildcards. Taken as wildcards, "%" alone would match every
    // product; here it finds none. It does not find the milk either, whose extra barcode contains
    // it, so an extra barcode has to match whole.
    const Case cases[] = {
        { QStringLiteral("اخضر"), { "tea" } }, // folded alef
        { QStringLiteral("شاي"), { "tea", "tea2" } }, // candidates of the search index
        { QStringLiteral("شا اخضر"), { "tea" } }, // a short word left to the words' test
        { QStringLiteral(" 999 "), { "pack" } }, // an extra barcode, trimmed
        { QStringLiteral("111"), { "tea" } },
        { QStringLiteral("   "), { "milk", "pack", "tea", "tea2" } },
        { QString(QChar(0x0640)), { "milk", "pack", "tea", "tea2" } }, // only what folding drops
        { QStringLiteral("5%_"), { "milk" } }, // wildcards are literal; the extra barcode matches
        { QStringLiteral("%"), {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query.toStdString());
        ProductPageRequest request;
        request.query = c.query;
        // Sorted by id because this test is about which products match and not about their order.
        // The expected lists are written in id order too.
        std::vector<QString> found = ids(read(request));
        std::sort(found.begin(), found.end());
        EXPECT_EQ(found, c.ids);
    }
}

TEST_F(ProductPageTest, ShownNameOrderWithFallbacksFoldsAndTies)
{
    add({ .id = "z-hamza", .names = ar(QStringLiteral("أرز")) });
    add({ .id = "a-plain", .names = ar(QStringLiteral("ارز")) }); // equal after folding: by id
    add({ .id = "kurdish",
        .names
        = { { QStringLiteral("ckb"), QStringLiteral("بەرد") }, { QStringLiteral("ar"), QStringLiteral("حجر") } } });
    add({ .id = "english",
        .names
        = { { QStringLiteral("en"), QStringLiteral("Apple") }, { QStringLiteral("kmr"), QStringLiteral("آ") } } });
    add({ .id = "broken", .names = {}, .rawNames = QStringLiteral("{not json") });
    add({ .id = "blank", .names = { { QStringLiteral("ar"), QStringLiteral("   ") } } });
    // The name starts with Arabic-Indic digits, whose UTF-8 bytes come after Latin letters.
    // Folding makes ASCII digits of them, and that is why this product is expected ahead of
    // "english".
    add({ .id = "digits", .names = ar(QStringLiteral("\u0660\u0661 علبة")) });

    // The expected order is the same for all codes although the names behind it differ. "kurdish"
    // is sorted by its Arabic name for "ar" and by its ckb name for "ckb", and both come after the
    // two products whose names are equal once folded.
    struct Case {
        QString language;
        std::vector<QString> order;
    };
    // "broken" and "blank" sort by their (empty) search text, before all others.
    const Case cases[] = {
        { QStringLiteral("ar"), { "blank", "broken", "digits", "english", "a-plain", "z-hamza", "kurdish" } },
        // English first: the kmr name never counts for "en".
        { QStringLiteral("en"), { "blank", "broken", "digits", "english", "a-plain", "z-hamza", "kurdish" } },
        { QStringLiteral("ckb"), { "blank", "broken", "digits", "english", "a-plain", "z-hamza", "kurdish" } },
        // Any other code: Arabic, then English.
        { QStringLiteral("fr'); DROP TABLE products; --"),
            { "blank", "broken", "digits", "english", "a-plain", "z-hamza", "kurdish" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language.toStdString());
        ProductPageRequest request;
        request.languageCode = c.language;
        EXPECT_EQ(ids(read(request)), c.order);
    }
    // The sort key is SQL text, so a language code that is not known must not become part of it.
    // Such a code gets the Arabic-then-English list instead, which the last check sees at the end
    // of the key.
    EXPECT_FALSE(shownNameSortKey(QStringLiteral("fr'); DROP")).contains(QStringLiteral("fr")));
    EXPECT_EQ(shownNameSortKey(QStringLiteral("en")),
        QStringLiteral(
            "tarlex_shown_key(\"products\".\"name_i18n\", \"products\".\"name_search\", 'en', 'ar', 'ckb')"));
    EXPECT_TRUE(shownNameSortKey(QStringLiteral("xx")).endsWith(QStringLiteral("'ar', 'en')")));
}

// The rows of the page, page after page, are those of the shown-name key as SQLite's own
// functions give it (folded afterwards: 46 nested REPLACEs do not parse), sorted by its bytes
// and then the id; each page read after the one before, from its last row, is the page the
// offset gives.
TEST_F(ProductPageTest, SeededPagesFollowTheBareKeyByOffsetAndByKey)
{
    // Several words differ before folding and can be equal after it, such as "Rice" and "rice", or
    // the same number in two scripts. These give ties that the id has to break. The blank word
    // counts as no name, so the next language in the fallback decides.
    const QString words[] = { QStringLiteral("أرز"), QStringLiteral("ارز"), QStringLiteral("إرز"),
        QStringLiteral("مكتبة"), QStringLiteral("مكتبه"), QStringLiteral("مصطفى"), QStringLiteral("مصطفي"),
        QStringLiteral("حـليب"), QStringLiteral("حليب"), QStringLiteral("\u0661\u0662 علبة"), QStringLiteral("12 علبة"),
        QStringLiteral("Rice"), QStringLiteral("rice"), QStringLiteral("  "), QStringLiteral("کتاب"),
        QStringLiteral("كتاب") };
    const QString languages[]
        = { QStringLiteral("ar"), QStringLiteral("ckb"), QStringLiteral("en"), QStringLiteral("de") };
    uint32_t seed = 7;
    // A linear congruential generator with a fixed seed, so that every run has the same products.
    // Unsigned overflow wraps by definition, which the multiplication relies on. The low bits of
    // such a generator repeat quickly, so higher ones are taken, giving 0 to 32767.
    const auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7fff;
    };
    for (int i = 0; i < 260; ++i) {
        LocalizedText names;
        for (const QString& language : languages) {
            // A language is left out about one time in three, so products turn up with any mix of
            // names, down to none at all.
            if (next() % 3 != 0)
                names.emplace_back(language, words[next() % std::size(words)]);
        }
        // The random part puts the ids out of insertion order. It can repeat, but it is always
        // five digits wide, so the number added behind it keeps each id unique.
        const QString id = QStringLiteral("p%1").arg(next() % 100000, 5, 10, QLatin1Char('0')) + QString::number(i);
        add({ .id = id, .names = names, .stock = int64_t(next() % 5) * 1000 });
        if (i % 4 == 0)
            addMovement(QStringLiteral("m%1").arg(i), id, -1000);
    }
    add({ .id = "broken", .names = {}, .rawNames = QStringLiteral("{not json") });
    ensureProductSearchIndex(app());
    ensureProductPageIndexes(db());

    for (const QString& language : { QStringLiteral("ar"), QStringLiteral("en"), QStringLiteral("kmr"),
             QStringLiteral("de"), QStringLiteral("xx") }) {
        SCOPED_TRACE(language.toStdString());
        QStringList terms;
        // json_extract raises an error on text that is not JSON, which would fail the whole
        // statement. With an empty object in its place each language gives NULL, and the search
        // text at the end of the COALESCE decides.
        const QString names = QStringLiteral("CASE WHEN json_valid(name_i18n) THEN name_i18n ELSE '{}' END");
        // The fallback order is written out here once more, so that the expected result does not
        // depend on the code under test. kmr goes to ckb before Arabic, German goes to English
        // first, and a code without a list of its own has Arabic, then English.
        const std::vector<QString> fallback = language == "ar" ? std::vector<QString> { "ar", "ckb", "kmr", "en" }
            : language == "en"                                 ? std::vector<QString> { "en", "ar", "ckb" }
            : language == "kmr"                                ? std::vector<QString> { "kmr", "ckb", "ar", "en" }
            : language == "de"                                 ? std::vector<QString> { "de", "en", "ar", "ckb" }
                                                               : std::vector<QString> { "ar", "en" };
        for (const QString& l : fallback)
            terms << QStringLiteral("NULLIF(TRIM(json_extract(") + names + QStringLiteral(", '$.") + l
                    + QStringLiteral("')), '')");
        terms << QStringLiteral("name_search");
        std::vector<std::pair<std::optional<QByteArray>, QString>> expected;
        for (const ResultRow& row : db().select(QStringLiteral("SELECT id, LOWER(COALESCE(") + terms.join(", ")
                 + QStringLiteral(")) FROM products WHERE deleted_at IS NULL"))) {
            const auto* key = std::get_if<QString>(&row.values()[1]);
            expected.emplace_back(
                key ? std::optional(foldShownName(*key).toUtf8()) : std::nullopt, std::get<QString>(row.values()[0]));
        }
        // The pairs sort by key and then by id. An empty optional comes before any value, as NULL
        // does in SQLite, and QByteArray compares bytes, as SQLite's default collation does for
        // UTF-8 text. Comparing QStrings instead would go by UTF-16 units.
        std::sort(expected.begin(), expected.end());
        std::vector<QString> order;
        for (const auto& e : expected)
            order.push_back(e.second);

        ProductPageRequest request;
        request.languageCode = language;
        std::vector<QString> byOffset;
        std::vector<QString> byKey;
        std::optional<ProductPageAnchor> anchor;
        // 261 products at 50 a page make 6 pages. Each page is read by offset with `after`
        // cleared, then again with the anchor of the page before; on page 1 that anchor is still
        // empty, so both reads are the same there.
        for (int64_t page = 1; page <= 6; ++page) {
            request.page = page;
            request.after.reset();
            const ProductPage offset = readProductPage(db(), request);
            request.after = anchor;
            const ProductPage keyed = readProductPage(db(), request);
            EXPECT_EQ(keyed, offset) << "page " << page;
            // Another page with the counts of the page before reads the same rows without counting.
            if (page > 1) {
                ProductPage counts = offset;
                counts.items.clear();
                EXPECT_EQ(readProductPageCounted(db(), request, counts), offset) << "page " << page;
            }
            // The anchor is taken from the page read by key, so the keyed pages form a chain of
            // their own: a wrong last row would carry on into the following page.
            anchor = anchorAfter(keyed);
            for (const QString& id : ids(offset))
                byOffset.push_back(id);
            for (const QString& id : ids(keyed))
                byKey.push_back(id);
            if (page == offset.pages())
                break;
        }
        EXPECT_EQ(byOffset, order);
        EXPECT_EQ(byKey, order);
    }

    // The first page as the list opens, before its counts: the rows of the counted first page.
    {
        ProductPageRequest opening;
        opening.languageCode = QStringLiteral("en");
        // The quick read gives rows for a request that has neither a status nor a search text, and
        // needs the sort-key table. In the other cases below it returns nullopt, and the caller
        // has to fall back to the full read.
        const std::optional<ProductPage> early = readFirstRowsUncounted(db(), opening);
        ASSERT_TRUE(early.has_value());
        EXPECT_TRUE(early->countsPending);
        EXPECT_EQ(early->items, readProductPage(db(), opening).items);
        ProductPageRequest narrowed = opening;
        narrowed.status = ProductStatusFilter::low;
        EXPECT_FALSE(readFirstRowsUncounted(db(), narrowed).has_value());
        narrowed = opening;
        narrowed.query = QStringLiteral("rice");
        EXPECT_FALSE(readFirstRowsUncounted(db(), narrowed).has_value());
        dropProductPageIndexes(db());
        EXPECT_FALSE(readFirstRowsUncounted(db(), opening).has_value())
            << "without the sort-key index it would sort all";
        ensureProductPageIndexes(db());
    }

    // An anchor of another page, or read at another count, is not used: the offset decides.
    ProductPageRequest request;
    request.page = 1;
    const ProductPage first = readProductPage(db(), request);
    request.page = 3;
    const ProductPage third = readProductPage(db(), request);
    request.after = anchorAfter(first);
    EXPECT_EQ(readProductPage(db(), request), third);
    request.page = 2;
    // An anchor remembers the count it was taken at. Here that is off by one, as if a product had
    // come or gone since, in which case its row may no longer be the last one before the page
    // asked for.
    ProductPageAnchor stale = *anchorAfter(first);
    stale.count += 1;
    request.after = stale;
    ProductPageRequest plain = request;
    plain.after.reset();
    EXPECT_EQ(readProductPage(db(), request), readProductPage(db(), plain));
    // Past the end: the last page, whatever the anchor.
    request.page = 99;
    request.after = anchorAfter(third);
    EXPECT_EQ(readProductPage(db(), request).page, first.pages());
    // An empty page has no last row to go on from, so it gives no anchor.
    EXPECT_FALSE(anchorAfter(ProductPage {}).has_value());
}

// The movement sums follow every insert, change and removal of a movement, and a file whose
// triggers are gone is not trusted until they are made again.
TEST_F(ProductPageTest, MovementSumsFollowTheMovements)
{
    add({ .id = "a", .names = ar("أ"), .stock = 1000 });
    add({ .id = "b", .names = ar("ب"), .stock = 1000 });
    // This movement exists before the sums are built, so the fill counts it. The writes after the
    // build reach the sums through the triggers. Moving m1 to another product must take its -500
    // from "a" and add it to "b".
    addMovement(QStringLiteral("m1"), QStringLiteral("a"), -500);
    ensureProductPageIndexes(db());
    ASSERT_TRUE(productStockSumsPresent(db()));
    addMovement(QStringLiteral("m2"), QStringLiteral("a"), -500);
    addMovement(QStringLiteral("m3"), QStringLiteral("b"), 2000);
    db().execute(QStringLiteral("UPDATE stock_movements SET qty_delta_milli = -4000 WHERE id = 'm3'"));
    db().execute(QStringLiteral("UPDATE stock_movements SET product_id = 'b' WHERE id = 'm1'"));
    db().execute(QStringLiteral("DELETE FROM stock_movements WHERE id = 'm2'"));
    const auto pairs = [this](const QString& sql) {
        std::vector<std::pair<QString, int64_t>> out;
        for (const ResultRow& row : db().select(sql))
            out.emplace_back(std::get<QString>(row.values()[0]), std::get<int64_t>(row.values()[1]));
        return out;
    };
    // Sums of zero are left out on both sides. A product whose movements were removed or cancel
    // out may keep a row of 0 here, while the grouped query has no row for it once its movements
    // are gone.
    const auto sums = [&] {
        return pairs(QStringLiteral(
            "SELECT product_id, moved_milli FROM perf_product_stock WHERE moved_milli <> 0 ORDER BY product_id"));
    };
    const auto grouped = [&] {
        return pairs(QStringLiteral("SELECT product_id, SUM(qty_delta_milli) FROM stock_movements GROUP BY product_id "
                                    "HAVING SUM(qty_delta_milli) <> 0 ORDER BY product_id"));
    };
    EXPECT_EQ(sums(), grouped());
    ProductPageRequest request;
    request.status = ProductStatusFilter::low;
    EXPECT_EQ(ids(read(request)), (std::vector<QString> { "b" })); // 1000 - 4000 - 500

    // A build stopped after its first batch resumes where it stopped; the movements that came
    // in between count once, for products of both sides.
    dropProductPageIndexes(db());
    // One movement for each of 20005 products is more than the first batch of the sums takes, so
    // the build can be stopped between batches. The ids are padded to five digits, which puts
    // q00003 near the start of the text order and q20004 at its very end.
    db().transaction([this] {
        for (int i = 0; i < 20005; ++i)
            db().execute(QStringLiteral("INSERT INTO stock_movements (id, store_id, product_id, type_key, "
                                        "qty_delta_milli, created_at) VALUES (?, 's1', ?, 'SALE', -1000, 0)"),
                { QStringLiteral("bulk%1").arg(i), QStringLiteral("q%1").arg(i, 5, 10, QLatin1Char('0')) });
    });
    // Stopped once the sums' first batch is in (the indexes come before it).
    const auto sumsStarted = [this] {
        return !db().select(QStringLiteral("SELECT 1 FROM sqlite_schema WHERE name = 'perf_product_stock_progress'"))
                    .empty()
            && !db().select(QStringLiteral("SELECT 1 FROM perf_product_stock_progress WHERE reached <> ''")).empty();
    };
    int batches = 0;
    // The callback runs between batches, and returning false ends the build there with the
    // finished batches kept. The sort-key tables are filled first, so several calls pass before
    // the sums have a place reached.
    ensureProductPageIndexes(db(), [&] {
        ++batches;
        return !sumsStarted();
    });
    EXPECT_GT(batches, 1);
    EXPECT_TRUE(sumsStarted());
    EXPECT_FALSE(productStockSumsPresent(db()));
    // q00003 lies before the place the fill has reached and q20004 after it. The first change has
    // to be added by the trigger, as the fill will not come back; the second must be counted by
    // the trigger or by the fill, but not by both.
    addMovement(QStringLiteral("late1"), QStringLiteral("q00003"), 7000);
    addMovement(QStringLiteral("late2"), QStringLiteral("q20004"), 9000);
    ensureProductPageIndexes(db());
    EXPECT_TRUE(productStockSumsPresent(db()));
    EXPECT_EQ(sums(), grouped());

    // Without this trigger the removal of m3 does not reach the stored sum, which would keep "b"
    // low. The page must see that the trigger is gone and add up the movements: 1000 - 500 leaves
    // 500, so no product is low.
    db().execute(QStringLiteral("DROP TRIGGER perf_product_stock_delete"));
    EXPECT_FALSE(productStockSumsPresent(db()));
    db().execute(QStringLiteral("DELETE FROM stock_movements WHERE id = 'm3'"));
    EXPECT_EQ(ids(readProductPage(db(), request)), (std::vector<QString> {})) << "summed from the movements";
    ensureProductPageIndexes(db());
    EXPECT_TRUE(productStockSumsPresent(db()));
    EXPECT_EQ(sums(), grouped());
}

// The set of low products follows every change of a product's low condition, through its
// columns, its movements and its removal, and holds exactly the products the condition holds
// for; without one of its triggers the page reads the condition again.
TEST_F(ProductPageTest, TheLowSetFollowsProductsAndMovements)
{
    // With a minimum of 3000, p00 to p02 start out low, while p03 sits exactly at the minimum and
    // is not. The changes below therefore have products on both sides of the limit to move across
    // it.
    for (int i = 0; i < 12; ++i)
        add({ .id = QStringLiteral("p%1").arg(i, 2, 10, QLatin1Char('0')),
            .names = ar(QStringLiteral("صنف %1").arg(i)),
            .stock = 1000 * i,
            .minStock = 3000 });
    addMovement(QStringLiteral("m0"), QStringLiteral("p05"), -3000); // 2000: low before the set is built
    ensureProductPageIndexes(db());
    ASSERT_TRUE(productLowSetPresent(db()));
    const auto set = [this] {
        std::vector<QString> out;
        for (const ResultRow& row : db().select(QStringLiteral("SELECT product_id FROM perf_product_low ORDER BY 1")))
            out.push_back(std::get<QString>(row.values()[0]));
        return out;
    };
    // The expected set comes from the low condition itself, read over the products table. Deleted
    // products are not filtered out here, and the set holds them too; the page takes them out when
    // it counts, which is why its count is one less further down.
    const auto plain = [this] {
        std::vector<QString> out;
        for (const ResultRow& row : db().select(QStringLiteral("SELECT id FROM products WHERE ")
                 + productLowCondition(productLiveStockExpr(false, QStringLiteral("products")))
                 + QStringLiteral(" ORDER BY 1")))
            out.push_back(std::get<QString>(row.values()[0]));
        return out;
    };
    // The changes reach the condition by different routes. m1 brings p07 to 1000 and makes it low;
    // moved to p09 it leaves 9000 - 6000 = 3000, exactly the minimum, so p09 is not low. A minimum
    // of 8000 makes p06 low, a minimum of 0 takes p01 out, and p00 and p02 leave for being
    // inactive and untracked. The renamed product must appear under its new id, and the new one is
    // low at zero stock without a minimum.
    const QString changes[] = {
        QStringLiteral(
            "INSERT INTO stock_movements (id, store_id, product_id, type_key, qty_delta_milli, created_at) "
            "SELECT 'm1', store_id, 'p07', type_key, -6000, created_at FROM stock_movements WHERE id = 'm0'"),
        QStringLiteral("UPDATE stock_movements SET qty_delta_milli = 500 WHERE id = 'm0'"),
        QStringLiteral("UPDATE stock_movements SET product_id = 'p09' WHERE id = 'm1'"),
        QStringLiteral("DELETE FROM stock_movements WHERE id = 'm1'"),
        QStringLiteral("UPDATE products SET min_stock_milli = 8000 WHERE id = 'p06'"),
        QStringLiteral("UPDATE products SET min_stock_milli = 0 WHERE id = 'p01'"),
        QStringLiteral("UPDATE products SET stock_qty_milli = -1 WHERE id = 'p11'"),
        QStringLiteral("UPDATE products SET is_active = 0 WHERE id = 'p00'"),
        QStringLiteral("UPDATE products SET stock_tracked = 0 WHERE id = 'p02'"),
        QStringLiteral("UPDATE products SET id = 'p99' WHERE id = 'p06'"),
        QStringLiteral("UPDATE products SET deleted_at = created_at WHERE id = 'p11'"),
        QStringLiteral("DELETE FROM product_prices WHERE product_id = 'p04'"),
        QStringLiteral("DELETE FROM products WHERE id = 'p04'"),
        QStringLiteral(
            "INSERT INTO products (id, store_id, name_i18n, name_search, stock_qty_milli, stock_tracked, "
            "min_stock_milli, is_active, created_at, updated_at) SELECT 'new', store_id, '{}', '', 0, 1, 0, 1, "
            "created_at, updated_at FROM products WHERE id = 'p01'"),
    };
    EXPECT_EQ(set(), plain());
    // The set is compared after each change and not just at the end, since a later write could
    // hide that an earlier one was missed.
    for (const QString& change : changes) {
        SCOPED_TRACE(change.toStdString());
        db().execute(change);
        EXPECT_EQ(set(), plain());
    }
    EXPECT_TRUE(productLowSetPresent(db()));
    ProductPageRequest request;
    request.status = ProductStatusFilter::low;
    // Read here before read() drops and rebuilds the tables, so this page shows the set as the
    // triggers kept it. The comparison that follows then holds it against both the bare read and a
    // fresh build.
    const ProductPage fromSet = readProductPage(db(), request);
    EXPECT_EQ(fromSet, read(request));
    EXPECT_EQ(fromSet.lowCount, int64_t(plain().size()) - 1) << "the deleted one is not counted";

    // Every trigger of the set is ours and no other text of it is.
    int ours = 0;
    // substr compares the 17 characters of the prefix as they are, whereas an underscore in a LIKE
    // pattern would match any character.
    for (const ResultRow& row : db().select(QStringLiteral(
             "SELECT type, name, sql FROM sqlite_schema WHERE substr(name, 1, 17) = 'perf_product_low_' AND type = "
             "'trigger'"))) {
        const QString name = std::get<QString>(row.values()[1]);
        const QString sql = std::get<QString>(row.values()[2]);
        EXPECT_TRUE(isProductPageObject(QStringLiteral("trigger"), name, sql)) << name.toStdString();
        // The statement's text is compared whole: a single space at its end is enough for the
        // trigger to count as foreign.
        EXPECT_FALSE(isProductPageObject(QStringLiteral("trigger"), name, sql + QStringLiteral(" ")));
        ++ours;
    }
    EXPECT_EQ(ours, 6);

    // The low set and the movement sums are judged separately, so the loss of this trigger takes
    // the set out of use and leaves the sums in use. The next update makes p10 low without the set
    // noticing, so a page still reading the set would give the old count.
    db().execute(QStringLiteral("DROP TRIGGER perf_product_low_update"));
    EXPECT_FALSE(productLowSetPresent(db()));
    EXPECT_TRUE(productStockSumsPresent(db()));
    db().execute(QStringLiteral("UPDATE products SET min_stock_milli = 99000 WHERE id = 'p10'"));
    EXPECT_NE(set(), plain());
    const ProductPage again = readProductPage(db(), request);
    EXPECT_EQ(again.lowCount, fromSet.lowCount + 1) << "read from the condition";
    // Building again must not keep the stale set merely because its table exists: p10 has to be in
    // it afterwards, and the page read from it must equal the one read from the condition.
    ensureProductPageIndexes(db());
    EXPECT_TRUE(productLowSetPresent(db()));
    EXPECT_EQ(set(), plain());
    EXPECT_EQ(readProductPage(db(), request), again);
}

// A search with the search index and the low set in step reads its matches once from the
// index's list table: the same counts, rows, order and last row as the bare statements give,
// for words in any order, partial words, Arabic letter variants and Latin, words too short for
// the index, barcodes, deleted and hidden products, every status, a category and paging; also
// after writes that the index's triggers follow, and for a row the index left unplaced.
TEST_F(ProductPageTest, SearchesFromTheIndexListFindWhatTheBareQueryFinds)
{
    const QString goods[][2] = { { QStringLiteral("حليب"), QStringLiteral("Milk") },
        { QStringLiteral("مكتبة"), QStringLiteral("library") }, { QStringLiteral("مكتبه"), QStringLiteral("Library") },
        { QStringLiteral("أرز"), QStringLiteral("rice") }, { QStringLiteral("ارز"), QStringLiteral("RICE") },
        { QStringLiteral("مصطفى"), QStringLiteral("mustafa") }, { QStringLiteral("کتاب"), QStringLiteral("book") } };
    const QString brands[] = { QStringLiteral("نيدو"), QStringLiteral("nido"), QStringLiteral("المراعي"),
        QStringLiteral("ni_do"), QStringLiteral("\u0661\u0662 علبة") };
    // Fixed seed, so the random mix of names, stock, tax and deletions below is the same on every
    // run and a failing request can be repeated.
    uint32_t seed = 11;
    const auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7fff;
    };
    std::vector<QString> expired;
    std::vector<QString> expiring;
    for (int i = 0; i < 240; ++i) {
        const auto& good = goods[next() % std::size(goods)];
        const QString& brand = brands[next() % std::size(brands)];
        // The Arabic name puts the goods before the brand and the English one the brand before the
        // goods. Queries with the same words in both orders thus meet names written either way
        // round.
        LocalizedText names { { QStringLiteral("ar"), good[0] + u' ' + brand } };
        if (next() % 3 != 0)
            names.emplace_back(QStringLiteral("en"), brand + u' ' + good[1]);
        const QString id = QStringLiteral("p%1").arg(i, 3, 10, QLatin1Char('0'));
        // Each third product gets a barcode of 62 and its number in five digits. p003 has 6200003,
        // which is one of the queries, and later p901 is given the same barcode, so that one code
        // finds two products.
        add({ .id = id,
            .names = names,
            .category = next() % 2 == 0 ? std::optional(QStringLiteral("c1")) : std::nullopt,
            .active = next() % 7 != 0,
            .stock = next() % 4 == 0 ? 0 : 10000,
            .taxBp = next() % 5 == 0 ? std::optional<int64_t>(500) : std::nullopt,
            .barcode
            = i % 3 == 0 ? std::optional(QStringLiteral("62%1").arg(i, 5, 10, QLatin1Char('0'))) : std::nullopt,
            .deleted = next() % 9 == 0 });
        if (i % 11 == 0)
            expired.push_back(id);
        if (i % 13 == 0)
            expiring.push_back(id);
    }
    addExtraBarcode(QStringLiteral("p007"), QStringLiteral("nido milk"), 6000); // a barcode that reads as words
    addExtraBarcode(QStringLiteral("p008"), QStringLiteral("7200008"), 6000);

    const QString queries[] = { QStringLiteral("nido milk"), QStringLiteral("milk nido"), QStringLiteral("ilk id"),
        QStringLiteral("حليب نيدو"), QStringLiteral("نيدو حليب"), QStringLiteral("مكتبه"), QStringLiteral("مكتبة"),
        QStringLiteral("حل نيدو"), QStringLiteral("اَرز"), QStringLiteral("مصطفي"), QStringLiteral("كتاب"),
        QStringLiteral("NIDO"), QStringLiteral("ni_do"), QStringLiteral("١٢ علبة"), QStringLiteral("6200003"),
        QStringLiteral("6200003 "), QStringLiteral("7200008"), QStringLiteral("zzqq"), QStringLiteral("mi") };
    std::vector<ProductPageRequest> asked;
    for (const QString& query : queries) {
        for (const ProductStatusFilter status :
            { ProductStatusFilter::all, ProductStatusFilter::low, ProductStatusFilter::inactive,
                ProductStatusFilter::ownTax, ProductStatusFilter::expired, ProductStatusFilter::expiring }) {
            // 19 queries with 6 statuses and 3 pages make 342 requests. Page 2 is also the one in
            // English, and page 99 the one within a category and past the end, so these variants
            // are covered without multiplying the number of requests.
            for (const int64_t page : { int64_t(1), int64_t(2), int64_t(99) }) {
                ProductPageRequest request;
                request.query = query;
                request.status = status;
                request.page = page;
                request.expiredIds = expired;
                request.expiringIds = expiring;
                request.languageCode = page == 2 ? QStringLiteral("en") : QStringLiteral("ar");
                if (page == 99)
                    request.categoryId = QStringLiteral("c1");
                asked.push_back(request);
            }
        }
    }
    // Leaves the database without the derived tables. build() has to run before indexedNow() can
    // be used again, and whatever the triggers kept must be read before this is called.
    const auto bareNow = [&] {
        dropProductPageIndexes(db());
        dropProductSearchIndex(db());
        std::vector<ProductPage> pages;
        for (const ProductPageRequest& request : asked)
            pages.push_back(readProductPage(db(), request));
        return pages;
    };
    // Checks first that the index and the low set are in use, as otherwise the pages would come
    // from the bare query and prove nothing. In the comparison of the columns IS NOT treats two
    // NULLs as equal, so a product without a category or tax rate is no difference, and the left
    // join finds copies whose product is gone.
    const auto indexedNow = [&] {
        EXPECT_TRUE(productSearchIndexPresent(db()));
        EXPECT_TRUE(productLowSetPresent(db()));
        // The list's copies are the products' columns.
        EXPECT_EQ(count(QStringLiteral(
                      "SELECT COUNT(*) FROM product_search_list AS o LEFT JOIN products AS p ON p.rowid = "
                      "o.product_rowid WHERE p.rowid IS NULL OR o.id IS NOT p.id OR o.name_i18n IS NOT p.name_i18n OR "
                      "o.name_search IS NOT p.name_search OR o.category_id IS NOT p.category_id OR o.is_active IS NOT "
                      "p.is_active OR o.tax_bp IS NOT p.tax_bp OR o.deleted_at IS NOT p.deleted_at")),
            0);
        std::vector<ProductPage> pages;
        for (const ProductPageRequest& request : asked) {
            pages.push_back(readProductPage(db(), request));
            // The two steps alone agree with the whole page.
            EXPECT_EQ(readProductCounts(db(), request).total, pages.back().total);
            // The rows are asked for at the page number the full read settled on, not the one
            // requested: page 99 has already been brought back to the last page there.
            EXPECT_EQ(
                ids(ProductPage { .items = readProductPageRows(db(), request, pages.back().page) }), ids(pages.back()));
        }
        return pages;
    };
    const auto build = [&] {
        ensureProductSearchIndex(app());
        ensureProductPageIndexes(db());
    };
    // A failed ASSERT leaves this lambda and not the whole test. The number of rows found is added
    // up as well, because comparing empty pages with empty pages would pass without showing that
    // the search works.
    const auto expectSame = [&](const std::vector<ProductPage>& indexed, const std::vector<ProductPage>& bare) {
        ASSERT_EQ(indexed.size(), asked.size());
        ASSERT_EQ(bare.size(), asked.size());
        int64_t found = 0;
        for (std::size_t i = 0; i < asked.size(); ++i) {
            SCOPED_TRACE(asked[i].query.toStdString() + " " + toString(asked[i].status).toStdString() + " page "
                + std::to_string(asked[i].page));
            EXPECT_EQ(indexed[i], bare[i]);
            found += int64_t(bare[i].items.size());
        }
        EXPECT_GT(found, 300);
    };

    std::vector<ProductPage> bare = bareNow();
    build();
    expectSame(indexedNow(), bare);

    // Writes the index's triggers follow: names, deletion, hiding, category, tax, stock, new
    // rows, a barcode.
    db().execute(QStringLiteral("UPDATE products SET name_i18n = '{\"ar\":\"حليب نيدو\"}' WHERE id = 'p010'"));
    // The statement before this one changes the names of p010 and leaves its search text alone,
    // while this one changes both for p011 and makes them differ. Sorting must follow the names
    // and searching the search text, so each column has to reach the list.
    db().execute(QStringLiteral(
        "UPDATE products SET name_i18n = '{\"ar\":\"نيدو\"}', name_search = 'نيدو ملك' WHERE id = 'p011'"));
    db().execute(QStringLiteral("UPDATE products SET deleted_at = 5 WHERE id IN ('p012', 'p013')"));
    // Brings back p012 and p013, deleted just above, together with products below p050 that were
    // deleted when seeded. The index thus sees products leave and return.
    db().execute(QStringLiteral("UPDATE products SET deleted_at = NULL WHERE deleted_at IS NOT NULL AND id < 'p050'"));
    db().execute(QStringLiteral("UPDATE products SET is_active = 1 - is_active WHERE id IN ('p014', 'p015')"));
    db().execute(QStringLiteral("UPDATE products SET category_id = 'c1' WHERE id IN ('p016', 'p017')"));
    db().execute(QStringLiteral("UPDATE products SET category_id = NULL WHERE id = 'p018'"));
    // A CASE without ELSE gives NULL, so this swaps the two groups: products without a rate of
    // their own get 100 and those with one lose it.
    db().execute(
        QStringLiteral("UPDATE products SET tax_bp = CASE WHEN tax_bp IS NULL THEN 100 END WHERE id < 'p030'"));
    // Seeded stock is at most 10000, so a movement of -20000 takes p019 below zero without its
    // products row being touched.
    addMovement(QStringLiteral("m-late"), QStringLiteral("p019"), -20000);
    add({ .id = "p900", .names = ar(QStringLiteral("حليب نيدو جديد")), .category = QStringLiteral("c1") });
    add({ .id = "p901", .names = ar(QStringLiteral("شاي")), .barcode = QStringLiteral("6200003") });
    db().execute(QStringLiteral("DELETE FROM products WHERE id = 'p020'"));
    // These pages come from the index as its triggers kept it, which is why they are read before
    // the tables go. The index built afresh afterwards has to give the same pages once more.
    const std::vector<ProductPage> followed = indexedNow();
    bare = bareNow();
    expectSame(followed, bare);
    build();
    expectSame(indexedNow(), bare);

    // A row the index found no free key for is read beside it.
    db().execute(QStringLiteral(
        "INSERT INTO product_search (product_search, rowid, name_search) SELECT 'delete', sort_key, name_search FROM "
        "product_search_list WHERE product_rowid = (SELECT rowid FROM products WHERE id = 'p900')"));
    // Together the three statements put p900 into the unplaced state by hand. The full-text entry
    // has to be removed first: its 'delete' command needs the key and text the row was indexed
    // under, and the key is looked up in the list row that is deleted here.
    db().execute(QStringLiteral(
        "DELETE FROM product_search_list WHERE product_rowid = (SELECT rowid FROM products WHERE id = 'p900')"));
    db().execute(QStringLiteral(
        "INSERT INTO product_search_unplaced (product_rowid) SELECT rowid FROM products WHERE id = 'p900'"));
    const auto unplaced = [&] {
        ProductPageRequest request;
        request.query = QStringLiteral("نيدو جديد");
        return ids(readProductPage(db(), request));
    };
    // A row without a place does not make the index unusable, so this search still goes through it
    // and has to find p900 beside it. After the index is dropped, the bare query must find the
    // same product.
    ASSERT_TRUE(productSearchIndexPresent(db()));
    EXPECT_EQ(unplaced(), std::vector<QString> { QStringLiteral("p900") });
    dropProductSearchIndex(db());
    EXPECT_EQ(unplaced(), std::vector<QString> { QStringLiteral("p900") });
}

// A category holding most products walks the sort-key index; a small one is sorted. Both give
// the rows of the bare query, by offset and after an anchor, in every bucket.
TEST_F(ProductPageTest, ALargeCategoryPageIsTheBareCategoryPage)
{
    db().execute(QStringLiteral("INSERT INTO categories (id, store_id, created_at, updated_at) VALUES "
                                "('big', ?, 0, 0), ('small', ?, 0, 0)"),
        { kStore, kStore });
    for (int i = 0; i < 300; ++i) {
        // 37 and 301 have no common factor, so i * 37 % 301 scatters the names without repeating
        // one. Every tenth product takes the number i - 1 instead, which another product can have
        // too, and then the id decides the order.
        const int name = i % 10 == 0 ? i - 1 : i * 37 % 301;
        add({ .id = QStringLiteral("p%1").arg(i, 3, 10, QLatin1Char('0')),
            .names = ar(QStringLiteral("صنف %1").arg(name, 3, 10, QLatin1Char('0'))),
            .category = i < 240 ? std::optional<QString>(QStringLiteral("big"))
                : i < 245       ? std::optional<QString>(QStringLiteral("small"))
                                : std::nullopt,
            .active = i % 7 != 0,
            .stock = int64_t(i % 4) * 1000,
            .deleted = i % 50 == 3 });
    }
    ensureProductPageIndexes(db());
    // The third argument is how many rows match and the fourth how many are skipped. With 230
    // matches among 300 products, a walk in key order soon meets a page of them; with 5 it would
    // pass over nearly the whole table, so sorting those few costs less.
    EXPECT_TRUE(sortKeyWalkServes(db(), QStringLiteral("ar"), 230, 0, kProductPageSize));
    EXPECT_FALSE(sortKeyWalkServes(db(), QStringLiteral("ar"), 5, 0, kProductPageSize));
    EXPECT_FALSE(sortKeyWalkServes(db(), QStringLiteral("ar"), 230, 100000, kProductPageSize))
        << "a page deep enough is read sorted again";
    for (const ProductStatusFilter status : { ProductStatusFilter::all, ProductStatusFilter::inactive }) {
        for (const char* category : { "big", "small" }) {
            SCOPED_TRACE(category);
            ProductPageRequest request;
            request.categoryId = QString::fromLatin1(category);
            request.status = status;
            std::vector<QString> byOffset;
            std::optional<ProductPageAnchor> anchor;
            for (int64_t page = 1; page <= 6; ++page) {
                request.page = page;
                request.after.reset();
                const ProductPage offset = read(request);
                request.after = anchor;
                // read() has already compared the bare and the indexed page. This adds that going
                // on from the last row of the page before gives the same page as the offset. On
                // page 1 the anchor is still empty.
                EXPECT_EQ(read(request), offset) << "page " << page;
                anchor = anchorAfter(offset);
                for (const QString& id : ids(offset))
                    byOffset.push_back(id);
                if (page >= offset.pages())
                    break;
            }
            // The pages read so far must add up to the bucket's count, so that a row lost or
            // repeated at a page boundary shows.
            EXPECT_EQ(int64_t(byOffset.size()), read(request).countOf(status));
        }
    }
}

TEST_F(ProductPageTest, AnUnnarrowedPageWalksTheSortKeyTable)
{
    ensureProductPageIndexes(db());
    EXPECT_TRUE(productPageIndexesPresent(db()));
    for (const QString& language : { QStringLiteral("ar"), QStringLiteral("de"), QStringLiteral("xx") }) {
        for (const std::optional<QString>& category :
            { std::optional<QString>(), std::optional(QStringLiteral("c")) }) {
            SCOPED_TRACE(language.toStdString());
            // No product is needed, since the test looks at how the statement would run. "SCAN k"
            // as the first step means the rows are taken from the sort-key table in its own order.
            // "TEMP B-TREE" would mean a separate sort, which has to read all rows before it can
            // give the first one of a page.
            const SqlCondition places = sortKeyPlaces(language, category, std::nullopt, std::nullopt);
            QString plan;
            // The last column of EXPLAIN QUERY PLAN holds the readable description of a step, so
            // that is the one collected.
            for (const ResultRow& row :
                db().select(QStringLiteral("EXPLAIN QUERY PLAN ") + places.sql + QStringLiteral(" LIMIT 50 OFFSET 100"),
                    places.args))
                plan += std::get<QString>(row.values().back()) + u'\n';
            EXPECT_TRUE(
                places.sql.contains(QLatin1Char('"') + productPageIndexName(language) + QStringLiteral("\" AS \"k\"")));
            EXPECT_TRUE(plan.startsWith(QStringLiteral("SCAN k"))) << plan.toStdString();
            EXPECT_FALSE(plan.contains(QStringLiteral("TEMP B-TREE"))) << plan.toStdString();
        }
    }
    // Dropping must leave nothing behind under this prefix, which covers the tables' progress
    // record and triggers as well as the tables themselves.
    dropProductPageIndexes(db());
    EXPECT_FALSE(productPageIndexesPresent(db()));
    EXPECT_TRUE(
        db().select(QStringLiteral("SELECT name FROM sqlite_schema WHERE name LIKE 'perf_products_%'")).empty());
}

// The page's tables hold the row their statements make of every product their fill has passed
// in the table's key order, and of every product written since the fill began (every product
// once it is complete), whatever is written between its batches and after it: new products on
// both sides of the place reached, names, search texts and categories changed, products
// deleted, brought back, removed and given another id, while the fill's read still sees them
// as they were. A fill stopped halfway resumes where it stopped, the page reads the products
// until the tables are complete, and the pages read from them are the bare statements' pages.
TEST_F(ProductPageTest, TheSortKeyTablesFollowProductsDuringAndAfterTheirFill)
{
    // The products are enough for several batches of a fill, so it can be stopped partway. 37 and
    // 1501 have no common factor, so all names differ and are scattered against the ids: p0001 is
    // number 37 and p0041 is number 16. The place a fill reaches in name order is therefore no
    // place in id order.
    db().transaction([this] {
        for (int i = 0; i < 1500; ++i)
            add({ .id = QStringLiteral("p%1").arg(i, 4, 10, QLatin1Char('0')),
                .names = ar(QStringLiteral("صنف %1").arg(i * 37 % 1501, 4, 10, QLatin1Char('0'))),
                .category = i % 3 == 0 ? std::nullopt : std::optional(QStringLiteral("c%1").arg(i % 3)),
                .active = i % 5 != 0,
                .stock = int64_t(i % 4) * 1000,
                .minStock = 2000,
                .taxBp = i % 6 == 0 ? std::optional<int64_t>(500) : std::nullopt,
                .deleted = i % 40 == 7 });
    });
    // Hides the fixture's count within this test. That one takes a finished counting statement,
    // while this one wraps any query and counts its rows, so that two queries joined by EXCEPT can
    // be handed to it.
    const auto count = [this](const QString& sql) {
        return std::get<int64_t>(
            db().select(QStringLiteral("SELECT COUNT(*) FROM (") + sql + u')').front().values()[0]);
    };
    // The table of touched products is there while a fill is unfinished and gone once the tables
    // are complete. A query naming it after that would fail, so its presence is asked for first.
    const auto touchedOnes = [this] {
        return !db().select(QStringLiteral("SELECT 1 FROM sqlite_schema WHERE name = 'perf_products_page_touched'"))
                    .empty();
    };
    // The products whose rows the table holds: those its fill passed, those written since it
    // began, every one once it is done.
    const auto reached = [&](const QString& table, const QString& key, const char* kind) {
        // Builds the FROM and WHERE for the products a table should hold by now. The row value
        // compares key first and id second, as the table is ordered, so it picks the products up
        // to the last one written. With last_key still NULL none qualify, and done = 1 lets all of
        // them in. Touched products are added wherever they lie, since the triggers write them
        // ahead of the fill.
        QString sql = QStringLiteral(" FROM products WHERE (SELECT done = 1 OR (last_key IS NOT NULL AND (") + key
            + QStringLiteral(", products.id) <= (last_key, last_id)) FROM perf_products_page_progress WHERE name = '")
            + table + QStringLiteral("')");
        if (touchedOnes())
            sql += QStringLiteral(" OR products.id IN (SELECT id FROM perf_products_page_touched WHERE kind = '")
                + QLatin1String(kind) + QStringLiteral("')");
        return sql;
    };
    // Compares each table with the products, for whatever stage its fill has reached: empty,
    // partway or complete. That makes it usable after any single change.
    const auto inStep = [&] {
        std::vector<std::pair<QString, QString>> tables;
        std::vector<QString> lists = productPageIndexLanguages();
        // A language without a list of its own is served by a table too, the one with the
        // Arabic-then-English key, so "xx" is checked beside the listed ones.
        lists.push_back(QStringLiteral("xx"));
        for (const QString& list : lists) {
            // A product without any key is stored with an empty text, not NULL, so the expected
            // key gets the same COALESCE. Without it such products would differ, and the
            // comparison with last_key would give NULL.
            const QString key = QStringLiteral("COALESCE(") + shownNameSortKeyOver(list, QStringLiteral("products."))
                + QStringLiteral(", '')");
            const QString from = reached(productPageIndexName(list), key, "keys");
            tables.emplace_back(
                QStringLiteral("SELECT ") + key + QStringLiteral(", id, deleted_at, category_id") + from,
                QStringLiteral("SELECT sort_key, id, deleted_at, category_id FROM ") + productPageIndexName(list));
        }
        tables.emplace_back(QStringLiteral("SELECT COALESCE(category_id, ''), id, category_id IS NULL, deleted_at, "
                                           "is_active, stock_tracked, min_stock_milli, stock_qty_milli, tax_bp")
                + reached(
                    QStringLiteral("perf_products_page_counts"), QStringLiteral("COALESCE(category_id, '')"), "counts"),
            QStringLiteral("SELECT * FROM perf_products_page_counts"));
        // EXCEPT in both directions finds rows that either side lacks, but it works on distinct
        // rows. The plain count is what catches a row stored twice.
        for (const auto& [expected, stored] : tables) {
            SCOPED_TRACE(stored.toStdString());
            EXPECT_EQ(count(expected + QStringLiteral(" EXCEPT ") + stored), 0);
            EXPECT_EQ(count(stored + QStringLiteral(" EXCEPT ") + expected), 0);
            EXPECT_EQ(count(stored), count(expected));
        }
    };
    std::vector<ProductPageRequest> requests;
    for (const char* language : { "ar", "en", "xx" }) {
        for (const std::optional<QString>& category :
            { std::optional<QString>(), std::optional(QStringLiteral("c1")) }) {
            for (const ProductStatusFilter status :
                { ProductStatusFilter::all, ProductStatusFilter::inactive, ProductStatusFilter::ownTax }) {
                for (const int64_t page : { 1, 4 }) {
                    ProductPageRequest request;
                    request.languageCode = QString::fromLatin1(language);
                    request.categoryId = category;
                    request.status = status;
                    request.page = page;
                    requests.push_back(request);
                }
            }
        }
    }
    const auto pages = [&] {
        std::vector<ProductPage> out;
        for (const ProductPageRequest& request : requests)
            out.push_back(readProductPage(db(), request));
        return out;
    };
    const auto bare = [&] {
        // The tables (and the sums and low set) gone, the page reads the products alone.
        dropProductPageIndexes(db());
        std::vector<ProductPage> out = pages();
        // The tables are made again before returning, because the changes that follow in the test
        // need their triggers in place.
        ensureProductPageIndexes(db());
        return out;
    };

    const auto started = [this] {
        return !db().select(QStringLiteral("SELECT 1 FROM sqlite_schema WHERE name = 'perf_products_page_progress'"))
                    .empty()
            && !db().select(QStringLiteral("SELECT 1 FROM perf_products_page_progress WHERE last_key IS NOT NULL"))
                    .empty();
    };
    // Stops as soon as one batch has recorded the place it reached, which leaves the first table
    // partly filled.
    ensureProductPageIndexes(db(), [&] { return !started(); });
    ASSERT_TRUE(started());
    EXPECT_FALSE(productPageTablesPresent(db()));
    // The first table stopped partway, the others not begun.
    const int64_t stoppedAt = count(QStringLiteral("SELECT 1 FROM ") + productPageIndexName(QStringLiteral("ar")));
    EXPECT_GT(stoppedAt, 100);
    EXPECT_LT(stoppedAt, 1300);
    EXPECT_EQ(count(QStringLiteral("SELECT 1 FROM perf_products_page_progress WHERE last_key IS NOT NULL")), 1);
    inStep();

    // Each written once on the side reached and once beyond it.
    const auto changes = [](const QString& near, const QString& far) {
        // Both arguments are id prefixes completed by one more digit: p001 and p140 give p0011 and
        // p1401. By name these are number 11 * 37 % 1501 = 407 and number 803, so they lie well
        // apart in the order of the fill.
        std::vector<QString> out;
        for (const QString& id : { near, far }) {
            const QString where = QStringLiteral(" WHERE id = '") + id + QStringLiteral("1'");
            out.push_back(
                QStringLiteral("UPDATE products SET name_i18n = '{\"ar\":\"آخر\",\"en\":\"Other\"}'") + where);
            out.push_back(QStringLiteral("UPDATE products SET name_search = 'zz'") + where);
            out.push_back(QStringLiteral("UPDATE products SET category_id = 'c9'") + where);
            out.push_back(
                QStringLiteral("UPDATE products SET category_id = NULL WHERE id = '") + id + QStringLiteral("2'"));
            out.push_back(
                QStringLiteral("UPDATE products SET deleted_at = created_at WHERE id = '") + id + QStringLiteral("4'"));
            // Brings back products that were deleted when seeded: between p1404 and p1409 that is
            // p1407, as 1407 % 40 is 7. The bounds are strict, so the product ending in 4, deleted
            // just before, stays deleted.
            out.push_back(
                QStringLiteral("UPDATE products SET deleted_at = NULL WHERE deleted_at IS NOT NULL AND id > '") + id
                + QStringLiteral("4' AND id < '") + id + QStringLiteral("9'"));
            out.push_back(
                QStringLiteral("UPDATE products SET is_active = 0, tax_bp = 100, stock_qty_milli = -5 WHERE id = '")
                + id + QStringLiteral("5'"));
            out.push_back(
                QStringLiteral("DELETE FROM product_prices WHERE product_id = '") + id + QStringLiteral("6'"));
            out.push_back(QStringLiteral("DELETE FROM products WHERE id = '") + id + QStringLiteral("6'"));
            out.push_back(QStringLiteral("INSERT INTO products (id, store_id, name_i18n, name_search, category_id, "
                                         "created_at, updated_at) SELECT '")
                + id
                + QStringLiteral("0n', store_id, '{\"ar\":\"جديد\"}', 'جديد', 'c1', created_at, updated_at "
                                 "FROM products WHERE id = '")
                + id + QStringLiteral("3'"));
        }
        // The two renames cross over: p0017 becomes p1407x and p1408 becomes p0018x. For each, the
        // row under the old id has to go and one under the new id has to appear, even if just one
        // of the two lies in the part already filled.
        out.push_back(QStringLiteral("UPDATE products SET id = '") + far + QStringLiteral("7x' WHERE id = '") + near
            + QStringLiteral("7'"));
        out.push_back(QStringLiteral("UPDATE products SET id = '") + near + QStringLiteral("8x' WHERE id = '") + far
            + QStringLiteral("8'"));
        return out;
    };
    // Half of the first changes while the fill is stopped, then one between each two of its
    // batches (its read still sees the products before them), the rest after it.
    const std::vector<QString> during = changes(QStringLiteral("p001"), QStringLiteral("p140"));
    size_t next = 0;
    // Each change is followed by a full comparison, so a failure names the statement that caused
    // it.
    const auto change = [&] {
        SCOPED_TRACE(during[next].toStdString());
        db().execute(during[next++]);
        inStep();
    };
    while (next < during.size() / 2)
        change();
    int batchesWithChanges = 0;
    ensureProductPageIndexes(db(), [&] {
        // The build goes on to the movement sums after the page's tables are complete, and the
        // callback is still called then. A change made at that point would no longer fall between
        // two batches of these tables, so it is kept for the loop below.
        if (next < during.size() && !productPageTablesPresent(db())) {
            change();
            ++batchesWithChanges;
        }
        return true;
    });
    EXPECT_GE(batchesWithChanges, 5);
    while (next < during.size())
        change();
    EXPECT_TRUE(productPageTablesPresent(db()));
    // Once the tables are complete the record of touched products has done its work and must be
    // gone; from here on the triggers alone keep the tables.
    EXPECT_FALSE(touchedOnes());
    inStep();
    EXPECT_EQ(pages(), bare()) << "the tables give the pages the products give";

    for (const QString& change : changes(QStringLiteral("p002"), QStringLiteral("p141"))) {
        SCOPED_TRACE(change.toStdString());
        db().execute(change);
        inStep();
    }
    // Read into a variable first: bare() drops the tables and builds them anew, so pages taken
    // after it would not show what the triggers kept.
    const std::vector<ProductPage> kept = pages();
    EXPECT_EQ(kept, bare()) << "the pages of the tables kept by the triggers";

    // Every trigger of the tables is ours and no other text of it is.
    int ours = 0;
    for (const ResultRow& row : db().select(QStringLiteral(
             "SELECT name, sql FROM sqlite_schema WHERE name LIKE 'perf_products_page_%' AND type = 'trigger'"))) {
        const QString name = std::get<QString>(row.values()[0]);
        const QString sql = std::get<QString>(row.values()[1]);
        EXPECT_TRUE(isProductPageObject(QStringLiteral("trigger"), name, sql)) << name.toStdString();
        EXPECT_FALSE(isProductPageObject(QStringLiteral("trigger"), name, sql + QStringLiteral(" ")));
        ++ours;
    }
    EXPECT_EQ(ours, 4);
}

// A batch whose transaction fails (as when another writer stops it) leaves the rows it had read
// for the fill tried again, which writes them once, those of a product renamed meanwhile left
// to the triggers, and reads on from there: every table ends with each product's row once.
// A build of the derived data that fails partway lets go of its fill's read of the file: the
// thread that ran it (a pool's, for the catalog import) outlives it, and a read left open keeps
// every checkpoint from copying the log whole.
TEST_F(ProductPageTest, ABuildOfTheDerivedDataThatFailsLetsGoOfItsReadOfTheFile)
{
    db().transaction([this] {
        for (int i = 0; i < 600; ++i)
            add({ .id = QStringLiteral("p%1").arg(i, 4, 10, QLatin1Char('0')),
                .names = ar(QStringLiteral("صنف %1").arg(i * 37 % 601, 4, 10, QLatin1Char('0'))) });
    });
    dropProductDerivedData(db());
    // The two promises pass control between the threads. `failed` tells the test how the build
    // ended, and `checked` keeps the builder and its open connection alive until the checkpoint
    // has been tried. If the connection were closed first, a read left open on it would vanish and
    // go unnoticed.
    std::promise<bool> failed;
    std::promise<void> checked;
    // The path is copied into the lambda, and the thread opens a connection of its own. A read it
    // leaves open is then another connection's read to the checkpoint, which is the kind that
    // holds it up.
    std::thread builder([&, path = db().path()] {
        std::unique_ptr<AppDatabase> own = AppDatabase::open(path);
        bool refusing = false;
        try {
            buildProductDerivedData(own->db(), [&] {
                // Once the fill of the Arabic sort-key table is under way, its next batch is refused.
                if (!refusing && fillUnderWay(own->db(), QStringLiteral("perf_products_shown_ar"))) {
                    // A temporary trigger belongs to this connection alone and does not change the
                    // file's schema. RAISE(ABORT) makes the next insert of the fill fail, and the
                    // error leaves the build as an exception. The flag keeps the trigger from
                    // being created twice.
                    own->db().execute(QStringLiteral("CREATE TEMP TRIGGER refuse BEFORE INSERT ON "
                                                     "perf_products_shown_ar BEGIN SELECT RAISE(ABORT, 'refused'); "
                                                     "END"));
                    refusing = true;
                }
                return true;
            });
            failed.set_value(false);
        } catch (const std::exception&) {
            failed.set_value(true);
        }
        // The thread stays until the file was checked, as a pool's would.
        checked.get_future().wait();
    });
    std::future<bool> ended = failed.get_future();
    if (ended.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
        checked.set_value();
        builder.join();
        FAIL() << "the build did not end within a minute";
    }
    const bool refused = ended.get();
    // A write comes first, so that the log has something to copy. A TRUNCATE checkpoint has to
    // wait for all readers of the log, and the first column of its result is 0 only if none held
    // it up.
    db().execute(QStringLiteral("UPDATE products SET is_active = 0 WHERE id = 'p0001'"));
    const std::vector<SqlValue> checkpoint
        = db().select(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")).front().values();
    // The thread is released and joined before the first ASSERT. An ASSERT that fails returns from
    // the test, and destroying a std::thread that was not joined ends the whole program.
    checked.set_value();
    builder.join();
    ASSERT_TRUE(refused) << "the fill was refused partway";
    EXPECT_EQ(checkpoint.at(0), SqlValue(int64_t(0))) << "no read of the build holds the log";
}

// A fill's sorted read holds no read of the file between its batches: a checkpoint there copies
// the whole log, the fill's own batches too, so that the log of a large fill starts over as it
// goes instead of growing by every batch until the fill of the table ends.
TEST_F(ProductPageTest, AFillUnderWayLeavesTheWholeLogToACheckpoint)
{
    db().transaction([this] {
        for (int i = 0; i < 1200; ++i)
            add({ .id = QStringLiteral("p%1").arg(i, 4, 10, QLatin1Char('0')),
                .names = ar(QStringLiteral("صنف %1").arg(i * 37 % 1201, 4, 10, QLatin1Char('0'))) });
    });
    dropProductPageIndexes(db());
    std::vector<std::vector<SqlValue>> checkpoints;
    // The checkpoint runs on the fill's own connection, from the callback between two batches. The
    // condition leaves out the calls before the first batch of this table and those after its
    // last.
    ensureProductPageIndexes(db(), [&] {
        if (fillUnderWay(db(), QStringLiteral("perf_products_shown_ar")))
            checkpoints.push_back(db().select(QStringLiteral("PRAGMA wal_checkpoint(PASSIVE)")).front().values());
        return true;
    });
    ASSERT_TRUE(productPageTablesPresent(db()));
    ASSERT_FALSE(checkpoints.empty()) << "checkpoints between the batches of the fill";
    // The columns are the busy flag, the frames in the log and the frames copied. A PASSIVE
    // checkpoint does not wait and copies as far as readers allow, so equal numbers show that no
    // open read held back the later part of the log.
    for (const std::vector<SqlValue>& checkpoint : checkpoints) {
        EXPECT_EQ(checkpoint.at(0), SqlValue(int64_t(0)));
        EXPECT_EQ(checkpoint.at(2), checkpoint.at(1)) << "every frame of the log copied";
    }
    EXPECT_EQ(db().select(QStringLiteral("SELECT 1 FROM perf_products_shown_ar")).size(), 1200u);
}

TEST_F(ProductPageTest, AFillStoppedInsideABatchGoesOnWithTheRowsItHadRead)
{
    db().transaction([this] {
        for (int i = 0; i < 1200; ++i)
            add({ .id = QStringLiteral("p%1").arg(i, 4, 10, QLatin1Char('0')),
                .names = ar(QStringLiteral("صنف %1").arg(i * 37 % 1201, 4, 10, QLatin1Char('0'))),
                .category = i % 2 == 0 ? std::optional(QStringLiteral("c")) : std::nullopt });
    });
    std::vector<ProductPageRequest> requests;
    // 1200 products at 50 a page give 24 pages, so these are the first, one in the middle and the
    // last.
    for (const int64_t page : { 1, 12, 24 }) {
        ProductPageRequest request;
        request.page = page;
        requests.push_back(request);
    }
    int batches = 0;
    const auto failNextBatch = [&] {
        // The trigger goes in on the second call, when the table it names exists and has its first
        // rows. The following batch then fails on an insert and its transaction is undone, while
        // the rows of the batch before stay.
        if (++batches == 2)
            db().execute(QStringLiteral("CREATE TEMP TRIGGER stop_fill BEFORE INSERT ON perf_products_shown_ar "
                                        "BEGIN SELECT RAISE(ABORT, 'stopped'); END"));
        return true;
    };
    EXPECT_THROW(ensureProductPageIndexes(db(), failNextBatch), DatabaseError);
    EXPECT_FALSE(productPageTablesPresent(db()));
    db().execute(QStringLiteral("DROP TRIGGER temp.stop_fill"));
    // A product of the failed batch's rows (the first batch had the first 500 names) comes first.
    const QString renamed = std::get<QString>(
        db().select(QStringLiteral("SELECT id FROM products WHERE json_extract(name_i18n, '$.ar') = 'صنف 1150'"))
            .front()
            .values()[0]);
    // The new name starts with a letter that sorts ahead of the one all others start with, so the
    // product moves from number 1150 to the very first place. The fill had read it under the old
    // name; writing that row as well would list the product twice.
    db().execute(QStringLiteral("UPDATE products SET name_i18n = '{\"ar\":\"آخر\"}', name_search = 'آخر' WHERE id = ?"),
        { renamed });
    ensureProductPageIndexes(db());
    ASSERT_TRUE(productPageTablesPresent(db()));
    std::vector<QString> tables = { QStringLiteral("perf_products_page_counts") };
    for (const QString& language : productPageIndexLanguages())
        tables.push_back(productPageIndexName(language));
    for (const QString& table : tables) {
        SCOPED_TRACE(table.toStdString());
        // Rows and distinct ids are counted separately, since one product missing and another
        // stored twice would still give 1200 rows.
        EXPECT_EQ(db().select(QStringLiteral("SELECT 1 FROM ") + table).size(), 1200u);
        EXPECT_EQ(db().select(QStringLiteral("SELECT DISTINCT id FROM ") + table).size(), 1200u);
    }
    std::vector<ProductPage> kept;
    for (const ProductPageRequest& request : requests)
        kept.push_back(readProductPage(db(), request));
    EXPECT_EQ(kept.front().items.front().product.id, renamed);
    // The pages above were read from the tables, so the tables can go now. The same requests,
    // answered from the products alone, must give equal pages.
    dropProductPageIndexes(db());
    for (size_t i = 0; i < requests.size(); ++i)
        EXPECT_EQ(readProductPage(db(), requests[i]), kept[i]) << "the bare statements";
}

// A fill's batches follow how long their rows take: rows that hold the writer long (here a
// stretch of products whose counts' rows take 20 ms each to write) shrink the next batch to a
// single row, which still moves the fill on, and the batches grow again once the rows are quick.
// Products written between those batches, ahead of the fill and behind it, come out as they are.
TEST_F(ProductPageTest, ABatchOfRowsThatRunLongShrinksToOneRowAndTheFillStillEndsRight)
{
    db().transaction([this] {
        for (int i = 0; i < 600; ++i)
            add({ .id = QStringLiteral("p%1").arg(i, 4, 10, QLatin1Char('0')),
                .names = ar(QStringLiteral("صنف %1").arg(i * 37 % 601, 4, 10, QLatin1Char('0'))) });
    });
    // Registers an SQL function that sleeps for 20 ms, for use in a trigger on this connection. It
    // is not declared deterministic, so SQLite has no leave to reuse an earlier result in place of
    // a call.
    ASSERT_EQ(sqlite3_create_function_v2(
                  db().handle(), "slow_row", 0, SQLITE_UTF8, nullptr,
                  [](sqlite3_context* context, int, sqlite3_value**) {
                      std::this_thread::sleep_for(std::chrono::milliseconds(20));
                      sqlite3_result_null(context);
                  },
                  nullptr, nullptr, nullptr),
        SQLITE_OK);
    const auto rowsOf = [this](const QString& table) {
        return int64_t(db().select(QStringLiteral("SELECT 1 FROM ") + table).size());
    };
    const auto countsFillUnderWay = [this] { return fillUnderWay(db(), QStringLiteral("perf_products_page_counts")); };
    // The counts' rows are written in id order (no product has a category until one is given).
    // One change after each batch: the first ones far ahead of the fill, the later ones behind it.
    const std::vector<QString> changes = {
        QStringLiteral("UPDATE products SET stock_qty_milli = -7, is_active = 0 WHERE id = 'p0590'"),
        QStringLiteral("UPDATE products SET category_id = 'c1' WHERE id = 'p0591'"),
        QStringLiteral("DELETE FROM product_prices WHERE product_id = 'p0592'"),
        QStringLiteral("DELETE FROM products WHERE id = 'p0592'"),
        QStringLiteral("UPDATE products SET id = 'p0000x' WHERE id = 'p0593'"),
        QStringLiteral("UPDATE products SET tax_bp = 700, deleted_at = created_at WHERE id = 'p0001'"),
        QStringLiteral("UPDATE products SET category_id = 'c2' WHERE id = 'p0002'"),
        QStringLiteral("UPDATE products SET id = 'p0599x' WHERE id = 'p0003'"),
        QStringLiteral("INSERT INTO products (id, store_id, name_search, created_at, updated_at) SELECT 'p0004n', "
                       "store_id, 'new', created_at, updated_at FROM products WHERE id = 'p0004'"),
    };
    size_t next = 0;
    std::vector<int64_t> batches; // the rows of each batch of the counts' fill
    int64_t written = 0;
    bool slowed = false;
    ensureProductPageIndexes(db(), [&] {
        if (!countsFillUnderWay())
            return true;
        // Put in once the fill of the counts is under way, so that its first batch runs at normal
        // speed. The range covers 60 products, which at 20 ms each take at least 1.2 seconds to
        // write, long enough for the fill to notice and cut its batches down.
        if (!slowed) {
            // After the counts' first batch: a stretch of products further on runs long.
            db().execute(QStringLiteral("CREATE TEMP TRIGGER slow_counts AFTER INSERT ON perf_products_page_counts "
                                        "WHEN NEW.id BETWEEN 'p0140' AND 'p0199' BEGIN SELECT slow_row(); END"));
            slowed = true;
        }
        // The rows written by the fill, those the triggers wrote for the changes left out.
        const int64_t now = rowsOf(QStringLiteral("perf_products_page_counts"));
        // The difference is what the fill itself wrote since the last call. One change follows per
        // call, and the last entry of the list must have been used by the end, so the fill needs
        // at least as many batches as there are changes.
        batches.push_back(now - written);
        if (next < changes.size())
            db().execute(changes[next++]);
        // Counted again after the change, because its triggers may have added or removed a row.
        // Without this, that row would be taken for part of the next batch.
        written = rowsOf(QStringLiteral("perf_products_page_counts"));
        return true;
    });
    db().execute(QStringLiteral("DROP TRIGGER temp.slow_counts"));
    ASSERT_TRUE(productPageTablesPresent(db()));
    EXPECT_EQ(next, changes.size());
    ASSERT_GE(batches.size(), 3u);
    EXPECT_NE(std::find(batches.begin(), batches.end(), 1), batches.end()) << "a batch of a single row";
    // The first batch is left out, as it was written before any row was slow and its size says
    // nothing about how batches change afterwards.
    EXPECT_GT(*std::max_element(batches.begin() + 1, batches.end()), 1) << "the batches grow again";

    // Every table holds each product's row as the product now is, once.
    const auto count = [this](const QString& sql) {
        return std::get<int64_t>(
            db().select(QStringLiteral("SELECT COUNT(*) FROM (") + sql + u')').front().values()[0]);
    };
    std::vector<std::pair<QString, QString>> tables;
    std::vector<QString> lists = productPageIndexLanguages();
    lists.push_back(QStringLiteral("xx"));
    for (const QString& list : lists)
        tables.emplace_back(QStringLiteral("SELECT COALESCE(") + shownNameSortKeyOver(list, QStringLiteral("products."))
                + QStringLiteral(", ''), id, deleted_at, category_id FROM products"),
            QStringLiteral("SELECT sort_key, id, deleted_at, category_id FROM ") + productPageIndexName(list));
    tables.emplace_back(
        QStringLiteral("SELECT COALESCE(category_id, ''), id, category_id IS NULL, deleted_at, "
                       "is_active, stock_tracked, min_stock_milli, stock_qty_milli, tax_bp FROM products"),
        QStringLiteral("SELECT * FROM perf_products_page_counts"));
    // The fill is over, so the tables are held against all products, deleted ones included. EXCEPT
    // in both directions finds rows that differ or are missing, and the count finds a row stored
    // twice.
    for (const auto& [expected, stored] : tables) {
        SCOPED_TRACE(stored.toStdString());
        EXPECT_EQ(count(expected + QStringLiteral(" EXCEPT ") + stored), 0);
        EXPECT_EQ(count(stored + QStringLiteral(" EXCEPT ") + expected), 0);
        EXPECT_EQ(count(stored), count(QStringLiteral("SELECT 1 FROM products")));
    }
}

// A file of an earlier build holds the sort keys and counts as indexes under the tables' names:
// they go, the tables take their place, and the page is the one the indexes gave.
TEST_F(ProductPageTest, TheIndexesOfAnEarlierBuildMakeWayForTheTables)
{
    for (int i = 0; i < 120; ++i)
        add({ .id = QStringLiteral("p%1").arg(i, 3, 10, QLatin1Char('0')),
            .names = ar(QStringLiteral("صنف %1").arg(i * 7 % 121, 3, 10, QLatin1Char('0'))),
            .category = i % 2 == 0 ? std::optional(QStringLiteral("c")) : std::nullopt });
    ProductPageRequest request;
    request.page = 2;
    // Taken before the indexes or tables exist, so it is the plain result that the page must still
    // give at the end.
    const ProductPage before = readProductPage(db(), request);
    std::vector<QString> lists = productPageIndexLanguages();
    lists.push_back(QStringLiteral("xx"));
    // SQLite keeps tables and indexes in one set of names, so a table cannot be created while an
    // index holds its name. The build has to drop these indexes first, and it must tell them from
    // tables that are already in place.
    for (const QString& list : lists)
        db().execute(QStringLiteral("CREATE INDEX \"") + productPageIndexName(list) + QStringLiteral("\" ON products (")
            + shownNameSortKeyOver(list, QString()) + QStringLiteral(", id, deleted_at)"));
    db().execute(QStringLiteral("CREATE INDEX perf_products_page_counts ON products (category_id, deleted_at, "
                                "is_active, stock_tracked, min_stock_milli, stock_qty_milli, tax_bp, id)"));
    int steps = 0;
    ensureProductPageIndexes(db(), [&] {
        ++steps;
        return true;
    });
    EXPECT_GE(steps, 7) << "one transaction for each index";
    EXPECT_TRUE(productPageIndexesPresent(db()));
    EXPECT_TRUE(db().select(QStringLiteral("SELECT 1 FROM sqlite_schema WHERE type = 'index' AND name LIKE "
                                           "'perf_products_%'"))
                    .empty());
    EXPECT_EQ(readProductPage(db(), request), before);
}

TEST_F(ProductPageTest, WatchedPagesFollowChanges)
{
    add({ .id = "a", .names = ar("أ") });
    std::vector<ProductPage> pages;
    // The pages are delivered through the event loop and not by this call, so each step below
    // waits for its result instead of reading `pages` at once.
    auto watch = watchProductPage(*repo, std::nullopt, {}, {}, QStringLiteral("ar"), 1, QString(),
        ProductStatusFilter::all, [&](const ProductPage& page) { pages.push_back(page); });
    ASSERT_TRUE(test::processEventsUntil([&] { return pages.size() == 1; }));
    EXPECT_EQ(pages.back().total, 1);
    add({ .id = "b", .names = ar("ب") });
    // Waits for the content and not for an exact number of pages, since a change may bring more
    // than one reading of the page.
    ASSERT_TRUE(test::processEventsUntil([&] { return pages.size() >= 2 && pages.back().total == 2; }));
    // The movement takes the default stock of 10000 down to 0. That makes the product low without
    // a write to its own row, so the watch has to notice movements as well as products.
    addMovement(QStringLiteral("m1"), QStringLiteral("b"), -10000);
    ASSERT_TRUE(test::processEventsUntil([&] { return pages.back().lowCount == 1; }));
}

TEST_F(ProductPageTest, UsageTotalsOwnersAndDetachingDeletes)
{
    signIn(kOwner);
    const QString category = groups->saveCategory(CategoryDraft { .nameI18n = ar("مشروبات") });
    // The category gets an active, an inactive and a deleted product, and the brand is set below
    // on the active and the deleted one, so that usage and total can show which of them count.
    add({ .id = "a", .names = ar("أ"), .category = category });
    add({ .id = "b", .names = ar("ب"), .category = category, .active = false });
    add({ .id = "c", .names = ar("ت"), .category = category, .deleted = true });
    add({ .id = "d", .names = ar("ث"), .barcode = QStringLiteral("4006381333931") });
    db().execute(QStringLiteral("UPDATE products SET brand_id = 'br' WHERE id IN ('a', 'c')"));

    CatalogUsage usage;
    int64_t total = -1;
    auto usageWatch = watchCatalogUsage(app(), [&](const CatalogUsage& u) { usage = u; });
    auto totalWatch = watchCatalogProductTotal(app(), [&](int64_t t) { total = t; });
    // Both are read on a worker: their first results come through the event loop.
    ASSERT_TRUE(test::processEventsUntil([&] { return total >= 0 && usage.ofCategory(category) > 0; }));
    // An inactive product counts as use and a deleted one does not: the category has "a" and "b",
    // the brand has "a" alone, and the total is "a", "b" and "d". An id that is not known gives 0.
    EXPECT_EQ(usage.ofCategory(category), 2);
    EXPECT_EQ(usage.ofBrand(QStringLiteral("br")), 1);
    EXPECT_EQ(usage.ofCategory(QStringLiteral("none")), 0);
    EXPECT_EQ(total, 3);

    // The last argument names a product to leave out, so that a product being edited does not
    // clash with its own barcode. The text is trimmed before the search, and the answer is the
    // owner's names, not its id.
    EXPECT_EQ(barcodeOwner(*repo, QStringLiteral("4006381333931"), QStringLiteral("d")), std::nullopt);
    EXPECT_EQ(barcodeOwner(*repo, QStringLiteral(" 4006381333931 "), std::nullopt), std::optional(ar("ث")));
    EXPECT_EQ(barcodeOwner(*repo, QStringLiteral("nothing"), std::nullopt), std::nullopt);

    const int64_t marksBefore = int64_t(marked(QStringLiteral("products")).size());
    // The clock is moved on so that the time stamped by the deletion differs from the one the
    // products were written with.
    wall.advance(std::chrono::milliseconds(1000));
    // Detaching reaches the deleted product too: the category is cleared in "a", "b" and "c", all
    // three share one new time, and three outbox marks are added. The category itself stays as a
    // row marked deleted.
    deleteCategoryDetaching(*groups, category);
    ASSERT_TRUE(test::processEventsUntil([&] { return usage.ofCategory(category) == 0; }));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM products WHERE category_id IS NOT NULL")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(DISTINCT updated_at) FROM products WHERE id IN ('a','b','c')")), 1);
    EXPECT_EQ(int64_t(marked(QStringLiteral("products")).size()) - marksBefore, 3);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM categories WHERE deleted_at IS NOT NULL")), 1);
    EXPECT_EQ(usage.ofCategory(category), 0);

    // A brand no product uses writes no product row.
    const int64_t before = int64_t(marked(QStringLiteral("products")).size());
    deleteBrandDetaching(*groups, QStringLiteral("unused"));
    EXPECT_EQ(int64_t(marked(QStringLiteral("products")).size()), before);

    repo->softDeleteProduct(QStringLiteral("d"));
    EXPECT_TRUE(test::processEventsUntil([&] { return total == 2; }));

    // Without the right nothing changes.
    signIn(kCashier);
    // The refusal has to come before the first write: the brand is still on both of its products,
    // the deleted one included.
    EXPECT_THROW(deleteBrandDetaching(*groups, QStringLiteral("br")), CatalogException);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM products WHERE brand_id = 'br'")), 2);
}

} // namespace
} // namespace product_page_query_test
} // namespace tarlex
