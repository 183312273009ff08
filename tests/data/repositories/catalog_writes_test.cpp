/*
 * Checks the writes of the product catalog: saving a product with its prices, barcodes and first
 * stock, filling in barcodes, soft deletion and the active flag. A test prepares rows through the
 * fixture, calls the repository and reads the tables back, including which ids were marked for the
 * outbox. Two rules recur: a value the draft leaves out stays as stored, while a value given as
 * empty is cleared; and a refused call leaves neither rows nor marks behind. Times are compared
 * through a clock that moves when a test advances it, so an unchanged updatedAt shows that a row
 * was not rewritten.
 */
#include "catalog_fixture.h"

#include "core/search_text.h"
#include "data/repositories/setup_authority.h"

namespace catalog_writes_test {

using namespace tarlex;
using namespace tarlex::testing;

namespace {

const QString kIqd = QStringLiteral("IQD");
const QString kUsd = QStringLiteral("USD");
const QString kEur = QStringLiteral("EUR");

// Signs in the manager for each test, since the product writes need a right; the last test changes
// the session itself.
class ProductWrites : public CatalogRepoTest {
protected:
    void SetUp() override
    {
        CatalogRepoTest::SetUp();
        signIn(kManager);
    }
    // Sets nothing but the name and, if given, the id. Without an id the save creates a product;
    // the fields left unset keep their stored values on an edit.
    static ProductDraft draft(const char* name, std::optional<QString> id = std::nullopt)
    {
        ProductDraft d;
        d.id = std::move(id);
        d.nameI18n = { { QStringLiteral("en"), QString::fromUtf8(name) } };
        return d;
    }
    // Has no filter on deleted_at, so deleted products can be read too; at(0) throws if the id has
    // no row.
    ProductRow row(const QString& id)
    {
        return selectRows(db(), app().products(), QStringLiteral("WHERE id = ?"), { id }).at(0);
    }
    std::vector<ProductPriceRow> prices(const QString& id)
    {
        // Sorted by currency code, so the tests can rely on positions: EUR, IQD, USD.
        return selectRows(
            db(), app().productPrices(), QStringLiteral("WHERE product_id = ? ORDER BY currency_code"), { id });
    }
    std::vector<StockMovementRow> movements(const QString& id)
    {
        // Sorted by id, which need not be the order of booking; the tests below expect at most one
        // movement a product.
        return selectRows(db(), app().stockMovements(), QStringLiteral("WHERE product_id = ? ORDER BY id"), { id });
    }
    static Pack pack(int64_t qty, const char* nameKey)
    {
        return Pack { .qty = qty, .nameKey = QString::fromUtf8(nameKey), .label = std::nullopt };
    }
    // After one tick, at() is the time of the prepared rows and at(1000) the time of what is
    // written next.
    void tick(int64_t ms = 1000) { wall.advance(std::chrono::milliseconds(ms)); }
};

TEST_F(ProductWrites, ANewProductIsWrittenWithItsSearchTextAndTrimmedCodes)
{
    ProductDraft d = draft("Pepsi Can");
    // Codes are trimmed before they are stored, and one of blanks alone becomes none, as the sku
    // shows.
    d.barcode = QStringLiteral("  5449000000996 ");
    d.sku = QStringLiteral("   ");
    d.unitKey = QStringLiteral("piece");
    d.taxBp = 500;
    // The active ingredient goes into the search text beside the name and the barcode, so the
    // product can be found by it.
    d.attributes = JsonMap { { "activeIngredient", "Caffeine" } };
    const QString id = repo->saveProduct(d);
    const ProductRow stored = row(id);
    // 36 characters is the length of a UUID written with hyphens and without braces.
    EXPECT_EQ(stored.id.size(), 36);
    EXPECT_EQ(stored.storeId, kStore);
    EXPECT_EQ(stored.barcode, QStringLiteral("5449000000996"));
    EXPECT_EQ(stored.sku, std::nullopt);
    EXPECT_EQ(stored.nameSearch,
        buildProductSearch(d.nameI18n, QStringLiteral("Caffeine"), QStringLiteral("5449000000996"), std::nullopt));
    EXPECT_EQ(stored.createdAt, at());
    EXPECT_EQ(stored.updatedAt, at());
    EXPECT_EQ(stored.taxBp, 500);
    // Without a first stock the product starts at 0, untracked and without a movement.
    EXPECT_EQ(stored.stockQtyMilli, 0);
    EXPECT_FALSE(stored.stockTracked);
    EXPECT_EQ(stored.defaultSaleUnit, QStringLiteral("base"));
    EXPECT_EQ(marked(QStringLiteral("products")), (std::vector<QString> { id }));
    EXPECT_TRUE(movements(id).empty());

    // The same id again updates the row and keeps its creation and its deletion.
    tick();
    // Deletes the row behind the repository's back, to show that saving it again does not bring
    // the product back to life.
    db().execute(QStringLiteral("UPDATE products SET deleted_at = 1 WHERE id = ?"), { id });
    d.id = id;
    d.nameI18n = { { QStringLiteral("en"), QStringLiteral("Pepsi") } };
    EXPECT_EQ(repo->saveProduct(d), id);
    EXPECT_EQ(row(id).createdAt, at());
    EXPECT_EQ(row(id).updatedAt, at(1000));
    EXPECT_TRUE(row(id).deletedAt);
    // An id no row has is created under that id.
    EXPECT_EQ(repo->saveProduct(draft("Fanta", QStringLiteral("chosen"))), QStringLiteral("chosen"));
}

TEST_F(ProductWrites, AnotherLiveOwnerOfTheBarcodeRefusesTheSave)
{
    addCatalogProduct({ .id = QStringLiteral("a"), .barcode = QStringLiteral("111") });
    addCatalogProduct({ .id = QStringLiteral("gone"), .barcode = QStringLiteral("222"), .deleted = true });
    ProductDraft b = draft("B", QStringLiteral("b"));
    // The leading blank must not get past the check: the code is trimmed first, and the exception
    // reports "111".
    b.barcode = QStringLiteral(" 111");
    try {
        // The price is sent along so that the counts below can show that no part of the refused
        // save was kept.
        repo->saveProduct(b, { .prices = std::vector<PriceDraft> { { .currencyCode = kIqd, .sellMinor = 500 } } });
        FAIL() << "saved a second owner";
    } catch (const DuplicateBarcodeException& e) {
        EXPECT_EQ(e.barcode(), QStringLiteral("111"));
        EXPECT_EQ(e.existing().id, QStringLiteral("a"));
        EXPECT_EQ(e.message(), QStringLiteral("DuplicateBarcodeException(111 \u2192 a)"));
    }
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM products WHERE id = 'b'")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM product_prices")), 0);
    EXPECT_EQ(outboxRows(), 0);

    // The same draft goes through once its code belongs to a deleted product only.
    b.barcode = QStringLiteral("222"); // a deleted owner does not block
    EXPECT_NO_THROW(repo->saveProduct(b));
    ProductDraft a = draft("A", QStringLiteral("a"));
    a.barcode = QStringLiteral("111"); // its own code
    EXPECT_NO_THROW(repo->saveProduct(a));
}

