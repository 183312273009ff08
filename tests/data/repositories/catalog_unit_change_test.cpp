/*
 * Checks what happens to stock, lots and prices when a product's counting unit changes, here
 * mostly from boxes to pieces at 12 to the box. unitChangeFor answers in advance with a kind and a
 * factor; changeUnitWithConversion then saves the draft and, if stock is held, books the
 * difference and divides the costs. Stock has to be put on the product before the call, because
 * without it the unit is simply replaced. The tests read the rows back from the database, since
 * the rounding, the booked movements and the untouched rows can be seen there.
 */
#include "catalog_fixture.h"

#include "data/repositories/stock_repository.h"

namespace catalog_unit_change_test {

using namespace tarlex;
using namespace tarlex::testing;

namespace {

const QString kIqd = QStringLiteral("IQD");
const QString kUsd = QStringLiteral("USD");

// A product counted in boxes, with a carton level of 12 (the carton is the box's level).
class UnitChanges : public CatalogRepoTest {
protected:
    // The manager is signed in here because a cashier's unit change is refused. The literal 'p' in
    // the update has to stay equal to kProduct.
    void SetUp() override
    {
        CatalogRepoTest::SetUp();
        signIn(kManager);
        addCatalogProduct({ .id = kProduct, .unitKey = QStringLiteral("box") });
        db().execute(QStringLiteral("UPDATE products SET pack_qty = 12, pack_name_key = 'carton' WHERE id = 'p'"));
    }
    // Repeats the level that SetUp stores, because the preview takes the levels as an argument.
    static Levels cartonOf12()
    {
        return Levels { .pack = Pack { .qty = 12, .nameKey = QStringLiteral("carton"), .label = std::nullopt },
            .mid = std::nullopt };
    }
    // The product form's draft of the product in pieces, keeping its carton.
    static ProductDraft inPieces()
    {
        // Pack and mid stay unset, which means "keep what is stored", so the factor 12 comes from
        // the product's row.
        ProductDraft d;
        d.id = kProduct;
        d.nameI18n = { { QStringLiteral("en"), QStringLiteral("Tea") } };
        d.unitKey = QStringLiteral("piece");
        return d;
    }
    std::vector<StockMovementRow> movements()
    {
        // Insertion order puts the movements a test adds itself first and those booked by the
        // conversion after them.
        return selectRows(
            db(), app().stockMovements(), QStringLiteral("WHERE product_id = ? ORDER BY rowid"), { kProduct });
    }
    ProductPriceRow price(const QString& currency)
    {
        return selectRows(db(), app().productPrices(), QStringLiteral("WHERE product_id = ? AND currency_code = ?"),
            { kProduct, currency })
            .at(0);
    }
    inline static const QString kProduct = QStringLiteral("p");
};

TEST_F(UnitChanges, ThePreviewSaysWhatAChangeWouldDo)
{
    // Joins kind and factor into one text such as "UnitChangeKind.convert/12", so that a single
    // comparison covers both.
    const auto kind = [&](const QString& id, const char* unit) {
        const UnitChange change = repo->unitChangeFor(id, QString::fromUtf8(unit), cartonOf12());
        return unitChangeKindName(change.kind) + QLatin1Char('/') + QString::number(change.factor);
    };
    EXPECT_EQ(kind(kProduct, "box"), QStringLiteral("UnitChangeKind.same/1"));
    // An id without a product is answered with "same" and factor 1, not with an exception.
    EXPECT_EQ(kind(QStringLiteral("unknown"), "piece"), QStringLiteral("UnitChangeKind.same/1"));
    addLot(QStringLiteral("empty"), kProduct, QStringLiteral("2025-01-01")); // a lot without stock
    EXPECT_EQ(kind(kProduct, "piece"), QStringLiteral("UnitChangeKind.free/1"));
    // Quantities are in thousandths: 4500 is 4.5 boxes. From here on the same question needs a
    // conversion.
    addMovement(QStringLiteral("m"), kProduct, 4500);
    EXPECT_EQ(kind(kProduct, "piece"), QStringLiteral("UnitChangeKind.convert/12"));
    EXPECT_EQ(kind(kProduct, "kg"), QStringLiteral("UnitChangeKind.convert/12"));
    // Stock is held but the empty levels give no factor, so the change is blocked.
    const UnitChange blocked = repo->unitChangeFor(kProduct, QStringLiteral("piece"), Levels {});
    EXPECT_EQ(unitChangeKindName(blocked.kind), QStringLiteral("UnitChangeKind.blocked"));
    // Stock held only by a lot counts too.
    addCatalogProduct({ .id = QStringLiteral("lots-only"), .unitKey = QStringLiteral("box") });
    addLot(QStringLiteral("held"), QStringLiteral("lots-only"), QStringLiteral("2025-01-01"), 1000);
    // Makes sure that the product's own stock figure is 0, so that the "convert" below can come
    // from the lot alone.
    ASSERT_EQ(stock->stockMilliOf(QStringLiteral("lots-only")), 0);
    EXPECT_EQ(kind(QStringLiteral("lots-only"), "piece"), QStringLiteral("UnitChangeKind.convert/12"));
}

TEST_F(UnitChanges, AConversionGrowsStockAndLotsAndDividesCosts)
{
    // The numbers are the sell price, the cost and the carton price, all still per box or carton.
    addPrice(kProduct, kIqd, 12000, 1206, 140000);
    addPrice(kProduct, kUsd, 1200, 1205); // a currency the form does not show
    addPrice(QStringLiteral("p"), QStringLiteral("EUR"), 1100, 1200);
    addLot(QStringLiteral("lot"), kProduct, QStringLiteral("2025-01-01"), 0, 1200);
    addLot(QStringLiteral("gone"), kProduct, QStringLiteral("2025-01-01"), 0, 600, true);
    // The lot row starts at 0 and gets its 1.5 boxes through this movement; m2 adds 3 boxes that
    // belong to no lot.
    addMovement(QStringLiteral("m1"), kProduct, 1500, QStringLiteral("PURCHASE"), QStringLiteral("lot"));
    addMovement(QStringLiteral("m2"), kProduct, 3000, QStringLiteral("PURCHASE"));
    ASSERT_EQ(stock->stockMilliOf(kProduct), 4500);
    // Moves the clock so that rows written by the conversion can be told by at(1000).
    wall.advance(std::chrono::milliseconds(1000));

    // The form shows the dinar price in pieces, with its cost unchanged; the euro cost is
    // set anew.
    const std::vector<PriceDraft> shown { { .currencyCode = kIqd, .sellMinor = 1000, .costMinor = 1206 },
        { .currencyCode = QStringLiteral("EUR"), .sellMinor = 95, .costMinor = 90 } };
    // The dinar cost equals the stored 1206, so it is taken as still per box and divided. The euro
    // cost of 90 differs from the stored 1200, so it is taken as already per piece.
    EXPECT_EQ(repo->changeUnitWithConversion(inPieces(), { .prices = shown, .userId = kManager }), kProduct);

    const std::vector<StockMovementRow> rows = movements();
    ASSERT_EQ(rows.size(), 4u);
    // Each movement adds the missing eleven twelfths: 1500 * 12 - 1500 = 16500 for the lot, and
    // 3000 * 11 = 33000 for the stock without one.
    EXPECT_EQ(rows[2].qtyDeltaMilli, 16500);
    EXPECT_EQ(rows[2].lotId, QStringLiteral("lot"));
    EXPECT_EQ(rows[3].qtyDeltaMilli, 33000);
    EXPECT_EQ(rows[3].lotId, std::nullopt);
    for (size_t i = 2; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].typeKey, QStringLiteral("ADJUSTMENT"));
        EXPECT_EQ(rows[i].refType, QStringLiteral("unitConversion"));
        EXPECT_EQ(rows[i].refId, kProduct);
        EXPECT_EQ(rows[i].note, QStringLiteral("unitConversion"));
        EXPECT_EQ(rows[i].userId, kManager);
    }
    // 4500 + 16500 + 33000 = 54000, which is 4500 * 12. The lot holds 1500 + 16500 = 18000, shown
    // as 18.
    EXPECT_EQ(stock->stockMilliOf(kProduct), 54000);
    EXPECT_DOUBLE_EQ(StockRepository(app()).lotsOf(kProduct)->lots.at(0).quantity, 18);

