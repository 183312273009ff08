/*
 * Checks the quick list at two levels: the plain functions that load, count and save products, and
 * the controller that keeps pending edits over the loaded pages. The data tests call those
 * functions on a window's repository and compare the answers with what is stored. The controller
 * tests first watch and configure, then let the first page arrive before they edit, scan or save,
 * because reads and saves answer later than the call that starts them. One of them holds the reads
 * back by hand to choose the order in which they answer. Each test builds its own window.
 */
#include "quick_list_window.h"

#include "data/repositories/product_page_index.h"
#include "data/repositories/product_page_query.h"
#include "features/quick_list/flow/quick_list_data.h"

#include <gtest/gtest.h>

namespace tarlex::quick_list {
namespace quick_list_controller_test {
namespace {

using quick_list_window::addProduct;
using quick_list_window::ownerEnv;
using quick_list_window::QuickWindow;
using F = QuickField;

// Passed as the category, it means no category filter: the reads that use it find products of
// every category.
const std::optional<QString> none;

// Reads the literal as UTF-8, which matters for the scan test, where the code is written in
// Arabic-Indic digits.
QString s(const char* text)
{
    return QString::fromUtf8(text);
}

// A field that is not listed stays unset, which is not the same as one listed with an empty text:
// saving an empty cost stores 0, while an unset cost leaves the stored one alone.
FieldTexts texts(std::initializer_list<std::pair<F, const char*>> entries)
{
    FieldTexts out;
    for (const auto& [field, text] : entries)
        out.set(field, s(text));
    return out;
}

// Holds the controller's reads back until the test lets them run, in any order.
struct HeldReads {
    // Reads that were asked for and have not run yet, oldest first, so that a test can also call
    // one of them by its index.
    std::vector<std::function<void()>> tasks;
    // Counts reads since the start and does not go down when they run, unlike the size of the list
    // above.
    int asked = 0;
    // The override keeps a pointer to this object, so a HeldReads has to be declared before the
    // window that uses it and so outlive it.
    state::Override override()
    {
        return quickListDeferProvider.overrideWithValue(QuickDefer([this](std::function<void()> task) {
            ++asked;
            tasks.push_back(std::move(task));
        }));
    }
    void runAll()
    {
        // The list is emptied before the first task runs. A task that asks for another read then
        // appends to the fresh list, not to the one being walked, which could move its elements
        // under the loop. Such a read waits for the next call.
        std::vector<std::function<void()>> now;
        now.swap(tasks);
        for (auto& task : now)
            task();
    }
};

// A window over the usual quick list products whose reads stay in the given HeldReads until the
// test runs them. The window takes no ownership of it.
struct HeldWindow : QuickWindow {
    explicit HeldWindow(HeldReads& reads)
        : QuickWindow("en", quick_list_window::seedQuick, { reads.override() })
    {
    }
};

TEST(QuickListData, PagesCountsAndSnapshots)
{
    QuickWindow w;
    CatalogRepository& repo = w.catalog();
    const QuickEnv env = ownerEnv();
    // Reduces a page to its product ids in page order, so that one comparison checks both the
    // content and the sorting.
    const auto ids = [](const std::vector<ProductListItem>& items) {
        QList<QString> out;
        for (const ProductListItem& item : items)
            out.append(item.product.id);
        return out;
    };
    // The order is that of the shown names: Milk, Pen, Rice, Tea, Zeta.
    EXPECT_EQ(ids(loadQuickProducts(repo, none, s("en"), QString())),
        (QList<QString> { s("p-milk"), s("p-pen"), s("p-rice"), s("p-tea"), s("p-zeta") }));
    EXPECT_EQ(countQuickProducts(repo, none, QString()), 5);
    // A query finds by the name's words, the own barcode and an extra barcode.
    struct Case {
        const char* query;
        QList<QString> found;
    };
    // The spaces around 333 must not keep the milk from being found, and a query without a match
    // gives an empty list rather than an error.
    const Case cases[]
        = { { "ric", { s("p-rice") } }, { " 333 ", { s("p-milk") } }, { "9990001", { s("p-tea") } }, { "100%", {} } };
    for (const Case& c : cases) {
        EXPECT_EQ(ids(loadQuickProducts(repo, none, s("en"), s(c.query))), c.found) << c.query;
        // The count has to apply the same filter as the page, or the total shown would not fit the
        // rows.
        EXPECT_EQ(countQuickProducts(repo, none, s(c.query)), c.found.size()) << c.query;
    }
    // Two products with the same shown name come by id.
    addProduct(w.app(), { "p-tea0", "Tea", "", "piece", 100, std::nullopt });
    const QList<QString> page = ids(loadQuickProducts(repo, none, s("en"), s("tea")));
    EXPECT_EQ(page, (QList<QString> { s("p-tea"), s("p-tea0") }));
    // The last argument is an offset in products, not a page number: 60 lies past the six products
    // there are now, so the page is empty.
    EXPECT_TRUE(loadQuickProducts(repo, none, s("en"), QString(), 60).empty());

    // Read again after the second Tea was added, so the positions used below are milk 0, pen 1,
    // rice 2, the two teas 3 and 4, and zeta 5.
    const std::vector<ProductListItem> all = loadQuickProducts(repo, none, s("en"), QString());
    const QuickBase milk = quickBaseOf(all[0], env);
    EXPECT_EQ(milk.packQty, 12);
    EXPECT_EQ(milk.costMinor, 750);
    EXPECT_FALSE(milk.midQty.has_value());
    const QuickBase pen = quickBaseOf(all[1], env);
    EXPECT_EQ(pen.currency, QStringLiteral("USD")) << "the only price row is used";
    EXPECT_EQ(pen.minorDigits, 2);
    // The text comes from minor units and the currency's two digits, without a closing zero: 250
    // is shown as 2.5, not 2.50.
    EXPECT_EQ(initialTexts(&pen, {}).value(F::sell), QStringLiteral("2.5"));
    // Without any price row the sell price stays empty, which differs from a price of 0, and the
    // currency falls back to IQD.
    const QuickBase zeta = quickBaseOf(all[5], env);
    EXPECT_FALSE(zeta.sellMinor.has_value());
    EXPECT_EQ(zeta.currency, QStringLiteral("IQD"));
    QuickEnv cashier = env;
    // The milk has a stored cost of 750, as checked above; without the right to see costs it must
    // not reach the grid at all.
    cashier.showCost = false;
    EXPECT_FALSE(quickBaseOf(all[0], cashier).costMinor.has_value());
}

// A category that holds many of the products is read along the sort-key index, a small one
// through its own index and sorted; either way the pages are those of the category's order.
TEST(QuickListData, ACategoryPageIsTheSameAlongTheSortKeyIndexOrSorted)
{
    QuickWindow w;
    Database& db = w.app().db();
    db.execute(QStringLiteral("INSERT INTO categories (id, store_id, created_at, updated_at) VALUES "
                              "('big', 's1', 0, 0), ('small', 's1', 0, 0), ('rest', 's1', 0, 0)"));
    // 300 products in the big category under scrambled names (every tenth name twice, so that
    // ties go by id), 5 in the small one, 100 elsewhere, and deleted ones in the big category
    // among the first names.
    db.execute(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 420) "
        "INSERT INTO products (id, store_id, category_id, name_i18n, name_search, created_at, updated_at, deleted_at) "
        "SELECT printf('q%03d', i), 's1', CASE WHEN i <= 300 THEN 'big' WHEN i <= 305 THEN 'small' ELSE 'rest' END, "
        "json_object('en', printf('Item %03d', CASE WHEN i % 10 = 0 THEN i - 1 ELSE i * 37 % 421 END)), "
        "printf('item %03d', CASE WHEN i % 10 = 0 THEN i - 1 ELSE i * 37 % 421 END), 0, 0, "
        "CASE WHEN i > 405 THEN 5 END FROM n"));
    // Rows 406 to 420 were inserted as deleted and outside the big category. Moving them in gives
    // the index walk deleted rows that it has to skip, while 300 live ones remain.
    db.execute(QStringLiteral("UPDATE products SET category_id = 'big' WHERE deleted_at IS NOT NULL"));
    ensureProductPageIndexes(db);
    ASSERT_TRUE(productPageIndexesPresent(db));
    const auto big = std::optional<QString>(s("big"));
    const auto small = std::optional<QString>(s("small"));
    const QString inCategory = QStringLiteral("\"products\".\"category_id\" = ?");
    // The condition is the same in these three calls and just the bound category and the offset
    // differ, so the answer depends on how many products the category holds: 300 are worth a walk
    // along the index, 5 are not. Offset 240 is the last full page of 60.
    EXPECT_TRUE(sortKeyWalkServes(db, s("en"), inCategory, { s("big") }, 0, kQuickPageSize));
    EXPECT_TRUE(sortKeyWalkServes(db, s("en"), inCategory, { s("big") }, 240, kQuickPageSize));
    EXPECT_FALSE(sortKeyWalkServes(db, s("en"), inCategory, { s("small") }, 0, kQuickPageSize));

