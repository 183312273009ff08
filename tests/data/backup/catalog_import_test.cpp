#include "data/backup/catalog_import.h"

#include "../repo_fixture.h"
#include "core/errors.h"
#include "data/backup/backup_job.h"
#include "data/backup/tarlex_format.h"
#include "data/backup/tarlex_zip_writer.h"
#include "data/db/app_database.h"
#include "data/db/table_access.h"
#include "data/repositories/catalog_repository.h"
#include "data/repositories/category_repository.h"
#include "data/repositories/currency_usage_counter.h"
#include "data/repositories/customer_repository.h"
#include "data/repositories/product_page_index.h"
#include "data/repositories/product_search_index.h"
#include "data/repositories/stock_repository.h"
#include "data/repositories/store_unit_repository.h"
#include "support/child_process.h"
#include "support/event_loop.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimeZone>

#include <algorithm>
#include <limits>
#include <thread>

#include <gtest/gtest.h>

#include <sys/resource.h>

namespace tarlex::backup {
namespace catalog_import_test {
namespace {

using Json = nlohmann::ordered_json;

QString s(const char* text)
{
    return QString::fromUtf8(text);
}

const QByteArray kPng = QByteArray::fromHex("89504e470d0a1a0a0000000d494844520000000100000001");

// A backup of another shop: a category, a brand, an own unit, three products (one with
// values out of range, one without a price, one with a picture of no known type), a
// customer with an open balance.
std::shared_ptr<TarlexContent> otherShop()
{
    auto content = std::make_shared<TarlexContent>();
    content->manifest.storeId = s("other-shop");
    content->manifest.storeName = s("Al-Nour");
    content->catalog = Json {
        { "categories",
            Json::array(
                { Json { { "id", "c1" }, { "nameI18n", { { "en", "Drinks" } } }, { "colorCode", "#12345" } } }) },
        { "brands", Json::array({ Json { { "id", "b1" }, { "nameI18n", { { "en", "Nour" } } } } }) },
        { "storeUnits", Json::array({ Json { { "id", "u1" }, { "name", "Sack" } } }) },
        { "products",
            Json::array(
                { Json { { "id", "p1" }, { "nameI18n", { { "en", "Tea" } } }, { "barcode", " 111 " },
                      { "categoryId", "c1" }, { "brandId", "b1" }, { "unit", "u1" }, { "taxBp", 20000 },
                      { "stockTracked", true }, { "stockQuantity", "4" }, { "imagePath", "local/tea.png" },
                      { "barcodes", Json::array({ Json { { "barcode", "222" } }, Json { { "barcode", "111" } } }) },
                      { "prices",
                          Json::array({ Json { { "currencyCode", "IQD" }, { "sellMinor", 500 }, { "costMinor", -3 },
                              { "packSellMinor", 0 } } }) } },
                    Json { { "id", "p2" }, { "nameI18n", { { "en", "Free" } } },
                        { "prices", Json::array({ Json { { "currencyCode", "IQD" }, { "sellMinor", 0 } } }) } },
                    Json { { "id", "p3" }, { "nameI18n", { { "en", "Soap" } } }, { "imagePath", "local/soap.svg" },
                        { "taxBp", 500 },
                        { "prices",
                            Json::array({ Json {
                                { "currencyCode", "IQD" }, { "sellMinor", 250 }, { "costMinor", 100 } } }) } } }) },
    };
    content->customers = Json {
        { "customers",
            Json::array({ Json { { "id", "k1" }, { "name", " Ahmed " }, { "phone", "0750 123 4567" } },
                Json { { "id", "k2" }, { "name", "   " } } }) },
        { "balances",
            Json::array({ Json { { "customerId", "k1" }, { "currencyCode", "IQD" }, { "balanceMinor", 900 } } }) },
    };
    content->imagePaths
        = { { s("local/tea.png"), s("images/tea.png") }, { s("local/soap.svg"), s("images/soap.svg") } };
    content->images
        = { { s("images/tea.png"), kPng }, { s("images/soap.svg"), QByteArray("<svg onload=alert(1)>.....") } };
    return content;
}

class CatalogImportTest : public tarlex::testing::RepoTest {
protected:
    void SetUp() override
    {
        RepoTest::SetUp();
        addStore();
        insert(db(), app().storeCurrencies(), [] {
            StoreCurrenciesCompanion currency = StoreCurrenciesCompanion::insert(s("s1"), s("IQD"));
            currency.isPrimary = true;
            return currency;
        }());
        addMember(s("owner"), s("OWNER"));
        addMember(s("cashier"), s("CASHIER"));
        signIn(s("owner"));
    }

    // Imports for whoever the session has signed in.
    std::shared_ptr<CatalogImporter> importer(bool canSeeCost = true)
    {
        CatalogImporter::Parts parts;
        parts.offload = offload;
        parts.database = std::shared_ptr<AppDatabase>(&app(), [](AppDatabase*) {});
        parts.catalog = std::make_shared<CatalogRepository>(app(), &clock, &session);
        parts.categories = std::make_shared<CategoryRepository>(app(), &clock, &session);
        parts.stock = std::make_shared<StockRepository>(app(), &clock, &session);
        parts.customers = std::make_shared<CustomerRepository>(app(), &clock, &session);
        parts.units = std::make_shared<StoreUnitRepository>(app(), &clock, &session);
        parts.canSeeCost = canSeeCost;
        parts.openWriter = openWriter;
        parts.batchRows = batchRows;
        parts.logSizeLimit = logSizeLimit;
        parts.rebuildDerivedFrom = rebuildDerivedFrom;
        parts.saveImage = [this](const QString& productId, const QByteArray&, const QString& extension,
                              std::function<void(bool)> done) {
            savedImages.emplace_back(productId, extension);
            done(true);
        };
        parts.recordActivity
            = [this](const QString& action, const std::optional<QString>&, const std::map<QString, int64_t>& counts) {
                  activities.emplace_back(action, counts);
              };
        return std::make_shared<CatalogImporter>(std::move(parts));
    }

    // Runs an import to its end (without a loop to defer to, it runs at once).
    CatalogImportResult run(const std::shared_ptr<const TarlexContent>& content, const PlanOptions& options,
        const std::optional<QString>& member = s("owner"))
    {
        if (member)
            signIn(*member);
        else
            session.clear();
        std::optional<CatalogImportResult> result;
        std::exception_ptr error;
        progress.clear();
        importer()->apply(
            content, options, [this](int64_t done, int64_t total) { progress.emplace_back(done, total); },
            [&](std::optional<CatalogImportResult> r, std::exception_ptr e) {
                result = r;
                error = e;
            });
        if (error)
            std::rethrow_exception(error);
        EXPECT_TRUE(result.has_value());
        return result.value_or(CatalogImportResult {});
    }

    std::vector<int64_t> tableCounts()
    {
        std::vector<int64_t> counts;
        for (const char* table : { "categories", "brands", "store_units", "products", "product_prices",
                 "product_barcodes", "stock_movements", "customers", "customer_ledger_entries" })
            counts.push_back(count(QStringLiteral("SELECT COUNT(*) FROM ") + QString::fromLatin1(table)));
        return counts;
    }