    EXPECT_EQ(price(kIqd).costMinor, 101); // 1206 / 12 rounded half up
    EXPECT_EQ(price(kIqd).sellMinor, 1000); // the form's price in pieces
    EXPECT_EQ(price(QStringLiteral("EUR")).costMinor, 90); // set anew by the form
    EXPECT_EQ(price(kUsd).costMinor, 100); // 1205 / 12
    EXPECT_EQ(price(kUsd).sellMinor, 100); // not shown, so converted as well
    // Sorted by id, "gone" comes before "lot".
    const std::vector<StockLotRow> lots = selectRows(db(), app().stockLots(), QStringLiteral("ORDER BY id"));
    EXPECT_EQ(lots[0].id, QStringLiteral("gone"));
    EXPECT_EQ(lots[0].costMinor, 600); // deleted lots stay
    EXPECT_EQ(lots[1].costMinor, 100);
    EXPECT_EQ(lots[1].updatedAt, at(1000));
    // The deleted lot is neither converted nor marked.
    EXPECT_EQ(marked(QStringLiteral("stockLots")), (std::vector<QString> { QStringLiteral("lot") }));
    EXPECT_EQ(selectRows(db(), app().products()).at(0).unitKey, QStringLiteral("piece"));
}

TEST_F(UnitChanges, CostRoundingTable)
{
    // Stored is the cost per box, given is what the form sends, and expected is the cost per
    // piece. An empty given means that the form left the cost out.
    struct Case {
        std::optional<int64_t> stored;
        std::optional<int64_t> given;
        std::optional<int64_t> expected;
    };
    // 1205 / 12 is about 100.4 and becomes 100, while 1206 / 12 is exactly 100.5 and becomes 101.
    // A cost of 0 stays 0 and a missing one stays missing.
    const std::vector<Case> cases {
        { 1200, std::nullopt, 100 },
        { 1205, std::nullopt, 100 },
        { 1206, std::nullopt, 101 },
        { 1200, 1200, 100 }, // given unchanged: still converted
        { 1200, 90, 90 },
        { 0, std::nullopt, 0 },
        { std::nullopt, std::nullopt, std::nullopt },
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(++n);
        db().execute(QStringLiteral("DELETE FROM product_prices"));
        db().execute(QStringLiteral("DELETE FROM stock_movements"));
        // Each case needs the box unit and some stock again: after the first conversion the
        // product is in pieces, and a second one would be a plain save. The carton needs no reset
        // because inPieces keeps it.
        db().execute(QStringLiteral("UPDATE products SET unit_key = 'box', stock_qty_milli = 1000"));
        addPrice(kProduct, kIqd, 12000, c.stored);
        repo->changeUnitWithConversion(inPieces(),
            { .prices
                = std::vector<PriceDraft> { { .currencyCode = kIqd, .sellMinor = 1000, .costMinor = c.given } } });
        EXPECT_EQ(price(kIqd).costMinor, c.expected);
    }
}