    const auto ids = [&](const std::optional<QString>& category, int64_t offset) {
        QList<QString> out;
        for (const ProductListItem& item : loadQuickProducts(w.catalog(), category, s("en"), QString(), offset))
            out.append(item.product.id);
        return out;
    };
    std::vector<QList<QString>> walked;
    // With 300 products and pages of 60 this reads offsets 0, 60, 120, 180, 240 and 300. The sixth
    // page is empty, so reading just past the end is compared too.
    for (int64_t offset = 0; offset <= 300; offset += kQuickPageSize)
        walked.push_back(ids(big, offset));
    // Has to be read before the indexes are dropped, as it is the indexed side of the comparison
    // for the small category.
    const QList<QString> fewWithIndex = ids(small, 0);
    dropProductPageIndexes(db);
    EXPECT_FALSE(sortKeyWalkServes(db, s("en"), inCategory, { s("big") }, 0, kQuickPageSize))
        << "no walk without the index";
    QList<QString> all;
    for (size_t page = 0; page < walked.size(); ++page) {
        const QList<QString> sorted = ids(big, int64_t(page) * kQuickPageSize);
        // Ties show here if the two ways differ. Product q010 gets the name number 10 - 1 = 9 and
        // q023 gets 23 * 37 % 421 = 9, so both are called Item 009 and q010 has to come first in
        // either reading.
        EXPECT_EQ(walked[page], sorted) << "page " << page;
        all += sorted;
    }
    EXPECT_EQ(all.size(), 300) << "every live product of the category once, no deleted one";
    // The size alone would also fit if one product came twice and another was lost between two
    // pages; the set rules that out.
    EXPECT_EQ(QSet<QString>(all.begin(), all.end()).size(), 300);
    EXPECT_EQ(fewWithIndex, ids(small, 0));
    EXPECT_EQ(fewWithIndex.size(), 5);
}

// While the sort-key tables are only partly filled the list reads the products as it does
// without them; once they are complete it reads them, kept in step with the products written
// during the fill (renamed, moved to another category, deleted, new): the same pages and counts
// either way.
TEST(QuickListData, PagesAndCountsAreTheSameWhileTheSortKeyTablesFillAndAfter)
{
    QuickWindow w;
    Database& db = w.app().db();
    db.execute(QStringLiteral("INSERT INTO categories (id, store_id, created_at, updated_at) VALUES "
                              "('big', 's1', 0, 0), ('rest', 's1', 0, 0)"));
    // The factor 37 scrambles the names against the ids, and as 1201 is prime no two of the 1200
    // names are equal. Rows 3, 53 and so on up to 1153 are deleted, 24 in all, which leaves 1176
    // live ones.
    db.execute(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1200) "
        "INSERT INTO products (id, store_id, category_id, name_i18n, name_search, created_at, updated_at, deleted_at) "
        "SELECT printf('q%04d', i), 's1', CASE WHEN i % 4 = 0 THEN 'rest' WHEN i % 4 = 1 THEN NULL ELSE 'big' END, "
        "json_object('en', printf('Item %04d', i * 37 % 1201)), printf('item %04d', i * 37 % 1201), 0, 0, "
        "CASE WHEN i % 50 = 3 THEN 5 END FROM n"));
    const auto big = std::optional<QString>(s("big"));
    // Returns four lists: without a category at offsets 0 and 420, then the big category at the
    // same offsets. The total count is appended as the last entry of each list, so comparing the
    // lists compares the counts as well.
    const auto read = [&] {
        std::vector<QList<QString>> out;
        for (const std::optional<QString>& category : { std::optional<QString>(), big }) {
            for (const int64_t offset : { int64_t(0), int64_t(kQuickPageSize) * 7 }) {
                QList<QString> ids;
                for (const ProductListItem& item : loadQuickProducts(w.catalog(), category, s("en"), QString(), offset))
                    ids.append(item.product.id);
                ids.append(QString::number(countQuickProducts(w.catalog(), category, QString())));
                out.push_back(ids);
            }
        }
        return out;
    };
    // The progress table may not exist yet, and selecting from a missing table is an SQL error.
    // The first query looks it up in the schema, and the second runs only if it is there. A stored
    // last key means that a part of the fill has been written.
    const auto started = [&] {
        return !db.select(QStringLiteral("SELECT 1 FROM sqlite_schema WHERE name = 'perf_products_page_progress'"))
                    .empty()
            && !db.select(QStringLiteral("SELECT 1 FROM perf_products_page_progress WHERE last_key IS NOT NULL"))
                    .empty();
    };
    // The callback is asked whether to go on. It says no as soon as some progress is stored, so
    // the fill stops between its start and its end, which the two assertions below confirm.
    ensureProductPageIndexes(db, [&] { return !started(); });
    ASSERT_TRUE(started());
    ASSERT_FALSE(productPageTablesPresent(db));
    // Taken before the changes, so that the count at the end can be checked against it.
    const int64_t live = countQuickProducts(w.catalog(), std::nullopt, QString());
    // Each statement touches one product with a low id and one with a high id, so the changes fall
    // at both ends of the id range and not just on one side of a half-done fill.
    for (const char* change : {
             "UPDATE products SET name_i18n = json_object('en', 'Aaa'), name_search = 'aaa' WHERE id IN ('q0010', "
             "'q1110')",
             "UPDATE products SET category_id = 'big' WHERE id IN ('q0020', 'q1120')",
             "UPDATE products SET category_id = NULL WHERE id IN ('q0022', 'q1122')",
             "UPDATE products SET deleted_at = 7 WHERE id IN ('q0030', 'q1130')",
             "DELETE FROM products WHERE id IN ('q0040', 'q1140')",
             "INSERT INTO products (id, store_id, category_id, name_i18n, name_search, created_at, updated_at) "
             "VALUES ('q0000n', 's1', 'big', '{\"en\":\"Abc\"}', 'abc', 0, 0), ('q9999n', 's1', 'big', "
             "'{\"en\":\"Abd\"}', 'abd', 0, 0)",
         })
        db.execute(QString::fromUtf8(change));
    // This reading, made with the tables incomplete, is the reference for the two that follow:
    // with complete tables, and with none.
    const std::vector<QList<QString>> partly = read();
    ensureProductPageIndexes(db);
    ASSERT_TRUE(productPageTablesPresent(db));
    EXPECT_EQ(read(), partly);
    dropProductPageIndexes(db);
    EXPECT_EQ(read(), partly) << "the bare statements";
    // Two products were renamed Aaa, which sorts before Abc, Abd and the Item names; of the two,
    // q0010 has the lower id.
    EXPECT_EQ(partly[0].front(), s("q0010"));
    // From 1176 live products two are marked deleted, two are removed and two are inserted: 1176 -
    // 2 - 2 + 2 = 1174. The count is the last entry of the list.
    EXPECT_EQ(partly[0].back(), QString::number(live - 2)) << "two deleted, two removed, two new";
}