// What the levels and the sale unit become, from the draft or, when it leaves them out, from
// the stored row; one situation a row.
TEST_F(ProductWrites, LevelsAndSaleUnitAreNormalised)
{
    // The first three settings go into the draft and the rest is what the row must hold
    // afterwards. A Keep that is unset leaves the stored value; one that holds an empty optional
    // clears it.
    struct Case {
        const char* name;
        const char* unit;
        Keep<Pack> packLevel;
        Keep<Pack> midLevel;
        Keep<QString> saleUnit;
        std::optional<int64_t> packQty;
        std::optional<QString> packName;
        std::optional<int64_t> midQty;
        QString expectedSaleUnit;
    };
    // Left unset on purpose: the draft says nothing about this level, so the stored one counts.
    const Keep<Pack> absent;
    // A middle level has to divide the pack evenly: 6 fits into 24 and 4 into 12, but 3 does not
    // fit into 10 and is dropped. Clearing the pack drops the middle level of 4 too. A sale unit
    // whose level is gone falls back to "base", whether it came from the draft or from the row.
    const std::vector<Case> cases {
        { "both levels given", "piece", std::optional(pack(24, "carton")), std::optional(pack(6, "packet")),
            std::optional<QString>(QStringLiteral("mid")), 24, QStringLiteral("carton"), 6, QStringLiteral("mid") },
        { "levels kept, names filled in", "piece", absent, absent, std::nullopt, 12, QStringLiteral("carton"), 4,
            QStringLiteral("pack") },
        { "pack cleared", "piece", std::optional<Pack>(), absent, std::nullopt, std::nullopt, std::nullopt,
            std::nullopt, QStringLiteral("base") },
        { "a measured unit has no levels", "kg", std::optional(pack(10, "box")), absent,
            std::optional<QString>(QStringLiteral("pack")), std::nullopt, std::nullopt, std::nullopt,
            QStringLiteral("base") },
        { "mid without a fitting pack", "piece", std::optional(pack(10, "carton")), std::optional(pack(3, "strip")),
            std::optional<QString>(QStringLiteral("mid")), 10, QStringLiteral("carton"), std::nullopt,
            QStringLiteral("base") },
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own product, lv1 to lv5, so that no case starts from the levels
        // another one saved.
        const QString id = QStringLiteral("lv%1").arg(++n);
        // Stored: a carton of 12 and a middle level of 4 without name keys, sold by the pack.
        ProductsCompanion stored = ProductsCompanion::insert(id, kStore, at(), at());
        stored.packQty = std::optional<int64_t>(12);
        stored.midQty = std::optional<int64_t>(4);
        stored.defaultSaleUnit = QStringLiteral("pack");
        insert(db(), app().products(), stored);
        ProductDraft d = draft("Levels", id);
        d.unitKey = QString::fromUtf8(c.unit);
        d.pack = c.packLevel;
        d.mid = c.midLevel;
        d.defaultSaleUnit = c.saleUnit;
        repo->saveProduct(d);
        const ProductRow saved = row(id);
        EXPECT_EQ(saved.packQty, c.packQty);
        EXPECT_EQ(saved.packNameKey, c.packName);
        EXPECT_EQ(saved.midQty, c.midQty);
        // The stored middle level has no name key, so when it is kept the save fills in "strip".
        // The pack gets "carton" in the same way.
        if (c.midQty && !c.midLevel) {
            EXPECT_EQ(saved.midNameKey, QStringLiteral("strip"));
        }
        EXPECT_EQ(saved.defaultSaleUnit, c.expectedSaleUnit);
    }
}