TEST_F(UnitChanges, WithoutStockOrWithTheSameUnitItIsAPlainSave)
{
    addPrice(kProduct, kIqd, 12000, 1200);
    // No stock is held yet, so the unit becomes "piece" while the cost stays at 1200.
    repo->changeUnitWithConversion(inPieces());
    EXPECT_EQ(price(kIqd).costMinor, 1200);
    EXPECT_TRUE(movements().empty());
    // Now there is stock, but the product is already in pieces, so the second save has nothing to
    // convert.
    addMovement(QStringLiteral("m"), kProduct, 2000);
    ProductDraft same = inPieces();
    same.nameI18n = { { QStringLiteral("en"), QStringLiteral("Green tea") } };
    repo->changeUnitWithConversion(same);
    EXPECT_EQ(movements().size(), 1u);
    EXPECT_EQ(price(kIqd).costMinor, 1200);
    EXPECT_EQ(selectRows(db(), app().products()).at(0).nameI18n.front().second, QStringLiteral("Green tea"));
}

// A conversion that cannot go through leaves the product exactly as it was.
TEST_F(UnitChanges, ABlockedOrInvalidChangeWritesNothing)
{
    addPrice(kProduct, kIqd, 12000, 1200);
    addMovement(QStringLiteral("m"), kProduct, 2000);
    // Emptied so that the count of 0 further down speaks for the refused conversion alone.
    db().execute(QStringLiteral("DELETE FROM outbox"));
    const ProductRow before = selectRows(db(), app().products()).at(0);
    ProductDraft metres = inPieces();
    metres.unitKey = QStringLiteral("meter");
    metres.pack = std::optional<Pack>(); // the carton goes as well: no factor is left
    // Caught by hand because the exception's product id and message are compared as well.
    try {
        repo->changeUnitWithConversion(
            metres, { .prices = std::vector<PriceDraft> { { .currencyCode = kIqd, .sellMinor = 5 } } });
        FAIL() << "converted without a factor";
    } catch (const UnitChangeBlockedException& e) {
        EXPECT_EQ(e.productId(), kProduct);
        EXPECT_EQ(e.message(), QStringLiteral("UnitChangeBlockedException(p)"));
    }
    EXPECT_EQ(selectRows(db(), app().products()).at(0), before);
    EXPECT_EQ(price(kIqd).sellMinor, 12000);
    EXPECT_EQ(movements().size(), 1u);
    EXPECT_EQ(outboxRows(), 0);

    ProductDraft noId = inPieces();
    // Converting needs an existing product, so a draft without an id is refused with the
    // argument's name.
    noId.id.reset();
    try {
        repo->changeUnitWithConversion(noId);
        FAIL() << "converted a new product";
    } catch (const ArgumentError& e) {
        EXPECT_EQ(e.name(), QStringLiteral("d.id"));
        EXPECT_EQ(e.message(), QStringLiteral("nur für vorhandene Artikel"));
    }
    ProductDraft missing = inPieces();
    // Unlike saveProduct, which creates a product under an id no row has, the conversion throws
    // and adds no row.
    missing.id = QStringLiteral("missing");
    EXPECT_THROW(repo->changeUnitWithConversion(missing), StateError);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM products")), 1);
    // Signed in last, because the refusals above are meant to come from the draft and not from a
    // missing right.
    signIn(kCashier);
    EXPECT_THROW(repo->changeUnitWithConversion(inPieces()), CatalogException);
    EXPECT_EQ(selectRows(db(), app().products()).at(0), before);
}

} // namespace

} // namespace catalog_unit_change_test