TEST(QuickListData, RowWritesKeepWhatTheyDoNotChange)
{
    QuickWindow w;
    CatalogRepository& repo = w.catalog();
    const QuickEnv env = ownerEnv();
    const auto change = [](const char* id, FieldTexts fields, FieldTexts before, std::optional<int64_t> count = {}) {
        // The first value is the row's key and the second the product's id, which are equal for a
        // product that exists. A new row has a key but no product id. The earlier texts are what
        // the grid had read, and the save compares them with the store to find conflicts.
        RowChange c { s(id), s(id), std::move(fields), std::move(before), std::nullopt };
        if (count)
            c.count = QuickCount { *count };
        return c;
    };
    // Only the sell price: the stored cost stays. Clearing the cost stores 0.
    saveQuickRow(repo, w.stock(), env, change("p-tea", texts({ { F::sell, "1750" } }), texts({ { F::sell, "1500" } })));
    EXPECT_EQ(w.price(s("p-tea")).sellMinor, 1750);
    EXPECT_EQ(w.price(s("p-tea")).costMinor, 1000);
    saveQuickRow(repo, w.stock(), env, change("p-tea", texts({ { F::cost, "" } }), texts({ { F::cost, "1000" } })));
    EXPECT_EQ(w.price(s("p-tea")).costMinor, 0);
    // A product priced only in USD saves that price; one without prices gets an IQD row.
    saveQuickRow(repo, w.stock(), env, change("p-pen", texts({ { F::sell, "3" } }), texts({ { F::sell, "2.5" } })));
    // The text is scaled by the currency's digits: 3 dollars are stored as 300, while 1750 dinars
    // above are stored as 1750.
    EXPECT_EQ(w.price(s("p-pen"), s("USD")).sellMinor, 300);
    saveQuickRow(repo, w.stock(), env, change("p-zeta", texts({ { F::sell, "900" } }), texts({ { F::sell, "" } })));
    EXPECT_EQ(w.price(s("p-zeta")).sellMinor, 900);
    // A name edit replaces the interface language's name only.
    saveQuickRow(
        repo, w.stock(), env, change("p-milk", texts({ { F::name, " Fresh milk " } }), texts({ { F::name, "Milk" } })));
    // The spaces around the typed name are cut off before it is stored.
    EXPECT_EQ(w.product(s("p-milk")).nameI18n, (LocalizedText { { s("en"), s("Fresh milk") } }));

    // Runs a real save and turns the thrown failure into a value. An empty result means that the
    // row was written, so later checks see its changes.
    const auto failureOf = [&](const RowChange& c) -> std::optional<QuickRowFailure> {
        try {
            saveQuickRow(repo, w.stock(), env, c);
        } catch (const QuickRowFailureError& error) {
            return error.failure();
        }
        return std::nullopt;
    };
    // Changed elsewhere: a field differs from both what the grid read and what it writes.
    EXPECT_EQ(failureOf(change("p-milk", texts({ { F::name, "Milk 1L" } }), texts({ { F::name, "Milk" } }))),
        (QuickRowFailure { QuickSaveError::changedElsewhere, F::name }));
    // Changed elsewhere to exactly the grid's new name saves without conflict.
    EXPECT_FALSE(
        failureOf(change("p-milk", texts({ { F::name, "Fresh milk" } }), texts({ { F::name, "Milk" } }))).has_value());
    // A product with stock cannot change to a unit that no level converts.
    w.track(s("p-tea"), 5000);
    // The tea was given a stock of 5000 thousandths, that is 5 pieces, just before. Taking those
    // as 5 kg would change what the stock means, so the unit is refused.
    EXPECT_EQ(failureOf(change("p-tea", texts({ { F::unit, "kg" } }), texts({ { F::unit, "piece" } }))),
        (QuickRowFailure { QuickSaveError::unitBlocked, F::unit }));
    // A product deleted elsewhere.
    repo.softDeleteProduct(s("p-zeta"));
    // The conflict concerns the whole product, so the failure names no field.
    EXPECT_EQ(failureOf(change("p-zeta", texts({ { F::sell, "1" } }), texts({ { F::sell, "900" } }))),
        (QuickRowFailure { QuickSaveError::changedElsewhere, std::nullopt }));
    // Another product's barcode.
    EXPECT_EQ(failureOf(change("p-tea", texts({ { F::barcode, "222" } }), texts({ { F::barcode, "111" } }))),
        (QuickRowFailure { QuickSaveError::barcodeDuplicate, F::barcode }));
    // A new row without a price is not created.
    EXPECT_EQ(failureOf(RowChange { s("new-1"), std::nullopt, texts({ { F::name, "X" } }), {}, std::nullopt }),
        (QuickRowFailure { QuickSaveError::failed, F::sell }));
}

