#include "core/search_text.h"
#include "core/state/provider_container.h"
#include "data/db/db_errors.h"
#include "data/providers/data_providers.h"
#include "data/providers/product_search_build.h"
#include "data/repositories/catalog_query_repository.h"
#include "data/repositories/catalog_repository.h"
#include "data/repositories/product_search_index.h"
#include "data/repositories/repo_indexes.h"
#include "support/event_loop.h"
#include "support/search_index_layouts.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include <gtest/gtest.h>

namespace product_search_build_test {

using namespace tarlex;
using namespace tarlex::state;
using tarlex::test::processEventsUntil;
using Phase = ProductSearchIndexBuild::Phase;

namespace {

class ProductSearchBuild : public ::testing::Test {
protected:
    QString path() const { return dir.filePath(QStringLiteral("shop.sqlite")); }

    // The program's own way in: its provider opens the file, the build follows its check.
    std::unique_ptr<ProviderContainer> start()
    {
        return std::make_unique<ProviderContainer>(
            std::vector<Override> { databasePathProvider.overrideWithValue(path()) });
    }
    static Database& db(ProviderContainer& container) { return container.read(appDatabaseProvider)->db(); }
    static Phase phase(ProviderContainer& container)
    {
        const AsyncValue<ProductSearchIndexBuild> build = container.read(productSearchIndexBuildProvider);
        return build.hasValue() ? build.value().phase : Phase::waiting;
    }
    static bool buildEnds(ProviderContainer& container)
    {
        return processEventsUntil([&] {
            const Phase now = phase(container);
            return now == Phase::complete || now == Phase::stopped;
        });
    }