TEST_F(ProductWrites, PricesReplaceTheirCurrencyAndKeepWhatTheFormDidNotShow)
{
    const QString id = QStringLiteral("p");
    addCatalogProduct({ .id = id });
    // The levels must exist before the prices are saved, because a pack or middle price without
    // its level is removed.
    db().execute(QStringLiteral("UPDATE products SET pack_qty = 12, mid_qty = 6 WHERE id = 'p'"));
    // The numbers are sell price and cost, then pack price and middle price where present.
    addPrice(id, kEur, 90, 60);
    addPrice(id, kIqd, 1000, 700, 11000, 5500);
    addPrice(id, kUsd, 80, 55, 900);
    tick();

    // The form shows the dinar price without its cost, and no pack prices.
    repo->saveProduct(
        draft("P", id), { .prices = std::vector<PriceDraft> { { .currencyCode = kIqd, .sellMinor = 1250 } } });
    std::vector<ProductPriceRow> rows = prices(id);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].currencyCode, kEur); // not shown: kept as stored
    EXPECT_EQ(rows[0].sellMinor, 90);
    EXPECT_EQ(rows[0].updatedAt, at());
    // The sell price is replaced in the existing row, so the cost and the pack prices beside it
    // survive.
    EXPECT_EQ(rows[1].sellMinor, 1250);
    EXPECT_EQ(rows[1].costMinor, 700); // not shown: kept
    EXPECT_EQ(rows[1].packSellMinor, 11000);
    EXPECT_EQ(rows[1].midSellMinor, 5500);
    EXPECT_EQ(rows[1].updatedAt, at(1000));
    EXPECT_EQ(rows[2].costMinor, 55);

    // Given values are written; a pack price below 1 is none; a new currency gets a row.
    PriceDraft dinar { .currencyCode = kIqd, .sellMinor = 1300, .costMinor = 800 };
    // The value is wrapped to mark the price as given. Leaving it unset would keep the stored
    // 11000; the given 0 clears it.
    dinar.packSellMinor = std::optional<int64_t>(0);
    dinar.midSellMinor = std::optional<int64_t>(6000);
    repo->saveProduct(draft("P", id),
        { .prices = std::vector<PriceDraft> { dinar, { .currencyCode = QStringLiteral("TRY"), .sellMinor = 40 } } });
    // With the new currency the order is EUR, IQD, TRY, USD, so position 2 is now the lira.
    rows = prices(id);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[1].costMinor, 800);
    EXPECT_EQ(rows[1].packSellMinor, std::nullopt);
    EXPECT_EQ(rows[1].midSellMinor, 6000);
    EXPECT_EQ(rows[2].currencyCode, QStringLiteral("TRY"));
    // There is no earlier row to keep a cost from, so the cost stays empty.
    EXPECT_EQ(rows[2].costMinor, std::nullopt);

    // A complete price list (the catalog import) drops the currencies it does not carry.
    repo->saveProduct(draft("P", id),
        { .prices = std::vector<PriceDraft> { { .currencyCode = kUsd, .sellMinor = 85 } },
            .dropOtherCurrencies = true });
    rows = prices(id);
    // The euro, dinar and lira rows are removed. The dollar row is updated in place, which is why
    // its cost of 55 is still there although the list did not carry it.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].currencyCode, kUsd);
    EXPECT_EQ(rows[0].costMinor, 55);
}