    CatalogImporter::Offload offload;
    std::function<std::unique_ptr<AppDatabase>()> openWriter;
    int batchRows = 2; // several batches even for a small file
    int64_t logSizeLimit = int64_t(64) << 20;
    int64_t rebuildDerivedFrom = 2000;
    std::vector<std::pair<QString, QString>> savedImages;
    std::vector<std::pair<QString, std::map<QString, int64_t>>> activities;
    std::vector<std::pair<int64_t, int64_t>> progress;
    static constexpr PlanOptions kAll {
        .updateExisting = true, .takeStock = true, .importCustomers = true, .openingBalances = true
    };
};

TEST_F(CatalogImportTest, AnImportRunTwiceChangesNothingTheSecondTime)
{
    const std::shared_ptr<TarlexContent> content = otherShop();
    const CatalogImportResult first = run(content, kAll);
    EXPECT_EQ(first.created, 2);
    EXPECT_EQ(first.skipped, 1) << "the product without a price";
    EXPECT_EQ(first.customers, 1) << "a blank name is not written";
    EXPECT_EQ(first.unitsCreated, 1);
    const QString tea = importId(s("s1"), s("p1"));
    const QString soap = importId(s("s1"), s("p3"));
    EXPECT_EQ(
        count(s("SELECT COUNT(*) FROM products WHERE id = ? AND barcode = '111' AND stock_tracked = 1"), { tea }), 1);
    EXPECT_EQ(count(s("SELECT COUNT(*) FROM stock_movements WHERE product_id = ?"), { tea }), 1);
    EXPECT_EQ(count(s("SELECT COUNT(*) FROM product_barcodes WHERE product_id = ?"), { tea }), 1) << "222 only";
    EXPECT_EQ(count(s("SELECT COUNT(*) FROM categories WHERE color_code = '#3B82F6'")), 1);
    EXPECT_EQ(
        count(s("SELECT COUNT(*) FROM customer_ledger_entries WHERE type_key = 'OPENING' AND amount_minor = 900")), 1);
    EXPECT_EQ(count(s("SELECT COUNT(*) FROM outbox WHERE kind = 'products' AND entity_id = ?"), { tea }), 1);
    // Out-of-range values read as none: no tax rate of 200 %, no negative cost, no pack price of 0.
    EXPECT_TRUE(isNull(stored(s("SELECT tax_bp FROM products WHERE id = ?"), { tea })));
    EXPECT_EQ(stored(s("SELECT tax_bp FROM products WHERE id = ?"), { soap }), SqlValue(int64_t(500)));
    EXPECT_TRUE(isNull(stored(s("SELECT cost_minor FROM product_prices WHERE product_id = ?"), { tea })));
    EXPECT_EQ(
        stored(s("SELECT cost_minor FROM product_prices WHERE product_id = ?"), { soap }), SqlValue(int64_t(100)));
    // Only the PNG is handed on; the SVG is neither saved nor counted as failed.
    EXPECT_EQ(savedImages, (std::vector<std::pair<QString, QString>> { { tea, s("png") } }));
    EXPECT_EQ(first.imagesFailed, 0);
    ASSERT_EQ(activities.size(), 1u);
    EXPECT_EQ(activities[0].second.at(s("products")), 2);
    EXPECT_EQ(activities[0].second.at(s("opening")), 1);
    EXPECT_EQ(progress.back().first, progress.back().second);

    const std::vector<int64_t> before = tableCounts();
    const CatalogImportResult second = run(content, kAll);
    EXPECT_EQ(tableCounts(), before);
    EXPECT_EQ(second.created, 0);
    EXPECT_EQ(second.updated, 2);
    EXPECT_EQ(second.customers, 0);
    EXPECT_EQ(second.unitsCreated, 0);
    EXPECT_EQ(second.unitsMatched, 1) << "the own unit is found by the name it was created under";
}

// From a backup file the sections are read and the pictures stay in the file: each is read from
// there when its turn comes at the end of the import, and only a known picture is stored.
TEST_F(CatalogImportTest, AFileIsImportedWithItsPicturesReadFromTheFile)
{
    const std::shared_ptr<TarlexContent> shop = otherShop();
    QTemporaryDir dir;
    const QString path = dir.filePath(s("other-shop.tarlex"));
    {
        TarlexZipWriter zip(path, at());
        zip.addJson(s(TarlexPaths::store), Json { { "store", { { "id", "other-shop" } } } });
        zip.addJson(s(TarlexPaths::catalog), shop->catalog);
        zip.addJson(s(TarlexPaths::customers), shop->customers);
        const QString tea = imageArchivePath(s("local/tea.png"), s("png"));
        const QString soap = imageArchivePath(s("local/soap.svg"), s("webp"));
        zip.imageEntries() = { { s("local/tea.png"), tea }, { s("local/soap.svg"), soap } };
        zip.addRaw(tea, kPng);
        zip.addRaw(soap, shop->images.at(s("images/soap.svg")));
        zip.finish([&](const TarlexFiles& files) {
            TarlexManifest manifest;
            manifest.storeId = s("other-shop");
            manifest.storeName = s("Al-Nour");
            manifest.primaryCurrencyCode = s("IQD");
            manifest.createdAt = at();
            manifest.files = files;
            return manifest;
        });
    }
    const auto content = std::make_shared<const TarlexContent>(readTarlexFile(path));
    EXPECT_TRUE(content->images.empty()) << "no picture is held in memory";
    EXPECT_FALSE(content->hasDatabase());

    const CatalogImportResult result = run(content, kAll);
    EXPECT_EQ(result.created, 2);
    EXPECT_EQ(result.imagesFailed, 0);
    EXPECT_EQ(savedImages, (std::vector<std::pair<QString, QString>> { { importId(s("s1"), s("p1")), s("png") } }));
}

// Read for an import, the file's products are read from it again one at a time, for the plan
// and for the writes: the content holds none of them, and the import writes what it writes from
// the whole section, a later row of an id passed over as the plan passes it over.
TEST_F(CatalogImportTest, TheProductsAreReadFromTheFileOneRowAtATime)
{
    const std::shared_ptr<TarlexContent> shop = otherShop();
    shop->catalog["products"].push_back(Json { { "id", "p1" }, { "nameI18n", { { "en", "Second tea" } } },
        { "prices", Json::array({ Json { { "currencyCode", "IQD" }, { "sellMinor", 900 } } }) } });
    QTemporaryDir dir;
    const QString path = dir.filePath(s("other-shop.tarlex"));
    {
        TarlexZipWriter zip(path, at());
        zip.addJson(s(TarlexPaths::store), Json { { "store", { { "id", "other-shop" } } } });
        zip.addJson(s(TarlexPaths::catalog), shop->catalog);
        zip.addJson(s(TarlexPaths::customers), shop->customers);
        zip.finish([&](const TarlexFiles& files) {
            TarlexManifest manifest;
            manifest.storeId = s("other-shop");
            manifest.storeName = s("Al-Nour");
            manifest.primaryCurrencyCode = s("IQD");
            manifest.createdAt = at();
            manifest.files = files;
            return manifest;
        });
    }
    const auto content
        = std::make_shared<const TarlexContent>(readTarlexFile(path, false, TarlexSections::rowsStreamed));
    EXPECT_FALSE(content->catalog.contains("products"));
    EXPECT_TRUE(content->catalog.contains("storeUnits"));

    const ImportPlan plan = importer()->preview(*content, kAll);
    const auto planned = std::count_if(
        plan.products.begin(), plan.products.end(), [](const PlannedProduct& p) { return p.action == u"create"; });
    EXPECT_EQ(planned, 2);
    const CatalogImportResult result = run(content, kAll);
    EXPECT_EQ(result.created, 2);
    EXPECT_EQ(result.customers, 1);
    EXPECT_EQ(result.unitsCreated, 1);
    const QString tea = importId(s("s1"), s("p1"));
    EXPECT_EQ(count(s("SELECT COUNT(*) FROM products")), 2);
    EXPECT_EQ(count(s("SELECT COUNT(*) FROM product_prices WHERE product_id = ? AND sell_minor = 500"), { tea }), 1)
        << "the first row of the id";
    EXPECT_EQ(count(s("SELECT COUNT(*) FROM stock_movements WHERE product_id = ?"), { tea }), 1);
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back().first, progress.back().second);
}

// A new product's counted stock: written tracked with the product, the count's movement the
// difference, and a count of nothing no movement at all; without stock taken it stays untracked.
TEST_F(CatalogImportTest, ANewProductsCountIsItsOnlyMovementAndLeavesItTracked)
{
    struct Case {
        const char* name;
        const char* quantity;
        bool takeStock;
        std::optional<int64_t> moved; // none: no movement
        bool tracked;
    };
    const std::vector<Case> cases {
        { "four counted", "4", true, 4000, true },
        { "a fraction counted", "2.5", true, 2500, true },
        { "nothing counted", "0", true, std::nullopt, true },
        { "stock not taken", "4", false, std::nullopt, false },
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString fileId = s("n") + QString::number(index++);
        auto content = std::make_shared<TarlexContent>();
        content->manifest.storeId = s("other-shop");
        content->catalog = Json { { "products",
            Json::array({ Json { { "id", fileId.toStdString() }, { "nameI18n", { { "en", "Rice" } } },
                { "stockTracked", true }, { "stockQuantity", c.quantity },
                { "prices", Json::array({ Json { { "currencyCode", "IQD" }, { "sellMinor", 750 } } }) } } }) } };
        PlanOptions options = kAll;
        options.takeStock = c.takeStock;
        EXPECT_EQ(run(content, options).created, 1);
        const QString id = importId(s("s1"), fileId);
        const std::vector<StockMovementRow> moved
            = selectRows(db(), app().stockMovements(), s("WHERE product_id = ?"), { id });
        ASSERT_EQ(moved.size(), c.moved ? 1u : 0u);
        if (c.moved) {
            EXPECT_EQ(moved[0].typeKey, s("COUNT"));
            EXPECT_EQ(moved[0].qtyDeltaMilli, *c.moved);
            EXPECT_EQ(moved[0].userId, std::optional<QString>(s("owner")));
        }
        EXPECT_EQ(count(s("SELECT stock_tracked FROM products WHERE id = ?"), { id }), c.tracked ? 1 : 0);
        EXPECT_EQ(count(s("SELECT COUNT(*) FROM outbox WHERE kind = 'products' AND entity_id = ?"), { id }), 1);
        EXPECT_EQ(StockRepository(app()).stockMilliOf(id), c.moved.value_or(0));
    }
}

TEST_F(CatalogImportTest, ABarcodeTakenWhileThePlanWasWorkedOutSkipsThatProductAlone)
{
    // The plan is worked out off the screens' thread; meanwhile another product takes the
    // barcode the file's tea was planned with.
    const QString taken = s("p-here");
    offload = [this, taken](std::function<void()> work, std::function<void()> then) {
        work();
        addProduct(taken);
        db().execute(s("UPDATE products SET barcode = '111' WHERE id = ?"), { taken });
        then();
    };
    const CatalogImportResult result = run(otherShop(), kAll);
    EXPECT_EQ(result.created, 1) << "the soap";
    EXPECT_EQ(result.skipped, 2) << "the product without a price and the tea";
    EXPECT_EQ(count(s("SELECT COUNT(*) FROM products WHERE id = ?"), { importId(s("s1"), s("p1")) }), 0);
    EXPECT_EQ(count(s("SELECT COUNT(*) FROM products WHERE barcode = '111'")), 1);
    EXPECT_EQ(result.customers, 1) << "the rows after the refused one are written";
}

// A row refused in the middle of a batch goes alone, on the screens' connection and on the
// import's own: the rows before and after it in the same batch are written once each, with
// their counts, stock movements, sync marks and pictures, and the refused row is counted once.
TEST_F(CatalogImportTest, ARowRefusedInTheMiddleOfABatchLeavesTheRowsAroundItWrittenOnce)
{
    const auto item = [](const char* id, const char* barcode) {
        return Json { { "id", id }, { "nameI18n", { { "en", id } } }, { "barcode", barcode }, { "stockTracked", true },
            { "stockQuantity", "3" }, { "imagePath", "local/tea.png" },
            { "prices", Json::array({ Json { { "currencyCode", "IQD" }, { "sellMinor", 400 } } }) } };
    };
    auto content = std::make_shared<TarlexContent>();
    content->manifest.storeId = s("pharmacy");
    content->catalog = Json { { "products",
        Json::array({ item("p1", "8001"), item("p2", "8002"), item("p3", "8003"), item("p4", "8004") }) } };
    content->imagePaths = { { s("local/tea.png"), s("images/tea.png") } };
    content->images = { { s("images/tea.png"), kPng } };
    const QString path = db().path();
    struct Case {
        const char* name;
        bool ownConnection;
    };
    const Case cases[] = { { "on the screens' connection", false }, { "on the import's own", true } };
    batchRows = 10; // the four products in one batch
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db().execute(s("DELETE FROM outbox"));
        db().execute(s("DELETE FROM stock_movements"));
        db().execute(s("DELETE FROM product_prices"));
        db().execute(s("DELETE FROM products"));
        savedImages.clear();
        activities.clear();
        openWriter = c.ownConnection ? std::function([path] { return AppDatabase::open(path); }) : nullptr;
        // Another product takes the third row's barcode once the plan is worked out.
        bool taken = false;
        offload = [this, &taken](std::function<void()> work, std::function<void()> then) {
            work();
            if (!std::exchange(taken, true)) {
                addProduct(s("p-here"));
                db().execute(s("UPDATE products SET barcode = '8003' WHERE id = 'p-here'"));
            }
            then();
        };
        const CatalogImportResult result = run(content, kAll);
        EXPECT_EQ(result.created, 3);
        EXPECT_EQ(result.skipped, 1);
        std::vector<QString> written;
        for (const char* fileId : { "p1", "p2", "p4" }) {
            const QString id = importId(s("s1"), s(fileId));
            written.push_back(id);
            EXPECT_EQ(count(s("SELECT COUNT(*) FROM products WHERE id = ? AND barcode IS NOT NULL"), { id }), 1)
                << fileId;
            EXPECT_EQ(count(s("SELECT COUNT(*) FROM stock_movements WHERE product_id = ?"), { id }), 1) << fileId;
            EXPECT_EQ(count(s("SELECT COUNT(*) FROM outbox WHERE kind = 'products' AND entity_id = ?"), { id }), 1)
                << fileId;
        }
        const QString refused = importId(s("s1"), s("p3"));
        EXPECT_EQ(count(s("SELECT COUNT(*) FROM products WHERE id = ?"), { refused }), 0);
        EXPECT_EQ(count(s("SELECT COUNT(*) FROM outbox WHERE entity_id = ?"), { refused }), 0);
        EXPECT_EQ(count(s("SELECT COUNT(*) FROM stock_movements")), 3);
        std::vector<QString> pictured;
        for (const auto& [productId, extension] : savedImages)
            pictured.push_back(productId);
        EXPECT_EQ(pictured, written) << "each written product's picture once, the refused one's none";
        ASSERT_EQ(activities.size(), 1u);
        EXPECT_EQ(activities[0].second.at(s("products")), 3);
        EXPECT_EQ(activities[0].second.at(s("stock")), 3);
        EXPECT_EQ(progress, (std::vector<std::pair<int64_t, int64_t>> { { 4, 4 } })) << "each row counted once";
    }
}

// A listener of the screens' connection that writes when it hears of a batch's commit has its
// inner transactions undone alone, as anywhere else: the batch's rows without savepoints end
// before their commit.
TEST_F(CatalogImportTest, AListenerThatWritesAtABatchsCommitKeepsItsSavepoints)
{
    db().execute(s("CREATE TABLE heard (x INTEGER)"));
    bool written = false;
    const Subscription listening = db().addChangeListener([&](const TableSet& tables) {
        if (!tables.contains(s("products")) || std::exchange(written, true))
            return;
        db().transaction([&] {
            db().execute(s("INSERT INTO heard VALUES (1)"));
            try {
                db().transaction([&] {
                    db().execute(s("INSERT INTO heard VALUES (2)"));
                    throw std::runtime_error("undone");
                });
            } catch (const std::runtime_error&) {
            }
        });
    });
    EXPECT_EQ(run(otherShop(), kAll).created, 2);
    ASSERT_TRUE(written);
    EXPECT_EQ(count(s("SELECT COUNT(*) FROM heard")), 1);
    EXPECT_EQ(count(s("SELECT COUNT(*) FROM heard WHERE x = 2")), 0);
}

// A further barcode of a file's product that is another product's own barcode is left out:
// one of the store (taken before the import) and one written by the same import a row before.
// The product keeps its other barcodes.
TEST_F(CatalogImportTest, AFurtherBarcodeThatIsAnotherProductsOwnIsLeftOut)
{
    auto content = std::make_shared<TarlexContent>();
    content->manifest.storeId = s("pharmacy");
    auto item = [](const char* id, const char* barcode, std::vector<const char*> extras) {
        Json codes = Json::array();
        for (const char* code : extras)
            codes.push_back(Json { { "barcode", code } });
        return Json { { "id", id }, { "nameI18n", { { "en", id } } }, { "barcode", barcode }, { "barcodes", codes },
            { "prices", Json::array({ Json { { "currencyCode", "IQD" }, { "sellMinor", 100 } } }) } };
    };
    content->catalog = Json { { "products",
        Json::array({ item("p1", "5001", { "9001", "5101" }), item("p2", "5002", { "5001", "5102" }) }) } };
    addProduct(s("mine"));
    db().execute(s("UPDATE products SET barcode = '9001' WHERE id = 'mine'"));
    const CatalogImportResult result = run(content, kAll);
    EXPECT_EQ(result.created, 2);
    const auto codesOf = [&](const char* fileId) {
        std::vector<QString> codes;
        for (const ResultRow& row :
            db().select(s("SELECT barcode FROM product_barcodes WHERE product_id = ? ORDER BY barcode"),
                { importId(s("s1"), s(fileId)) }))
            codes.push_back(std::get<QString>(row.values().at(0)));
        return codes;
    };
    EXPECT_EQ(codesOf("p1"), std::vector<QString> { s("5101") }) << "9001 is the store's product's";
    EXPECT_EQ(codesOf("p2"), std::vector<QString> { s("5102") }) << "5001 is the first row's";
}

// A second product with the first one's barcode is skipped on the first import. On the second
// the barcode is found on the product the first import made: that product belongs to the
// file's first row, so the second row is a conflict again and changes nothing.
TEST_F(CatalogImportTest, ARowWhoseBarcodeBelongsToAnotherFileProductIsAConflictOnEveryImport)
{
    auto content = std::make_shared<TarlexContent>();
    content->manifest.storeId = s("pharmacy");
    auto item = [](const char* id, const char* barcode, const char* name, int64_t price) {
        return Json { { "id", id }, { "nameI18n", { { "en", name } } }, { "barcode", barcode },
            { "prices", Json::array({ Json { { "currencyCode", "IQD" }, { "sellMinor", price } } }) } };
    };
    content->catalog = Json { { "products",
        Json::array({ item("p1", "6001", "Paracetamol 500", 2500), item("p9", "6001", "Duplicate barcode", 1000),
            item("p7", "7007", "Plaster", 750) }) } };
    // A product of this shop that the file does not name by its id, only by its barcode.
    addProduct(s("mine"));
    db().execute(s("UPDATE products SET barcode = '7007' WHERE id = 'mine'"));
    const QString paracetamol = importId(s("s1"), s("p1"));
    for (int pass = 1; pass <= 2; ++pass) {
        SCOPED_TRACE(pass);
        const ImportPlan plan = importer()->preview(*content, kAll);
        ASSERT_EQ(plan.conflicts.size(), 1u);
        EXPECT_EQ(plan.conflicts[0].fileId, s("p9"));
        EXPECT_EQ(plan.conflicts[0].withId, paracetamol);
        EXPECT_EQ(plan.products[1].action, s("skip"));
        EXPECT_EQ(plan.products[1].reason, s("barcode"));
        EXPECT_EQ(plan.matchedByCode, 1) << "the shop's own product found by its barcode is told";
        run(content, kAll);
        EXPECT_EQ(stored(s("SELECT json_extract(name_i18n, '$.en') FROM products WHERE id = ?"), { paracetamol }),
            SqlValue(s("Paracetamol 500")));
        EXPECT_EQ(stored(s("SELECT sell_minor FROM product_prices WHERE product_id = ?"), { paracetamol }),
            SqlValue(int64_t(2500)));
        EXPECT_EQ(count(s("SELECT COUNT(*) FROM products WHERE barcode = '6001'")), 1);
    }
}

// On a connection of its own the import plans the products while it reads the file, asking the
// store for each row's product by index: it writes exactly what the preview's whole plan says,
// on the first import and on the second (which finds the first one's rows). The cases are the
// plan's decisions that depend on other rows of the file or of the store.
TEST_F(CatalogImportTest, OnItsOwnConnectionTheImportWritesWhatThePreviewPlans)
{
    const QString path = db().path();
    openWriter = [path] { return AppDatabase::open(path); };
    const auto item = [](const char* id, const char* barcode, const char* sku, int64_t price) {
        Json row { { "id", id }, { "nameI18n", { { "en", id } } },
            { "prices", Json::array({ Json { { "currencyCode", "IQD" }, { "sellMinor", price } } }) } };
        if (barcode)
            row["barcode"] = barcode;
        if (sku)
            row["sku"] = sku;
        return row;
    };
    const auto storeProduct = [this](const QString& id, const char* barcode, const char* sku) {
        addProduct(id);
        db().execute(s("UPDATE products SET barcode = ?, sku = ? WHERE id = ?"),
            { barcode ? SqlValue(s(barcode)) : SqlValue(), sku ? SqlValue(s(sku)) : SqlValue(), id });
    };
    Json deleted = item("a-gone", "1009", nullptr, 100);
    deleted["deletedAt"] = "2026-01-01T00:00:00Z";
    struct Case {
        const char* name;
        Json rows;
        bool updateExisting;
        std::function<void()> store;
    };
    const std::vector<Case> cases {
        { "a barcode of another row and of the store's own product",
            Json::array({ item("a1", "1001", nullptr, 2500), item("a2", "1001", nullptr, 1000),
                item("a3", "1007", nullptr, 750), item("a1", "1002", nullptr, 3000), deleted }),
            true, [&] { storeProduct(s("a-mine"), "1007", nullptr); } },
        { "a SKU of the store's product, and one of a product another row names by its id",
            Json::array(
                { item("b1", nullptr, "S-1", 100), item("b2", nullptr, "S-2", 200), item("b3", "2003", nullptr, 300) }),
            true,
            [&] {
                storeProduct(s("b-mine"), nullptr, "S-1");
                storeProduct(importId(s("s1"), s("b3")), nullptr, "S-2");
            } },
        { "kept products claim their barcodes",
            Json::array({ item("c1", "3001", nullptr, 100), item("c2", "3001", nullptr, 200),
                item("c3", "3003", nullptr, 300) }),
            false, [&] { storeProduct(s("c-mine"), "3001", nullptr); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.store();
        auto content = std::make_shared<TarlexContent>();
        content->manifest.storeId = s("pharmacy");
        content->catalog = Json { { "products", c.rows } };
        const PlanOptions options = kAll.copyWith(c.updateExisting);
        for (int pass = 1; pass <= 2; ++pass) {
            SCOPED_TRACE(pass);
            const ImportPlan plan = importer()->preview(*content, options);
            const CatalogImportResult result = run(content, options);
            EXPECT_EQ(result.created, plan.counts.productsNew);
            EXPECT_EQ(result.updated, plan.counts.productsUpdated);
            EXPECT_EQ(result.skipped, plan.counts.productsSkipped);
            for (size_t i = 0; i < plan.products.size(); ++i) {
                const PlannedProduct& planned = plan.products[i];
                if (planned.action != u"create" && planned.action != u"update")
                    continue;
                SCOPED_TRACE(planned.fileId.toStdString());
                // The row the plan took (the first of its id) is the one written to its product.
                const auto row = std::find_if(c.rows.begin(), c.rows.end(),
                    [&](const Json& r) { return r["id"] == planned.fileId.toStdString(); });
                EXPECT_EQ(
                    stored(s("SELECT sell_minor FROM product_prices WHERE product_id = ?"), { *planned.targetId }),
                    SqlValue(int64_t((*row)["prices"][0]["sellMinor"].get<int64_t>())));
            }
        }
    }
    EXPECT_EQ(count(s("SELECT COUNT(*) FROM products WHERE id = ?"), { importId(s("s1"), s("a2")) }), 0);
    EXPECT_EQ(count(s("SELECT COUNT(*) FROM products WHERE id = ?"), { importId(s("s1"), s("a-gone")) }), 0);
    EXPECT_EQ(stored(s("SELECT sell_minor FROM product_prices WHERE product_id = 'a-mine'")), SqlValue(int64_t(750)));
    EXPECT_EQ(stored(s("SELECT sell_minor FROM product_prices WHERE product_id = 'b-mine'")), SqlValue(int64_t(100)));
    EXPECT_EQ(count(s("SELECT COUNT(*) FROM products WHERE id = ?"), { importId(s("s1"), s("b2")) }), 1)
        << "the SKU leads to the third row's product, so the second row is a product of its own";
    EXPECT_EQ(count(s("SELECT COUNT(*) FROM product_prices WHERE product_id = 'c-mine'")), 0) << "kept as it was";
    EXPECT_EQ(count(s("SELECT COUNT(*) FROM products WHERE id = ?"), { importId(s("s1"), s("c2")) }), 0);
}

// On a connection of its own the preview plans the file as it streams and asks the store for
// each row's product by index, holding no plan of each product: it shows what the whole plan
// shows (its counts, the products without a price, the products matched by code, the first
// conflicts with the names they show) and counts every conflict beyond the ones it keeps.
TEST_F(CatalogImportTest, OnItsOwnConnectionThePreviewShowsWhatTheWholePlanShows)
{
    const auto item = [](const QString& id, const QString& barcode, const QString& name, int64_t price) {
        return Json { { "id", id.toStdString() }, { "nameI18n", { { "en", name.toStdString() } } },
            { "barcode", barcode.toStdString() },
            { "prices", Json::array({ Json { { "currencyCode", "IQD" }, { "sellMinor", price } } }) } };
    };
    // The file of this very shop: its ids are the shop's own.
    auto content = std::make_shared<TarlexContent>();
    content->manifest.storeId = s("s1");
    Json rows = Json::array({ item(s("a"), s("222"), s("Tea"), 500), item(s("free"), s("333"), s("Free"), 0),
        item(s("found"), s("444"), s("Found"), 700) });
    // Each second row of a pair carries the first one's barcode: more conflicts than a plan keeps.
    const int pairs = int(kKeptConflicts) + 10;
    for (int i = 0; i < pairs; ++i) {
        const QString code = QStringLiteral("9%1").arg(i, 5, 10, QLatin1Char('0'));
        rows.push_back(item(QStringLiteral("x%1").arg(i), code, QStringLiteral("First %1").arg(i), 100));
        rows.push_back(item(QStringLiteral("y%1").arg(i), code, QStringLiteral("Second %1").arg(i), 100));
    }
    content->catalog = Json { { "products", rows } };
    // The shop's "a", and "b" that holds the barcode the file gives "a"; "mine" holds the
    // barcode of the file's "found", which the file does not name by the shop's id.
    for (const char* id : { "a", "b", "mine" })
        addProduct(s(id));
    db().execute(s("UPDATE products SET barcode = '111' WHERE id = 'a'"));
    db().execute(s("UPDATE products SET barcode = '222', name_i18n = '{\"en\":\"Bee\"}' WHERE id = 'b'"));
    db().execute(s("UPDATE products SET barcode = '444' WHERE id = 'mine'"));

    const ImportPlan whole = importer()->preview(*content, kAll);
    const QString path = db().path();
    openWriter = [path] { return AppDatabase::open(path); };
    std::optional<ImportPlan> streamed;
    importer()->previewOffThread(content, kAll, [&](std::optional<ImportPlan> plan, std::exception_ptr error) {
        if (error)
            std::rethrow_exception(error);
        streamed = std::move(plan);
    });
    ASSERT_TRUE(streamed);
    EXPECT_TRUE(streamed->products.empty()) << "no plan of each product is held";
    EXPECT_EQ(streamed->counts.toJson(), whole.counts.toJson());
    EXPECT_EQ(streamed->productsWithoutPrice, 1);
    EXPECT_EQ(whole.productsWithoutPrice, 1);
    EXPECT_EQ(streamed->matchedByCode, 1);
    EXPECT_EQ(whole.matchedByCode, 1);
    EXPECT_EQ(streamed->conflictCount, pairs + 1);
    EXPECT_EQ(whole.conflictCount, pairs + 1);
    ASSERT_EQ(streamed->conflicts.size(), kKeptConflicts);
    ASSERT_EQ(whole.conflicts.size(), kKeptConflicts);
    for (size_t i = 0; i < kKeptConflicts; ++i)
        EXPECT_EQ(streamed->conflicts[i].toJson(), whole.conflicts[i].toJson()) << i;
    EXPECT_EQ(streamed->conflicts[0].withId, s("b"));
    EXPECT_EQ(streamed->conflicts[0].withNames, (NameMap { { s("en"), s("Bee") } }))
        << "a conflict with a product of the shop shows its names";
    EXPECT_EQ(streamed->conflicts[1].fileId, s("y0"));
    EXPECT_EQ(streamed->conflicts[1].withNames, (NameMap { { s("en"), s("First 0") } }))
        << "a conflict with an earlier row of the file shows that row's names";
}

// The preview counts only what the import writes: a customer without a name is skipped with
// its reason, as is a product without a price.
TEST_F(CatalogImportTest, ThePreviewSkipsANamelessCustomerAndGivesEachSkipItsReason)
{
    const ImportPlan plan = importer()->preview(*otherShop(), kAll);
    EXPECT_EQ(plan.counts.customersNew, 1);
    EXPECT_EQ(plan.counts.customersSkipped, 1);
    ASSERT_EQ(plan.customers.size(), 2u);
    EXPECT_EQ(plan.customers[1].action, s("skip"));
    EXPECT_EQ(plan.customers[1].reason, s("noName"));
    EXPECT_EQ(plan.products[1].reason, s("noPrice"));
    EXPECT_EQ(run(otherShop(), kAll).customers, plan.counts.customersNew);
}

// An imported row holds no more than the product form takes; the rest is skipped with its
// reason, and what was written is what is counted.
TEST_F(CatalogImportTest, RowsBeyondTheFormsLimitsAreSkippedWithTheirReason)
{
    const auto product = [](const char* id, Json names, int64_t sell, std::optional<QString> barcode = {}) {
        Json row { { "id", id }, { "nameI18n", std::move(names) },
            { "prices", Json::array({ Json { { "currencyCode", "IQD" }, { "sellMinor", sell } } }) } };
        if (barcode)
            row["barcode"] = barcode->toStdString();
        return row;
    };
    const Json tea { { "en", "Tea" } };
    Json rows = Json::array({
        product("huge-price", tea, std::numeric_limits<int64_t>::max()),
        product("highest-price", tea, 2'147'483'647),
        product("long-name", Json { { "en", std::string(10 * 1024 * 1024, 'n') } }, 500),
        product("longest-name", Json { { "en", std::string(500, 'n') } }, 500),
        product("long-barcode", tea, 500, QString(1024 * 1024, QLatin1Char('7'))),
        product("names-as-list", Json::array({ "Tea" }), 500),
        product("long-attribute", tea, 500),
        product("longest-attribute", tea, 500),
    });
    rows[6]["attributes"] = Json { { "warrantyMonths", 12 },
        { "notes", Json::array({ Json { { "text", std::string(10 * 1024 * 1024, 'a') } } }) } };
    rows[7]["attributes"] = Json { { "activeIngredient", std::string(500, 'a') }, { std::string(500, 'k'), true } };
    for (int i = 0; i < 20; ++i)
        rows.push_back(product("same", Json { { "en", "Copy " + std::to_string(i) } }, 100 + i));
    auto content = std::make_shared<TarlexContent>();
    content->manifest.storeId = s("other-shop");
    content->catalog = Json { { "products", rows } };

    const ImportPlan plan = importer()->preview(*content, kAll);
    std::map<QString, QString> reasons;
    for (const PlannedProduct& planned : plan.products) {
        if (planned.reason && !reasons.count(planned.fileId))
            reasons[planned.fileId] = *planned.reason;
    }
    EXPECT_EQ(reasons,
        (std::map<QString, QString> { { s("huge-price"), s("priceTooHigh") }, { s("long-name"), s("tooLong") },
            { s("long-barcode"), s("tooLong") }, { s("names-as-list"), s("noName") },
            { s("long-attribute"), s("tooLong") }, { s("same"), s("duplicate") } }));

    const CatalogImportResult result = run(content, kAll);
    EXPECT_EQ(count(s("SELECT COUNT(*) FROM products")), 4)
        << "highest-price, longest-name, longest-attribute and one of the copies";
    EXPECT_EQ(result.created, 4);
    EXPECT_EQ(result.skipped, 24);
    EXPECT_EQ(count(s("SELECT COUNT(*) FROM products WHERE instr(attributes, ?) > 0"), { QString(500, u'a') }), 1)
        << "the longest attribute's text taken whole";
    EXPECT_EQ(count(s("SELECT COUNT(*) FROM products WHERE id = ? AND name_i18n LIKE '%Copy 0\"%'"),
                  { importId(s("s1"), s("same")) }),
        1)
        << "the first row of an id is the one written";
    EXPECT_EQ(count(s("SELECT MAX(sell_minor) FROM product_prices")), 2'147'483'647);
    EXPECT_EQ(count(s("SELECT COALESCE(MAX(LENGTH(barcode)), 0) FROM products")), 0);
}

// The rows besides the products hold no more than the program itself writes and than their own
// forms take: a row beyond them refuses the whole import, naming the row and its field, before
// anything of the file is written; a file at the limits imports.
TEST_F(CatalogImportTest, ARowBeyondWhatTheProgramWritesRefusesTheImportBeforeAnything)
{
    const int64_t highest = std::numeric_limits<int64_t>::max();
    const int64_t lowest = std::numeric_limits<int64_t>::min();
    const int64_t half = int64_t(1) << 52; // two of them are one more than the largest amount
    const std::string huge(10 * 1024 * 1024, 'n');
    const auto balance = [](int64_t amount) {
        return Json { { "customerId", "k1" }, { "currencyCode", "IQD" }, { "balanceMinor", amount } };
    };
    struct Case {
        const char* name;
        std::function<void(Json& catalog, Json& customers)> change;
        const char* named; // none: imported
    };
    const Case cases[] = {
        { "a balance of 2^63 - 1", [&](Json&, Json& c) { c["balances"][0] = balance(highest); },
            "balances[k1, IQD].balanceMinor" },
        { "a balance of -2^63", [&](Json&, Json& c) { c["balances"][0] = balance(lowest); },
            "balances[k1, IQD].balanceMinor" },
        { "two balances of 2^63 - 1 for one customer",
            [&](Json&, Json& c) {
                c["balances"] = Json::array({ balance(highest), balance(highest) });
            },
            "balances[k1, IQD].balanceMinor" },
        { "two balances for one customer beyond the largest amount together",
            [&](Json&, Json& c) {
                c["balances"] = Json::array({ balance(half), balance(half) });
            },
            "balances[k1, IQD]" },
        { "a customer's name of 10 MB", [&](Json&, Json& c) { c["customers"][0]["name"] = huge; },
            "customers[k1].name" },
        { "a phone of 61 characters", [](Json&, Json& c) { c["customers"][0]["phone"] = std::string(61, '7'); },
            "customers[k1].phone" },
        { "an address of 501 characters", [](Json&, Json& c) { c["customers"][0]["address"] = std::string(501, 'a'); },
            "customers[k1].address" },
        { "a note of 10 MB", [&](Json&, Json& c) { c["customers"][0]["note"] = huge; }, "customers[k1].note" },
        { "a credit limit above the form's highest",
            [&](Json&, Json& c) {
                c["customers"][0]["creditLimitMinor"] = highest;
                c["customers"][0]["creditLimitCurrency"] = "IQD";
            },
            "customers[k1].creditLimitMinor" },
        { "a category's name of 10 MB", [&](Json& k, Json&) { k["categories"][0]["nameI18n"]["en"] = huge; },
            "categories[c1].nameI18n.en" },
        { "a category's place beyond the largest count",
            [&](Json& k, Json&) { k["categories"][0]["sortOrder"] = highest; }, "categories[c1].sortOrder" },
        { "a brand's name of 501 characters",
            [](Json& k, Json&) { k["brands"][0]["nameI18n"]["ar"] = std::string(501, 'b'); },
            "brands[b1].nameI18n.ar" },
        { "every value at its limit",
            [&](Json& k, Json& c) {
                k["categories"][0]["nameI18n"]["en"] = std::string(500, 'n');
                k["categories"][0]["sortOrder"] = (int64_t(1) << 53) - 1;
                k["brands"][0]["nameI18n"]["en"] = std::string(500, 'b');
                c["customers"][0]["name"] = std::string(200, 'n');
                c["customers"][0]["phone"] = std::string(60, '7');
                c["customers"][0]["address"] = std::string(500, 'a');
                c["customers"][0]["note"] = std::string(1000, 'o');
                c["customers"][0]["creditLimitMinor"] = 2'147'483'647;
                c["customers"][0]["creditLimitCurrency"] = "IQD";
                c["balances"] = Json::array({ balance(half), balance(half - 1) });
                // Not written: a nameless customer, whatever its limit.
                c["customers"][1]["creditLimitMinor"] = highest;
                c["customers"][1]["creditLimitCurrency"] = "IQD";
            },
            nullptr },
    };
    const QString path = db().path();
    for (const bool ownConnection : { false, true }) {
        openWriter = ownConnection ? std::function([path] { return AppDatabase::open(path); }) : nullptr;
        for (const Case& c : cases) {
            // The file at its limits is imported once, last: the refused ones find nothing of it.
            if (!c.named && !ownConnection)
                continue;
            SCOPED_TRACE(std::string(c.name) + (ownConnection ? ", on the import's own connection" : ""));
            auto content = otherShop();
            c.change(content->catalog, content->customers);
            const std::vector<int64_t> before = tableCounts();
            const int64_t marked = count(s("SELECT COUNT(*) FROM outbox"));
            QString refusal;
            try {
                run(content, kAll);
            } catch (const StateError& error) {
                refusal = error.message();
            }
            if (!c.named) {
                EXPECT_EQ(refusal, QString());
                EXPECT_EQ(count(s("SELECT SUM(amount_minor) FROM customer_ledger_entries WHERE customer_id = ?"),
                              { importId(s("s1"), s("k1")) }),
                    (int64_t(1) << 53) - 1);
                continue;
            }
            EXPECT_TRUE(refusal.startsWith(s("Import abgelehnt: "))) << refusal.left(200).toStdString();
            EXPECT_TRUE(refusal.endsWith(s(" in ") + s(c.named))) << refusal.left(200).toStdString();
            EXPECT_EQ(tableCounts(), before) << "nothing of the file written";
            EXPECT_EQ(count(s("SELECT COUNT(*) FROM outbox")), marked);
        }
    }
}

// Given a writer of its own, the import plans and writes on that connection off the screens'
// thread, which go on with their events meanwhile and hear of every table written; a member
// signed in since the import began stops it after the batch under way, with what was written
// before kept.
TEST_F(CatalogImportTest, OnAConnectionOfItsOwnTheWritesLeaveTheScreensFreeAndStopForAnotherMember)
{
    const QString path = db().path();
    openWriter = [path] { return AppDatabase::open(path); };
    int offloads = 0;
    int signInAt = 0;
    std::vector<std::thread> workers;
    offload = [&](std::function<void()> work, std::function<void()> then) {
        if (++offloads == signInAt)
            signIn(s("cashier"));
        workers.emplace_back([work = std::move(work), then = std::move(then)]() mutable {
            work();
            QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(then), Qt::QueuedConnection);
        });
    };
    TableSet heard;
    const Subscription listening = db().watches().listen(
        { s("categories"), s("products"), s("outbox") }, [&](const TableSet& t) { heard.insert(t.begin(), t.end()); });
    const auto importOnce = [&](int signInBeforeOffload) {
        offloads = 0;
        signInAt = signInBeforeOffload;
        signIn(s("owner"));
        bool finished = false;
        std::optional<CatalogImportResult> result;
        std::exception_ptr error;
        importer()->apply(otherShop(), kAll, {}, [&](std::optional<CatalogImportResult> r, std::exception_ptr e) {
            finished = true;
            result = r;
            error = e;
        });
        EXPECT_FALSE(finished) << "the planning went to the worker";
        EXPECT_TRUE(tarlex::test::processEventsUntil([&] { return finished; }));
        for (std::thread& worker : workers)
            worker.join();
        workers.clear();
        tarlex::test::drainEvents();
        return std::make_pair(result, error);
    };

    // The cashier signs in as the first batch (the category and the brand) goes to the worker:
    // that batch is written for the owner who began the import, nothing after it.
    const auto [stopped, refused] = importOnce(2);
    EXPECT_FALSE(stopped.has_value());
    EXPECT_THROW(std::rethrow_exception(refused), CatalogException);
    EXPECT_EQ(count(s("SELECT COUNT(*) FROM categories")), 1);
    EXPECT_EQ(count(s("SELECT COUNT(*) FROM products")), 0);
    EXPECT_TRUE(heard.contains(s("categories")));

    heard.clear();
    const auto [result, error] = importOnce(0);
    EXPECT_EQ(error, nullptr);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->created, 2);
    EXPECT_EQ(result->customers, 1);
    EXPECT_TRUE(heard.contains(s("products")));
    EXPECT_TRUE(heard.contains(s("outbox")));
    const QString tea = importId(s("s1"), s("p1"));
    EXPECT_EQ(count(s("SELECT COUNT(*) FROM outbox WHERE kind = 'products' AND entity_id = ?"), { tea }), 1);
    EXPECT_EQ(count(s("SELECT COUNT(*) FROM customer_ledger_entries WHERE user_id = 'owner'")), 1)
        << "booked for the member the import was begun for";
}

// On its own connection an import that brings more new products than the store holds writes
// them without the products' derived data (kept by triggers a row at a time, it was most of a
// large import's time) and builds it afresh before it reports done, also when another member
// stopped it after its first batch; an import of fewer new products leaves it to its triggers.
TEST_F(CatalogImportTest, OnItsOwnConnectionAnImportOfMoreProductsThanTheStoreHoldsBuildsTheirDerivedDataAfresh)
{
    const QString path = db().path();
    openWriter = [path] { return AppDatabase::open(path); };
    rebuildDerivedFrom = 2;
    ensureProductSearchIndex(app());
    ensureProductPageIndexes(db());
    buildCurrencyUsageCounter(db());
    int offloads = 0;
    int signInAt = 0;
    bool droppedMeanwhile = false;
    offload = [&](std::function<void()> work, std::function<void()> then) {
        if (++offloads == signInAt)
            signIn(s("cashier"));
        work();
        droppedMeanwhile = droppedMeanwhile || !productSearchIndexPresent(db()) || !productPageIndexesPresent(db())
            || !currencyUsageCounterPresent(db());
        then();
    };
    const auto expectDerivedInStep = [this] {
        EXPECT_TRUE(productSearchIndexSettled(db()));
        EXPECT_TRUE(productPageIndexesPresent(db()));
        EXPECT_TRUE(currencyUsageCounterPresent(db()));
        const int64_t products = count(s("SELECT COUNT(*) FROM products"));
        EXPECT_EQ(count(s("SELECT COUNT(*) FROM product_search_list")), products);
        EXPECT_EQ(count(s("SELECT COUNT(*) FROM perf_products_page_counts")), products);
        EXPECT_EQ(count(s("SELECT COALESCE(SUM(products), 0) FROM perf_currency_usage WHERE currency_code = 'IQD'")),
            currencyUsageFromPrices(db(), s("IQD")));
        EXPECT_EQ(count(s("SELECT COUNT(*) FROM product_search WHERE product_search MATCH ?"),
                      { *productSearchMatch({ s("soap") }) }),
            count(s("SELECT COUNT(*) FROM products WHERE name_search LIKE '%soap%'")));
    };
    struct Case {
        const char* name;
        int signInAt;
        bool refused;
        bool drops;
        int64_t products;
    };
    for (const Case& c : {
             Case { "another member signs in as the first batch goes: stopped, built again all the same", 2, true, true,
                 0 },
             Case { "two new products into a store of none", 0, false, true, 2 },
             Case { "the same file again: nothing new", 0, false, false, 2 },
         }) {
        SCOPED_TRACE(c.name);
        offloads = 0;
        signInAt = c.signInAt;
        droppedMeanwhile = false;
        if (c.refused)
            EXPECT_THROW(run(otherShop(), kAll), CatalogException);
        else
            EXPECT_NO_THROW(run(otherShop(), kAll));
        EXPECT_EQ(droppedMeanwhile, c.drops);
        EXPECT_EQ(count(s("SELECT COUNT(*) FROM products")), c.products);
        expectDerivedInStep();
    }
}

// On its own connection the import's batches commit without a sync each (an import run again
// finds every product of the first), and its end is made durable before it reports done: its
// rows are then in the store's file itself, not only in the log, and the connection syncs its
// commits again.
TEST_F(CatalogImportTest, OnItsOwnConnectionTheImportCommitsUnsyncedAndSyncsItsEnd)
{
    const QString path = db().path();
    AppDatabase* writer = nullptr;
    openWriter = [path, &writer] {
        std::unique_ptr<AppDatabase> opened = AppDatabase::open(path);
        writer = opened.get();
        return opened;
    };
    // The writer's sync level after each piece of work handed to the worker: the planning, then
    // each batch.
    std::vector<int64_t> levels;
    offload = [&](std::function<void()> work, std::function<void()> then) {
        work();
        levels.push_back(std::get<int64_t>(writer->db().select(s("PRAGMA synchronous")).at(0).values().at(0)));
        then();
    };
    const CatalogImportResult result = run(otherShop(), kAll);
    EXPECT_EQ(result.created, 2);
    ASSERT_GE(levels.size(), 3u) << "the planning and two batches at least";
    EXPECT_EQ(levels.back(), 2) << "FULL again once the last batch is written";
    levels.pop_back();
    EXPECT_EQ(levels, std::vector<int64_t>(levels.size(), 1)) << "NORMAL for the planning and every batch before";

    // The store's file alone, without its log: the import's rows are there.
    QTemporaryDir dir;
    const QString copy = dir.filePath(s("store.sqlite"));
    ASSERT_TRUE(QFile::copy(path, copy));
    const std::unique_ptr<Database> file = Database::open(copy);
    EXPECT_EQ(std::get<int64_t>(file->select(s("SELECT COUNT(*) FROM products")).at(0).values().at(0)), 2);
    EXPECT_EQ(std::get<int64_t>(file->select(s("SELECT COUNT(*) FROM customers")).at(0).values().at(0)), 1);
}

// A large import lets the log grow for a while; the import's connection cuts the log's file back
// when it starts the log over and to nothing at its end, instead of leaving the largest log on the
// disk until the program ends.
TEST_F(CatalogImportTest, OnItsOwnConnectionTheImportCutsTheLogsFileBack)
{
    const QString path = db().path();
    const QString log = path + s("-wal");
    openWriter = [path] { return AppDatabase::open(path); };
    logSizeLimit = 32 * 1024;
    // A log of some megabytes that no checkpoint has started over yet.
    db().execute(s("PRAGMA wal_autocheckpoint = 0"));
    db().transaction([&] {
        for (int i = 0; i < 13; ++i)
            db().execute(s("INSERT INTO kv (key, value) VALUES (?, ?)"),
                { QStringLiteral("big%1").arg(i), QString(400 * 1024, QLatin1Char('x')) });
    });
    db().execute(s("PRAGMA wal_autocheckpoint = 1000"));
    ASSERT_GT(QFileInfo(log).size(), int64_t(4) << 20);
    const CatalogImportResult result = run(otherShop(), kAll);
    EXPECT_EQ(result.created, 2);
    EXPECT_EQ(QFileInfo(log).size(), 0) << "cut to nothing at the end";
    EXPECT_EQ(count(s("SELECT COUNT(*) FROM kv WHERE key LIKE 'big%'")), 13);
}

// The member signed in decides: a cashier's session imports nothing, nor does a deactivated
// owner's or nobody's, and an opening debt is never booked for them.
TEST_F(CatalogImportTest, OnlyTheSignedInMemberWithTheRightImports)
{
    addMember(s("manager"), s("MANAGER"));
    addMember(s("former"), s("OWNER"), false);
    struct Case {
        const char* name;
        std::optional<QString> member;
        bool allowed;
        int64_t openingDebts;
    };
    // A manager imports the customers without their opening balances, which only the store
    // settings' right books.
    const Case cases[] = {
        { "owner", s("owner"), true, 1 },
        { "manager", s("manager"), true, 0 },
        { "cashier", s("cashier"), false, 0 },
        { "deactivated owner", s("former"), false, 0 },
        { "nobody", std::nullopt, false, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db().execute(s("DELETE FROM customer_ledger_entries"));
        db().execute(s("DELETE FROM customers"));
        db().execute(s("DELETE FROM product_barcodes"));
        db().execute(s("DELETE FROM product_prices"));
        db().execute(s("DELETE FROM stock_movements"));
        db().execute(s("DELETE FROM products"));
        activities.clear();
        if (c.member)
            signIn(*c.member);
        else
            session.clear();
        EXPECT_EQ(importer()->mayImport(), c.allowed);
        EXPECT_EQ(importer()->mayImportCustomers(), c.allowed);
        if (!c.allowed) {
            const std::vector<int64_t> before = tableCounts();
            EXPECT_THROW(run(otherShop(), kAll, c.member), CatalogException);
            EXPECT_EQ(tableCounts(), before);
            EXPECT_TRUE(activities.empty());
            continue;
        }
        const CatalogImportResult result = run(otherShop(), kAll, c.member);
        EXPECT_EQ(result.created, 2);
        EXPECT_EQ(result.customers, 1);
        EXPECT_EQ(count(s("SELECT COUNT(*) FROM customer_ledger_entries")), c.openingDebts);
        EXPECT_EQ(
            count(s("SELECT COUNT(*) FROM customer_ledger_entries WHERE user_id = ?"), { *c.member }), c.openingDebts)
            << "the opening debt is booked for the member signed in";
        EXPECT_EQ(count(s("SELECT COUNT(*) FROM products WHERE id IN (SELECT product_id FROM product_prices)")), 2);
    }
}

// The peak resident memory of this process since the last resetImportPeak (Linux's VmHWM), in
// bytes; the reading of the file before the import has a peak of its own, above the import's.
int64_t importPeakResident()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return -1;
}

bool resetImportPeak()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

// A backup of a shop of `products` products, each named in five languages of 480 letters and
// every hundredth with a price, made with SQL and written to `file` as an export writes it.
void writeLargeBackup(const QDir& folder, int products, const QString& file)
{
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(1700000000000, QTimeZone::utc());
    const QString shop = folder.filePath(QStringLiteral("shop.sqlite"));
    const QString snapshot = folder.filePath(QStringLiteral("snapshot.sqlite"));
    std::unique_ptr<AppDatabase> app = AppDatabase::open(shop);
    Database& db = app->db();
    db.transaction([&] {
        insert(db, app->stores(), StoresCompanion::insert(s("s1"), s("o1"), s("Laden"), s("IQD"), at));
        db.execute(s("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                     "INSERT INTO products (id, store_id, name_i18n, barcode, created_at, updated_at) "
                     "SELECT printf('p%07d', i), 's1', json_object('en', hex(randomblob(240)), 'de', "
                     "hex(randomblob(240)), 'ar', hex(randomblob(240)), 'ckb', hex(randomblob(240)), 'kmr', "
                     "hex(randomblob(240))), printf('%013d', i), 1700000000000, 1700000000000 FROM n"),
            { int64_t(products) });
        // Every hundredth product has a price: the others are planned and skipped.
        db.execute(s("INSERT INTO product_prices (product_id, currency_code, sell_minor, updated_at) "
                     "SELECT id, 'IQD', 1000, 1700000000000 FROM products WHERE rowid % 100 = 0"));
    });
    db.execute(s("VACUUM INTO ?"), { snapshot });
    BackupJob job;
    job.snapshotPath = snapshot;
    job.outputPath = file;
    job.imagesDir = folder.filePath(QStringLiteral("images"));
    job.request.includeImages = false;
    job.request.mode = QStringLiteral("offline");
    job.createdAt = at;
    buildTarlexFile(job);
}

// Another shop in the child, its owner signed in, with the backup `file` read as the import
// sheet reads it and the importer as the program makes it (on a connection of its own).
struct ChildShop {
    ChildShop(const QDir& folder, const QString& file)
        : target(folder.filePath(QStringLiteral("target.sqlite")))
        , app(AppDatabase::open(target))
    {
        const QDateTime at = QDateTime::fromMSecsSinceEpoch(1700000000000, QTimeZone::utc());
        insert(app->db(), app->stores(), StoresCompanion::insert(s("s2"), s("o1"), s("Laden"), s("IQD"), at));
        StoreCurrenciesCompanion currency = StoreCurrenciesCompanion::insert(s("s2"), s("IQD"));
        currency.isPrimary = true;
        insert(app->db(), app->storeCurrencies(), currency);
        insert(app->db(), app->members(), MembersCompanion::insert(s("owner"), s("s2"), s("Owner"), s("OWNER"), at));
        session.set(s("owner"));
        content = std::make_shared<const TarlexContent>(readTarlexFile(file, false, TarlexSections::rowsStreamed));
        CatalogImporter::Parts parts;
        parts.database = std::shared_ptr<AppDatabase>(app.get(), [](AppDatabase*) {});
        parts.catalog = std::make_shared<CatalogRepository>(*app, nullptr, &session);
        parts.categories = std::make_shared<CategoryRepository>(*app, nullptr, &session);
        parts.stock = std::make_shared<StockRepository>(*app, nullptr, &session);
        parts.customers = std::make_shared<CustomerRepository>(*app, nullptr, &session);
        parts.units = std::make_shared<StoreUnitRepository>(*app, nullptr, &session);
        parts.openWriter = [path = target] { return AppDatabase::open(path); };
        importer = std::make_shared<CatalogImporter>(std::move(parts));
    }
    QString target;
    std::unique_ptr<AppDatabase> app;
    SessionActor session;
    std::shared_ptr<const TarlexContent> content;
    std::shared_ptr<CatalogImporter> importer;
};

// A child role that measures `work` on a ChildShop of the backup named by its arguments: prints
// the growth of the peak memory over it, then the figures `work` gives.
test::ChildRole measuredInAShop(std::function<QList<int64_t>(ChildShop&)> work)
{
    return test::figuresRole([work = std::move(work)](const QStringList& arguments) {
        ChildShop shop(QDir(arguments.value(0)), arguments.value(1));
        if (!resetImportPeak())
            throw StateError(QStringLiteral("the peak memory cannot be reset"));
        const int64_t before = importPeakResident();
        QList<int64_t> figures = work(shop);
        figures.prepend(importPeakResident() - before);
        return figures;
    });
}

// The figures a measured child printed for a backup of `products` products named in five
// languages: the growth of its peak memory first.
QList<int64_t> measuredFigures(const char* role, int products)
{
    QTemporaryDir folder;
    EXPECT_TRUE(folder.isValid());
    const QString file = QDir(folder.path()).filePath(QStringLiteral("shop.tarlex"));
    writeLargeBackup(QDir(folder.path()), products, file);
    std::unique_ptr<QProcess> child = test::startMeasuredChild(role, { folder.path(), file });
    const std::optional<QString> line = test::readChildLine(*child, 240000);
    child->waitForFinished(30000);
    QList<int64_t> figures;
    if (!line) {
        ADD_FAILURE() << "the child printed nothing";
        return figures;
    }
    for (const QString& figure : line->split(QLatin1Char(' ')))
        figures.append(figure.toLongLong());
    std::printf("%s: the peak memory grew by %lld MB\n", role, static_cast<long long>(figures.value(0) >> 20));
    return figures;
}

// The child: the import of the backup into another shop, twice (the second finds every product
// of the first), the products read from the file; the products created and updated.
const bool kImportMemoryRole = test::registerChildRole("import-memory", measuredInAShop([](ChildShop& shop) {
    CatalogImportResult first;
    CatalogImportResult second;
    for (CatalogImportResult* result : { &first, &second }) {
        std::exception_ptr failure;
        shop.importer->apply(shop.content, PlanOptions { true, true, true, false }, {},
            [&](std::optional<CatalogImportResult> r, std::exception_ptr error) {
                failure = error;
                if (r)
                    *result = *r;
            });
        if (failure)
            std::rethrow_exception(failure);
    }
    return QList<int64_t> { first.created, second.updated };
}));

// An import's memory stays near one batch of rows whatever the catalogue's size: it holds
// neither the file's products nor a plan of each of them, the ones it skips included. 10,000
// products named in five languages are about 50 MB of names in memory; the connections' page
// caches take about 17 MB.
TEST(CatalogImportMemory, AnImportOfALargeCatalogueHoldsNoPlanOfEveryProduct)
{
    constexpr int kProducts = 10000;
    const QList<int64_t> figures = measuredFigures("import-memory", kProducts);
    ASSERT_EQ(figures.size(), 3);
    EXPECT_EQ(figures.at(1), kProducts / 100);
    EXPECT_EQ(figures.at(2), kProducts / 100);
    EXPECT_LT(figures.at(0), int64_t(32) << 20) << "grew by " << (figures.at(0) >> 20) << " MB";
}

// The child: the preview of the backup for another shop, as the import sheet asks for it; the
// products it counts as new.
const bool kPreviewMemoryRole = test::registerChildRole("preview-memory", measuredInAShop([](ChildShop& shop) {
    std::optional<ImportPlan> plan;
    std::exception_ptr failure;
    shop.importer->previewOffThread(
        shop.content, PlanOptions { true, true, true, false }, [&](std::optional<ImportPlan> p, std::exception_ptr e) {
            failure = e;
            plan = std::move(p);
        });
    if (failure)
        std::rethrow_exception(failure);
    if (!plan)
        throw StateError(QStringLiteral("no plan"));
    return QList<int64_t> { plan->counts.productsNew };
}));

// The import sheet's preview, like the import, holds neither the file's products nor a plan of
// each of them, whatever the catalogue's size.
TEST(CatalogImportMemory, APreviewOfALargeCatalogueHoldsNoPlanOfEveryProduct)
{
    constexpr int kProducts = 10000;
    const QList<int64_t> figures = measuredFigures("preview-memory", kProducts);
    ASSERT_EQ(figures.size(), 2);
    EXPECT_EQ(figures.at(1), kProducts / 100);
    EXPECT_LT(figures.at(0), int64_t(32) << 20) << "grew by " << (figures.at(0) >> 20) << " MB";
}

} // namespace
} // namespace catalog_import_test
} // namespace tarlex::backup