TEST(QuickListData, ACountThatFailsAfterTheFieldsSaysSo)
{
    QuickWindow w;
    CatalogRepository& repo = w.catalog();
    const QuickEnv env = ownerEnv();
    // The trigger refuses each new stock movement, so booking a count fails while writing a price
    // still works. This splits a row's save exactly between its two steps.
    w.app().db().execute(QStringLiteral("CREATE TEMP TRIGGER \"no_moves\" BEFORE INSERT ON \"stock_movements\" "
                                        "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    const RowChange both { s("p-rice"), s("p-rice"), texts({ { F::sell, "2600" } }), texts({ { F::sell, "2500" } }),
        QuickCount { 4500 } };
    const QuickSaveOutcome first = saveQuickChanges(repo, w.stock(), env, { both });
    EXPECT_TRUE(first.savedKeys.isEmpty());
    // A separate error from a plain failure, because the row is half saved: the price is stored
    // and the count is not.
    EXPECT_EQ(first.failures.value(s("p-rice")), (QuickRowFailure { QuickSaveError::countNotBooked, F::count }));
    EXPECT_EQ(w.price(s("p-rice")).sellMinor, 2600) << "the fields were written before the count";
    // A count alone that fails is a plain failure.
    const RowChange countOnly { s("p-tea"), s("p-tea"), {}, {}, QuickCount { 3000 } };
    EXPECT_EQ(
        saveQuickChanges(repo, w.stock(), env, { countOnly }).failures.value(s("p-tea")).error, QuickSaveError::failed);
    // The retry passes the conflict check, since the stored price is what the row writes.
    w.app().db().execute(QStringLiteral("DROP TRIGGER \"no_moves\""));
    // Collects the calls in order: one with 0 done before the row, then one after it.
    std::vector<std::pair<int, int>> progress;
    const QuickSaveOutcome retry = saveQuickChanges(
        repo, w.stock(), env, { both }, [&](int done, int total) { progress.emplace_back(done, total); });
    EXPECT_EQ(retry.savedKeys, QList<QString> { s("p-rice") });
    // The first number is for new products, so it is 0. The row adds to both of the others, since
    // it wrote fields and booked a count.
    EXPECT_EQ(retry.summary, (QuickSummary { 0, 1, 1 }));
    EXPECT_EQ(progress, (std::vector<std::pair<int, int>> { { 0, 1 }, { 1, 1 } }));
    EXPECT_EQ(w.stock().stockMilliOf(s("p-rice")), 4500);
    EXPECT_EQ(w.movements(s("p-rice")).back().typeKey, QStringLiteral("COUNT"));
}

TEST(QuickListController, LoadsOnceAndFiltersLocallyWhenOnlyChanged)
{
    // Declared before the window, which keeps a pointer to it through the override.
    HeldReads reads;
    HeldWindow w(reads);
    w.watch();
    w.ctrl().configure(ownerEnv());
    w.ctrl().configure(ownerEnv());
    EXPECT_EQ(reads.asked, 1) << "the same load signature reads the first page once";
    reads.runAll();
    ASSERT_TRUE(w.ui().ready);
    EXPECT_EQ(w.ui().total, 5);
    EXPECT_FALSE(w.ui().hasMore);
    EXPECT_EQ(w.ui().visibleKeys().size(), 5);

    w.ctrl().edit(s("p-tea"), F::name, s("Black tea"));
    w.ctrl().edit(s("p-rice"), F::count, s("3"));
    // A changed language reloads and keeps the pending edits.
    w.ctrl().configure(ownerEnv("de"));
    EXPECT_EQ(reads.asked, 2);
    reads.runAll();
    EXPECT_EQ(textOf(*w.ui().quick, s("p-tea"), F::name), QStringLiteral("Black tea"));

    // Only changed rows: the query filters them locally by name or barcode, new rows stay.
    w.ctrl().setOnlyChanged(true);
    // An empty new row has no name or barcode that the query could match, yet it has to stay
    // visible so that it can be filled in.
    const QString blank = w.ctrl().addRow();
    w.ctrl().setQuery(s("222"));
    EXPECT_EQ(reads.asked, 2) << "no catalog read while only changed rows are shown";
    // The tea was changed as well, but its barcode is 111, so the query 222 leaves the rice alone
    // below the new row.
    EXPECT_EQ(w.ui().visibleKeys(), (QList<QString> { blank, s("p-rice") }));
    w.ctrl().setOnlyChanged(false);

    // A slow first page that answers after a newer one is ignored.
    w.ctrl().setQuery(s("tea"));
    w.ctrl().setQuery(s("rice"));
    ASSERT_EQ(reads.tasks.size(), 2u);
    // The second task belongs to the query rice and answers first. The first one, for tea, comes
    // last and must neither replace the rows nor leave the loading state on.
    reads.tasks[1]();
    reads.tasks[0]();
    // These tasks were called in place and not through runAll, so they are still in the list.
    reads.tasks.clear();
    EXPECT_EQ(w.ui().loadedIds, QList<QString> { s("p-rice") });
    EXPECT_FALSE(w.ui().loading);
}

TEST(QuickListController, PagesThroughALongList)
{
    QuickWindow w("en", [](AppDatabase& app) {
        for (int i = 0; i < 130; ++i) {
            // The arrays are named so that their text lives until addProduct has used the
            // pointers. Starting at 1000 keeps the numbers at four digits, so sorting by text
            // gives the same order as by number.
            const QByteArray id = "p-" + QByteArray::number(1000 + i);
            const QByteArray name = "Item " + QByteArray::number(1000 + i);
            addProduct(app, { id.constData(), name.constData(), "", "piece", 100, std::nullopt });
        }
    });
    w.watch();
    w.ctrl().configure(ownerEnv());
    ASSERT_TRUE(w.waitReady());
    EXPECT_EQ(w.ui().loadedIds.size(), kQuickPageSize);
    EXPECT_TRUE(w.ui().hasMore);
    // Pages append to the loaded rows: 60 become 120, and the third page brings the last 10 and
    // ends the list.
    for (int expected : { 120, 130 }) {
        w.ctrl().loadMore();
        ASSERT_TRUE(w.waitReady());
        EXPECT_EQ(w.ui().loadedIds.size(), expected);
    }
    EXPECT_FALSE(w.ui().hasMore);
    EXPECT_EQ(w.ui().loadedIds.front(), QStringLiteral("p-1000"));
    EXPECT_EQ(w.ui().loadedIds.back(), QStringLiteral("p-1129"));
}

TEST(QuickListController, ScansJumpPinAssignOrAddRows)
{
    QuickWindow w;
    w.watch();
    w.ctrl().configure(ownerEnv());
    ASSERT_TRUE(w.waitReady());
    w.ctrl().setQuery(s("tea"));
    ASSERT_TRUE(w.waitReady());
    ASSERT_EQ(w.ui().loadedIds, QList<QString> { s("p-tea") });

    const auto scan = [&](const char* code, std::optional<FocusedCell> focused = std::nullopt) {
        std::optional<QuickScanResult> result;
        // Kept apart from the result, because an empty result is a valid answer, as for a blank
        // code, and must not look like no answer yet.
        bool answered = false;
        w.ctrl().scan(s(code), focused, [&](std::optional<QuickScanResult> r) {
            result = r;
            answered = true;
        });
        EXPECT_TRUE(test::processEventsUntil([&] { return answered; }, 5000));
        return result;
    };
    EXPECT_EQ(scan("111"), (QuickScanResult { ScanRouteKind::jump, s("p-tea"), F::sell }));
    // A product on no loaded page is loaded and pinned above the loaded ones.
    EXPECT_EQ(scan("\u0663\u0663\u0663"), (QuickScanResult { ScanRouteKind::jump, s("p-milk"), F::sell }));
    // The query is still tea, so the milk is not among the loaded rows. The pin shows it without
    // changing the query or the loaded page.
    EXPECT_EQ(w.ui().pinned, QList<QString> { s("p-milk") });
    EXPECT_EQ(w.ui().visibleKeys(), (QList<QString> { s("p-milk"), s("p-tea") }));
    w.ctrl().setInventory(true);
    // While taking inventory the jump goes to the count field and not to the sell price.
    EXPECT_EQ(scan("333"), (QuickScanResult { ScanRouteKind::jump, s("p-milk"), F::countPack }));
    w.ctrl().setInventory(false);
    // An unknown code fills the focused empty barcode cell, or else starts a row.
    const QString row = w.ctrl().addRow(texts({ { F::name, "Soap" } }));
    // The third value is the cell's present text. Empty, in the barcode field, it lets the code be
    // filled in; the next scan has the focus in a name cell and therefore starts a row.
    EXPECT_EQ(scan("5550001", FocusedCell { row, F::barcode, QString() }),
        (QuickScanResult { ScanRouteKind::assign, row, F::barcode }));
    EXPECT_EQ(textOf(*w.ui().quick, row, F::barcode), QStringLiteral("5550001"));
    const std::optional<QuickScanResult> added = scan("5550002", FocusedCell { row, F::name, s("Soap") });
    ASSERT_TRUE(added.has_value());
    EXPECT_EQ(added->kind, ScanRouteKind::newRow);
    EXPECT_EQ(added->field, F::name);
    EXPECT_EQ(textOf(*w.ui().quick, added->key, F::barcode), QStringLiteral("5550002"));
    EXPECT_FALSE(scan("  ").has_value());
    // A new query unpins.
    w.ctrl().setQuery(QString());
    EXPECT_TRUE(w.ui().pinned.isEmpty());
}

TEST(QuickListController, SavesRowByRowAndReportsConflicts)
{
    QuickWindow w;
    w.watch();
    w.ctrl().configure(ownerEnv());
    ASSERT_TRUE(w.waitReady());
    QuickListController& c = w.ctrl();

    // With an issue nothing is written.
    c.addRow(texts({ { F::name, "Soap" }, { F::sell, "0" } }));
    bool answered = false;
    c.save([&](std::optional<QuickSaveOutcome> outcome) {
        EXPECT_FALSE(outcome.has_value());
        answered = true;
    });
    // No events are processed before this check: a save that is held up by an issue answers within
    // the call.
    EXPECT_TRUE(answered);
    EXPECT_EQ(countQuickProducts(w.catalog(), none, QString()), 5);

    // Counts that all equal the stock clear without writing, and so does the history.
    c.undo();
    // The stock is written past the controller, so it needs the reload below before it can compare
    // a count with it.
    w.track(s("p-tea"), 2000);
    c.reload();
    ASSERT_TRUE(w.waitReady());
    c.edit(s("p-tea"), F::count, s("2"));
    // The typed text alone makes the list dirty, but 2 equals the stock of 2000 thousandths, so no
    // change is collected to be written.
    EXPECT_TRUE(w.ui().dirty());
    EXPECT_TRUE(w.ui().collected->changes.empty());
    const size_t moves = w.movements(s("p-tea")).size();
    c.save([](std::optional<QuickSaveOutcome> outcome) { EXPECT_FALSE(outcome.has_value()); });
    EXPECT_FALSE(w.ui().dirty());
    EXPECT_FALSE(w.ui().canUndo());
    EXPECT_EQ(w.movements(s("p-tea")).size(), moves);

    // A row of each kind; the milk's name changes elsewhere meanwhile.
    c.edit(s("p-tea"), F::sell, s("1800"));
    // A comma is accepted as the decimal sign: 2,5 is stored as 2500 thousandths.
    c.edit(s("p-rice"), F::count, s("2,5"));
    c.edit(s("p-milk"), F::name, s("Milk 1L"));
    const QString soap = c.addRow(texts({ { F::name, "Soap" }, { F::sell, "750" }, { F::count, "4" } }));
    {
        const ProductRow milk = w.product(s("p-milk"));
        // Written straight to the database, so the controller still holds Milk as the name it
        // read. The store now has Milk 2L, which is neither that nor the new Milk 1L, and this
        // makes the conflict.
        w.app().db().execute(QStringLiteral("UPDATE \"products\" SET \"name_i18n\" = ? WHERE \"id\" = ?"),
            { SqlValue(QStringLiteral("{\"en\":\"Milk 2L\"}")), SqlValue(milk.id) });
    }
    std::optional<QuickSaveOutcome> outcome;
    c.save([&](std::optional<QuickSaveOutcome> o) { outcome = std::move(o); });
    // The call just starts the save; the rows are written while events are processed, so the state
    // can be seen in between.
    EXPECT_TRUE(w.ui().saving);
    ASSERT_TRUE(w.waitSaved());
    ASSERT_TRUE(outcome.has_value());
    // The new row comes first although it was added last, then the changed products. The milk is
    // missing because it failed, and its failure did not stop the others.
    EXPECT_EQ(outcome->savedKeys, (QList<QString> { soap, s("p-tea"), s("p-rice") }));
    // One new product, one with changed fields and one counted. The soap's opening stock does not
    // add to the counted ones.
    EXPECT_EQ(outcome->summary, (QuickSummary { 1, 1, 1 }));
    EXPECT_EQ(w.ui().failures.value(s("p-milk")), (QuickRowFailure { QuickSaveError::changedElsewhere, F::name }));
    EXPECT_EQ(textOf(*w.ui().quick, s("p-milk"), F::name), QStringLiteral("Milk 1L"))
        << "the failed row keeps its edit";
    // The history is gone even though the milk still has a pending edit, so undo cannot step back
    // over what has been written.
    EXPECT_FALSE(w.ui().canUndo());
    EXPECT_EQ(w.ui().progress, (std::pair<int, int> { 3, 3 }));

    // What is stored: the price, the count as a COUNT movement, the new product's stock as goods received.
    EXPECT_EQ(w.price(s("p-tea")).sellMinor, 1800);
    // The rice's count sets the stock to the counted amount, while the soap's count below becomes
    // its opening stock.
    EXPECT_EQ(w.stock().stockMilliOf(s("p-rice")), 2500);
    EXPECT_EQ(w.movements(s("p-rice")).back().typeKey, QStringLiteral("COUNT"));
    const std::vector<ProductListItem> soaps = loadQuickProducts(w.catalog(), none, s("en"), s("soap"));
    ASSERT_EQ(soaps.size(), 1u);
    EXPECT_EQ(soaps[0].stockMilli, 4000);
    EXPECT_EQ(w.movements(soaps[0].product.id).back().typeKey, QStringLiteral("PURCHASE"));
    // The row gave no minimum stock, so a new product gets this one without being asked.
    EXPECT_EQ(soaps[0].product.minStockMilli, 5000);
    EXPECT_EQ(w.product(s("p-milk")).nameI18n, (LocalizedText { { s("en"), s("Milk 2L") } }));

    // Editing the failed row clears its failure.
    c.edit(s("p-milk"), F::name, s("Milk 2L!"));
    EXPECT_FALSE(w.ui().failures.contains(s("p-milk")));
}

TEST(QuickListController, LeavingDuringASaveStillWritesEveryRow)
{
    QuickWindow w;
    w.watch();
    w.ctrl().configure(ownerEnv());
    ASSERT_TRUE(w.waitReady());
    for (const char* name : { "A", "B", "C" })
        w.ctrl().addRow(texts({ { F::name, name }, { F::sell, "100" } }));
    // Declared outside the callback, which writes to it after the controller is gone; it has to
    // live until the wait below is over.
    std::optional<QuickSaveOutcome> outcome;
    w.ctrl().save([&](std::optional<QuickSaveOutcome> o) { outcome = std::move(o); });
    w.unwatch(); // the screen goes away; the controller is disposed
    // The answer still has to arrive after the disposal, so neither the remaining rows nor the
    // callback may depend on the controller being alive.
    ASSERT_TRUE(test::processEventsUntil([&] { return outcome.has_value(); }, 5000));
    EXPECT_EQ(outcome->savedKeys.size(), 3);
    // Five products from the start and the three new rows, read back from the store and not from
    // the controller's state.
    EXPECT_EQ(countQuickProducts(w.catalog(), none, QString()), 8);
}

} // namespace
} // namespace quick_list_controller_test
} // namespace tarlex::quick_list