// Without a level its price goes, whether prices were given or not; the rows keep their time.
TEST_F(ProductWrites, ALevelThatIsGoneTakesItsPriceWithIt)
{
    const QString id = QStringLiteral("p");
    addCatalogProduct({ .id = id });
    db().execute(QStringLiteral("UPDATE products SET pack_qty = 12, mid_qty = 6 WHERE id = 'p'"));
    addPrice(id, kIqd, 1000, 700, 11000, 5500);
    tick();
    ProductDraft d = draft("P", id);
    // Clears the middle level; the pack is left unset and so stays at 12 together with its price.
    d.mid = std::optional<Pack>();
    repo->saveProduct(d);
    ProductPriceRow price = prices(id).at(0);
    EXPECT_EQ(price.packSellMinor, 11000);
    EXPECT_EQ(price.midSellMinor, std::nullopt);
    // The clock has moved since the price was added, so the old time shows that dropping a level
    // price does not count as a price change.
    EXPECT_EQ(price.updatedAt, at());
    // The draft now clears both levels, and the plain sell price is all that has to remain.
    d.pack = std::optional<Pack>();
    repo->saveProduct(d);
    price = prices(id).at(0);
    EXPECT_EQ(price.packSellMinor, std::nullopt);
    EXPECT_EQ(price.sellMinor, 1000);
}

