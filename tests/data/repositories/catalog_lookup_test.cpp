#include "catalog_fixture.h"

#include "core/state/provider_container.h"
#include "data/providers/catalog_repository_provider.h"
#include "data/providers/data_providers.h"
#include "data/repositories/product_page_index.h"
#include "data/repositories/repo_indexes.h"

namespace catalog_lookup_test {

using namespace tarlex;
using namespace tarlex::testing;

namespace {

const QString kIqd = QStringLiteral("IQD");

using CatalogLookups = CatalogRepoTest;

// The scan tries own barcode, then extra barcode, then SKU, each among live products only.
TEST_F(CatalogLookups, ScanFindsTheCodeInItsFixedOrder)
{
    addCatalogProduct({ .id = QStringLiteral("p-a"), .barcode = QStringLiteral("111") });
    addCatalogProduct({ .id = QStringLiteral("p-b"), .sku = QStringLiteral("SKU-B") });
    addExtraBarcode(QStringLiteral("p-b"), QStringLiteral("111")); // shadowed by A's own barcode
    addExtraBarcode(QStringLiteral("p-b"), QStringLiteral("222"), 12000);
    // A live SKU against a soft-deleted product's own barcode.
    addCatalogProduct({ .id = QStringLiteral("p-gone"), .barcode = QStringLiteral("333"), .deleted = true });
    addCatalogProduct({ .id = QStringLiteral("p-c"), .sku = QStringLiteral("333") });
    // A deleted product's extra barcode that is also a live SKU: the SKU try still runs.
    addExtraBarcode(QStringLiteral("p-gone"), QStringLiteral("444"));
    addCatalogProduct({ .id = QStringLiteral("p-d"), .sku = QStringLiteral("444") });
    addExtraBarcode(QStringLiteral("p-gone"), QStringLiteral("555"));
    addCatalogProduct({ .id = QStringLiteral("p-off"), .barcode = QStringLiteral("666"), .active = false });

    struct Case {
        const char* name;
        const char* code;
        const char* productId; // nullptr: none
        int64_t qtyMilli = 1000;
        ProductMatch match = ProductMatch::barcode;
    };
    const std::vector<Case> cases {
        { "own barcode", "111", "p-a" },
        { "spaces around the code", "  111\t", "p-a" },
        { "spaces only", "   ", nullptr },
        { "empty", "", nullptr },
        { "pack barcode", "222", "p-b", 12000, ProductMatch::packBarcode },
        { "sku", "SKU-B", "p-b", 1000, ProductMatch::sku },
        { "sku over a deleted own barcode", "333", "p-c", 1000, ProductMatch::sku },
        { "sku over a deleted extra barcode", "444", "p-d", 1000, ProductMatch::sku },
        { "deleted extra barcode alone", "555", nullptr },
        { "inactive product", "666", "p-off" },
        { "exact text only", "sku-b", nullptr },
        { "unknown", "999", nullptr },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<ProductLookup> found = repo->productByBarcode(QString::fromUtf8(c.code));
        if (!c.productId) {
            EXPECT_FALSE(found);
            continue;
        }
        ASSERT_TRUE(found);
        EXPECT_EQ(found->product.product.id, QString::fromUtf8(c.productId));
        EXPECT_EQ(found->qtyMilli, c.qtyMilli);
        EXPECT_EQ(productMatchName(found->match), productMatchName(c.match));
    }
}

// Codes two live products share go to the same product every time: the older id, whatever
// order the rows were written in.
TEST_F(CatalogLookups, SharedCodesAlwaysGoToTheOlderProduct)
{
    // Written newest first, so that row order and id order disagree.
    addCatalogProduct({ .id = QStringLiteral("p-2"), .barcode = QStringLiteral("B1"), .sku = QStringLiteral("S1") });
    addCatalogProduct({ .id = QStringLiteral("p-1"), .barcode = QStringLiteral("B1"), .sku = QStringLiteral("S1") });
    addCatalogProduct({ .id = QStringLiteral("p-4") });
    addCatalogProduct({ .id = QStringLiteral("p-3") });
    addExtraBarcode(QStringLiteral("p-4"), QStringLiteral("X1"), 6000);
    addExtraBarcode(QStringLiteral("p-3"), QStringLiteral("X1"), 12000);

    EXPECT_EQ(repo->productByBarcode(QStringLiteral("B1"))->product.product.id, QStringLiteral("p-1"));
    EXPECT_EQ(repo->productWithBarcode(QStringLiteral("B1"))->id, QStringLiteral("p-1"));
    EXPECT_EQ(repo->productWithBarcode(QStringLiteral("B1"), QStringLiteral("p-1"))->id, QStringLiteral("p-2"));
    const auto extra = repo->productByBarcode(QStringLiteral("X1"));
    EXPECT_EQ(extra->product.product.id, QStringLiteral("p-3"));
    EXPECT_EQ(extra->qtyMilli, 12000);
    db().execute(QStringLiteral("UPDATE products SET barcode = NULL"));
    EXPECT_EQ(repo->productByBarcode(QStringLiteral("S1"))->product.product.id, QStringLiteral("p-1"));
}

// At a million products a scan must stay a handful of index steps: none of its statements
// may read a whole table.
TEST_F(CatalogLookups, EveryScanTryIsAnIndexedLookup)
{
    ensureRepositoryIndexes(app());
    const auto plan = [&](const QString& sql) {
        QString text;
        for (const ResultRow& row : db().select(QStringLiteral("EXPLAIN QUERY PLAN ") + sql, { QStringLiteral("1") }))
            text += std::get<QString>(row.values().back()) + QLatin1Char('\n');
        return text;
    };
    const std::vector<QString>& sql = CatalogRepository::scanLookupSql();
    ASSERT_EQ(sql.size(), 3u);
    const QString own = plan(QStringLiteral("SELECT * FROM \"products\" ") + sql[0]);
    EXPECT_TRUE(own.contains(QStringLiteral("perf_products_barcode"))) << own.toStdString();
    const QString extra = plan(sql[1]);
    EXPECT_TRUE(extra.contains(QStringLiteral("idx_product_barcodes_barcode"))) << extra.toStdString();
    const QString sku = plan(QStringLiteral("SELECT * FROM \"products\" ") + sql[2]);
    EXPECT_TRUE(sku.contains(QStringLiteral("idx_products_sku"))) << sku.toStdString();
    for (const QString& text : { own, extra, sku })
        EXPECT_FALSE(text.contains(QStringLiteral("SCAN "))) << text.toStdString();
    const QString stock = plan(QStringLiteral("SELECT ") + StockRepository::stockMilliExpr()
        + QStringLiteral(" FROM \"products\" WHERE \"products\".\"id\" = ?"));
    EXPECT_FALSE(stock.contains(QStringLiteral("SCAN "))) << stock.toStdString();
}

// Whether any product has a picture, which the till asks when it opens and after every
// product write, is one seek of the index of the products with a picture, never a walk of the
// products; its answer counts live, active products alone, with or without the index.
TEST_F(CatalogLookups, WhetherAnyProductHasAPictureIsOneIndexProbe)
{
    ensureRepositoryIndexes(app());
    QString plan;
    for (const ResultRow& row :
        db().select(QStringLiteral("EXPLAIN QUERY PLAN ") + CatalogRepository::productImageProbeSql()))
        plan += std::get<QString>(row.values().back()) + QLatin1Char('\n');
    EXPECT_TRUE(plan.contains(QStringLiteral("SEARCH products USING INDEX perf_products_with_image")))
        << plan.toStdString();
    EXPECT_FALSE(plan.contains(QStringLiteral("SCAN "))) << plan.toStdString();

    addCatalogProduct({ .id = QStringLiteral("plain") });
    addCatalogProduct({ .id = QStringLiteral("gone"), .deleted = true });
    addCatalogProduct({ .id = QStringLiteral("off"), .active = false });
    db().execute(QStringLiteral("UPDATE products SET image_path = 'p.jpg' WHERE id IN ('gone', 'off')"));
    db().execute(QStringLiteral("UPDATE products SET image_path = '' WHERE id = 'plain'"));
    const auto answers = [&] {
        const bool withIndex = CatalogRepository::anyProductHasImage(db());
        db().execute(QStringLiteral("DROP INDEX perf_products_with_image"));
        const bool without = CatalogRepository::anyProductHasImage(db());
        ensureRepositoryIndexes(app());
        EXPECT_EQ(withIndex, without);
        return withIndex;
    };
    EXPECT_FALSE(answers()) << "an empty path, a deleted and an inactive product show no picture";
    db().execute(QStringLiteral("UPDATE products SET image_path = 'q.jpg' WHERE id = 'plain'"));
    EXPECT_TRUE(answers());
}

// The detail carries prices by currency code, extra barcodes by text and the stock as the
// stored figure plus every movement, whatever its type.
TEST_F(CatalogLookups, DetailReadsPricesBarcodesAndStock)
{
    addCatalogProduct({ .id = QStringLiteral("p1"), .barcode = QStringLiteral("100"), .stockMilli = 5000 });
    addPrice(QStringLiteral("p1"), QStringLiteral("USD"), 300);
    addPrice(QStringLiteral("p1"), kIqd, 4000, 2500);
    addPrice(QStringLiteral("p1"), QStringLiteral("EUR"), 280);
    addExtraBarcode(QStringLiteral("p1"), QStringLiteral("9-z"));
    addExtraBarcode(QStringLiteral("p1"), QStringLiteral("10-a"), 6000);
    addMovement(QStringLiteral("m1"), QStringLiteral("p1"), 2000, QStringLiteral("PURCHASE"));
    addMovement(QStringLiteral("m2"), QStringLiteral("p1"), -500, QStringLiteral("SALE"));
    addCatalogProduct({ .id = QStringLiteral("p2"), .stockMilli = 1500 });
    addMovement(QStringLiteral("m3"), QStringLiteral("p2"), 7, QStringLiteral("COUNT"));

    const std::optional<ProductDetail> detail = repo->productById(QStringLiteral("p1"));
    ASSERT_TRUE(detail);
    std::vector<QString> currencies;
    for (const ProductPriceRow& price : detail->prices)
        currencies.push_back(price.currencyCode);
    EXPECT_EQ(currencies, (std::vector<QString> { QStringLiteral("EUR"), kIqd, QStringLiteral("USD") }));
    ASSERT_EQ(detail->barcodes.size(), 2u);
    EXPECT_EQ(detail->barcodes[0].barcode, QStringLiteral("10-a"));
    EXPECT_EQ(detail->barcodes[1].barcode, QStringLiteral("9-z"));
    EXPECT_EQ(detail->stockMilli, 6500);
    EXPECT_EQ(detail->priceIn(kIqd)->costMinor, 2500);
    EXPECT_FALSE(detail->priceIn(QStringLiteral("GBP")));
    // The scan gives the same detail.
    EXPECT_EQ(repo->productByBarcode(QStringLiteral("100"))->product, *detail);

    EXPECT_EQ(stock->stockMilliOf(QStringLiteral("p2")), 1507);
    EXPECT_EQ(stock->stockMilliOf(QStringLiteral("nobody")), 0);
    addCatalogProduct({ .id = QStringLiteral("p3"), .stockMilli = 4000 });
    EXPECT_EQ(repo->productById(QStringLiteral("p3"))->stockMilli, 4000);
    EXPECT_TRUE(repo->productById(QStringLiteral("p3"))->prices.empty());
}

// The scan reads a product's stock from the movement sums while they stand. Whether they do is
// known per connection until the schema changes, by any connection's hand: sums dropped by
// another connection are no longer read here, sums built there again are read at once.
TEST_F(CatalogLookups, TheScanFollowsMovementSumsThatAnotherConnectionDropsAndBuilds)
{
    addCatalogProduct({ .id = QStringLiteral("p1"), .barcode = QStringLiteral("100"), .stockMilli = 5000 });
    addMovement(QStringLiteral("m1"), QStringLiteral("p1"), 2000, QStringLiteral("PURCHASE"));
    ensureProductPageIndexes(db());
    ASSERT_TRUE(productStockSumsPresent(db()));
    const auto scanned = [&] { return repo->productByBarcode(QStringLiteral("100"))->product.stockMilli; };
    EXPECT_EQ(scanned(), 7000);
    // A sum put out of step shows whether the scan reads the sums.
    db().execute(QStringLiteral("UPDATE perf_product_stock SET moved_milli = 1000 WHERE product_id = 'p1'"));
    EXPECT_EQ(scanned(), 6000) << "read from the sums";

    std::unique_ptr<Database> other = Database::open(db().path());
    other->applyConnectionPragmas();
    dropProductPageIndexes(*other);
    EXPECT_FALSE(productStockSumsPresent(db()));
    EXPECT_EQ(scanned(), 7000) << "summed from the movements once the sums are gone";
    addMovement(QStringLiteral("m2"), QStringLiteral("p1"), -500, QStringLiteral("SALE"));
    EXPECT_EQ(scanned(), 6500);
    ensureProductPageIndexes(*other);
    EXPECT_TRUE(productStockSumsPresent(db()));
    db().execute(QStringLiteral("UPDATE perf_product_stock SET moved_milli = 0 WHERE product_id = 'p1'"));
    EXPECT_EQ(scanned(), 5000) << "read from the sums built again";
}

TEST_F(CatalogLookups, ByIdFindsDeletedAndInactiveProducts)
{
    addCatalogProduct({ .id = QStringLiteral("gone"), .barcode = QStringLiteral("1"), .deleted = true });
    addCatalogProduct({ .id = QStringLiteral("off"), .barcode = QStringLiteral("2"), .active = false });
    EXPECT_TRUE(repo->productById(QStringLiteral("gone")));
    EXPECT_FALSE(repo->productByBarcode(QStringLiteral("1")));
    EXPECT_TRUE(repo->productById(QStringLiteral("off")));
    EXPECT_FALSE(repo->productById(QStringLiteral("unknown")));
}

TEST_F(CatalogLookups, BarcodeInUseCountsOwnAndExtraBarcodesButNotSkus)
{
    addCatalogProduct({ .id = QStringLiteral("live"), .barcode = QStringLiteral("L1"), .sku = QStringLiteral("SK") });
    addCatalogProduct({ .id = QStringLiteral("gone"), .barcode = QStringLiteral("D1"), .deleted = true });
    addExtraBarcode(QStringLiteral("gone"), QStringLiteral("E1"));
    const std::vector<std::pair<const char*, bool>> cases {
        { "L1", true },
        { " L1 ", true },
        { "D1", true }, // only a soft-deleted product still carries it
        { "E1", true },
        { "SK", false },
        { "none", false },
    };
    for (const auto& [code, inUse] : cases) {
        SCOPED_TRACE(code);
        EXPECT_EQ(repo->barcodeInUse(QString::fromUtf8(code)), inUse);
    }
    // The owner is not another owner of its own code; a deleted owner is none.
    EXPECT_FALSE(repo->productWithBarcode(QStringLiteral("L1"), QStringLiteral("live")));
    EXPECT_EQ(repo->productWithBarcode(QStringLiteral(" L1"), QStringLiteral("other"))->id, QStringLiteral("live"));
    EXPECT_FALSE(repo->productWithBarcode(QStringLiteral("D1")));
}

// The container's catalog reads the one database.
TEST(CatalogProvider, TheRepositoryReadsTheSharedDatabase)
{
    QTemporaryDir dir;
    state::ProviderContainer container(std::vector<state::Override> { databasePathProvider.overrideWithValue(
                                           dir.filePath(QStringLiteral("t.sqlite"))) },
        state::ContainerOptions { .scheduler = [](std::function<void()>) {} });
    AppDatabase& app = *container.read(appDatabaseProvider);
    const QDateTime now = container.read(appClockProvider)->now();
    ProductsCompanion row = ProductsCompanion::insert(QStringLiteral("p1"), QStringLiteral("s1"), now, now);
    row.barcode = std::optional<QString>(QStringLiteral("42"));
    insert(app.db(), app.products(), row);
    const auto catalog = container.read(catalogRepositoryProvider);
    EXPECT_EQ(container.read(catalogRepositoryProvider), catalog);
    EXPECT_EQ(catalog->productByBarcode(QStringLiteral("42"))->product.product.id, QStringLiteral("p1"));
}

} // namespace

} // namespace catalog_lookup_test