    // A shop of `count` products whose names hold "tomato" every third row.
    void seed(int count)
    {
        auto app = AppDatabase::open(path());
        Database& d = app->db();
        d.transaction([&] {
            d.execute(QStringLiteral("INSERT INTO stores (id, organization_id, name, primary_currency_code, "
                                     "updated_at) VALUES ('s1', 'o1', 'Laden', 'IQD', 0)"));
            for (int i = 1; i <= count; ++i)
                insertProduct(
                    d, i, i % 3 == 0 ? QStringLiteral("tomato %1").arg(i) : QStringLiteral("bread %1").arg(i));
        });
    }
    static void insertProduct(Database& d, int n, const QString& name)
    {
        d.execute(QStringLiteral("INSERT INTO products (id, store_id, name_search, created_at, updated_at) VALUES (?, "
                                 "'s1', ?, 0, 0)"),
            { QStringLiteral("p%1").arg(n, 5, 10, QLatin1Char('0')), name });
    }
    // Every row the index names for `word`, and whether the index agrees with the products.
    static int64_t matches(Database& d, const char* word)
    {
        const std::vector<ResultRow> rows
            = d.select(QStringLiteral("SELECT COUNT(*) FROM product_search WHERE product_search MATCH ?"),
                { *productSearchMatch({ QString::fromUtf8(word) }) });
        return std::get<int64_t>(rows.at(0).values().at(0));
    }
    static int64_t likes(Database& d, const char* word)
    {
        const std::vector<ResultRow> rows
            = d.select(QStringLiteral("SELECT COUNT(*) FROM products WHERE name_search LIKE ?"),
                { QStringLiteral("%") + QString::fromUtf8(word) + QStringLiteral("%") });
        return std::get<int64_t>(rows.at(0).values().at(0));
    }
    // The ids the till's search lists for `word`, and those whose text holds it.
    static std::vector<QString> searched(AppDatabase& app, const char* word)
    {
        CatalogQueryRepository repo(app);
        std::vector<QString> ids;
        for (const ProductListItem& item : repo.products({ .query = QString::fromUtf8(word), .limit = 10'000 }))
            ids.push_back(item.product.id);
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    static std::vector<QString> liked(Database& d, const char* word)
    {
        std::vector<QString> ids;
        for (const ResultRow& row : d.select(QStringLiteral("SELECT id FROM products WHERE name_search LIKE ? ORDER BY "
                                                            "id"),
                 { QStringLiteral("%") + QString::fromUtf8(word) + QStringLiteral("%") }))
            ids.push_back(std::get<QString>(row.values().at(0)));
        return ids;
    }
    static void expectInStepWithProducts(Database& d)
    {
        // FTS5 compares every indexed row with the products' text itself.
        EXPECT_NO_THROW(d.execute(
            QStringLiteral("INSERT INTO product_search (product_search, rank) VALUES ('integrity-check', 1)")));
        EXPECT_EQ(matches(d, "tomato"), likes(d, "tomato"));
        EXPECT_EQ(matches(d, "bread"), likes(d, "bread"));
    }

    QTemporaryDir dir;
};

TEST_F(ProductSearchBuild, AFreshFileOpensWithoutTheIndexAndBuildsItAfterTheCheck)
{
    seed(40);
    {
        auto container = start();
        EXPECT_FALSE(productSearchIndexPresent(db(*container)));
        ASSERT_TRUE(buildEnds(*container));
        EXPECT_EQ(phase(*container), Phase::complete);
        EXPECT_TRUE(productSearchIndexPresent(db(*container)));
        expectInStepWithProducts(db(*container));
    }
    // The next start reads the state row and builds nothing.
    auto container = start();
    EXPECT_TRUE(productSearchIndexPresent(db(*container)));
    EXPECT_EQ(phase(*container), Phase::complete);
}

TEST_F(ProductSearchBuild, FilesFromEarlierBuildsRestoresAndLostTriggersAreBuiltAfresh)
{
    struct Case {
        const char* name;
        std::function<void(Database&)> leave;
    };
    const std::vector<Case> cases {
        // An upgrade from the build whose index had no state row: its triggers are not ours.
        { "earlier build's index",
            [](Database& d) { test::layOutSearchIndexAs(d, test::SearchIndexLayout::earliest); } },
        // A complete index of the release before, keyed by row id: a restore takes its objects
        // for ours, the build replaces them with the list order.
        { "index keyed by row id",
            [](Database& d) {
                test::layOutSearchIndexAs(d, test::SearchIndexLayout::rowId);
                // What a restore looks at: the triggers, views and virtual tables.
                for (const ResultRow& row : d.select(QStringLiteral(
                         "SELECT type, name, sql FROM sqlite_schema WHERE type NOT IN ('table', 'index') OR sql LIKE "
                         "'CREATE VIRTUAL TABLE%'")))
                    EXPECT_TRUE(isProductSearchObject(std::get<QString>(row.values().at(0)),
                        std::get<QString>(row.values().at(1)), std::get<QString>(row.values().at(2))))
                        << std::get<QString>(row.values().at(1)).toStdString();
                insertProduct(d, 901, QStringLiteral("tomato after the upgrade"));
            } },
        // A complete index of the release before, in list order without the page's columns: a
        // restore of its safety copy takes its objects for ours, the build adds the columns.
        { "list order without the page's columns",
            [](Database& d) {
                test::layOutSearchIndexAs(d, test::SearchIndexLayout::listOrder);
                for (const ResultRow& row : d.select(QStringLiteral(
                         "SELECT type, name, sql FROM sqlite_schema WHERE name LIKE 'product_search%' AND (type NOT IN "
                         "('table', 'index') OR sql LIKE 'CREATE VIRTUAL TABLE%' OR name = 'product_search_list')")))
                    EXPECT_TRUE(isProductSearchObject(std::get<QString>(row.values().at(0)),
                        std::get<QString>(row.values().at(1)), std::get<QString>(row.values().at(2))))
                        << std::get<QString>(row.values().at(1)).toStdString();
                insertProduct(d, 902, QStringLiteral("tomato after the upgrade"));
            } },
        // A restored file, or a file from a build before the index: nothing of it is there.
        { "no index at all", [](Database& d) { dropProductSearchIndex(d); } },
        // Rows written while a trigger was gone.
        { "trigger lost",
            [](Database& d) {
                d.execute(QStringLiteral("DROP TRIGGER product_search_insert"));
                insertProduct(d, 900, QStringLiteral("tomato late"));
            } },
        // A state row of another index form.
        { "other layout",
            [](Database& d) { d.execute(QStringLiteral("UPDATE product_search_state SET layout = 99")); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(path());
        seed(30);
        {
            auto app = AppDatabase::open(path());
            ensureProductSearchIndex(*app);
            c.leave(app->db());
        }
        auto container = start();
        EXPECT_FALSE(productSearchIndexPresent(db(*container)));
        ASSERT_TRUE(buildEnds(*container));
        EXPECT_EQ(phase(*container), Phase::complete);
        EXPECT_TRUE(productSearchIndexPresent(db(*container)));
        expectInStepWithProducts(db(*container));
        container.reset();
        for (const QString& suffix : { QStringLiteral("-wal"), QStringLiteral("-shm") })
            QFile::remove(path() + suffix);
    }
}

TEST_F(ProductSearchBuild, ABuildCutOffHalfwayIsNeverUsedFollowsWritesAndResumes)
{
    seed(3000);
    std::unique_ptr<AppDatabase> app = AppDatabase::open(path());
    Database& d = app->db();
    int batches = 0;
    EXPECT_FALSE(buildProductSearchIndex(d, [&](const ProductSearchBuildProgress& progress) {
        EXPECT_LT(progress.done, progress.total);
        return ++batches < 2; // the program closed after two batches
    }));
    EXPECT_FALSE(productSearchIndexPresent(d));

    // The search answers as the products themselves do while the index is half built.
    EXPECT_EQ(searched(*app, "tomato"), liked(d, "tomato"));

    // Writes on both sides of the covered rows while the build rests.
    d.execute(QStringLiteral("UPDATE products SET name_search = 'tomato fresh' WHERE id = 'p00001'"));
    d.execute(QStringLiteral("UPDATE products SET name_search = 'bread plain' WHERE id = 'p02999'"));
    d.execute(QStringLiteral("DELETE FROM products WHERE id IN ('p00003', 'p02400')"));
    insertProduct(d, 5000, QStringLiteral("tomato new"));

    // The next start resumes it through the program's provider.
    app.reset();
    auto container = start();
    ASSERT_TRUE(buildEnds(*container));
    EXPECT_EQ(phase(*container), Phase::complete);
    Database& live = db(*container);
    EXPECT_TRUE(productSearchIndexPresent(live));
    expectInStepWithProducts(live);
    EXPECT_EQ(searched(*container->read(appDatabaseProvider), "tomato"), liked(live, "tomato"));
    // From now on the triggers keep every row, new ones too.
    insertProduct(live, 5001, QStringLiteral("tomato newer"));
    live.execute(QStringLiteral("UPDATE products SET name_search = 'tomato again' WHERE id = 'p00002'"));
    expectInStepWithProducts(live);
}

// The trigram table merges nothing by itself while a build runs (a batch would otherwise hold
// the writer while a whole level of it merged); the build merges it in steps of its own and,
// once it ends, gives the table its own merging back. A build stopped anywhere, in the merging
// after its last batch too, says so, and the next start goes on to the same end.
TEST_F(ProductSearchBuild, TheBuildMergesTheTrigramTableInStepsAndGivesItsMergingBack)
{
    seed(3000);
    const auto ownMerging = [](Database& d) {
        const std::vector<ResultRow> rows
            = d.select(QStringLiteral("SELECT v FROM product_search_config WHERE k = 'automerge'"));
        return rows.empty() ? int64_t(-1) : std::get<int64_t>(rows.front().values().at(0));
    };
    int calls = 0;
    {
        std::unique_ptr<AppDatabase> app = AppDatabase::open(path());
        Database& d = app->db();
        ASSERT_TRUE(buildProductSearchIndex(d, [&](const ProductSearchBuildProgress&) {
            ++calls;
            EXPECT_EQ(ownMerging(d), 0) << "while the build runs";
            return true;
        }));
        EXPECT_EQ(ownMerging(d), 4);
        EXPECT_TRUE(productSearchIndexSettled(d));
        expectInStepWithProducts(d);
    }
    ASSERT_GE(calls, 3);
    for (const int stopAt : { 1, calls / 2, calls - 1 }) {
        SCOPED_TRACE(stopAt);
        {
            std::unique_ptr<AppDatabase> app = AppDatabase::open(path());
            Database& d = app->db();
            dropProductSearchIndex(d);
            int heard = 0;
            const bool ended
                = buildProductSearchIndex(d, [&](const ProductSearchBuildProgress&) { return ++heard < stopAt; });
            EXPECT_EQ(productSearchIndexSettled(d), ended);
            EXPECT_EQ(ownMerging(d), ended ? 4 : 0);
        }
        auto container = start();
        ASSERT_TRUE(buildEnds(*container));
        EXPECT_EQ(phase(*container), Phase::complete);
        Database& live = db(*container);
        EXPECT_TRUE(productSearchIndexSettled(live));
        EXPECT_EQ(ownMerging(live), 4);
        expectInStepWithProducts(live);
    }
}

// A restored or copied file comes without the repositories' indexes: the program's database
// opens without making them, so that the first screen waits for none; the worker makes them
// after the file's check, and the till's reads answer the same before and after.
TEST_F(ProductSearchBuild, TheRepositoriesIndexesComeAfterTheFirstScreenAndChangeNoAnswer)
{
    seed(60);
    {
        auto app = AppDatabase::open(path());
        Database& d = app->db();
        d.execute(QStringLiteral("UPDATE products SET barcode = '62' || substr(id, 2) WHERE rowid % 2 = 0"));
        d.execute(QStringLiteral("UPDATE products SET image_path = 'p.jpg' WHERE id = 'p00007'"));
        ensureRepositoryIndexes(*app);
        for (const QString& sql : repositoryIndexSql()) {
            const qsizetype from = sql.indexOf(QLatin1Char('"'));
            d.execute(
                QStringLiteral("DROP INDEX ") + sql.mid(from, sql.indexOf(QLatin1Char('"'), from + 1) - from + 1));
        }
    }
    auto container = start();
    AppDatabase& app = *container->read(appDatabaseProvider);
    Database& live = app.db();
    EXPECT_FALSE(repositoryIndexesPresent(live)) << "the open makes no index";
    EXPECT_EQ(std::get<int64_t>(live.select(QStringLiteral("SELECT COUNT(*) FROM sqlite_schema WHERE type = 'index' "
                                                           "AND name LIKE 'perf%'"))
                                    .at(0)
                                    .values()
                                    .at(0)),
        0);
    struct Answers {
        std::optional<QString> scanned;
        bool picture = false;
        std::vector<QString> tomato;
        bool operator==(const Answers&) const = default;
    };
    const auto answers = [&] {
        CatalogRepository catalog(app);
        const std::optional<ProductLookup> found = catalog.productByBarcode(QStringLiteral("6200012"));
        return Answers { found ? std::optional<QString>(found->product.product.id) : std::nullopt,
            CatalogRepository::anyProductHasImage(live), searched(app, "tomato") };
    };
    const Answers before = answers();
    EXPECT_EQ(before.scanned, QStringLiteral("p00012"));
    EXPECT_TRUE(before.picture);
    ASSERT_TRUE(buildEnds(*container));
    EXPECT_EQ(phase(*container), Phase::complete);
    EXPECT_TRUE(repositoryIndexesPresent(live));
    EXPECT_EQ(answers(), before);
}

// An index over a table of more rows than kLongIndexRows is one statement no batch can split:
// the build hears of each such one before it is made (to hold it and begin it just after a
// sale), and of no index over a short table. A build stopped there makes it the next time, and
// every index is then made once.
TEST_F(ProductSearchBuild, EachLongIndexIsHeardBeforeItIsMadeAndAStopThereResumes)
{
    seed(0);
    std::unique_ptr<AppDatabase> app = AppDatabase::open(path());
    Database& d = app->db();
    d.execute(QStringLiteral("INSERT INTO products (id, store_id, name_search, created_at, updated_at) WITH "
                             "RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i <= ?) SELECT 'p' || "
                             "i, 's1', 'bread ' || i, 0, 0 FROM n"),
        { kLongIndexRows });
    ASSERT_FALSE(repositoryIndexesPresent(d));
    const auto made = [&d] {
        std::vector<QString> names;
        for (const ResultRow& row : d.select(QStringLiteral(
                 "SELECT name FROM sqlite_schema WHERE type = 'index' AND name LIKE 'perf%' ORDER BY name")))
            names.push_back(std::get<QString>(row.values().at(0)));
        return names;
    };
    std::vector<QString> overProducts;
    for (const QString& sql : repositoryIndexSql()) {
        if (sql.contains(QStringLiteral(" ON \"products\" ")))
            overProducts.push_back(sql);
    }
    ASSERT_FALSE(overProducts.empty());

    // Stopped when the first long one is next: those before it are made, it is not.
    const std::vector<QString> before = made();
    int heard = 0;
    ensureRepositoryIndexes(
        d, [] { return true; }, [&] { return ++heard > 1; });
    EXPECT_EQ(heard, 1);
    EXPECT_FALSE(repositoryIndexesPresent(d));
    const std::vector<QString> stoppedWith = made();
    for (const QString& sql : overProducts)
        EXPECT_FALSE(
            std::binary_search(stoppedWith.begin(), stoppedWith.end(), storedIndexSql(sql).section(u'"', 1, 1)))
            << sql.toStdString();

    // Resumed: one word before each long one, none before the short ones.
    std::vector<size_t> madeWhenHeard;
    ensureRepositoryIndexes(
        d, [] { return true; },
        [&] {
            madeWhenHeard.push_back(made().size());
            return true;
        });
    EXPECT_TRUE(repositoryIndexesPresent(d));
    EXPECT_EQ(madeWhenHeard.size(), overProducts.size());
    EXPECT_EQ(made().size(), before.size() + repositoryIndexSql().size());
    EXPECT_TRUE(std::is_sorted(madeWhenHeard.begin(), madeWhenHeard.end()));
    EXPECT_EQ(std::adjacent_find(madeWhenHeard.begin(), madeWhenHeard.end()), madeWhenHeard.end())
        << "an index made between each two";
}

// A transaction that another writer stops may leave a statement of the builder's connection
// stepped (the trigram table's own statements inside a merge are such), which keeps SQLite's
// interruption on the connection: the builder still gives way and goes on, instead of failing
// on its next statement.
TEST(ProductSearchBuildGivingWay, AStopThatLeavesAStatementSteppedDoesNotEndTheBuild)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("shop.sqlite"));
    std::unique_ptr<AppDatabase> app = AppDatabase::open(path);
    std::unique_ptr<Database> builder = Database::open(path);
    prepareBuilderConnection(*builder);
    sqlite3_stmt* left = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(builder->handle(), "SELECT 1 UNION ALL SELECT 2", -1, &left, nullptr), SQLITE_OK);
    int tries = 0;
    const bool built = buildGivingWay(
        *builder,
        [&](const std::function<bool()>&) {
            if (++tries == 1) {
                builder->transaction([&] {
                    builder->execute(QStringLiteral("CREATE TABLE \"first_try\" (\"x\")"));
                    EXPECT_EQ(sqlite3_step(left), SQLITE_ROW);
                    sqlite3_interrupt(builder->handle());
                    builder->execute(QStringLiteral("CREATE TABLE \"stopped\" (\"x\")"));
                });
            }
            builder->transaction([&] { builder->execute(QStringLiteral("CREATE TABLE \"second_try\" (\"x\")")); });
            return true;
        },
        [] { return true; });
    sqlite3_finalize(left);
    EXPECT_TRUE(built);
    EXPECT_EQ(tries, 2);
    const std::vector<ResultRow> tables = app->db().select(
        QStringLiteral("SELECT name FROM sqlite_schema WHERE name IN ('first_try', 'stopped', 'second_try')"));
    ASSERT_EQ(tables.size(), 1u) << "the stopped transaction left nothing";
    EXPECT_EQ(std::get<QString>(tables.front().values().at(0)), QStringLiteral("second_try"));
}

// A step of the build that no writer lets finish (an index made over a large table, longer
// than the pause between two sales) gives way a few times, then runs to its end while the
// writer waits for it: the build ends, and no write fails on the lock or waits its whole
// busy timeout.
TEST(ProductSearchBuildGivingWay, AStepLongerThanThePauseBetweenSalesEndsAndNoSaleFails)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("busy.sqlite"));
    const std::unique_ptr<Database> till = Database::open(file);
    till->applyConnectionPragmas();
    till->execute(QStringLiteral("CREATE TABLE sales (x)"));
    till->execute(QStringLiteral("CREATE TABLE built (x)"));

    std::atomic<bool> finished = false;
    std::atomic<bool> complete = false;
    std::atomic<int> runs = 0;
    std::thread building([&] {
        const std::unique_ptr<Database> db = Database::open(file);
        prepareBuilderConnection(*db);
        QElapsedTimer since;
        since.start();
        // Longer than the writes leave it (about a hundred milliseconds, in one statement), yet far
        // inside the wait a writer grants a held step even on a loaded machine.
        const auto longStep = [&](const std::function<bool()>& between) {
            ++runs;
            db->transaction([&] {
                db->execute(QStringLiteral("INSERT INTO built SELECT COUNT(*) FROM (WITH RECURSIVE n(i) AS (SELECT 1 "
                                           "UNION ALL SELECT i + 1 FROM n WHERE i < 1000000) SELECT i FROM n)"));
            });
            return between();
        };
        complete = buildGivingWay(*db, longStep, [&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return since.elapsed() < 30000;
        });
        finished = true;
    });
    // A sale every 20 ms while the build runs.
    int failed = 0;
    qint64 longestWait = 0;
    while (!finished) {
        QElapsedTimer waited;
        waited.start();
        try {
            till->transaction([&] { till->execute(QStringLiteral("INSERT INTO sales VALUES (1)")); });
        } catch (const DatabaseError&) {
            ++failed;
        }
        longestWait = std::max(longestWait, waited.elapsed());
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    building.join();
    EXPECT_TRUE(complete) << "the step ended";
    EXPECT_GT(runs.load(), 1) << "it gave way at first";
    EXPECT_EQ(std::get<int64_t>(till->select(QStringLiteral("SELECT COUNT(*) FROM built")).at(0).values().at(0)), 1);
    EXPECT_EQ(failed, 0);
    EXPECT_LT(longestWait, Database::kBusyTimeoutMs);
}

} // namespace

} // namespace product_search_build_test