TEST_F(ProductWrites, ExtraBarcodesAreReplacedOnlyWhenGiven)
{
    const QString id = QStringLiteral("p");
    addCatalogProduct({ .id = id });
    addExtraBarcode(id, QStringLiteral("old"));
    // No list is given, so the stored code is left alone.
    repo->saveProduct(draft("P", id));
    EXPECT_EQ(repo->productById(id)->barcodes.size(), 1u);
    // Four drafts become two codes: " 12 " is trimmed to "12", the blank one is skipped, the
    // second "12" replaces the first one's 12000 with 6000, and "1" is added. The stored "old"
    // goes because a list was given.
    repo->saveProduct(draft("P", id),
        { .barcodes = std::vector<BarcodeDraft> { { QStringLiteral(" 12 "), 12000 }, { QStringLiteral("  "), 1000 },
              { QStringLiteral("12"), 6000 }, { QStringLiteral("1"), 1000 } } });
    const std::vector<ProductBarcodeRow> barcodes = repo->productById(id)->barcodes;
    ASSERT_EQ(barcodes.size(), 2u);
    EXPECT_EQ(barcodes[0].barcode, QStringLiteral("1"));
    EXPECT_EQ(barcodes[1].barcode, QStringLiteral("12"));
    EXPECT_EQ(barcodes[1].packSizeMilli, 6000); // the later draft of a code wins
    // An empty list is still a given list and removes the extra codes; leaving the list out would
    // keep them.
    repo->saveProduct(draft("P", id), { .barcodes = std::vector<BarcodeDraft> {} });
    EXPECT_TRUE(repo->productById(id)->barcodes.empty());
}

TEST_F(ProductWrites, ANewProductsFirstStockIsGoodsReceived)
{
    // The dollar comes first but has no cost, so the test can tell that the movement and the lot
    // take the dinar cost of 650.
    const std::vector<PriceDraft> priced { { .currencyCode = kUsd, .sellMinor = 10 },
        { .currencyCode = kIqd, .sellMinor = 1000, .costMinor = 650 } };
    // The expiry date makes the save create a lot as well, and the movement has to name that lot.
    const QString dated = repo->saveProduct(draft("Dated"),
        { .prices = priced,
            .initialStockMilli = 5000,
            .userId = kManager,
            .initialExpiryDate = QStringLiteral("2025-01-31"),
            .initialLotNumber = QStringLiteral(" L7 ") });
    const std::vector<StockMovementRow> moves = movements(dated);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0].typeKey, QStringLiteral("PURCHASE"));
    EXPECT_EQ(moves[0].qtyDeltaMilli, 5000);
    EXPECT_EQ(moves[0].unitCostMinor, 650);
    EXPECT_EQ(moves[0].currencyCode, kIqd);
    EXPECT_EQ(moves[0].userId, kManager);
    ASSERT_TRUE(moves[0].lotId);
    const StockLotRow lot = selectRows(db(), app().stockLots()).at(0);
    EXPECT_EQ(lot.id, *moves[0].lotId);
    EXPECT_EQ(lot.lotNumber, QStringLiteral("L7"));
    EXPECT_EQ(lot.expiryDate, QStringLiteral("2025-01-31"));
    // The lot row is written with 0, because its 5000 come from the movement. A quantity in both
    // places would describe the same goods twice.
    EXPECT_EQ(lot.qtyRemainingMilli, 0);
    EXPECT_EQ(lot.costMinor, 650);
    // Booking the first stock also switches stock tracking on, unlike a product saved without any.
    EXPECT_TRUE(row(dated).stockTracked);
    EXPECT_EQ(stock->stockMilliOf(dated), 5000);
    EXPECT_EQ(marked(QStringLiteral("stockLots")), (std::vector<QString> { lot.id }));

    // Without a date or a lot number no lot is created, and without prices the movement has no
    // cost.
    const QString undated = repo->saveProduct(draft("Undated"), { .initialStockMilli = 2000 });
    ASSERT_EQ(movements(undated).size(), 1u);
    EXPECT_EQ(movements(undated)[0].lotId, std::nullopt);
    EXPECT_EQ(movements(undated)[0].unitCostMinor, std::nullopt);
    // A negative first stock books no lot even with a date; none for 0 or on an edit.
    const QString negative = repo->saveProduct(
        draft("Negative"), { .initialStockMilli = -1000, .initialExpiryDate = QStringLiteral("2025-01-31") });
    EXPECT_EQ(movements(negative).at(0).lotId, std::nullopt);
    EXPECT_TRUE(movements(repo->saveProduct(draft("Zero"))).empty());
    // An initial stock given for an existing product is ignored, so the product keeps its single
    // movement.
    repo->saveProduct(draft("Edit", undated), { .initialStockMilli = 3000 });
    EXPECT_EQ(movements(undated).size(), 1u);
    // Of all the saves above, the dated one alone created a lot.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM stock_lots")), 1);
}

TEST_F(ProductWrites, SetBarcodesFillsAndRollsBackWhole)
{
    addCatalogProduct({ .id = QStringLiteral("a") });
    // This product already has a code, which the first call, made with true as its last argument,
    // has to leave in place.
    addCatalogProduct({ .id = QStringLiteral("b"), .barcode = QStringLiteral("keep") });
    addCatalogProduct({ .id = QStringLiteral("c") });
    addCatalogProduct({ .id = QStringLiteral("owner"), .barcode = QStringLiteral("taken") });
    addCatalogProduct({ .id = QStringLiteral("gone"), .deleted = true });
    tick();

    // Only the row it wrote is reported: the coded and the deleted product are left out.
    EXPECT_EQ(repo->setBarcodes(
                  { { QStringLiteral("a"), QStringLiteral("200") }, { QStringLiteral("b"), QStringLiteral("201") },
                      { QStringLiteral("gone"), QStringLiteral("202") },
                      { QStringLiteral("nobody"), QStringLiteral("203") } },
                  true),
        (std::vector<QString> { QStringLiteral("a") }));
    EXPECT_EQ(row(QStringLiteral("a")).barcode, QStringLiteral("200"));
    EXPECT_EQ(row(QStringLiteral("a")).updatedAt, at(1000));
    // The search text is rebuilt along with the code, otherwise a search for the new code would
    // not find the product.
    EXPECT_TRUE(row(QStringLiteral("a")).nameSearch.contains(QStringLiteral("200")));
    EXPECT_EQ(row(QStringLiteral("b")).barcode, QStringLiteral("keep"));
    EXPECT_EQ(row(QStringLiteral("gone")).barcode, std::nullopt);
    // Skipped entries are not marked either, so the marks agree with the returned list.
    EXPECT_EQ(marked(QStringLiteral("products")), (std::vector<QString> { QStringLiteral("a") }));

    // A duplicate in the third entry takes the first two back.
    EXPECT_THROW(
        repo->setBarcodes({ { QStringLiteral("a"), QStringLiteral("300") },
            { QStringLiteral("c"), QStringLiteral("301") }, { QStringLiteral("b"), QStringLiteral("taken") } }),
        DuplicateBarcodeException);
    // The entries for "a" and "c" were valid on their own, yet neither is kept: "a" still has 200
    // from the first call and "c" has no code. The whole list stands or falls together.
    EXPECT_EQ(row(QStringLiteral("a")).barcode, QStringLiteral("200"));
    EXPECT_EQ(row(QStringLiteral("c")).barcode, std::nullopt);
    EXPECT_EQ(marked(QStringLiteral("products")), (std::vector<QString> { QStringLiteral("a") }));
}

TEST_F(ProductWrites, SoftDeleteFreesTheCodesOnceAndActiveFlagsOnlyLiveProducts)
{
    addCatalogProduct({ .id = QStringLiteral("p"), .barcode = QStringLiteral("111") });
    addExtraBarcode(QStringLiteral("p"), QStringLiteral("112"));
    addPrice(QStringLiteral("p"), kIqd, 1000);
    tick();
    repo->softDeleteProduct(QStringLiteral("p"));
    EXPECT_EQ(marked(QStringLiteral("products")), (std::vector<QString> { QStringLiteral("p") }));
    // Removes the mark of the first deletion, so that any row found below would come from the
    // repeated or the unknown id.
    db().execute(QStringLiteral("DELETE FROM outbox"));
    repo->softDeleteProduct(QStringLiteral("p")); // deleted already: nothing changes, nothing marked
    repo->softDeleteProduct(QStringLiteral("unknown"));
    EXPECT_EQ(outboxRows(), 0);
    const ProductRow gone = row(QStringLiteral("p"));
    // The time is that of the first deletion; deleting again does not renew it.
    EXPECT_EQ(gone.deletedAt, at(1000));
    // The product's own code and its extra codes are given up, while its price row stays.
    EXPECT_EQ(gone.barcode, std::nullopt);
    EXPECT_TRUE(repo->productById(QStringLiteral("p"))->barcodes.empty());
    EXPECT_EQ(prices(QStringLiteral("p")).size(), 1u);
    // Both codes are free for another product at once.
    ProductDraft other = draft("Other");
    other.barcode = QStringLiteral("111");
    // Takes over one code as the main barcode and the other as an extra one, so both kinds of
    // release are covered.
    const QString otherId
        = repo->saveProduct(other, { .barcodes = std::vector<BarcodeDraft> { { QStringLiteral("112"), 1000 } } });
    EXPECT_EQ(repo->productByBarcode(QStringLiteral("112"))->product.product.id, otherId);

    db().execute(QStringLiteral("DELETE FROM outbox"));
    // The flag is still true afterwards, which shows that the call passed over the deleted row.
    repo->setProductActive(QStringLiteral("p"), false); // deleted: unchanged, unmarked
    EXPECT_TRUE(row(QStringLiteral("p")).isActive);
    EXPECT_EQ(outboxRows(), 0);
    repo->setProductActive(otherId, false);
    EXPECT_FALSE(row(otherId).isActive);
    EXPECT_EQ(marked(QStringLiteral("products")), (std::vector<QString> { otherId }));
}

// Every product write needs "product.write" and is refused before it reads anything.
TEST_F(ProductWrites, WritesNeedTheProductRight)
{
    addCatalogProduct({ .id = QStringLiteral("p") });
    // Covers both ways of lacking the right: a signed-in member whose role does not include it,
    // and no session at all.
    for (const char* who : { "cashier", "nobody" }) {
        SCOPED_TRACE(who);
        if (QString::fromUtf8(who) == QStringLiteral("cashier"))
            signIn(kCashier);
        else
            session.clear();
        EXPECT_THROW(repo->saveProduct(draft("X")), CatalogException);
        EXPECT_THROW(repo->setBarcodes({ { QStringLiteral("p"), QStringLiteral("1") } }), CatalogException);
        EXPECT_THROW(repo->softDeleteProduct(QStringLiteral("p")), CatalogException);
        EXPECT_THROW(repo->setProductActive(QStringLiteral("p"), false), CatalogException);
    }
    // The role would be enough, as the owner at the end shows, but this membership is inactive and
    // the save is refused.
    addMember(QStringLiteral("former"), QStringLiteral("OWNER"), false);
    signIn(QStringLiteral("former"));
    EXPECT_THROW(repo->saveProduct(draft("X")), CatalogException);
    // Only the prepared product exists, so none of the refused saves left a row.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM products")), 1);
    EXPECT_EQ(outboxRows(), 0);
    // The system's own callers say so.
    EXPECT_NO_THROW(repo->saveProduct(draft("Seeded"), { .actingFor = SetupAuthority::actor() }));
    // An active owner has the right and needs no actor passed along.
    signIn(kOwner);
    EXPECT_NO_THROW(repo->saveProduct(draft("Owner's")));
}

} // namespace

} // namespace catalog_writes_test
