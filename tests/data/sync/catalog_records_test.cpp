/*
 * Checks both directions of catalog sync, rows turned into push records and pulled records turned
 * into column sets, and then what a pull does to a database that already holds local data. The
 * plain TEST cases call the mapping functions alone, on rows and JSON built by the small helpers
 * at the top. The TEST_F cases run the same mapping through the ProductPull fixture, which applies
 * the result to tables and reads them back with SQL. Which side wins there turns on two times:
 * productRecord is stamped 10:00, and the tests place the local row before or after that.
 */
#include "../table_fixture.h"
#include "data/sync/catalog_pull.h"
#include "data/sync/catalog_records.h"
#include "data/sync/outbox_dao.h"
#include "data/sync/pull_steps.h"
#include "support/fake_clock.h"
#include "support/format_failure.h"

namespace catalog_records_test {

using namespace tarlex;
using namespace tarlex::testing;
using Json = nlohmann::ordered_json;

namespace {

// The fixtures' base time, for rows built outside a fixture.
QDateTime stampAt(int64_t offsetMs = 0)
{
    return QDateTime::fromMSecsSinceEpoch(1709285400000 + offsetMs, QTimeZone::utc());
}

QString failureOf(const std::function<void()>& read)
{
    return tarlex::test::formatFailureOf(read);
}

// Lists the keys in the order they were inserted, because Json here is ordered_json. With plain
// nlohmann::json they would come back sorted, and the order check on the pushed record would say
// nothing.
std::vector<std::string> keysOf(const Json& record)
{
    std::vector<std::string> keys;
    for (auto it = record.begin(); it != record.end(); ++it)
        keys.push_back(it.key());
    return keys;
}

// Unit, pack and mid level are all filled in, so a key missing from a pushed record is down to the
// group flags and not to an empty row. Category, brand, SKU and tax are left unset; their keys are
// still expected in the record.
ProductRow productRow()
{
    ProductRow row;
    row.id = QStringLiteral("p1");
    row.storeId = QStringLiteral("s1");
    row.nameI18n = { { QStringLiteral("en"), QStringLiteral("Tea") }, { QStringLiteral("ar"), QStringLiteral("شاي") } };
    row.barcode = QStringLiteral("123");
    row.unitKey = QStringLiteral("unit-7f");
    row.minStockMilli = 2500;
    row.stockTracked = true;
    row.isDiscountAllowed = true;
    row.attributes = Json::object();
    row.packQty = 12;
    row.packNameKey = QStringLiteral("carton");
    row.defaultSaleUnit = QStringLiteral("mid");
    row.midQty = 6;
    row.midNameKey = QStringLiteral("box");
    row.isActive = true;
    row.createdAt = stampAt();
    row.updatedAt = stampAt(1);
    return row;
}

// Pack and mid prices stay unset, which the push writes as null. An unset cost is treated
// differently: its key is left out of the record.
ProductPriceRow price(const char* currency, int64_t sell, std::optional<int64_t> cost = std::nullopt)
{
    ProductPriceRow row;
    row.productId = QStringLiteral("p1");
    row.currencyCode = QString::fromLatin1(currency);
    row.sellMinor = sell;
    row.costMinor = cost;
    row.updatedAt = stampAt();
    return row;
}

// A small record that productFromPull accepts; the cases add to it or overwrite single fields. Its
// updatedAt is 30 minutes after the base time, so a local row at an offset of -60000 ms (09:29) is
// older and one at 3600000 ms (10:30) is newer.
Json productRecord()
{
    return Json { { "id", "p1" }, { "nameI18n", { { "en", "Tea" } } }, { "unitKey", "piece" },
        { "createdAt", "2024-03-01T09:30:00.000Z" }, { "updatedAt", "2024-03-01T10:00:00.000Z" } };
}

// Overlays extra on a copy of the record, one top-level key at a time. A key that exists already
// gets its whole value replaced, so an extra nameI18n would drop the English name rather than add
// to it.
Json with(Json record, const Json& extra)
{
    for (const auto& [key, value] : extra.items())
        record[key] = value;
    return record;
}

TEST(CatalogRecords, AProductRecordKeepsItsKeyOrderAndSortsPricesAndBarcodes)
{
    ProductBarcodeRow second { QStringLiteral("p1"), QStringLiteral("B2"), 6000 };
    ProductBarcodeRow first { QStringLiteral("p1"), QStringLiteral("A1"), 1000 };
    // Both lists are handed over in reverse order, USD before IQD and B2 before A1, so the
    // expected output depends on the sort by currency code and by barcode.
    const Json record = productToPush(productRow(), { price("USD", 150), price("IQD", 2000, 1500) }, { second, first });
    EXPECT_EQ(keysOf(record),
        (std::vector<std::string> { "id", "categoryId", "brandId", "nameI18n", "barcode", "sku", "unitKey", "unit",
            "minStockWarning", "stockTracked", "isDiscountAllowed", "taxBp", "attributes", "imagePath",
            "printStationId", "packQty", "packNameKey", "packLabel", "defaultSaleUnit", "midQty", "midNameKey",
            "midLabel", "isActive", "deletedAt", "createdAt", "updatedAt", "prices", "barcodes" }));
    EXPECT_EQ(record["unitKey"], "piece"); // a store unit is not a key older peers know
    EXPECT_EQ(record["unit"], "unit-7f");
    // Quantities are held in thousandths and travel as text with three decimals, here 2500 as
    // 2.500.
    EXPECT_EQ(record["minStockWarning"], "2.500");
    EXPECT_EQ(record["nameI18n"].dump(), R"({"en":"Tea","ar":"شاي"})");
    // The IQD price has a cost and the USD price has none, so only the first object carries
    // costMinor. The pack and mid prices appear as null because both groups are sent when no
    // groups are passed.
    EXPECT_EQ(record["prices"].dump(),
        R"([{"currencyCode":"IQD","sellMinor":2000,"costMinor":1500,"packSellMinor":null,"midSellMinor":null},)"
        R"({"currencyCode":"USD","sellMinor":150,"packSellMinor":null,"midSellMinor":null}])");
    EXPECT_EQ(
        record["barcodes"].dump(), R"([{"barcode":"A1","packSize":"1.000"},{"barcode":"B2","packSize":"6.000"}])");
}

TEST(CatalogRecords, TheOptionalProductGroupsFollowTheirFlags)
{
    struct Case {
        const char* name;
        // Initialised in the order mid, pack, unit, the reverse of the expected flags below. {
        // false, true, true } therefore means no mid level, but pack and unit.
        ProductPushGroups groups;
        bool unit, pack, mid;
        const char* saleUnit; // "" when the key is absent
    };
    // The mid level depends on the pack: without the pack group neither mid nor the sale unit is
    // sent, even if mid is switched on. With the pack but no mid, the row's sale unit "mid" would
    // name a level the record lacks, so "base" is sent in its place.
    const Case cases[] = {
        { "all groups", { true, true, true }, true, true, true, "mid" },
        { "pack without mid", { false, true, true }, true, true, false, "base" },
        { "no pack, whatever mid says", { true, false, true }, true, false, false, "" },
        { "no unit", { true, true, false }, false, true, true, "mid" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Json record = productToPush(productRow(), { price("IQD", 2000) }, {}, c.groups);
        EXPECT_EQ(record.contains("unit"), c.unit);
        EXPECT_EQ(record.contains("packQty"), c.pack);
        EXPECT_EQ(record["prices"][0].contains("packSellMinor"), c.pack);
        EXPECT_EQ(record.contains("midQty"), c.mid);
        EXPECT_EQ(record["prices"][0].contains("midSellMinor"), c.mid);
        // The record is const, and operator[] on a const object needs the key to exist, so
        // contains is asked first.
        EXPECT_EQ(record.contains("defaultSaleUnit") ? record["defaultSaleUnit"].get<std::string>() : std::string(),
            c.saleUnit);
    }
}

// A companion field has three outcomes: not present leaves the stored column alone, present with
// nullopt clears it, and present with a value sets it. The checks ask present() where that
// difference matters, because silence in a record must not wipe a column.
TEST(CatalogRecords, APulledProductSetsOnlyWhatItsRecordSpeaksFor)
{
    struct Case {
        const char* name;
        // A brace list of pairs that start with a string becomes a JSON object, which is what
        // with() walks through. Lists of records are written with Json::array so that they stay
        // arrays.
        Json extra;
        std::function<void(const ProductsCompanion&)> check;
    };
    const Case cases[] = {
        { "no packQty leaves pack, mid and sale unit alone, even with midQty", { { "midQty", 2 } },
            [](const ProductsCompanion& c) {
                // packQty is the key that speaks for the whole group. The midQty of 2 in this
                // record is ignored because no packQty comes with it.
                EXPECT_FALSE(c.packQty.present());
                EXPECT_FALSE(c.midQty.present());
                EXPECT_FALSE(c.defaultSaleUnit.present());
            } },
        { "packQty 6 without midQty sets the pack and leaves the mid level",
            { { "packQty", 6 }, { "packNameKey", "box" }, { "defaultSaleUnit", "pack" } },
            [](const ProductsCompanion& c) {
                EXPECT_EQ(c.packQty.value(), 6);
                EXPECT_EQ(c.packNameKey.value(), QStringLiteral("box"));
                EXPECT_FALSE(c.midQty.present());
                EXPECT_EQ(c.defaultSaleUnit.value(), QStringLiteral("pack"));
            } },
        { "packQty 1 clears pack and mid", { { "packQty", 1 }, { "defaultSaleUnit", "pack" } },
            [](const ProductsCompanion& c) {
                // A pack of one is no pack: quantity and mid level are written as null, and the
                // record's sale unit "pack" turns into "base", as there is no pack left to sell
                // by.
                EXPECT_TRUE(c.packQty.present());
                EXPECT_EQ(c.packQty.value(), std::nullopt);
                EXPECT_TRUE(c.midQty.present());
                EXPECT_EQ(c.midQty.value(), std::nullopt);
                EXPECT_EQ(c.defaultSaleUnit.value(), QStringLiteral("base"));
            } },
        { "no stockTracked and zero stock leaves the flag", { { "stockQuantity", "0.000" } },
            [](const ProductsCompanion& c) { EXPECT_FALSE(c.stockTracked.present()); } },
        { "no stockTracked and stock on hand tracks it", { { "stockQuantity", "2.5" } },
            [](const ProductsCompanion& c) {
                // Without the flag the quantity decides: 2.5 on hand switches tracking on, while
                // the 0.000 of the case before leaves the stored flag as it is.
                EXPECT_TRUE(c.stockTracked.value());
                EXPECT_EQ(c.stockQtyMilli.value(), 2500);
            } },
        { "a blank unit falls back to unitKey", { { "unit", "  " }, { "unitKey", "kg" } },
            [](const ProductsCompanion& c) { EXPECT_EQ(c.unitKey.value(), QStringLiteral("kg")); } },
        { "the full unit wins, trimmed", { { "unit", " unit-7f " }, { "unitKey", "piece" } },
            [](const ProductsCompanion& c) { EXPECT_EQ(c.unitKey.value(), QStringLiteral("unit-7f")); } },
        { "defaults", Json::object(),
            [](const ProductsCompanion& c) {
                // In thousandths, so a record without minStockWarning gets a warning level of 5.
                EXPECT_EQ(c.minStockMilli.value(), 5000);
                EXPECT_TRUE(c.isDiscountAllowed.value());
                EXPECT_TRUE(c.isActive.value());
                // Unlike the fields around it, a missing print station gets no default, and the
                // stored one stays.
                EXPECT_FALSE(c.printStationId.present());
                EXPECT_EQ(c.syncSeq.value(), 0);
                // The name enters the search text in lower case; barcode, SKU and active
                // ingredient follow in that order when given.
                EXPECT_EQ(c.nameSearch.value(), QStringLiteral("tea"));
            } },
        { "the search text takes barcode, SKU and the active ingredient",
            { { "barcode", "77" }, { "sku", "T-1" }, { "attributes", { { "activeIngredient", "Theine" } } } },
            [](const ProductsCompanion& c) { EXPECT_EQ(c.nameSearch.value(), QStringLiteral("tea 77 t-1 theine")); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.check(productFromPull(with(productRecord(), c.extra), QStringLiteral("s1")).product);
    }
}

// Relative paths with folders are kept too, not just bare names. Empty segments, dot segments,
// backslashes, control characters, a scheme or a leading slash rule a path out. The image is then
// null and no error is raised, so the rest of the product still comes through.
TEST(CatalogRecords, OnlyAPlainFileNameIsKeptAsAPulledImage)
{
    struct Case {
        const char* name;
        Json value;
        std::optional<QString> stored;
    };
    const Case cases[] = {
        { "a file name", "tea.jpg", QStringLiteral("tea.jpg") },
        { "null", nullptr, std::nullopt },
        { "a server path with folders", "o1/s1/products/tea.jpg", QStringLiteral("o1/s1/products/tea.jpg") },
        { "a picture made on this device", "local/0123456789abcdef0123456789abcdef.jpg",
            QStringLiteral("local/0123456789abcdef0123456789abcdef.jpg") },
        { "empty", "", std::nullopt },
        { "a doubled slash", "o1//tea.jpg", std::nullopt },
        { "a trailing slash", "o1/products/", std::nullopt },
        { "a dot segment", "o1/./tea.jpg", std::nullopt },
        { "a control character", "o1/te\na.jpg", std::nullopt },
        { "a scheme", "file:///etc/passwd", std::nullopt },
        { "climbing out", "../../db/tarlex.sqlite", std::nullopt },
        { "a backslash path", "..\\tarlex.sqlite", std::nullopt },
        { "dots alone", "..", std::nullopt },
        { "absolute", "/etc/passwd", std::nullopt },
        { "a drive path", "C:\\Windows\\x.png", std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(productFromPull(with(productRecord(), { { "imagePath", c.value } }), QStringLiteral("s1"))
                      .product.imagePath.value(),
            c.stored);
    }
}

TEST(CatalogRecords, PricesBarcodesAndLotsOfAPulledProduct)
{
    // The second entry in prices is the bare number 7, which is skipped instead of failing the
    // product. The barcode comes as a number and is turned into text.
    const PulledProduct p
        = productFromPull(with(productRecord(),
                              { { "prices",
                                    Json::array({ { { "currencyCode", "IQD" }, { "sellMinor", nullptr },
                                                      { "packSellMinor", 0 }, { "midSellMinor", 0 } },
                                        7 }) },
                                  { "barcodes", Json::array({ { { "barcode", 555 } } }) },
                                  { "lots",
                                      Json::array({ { { "id", "l1" }, { "qtyRemaining", "4" },
                                          { "receivedAt", "2024-03-01T08:00:00.000Z" } } }) } }),
            QStringLiteral("s1"));
    ASSERT_EQ(p.prices.size(), 1u);
    // The three price levels treat their input differently: a null sell price is read as 0, a pack
    // price of 0 stays 0, and a mid price of 0 becomes null.
    EXPECT_EQ(p.prices[0].sellMinor.value(), 0);
    EXPECT_EQ(p.prices[0].packSellMinor.value(), 0);
    EXPECT_EQ(p.prices[0].midSellMinor.value(), std::nullopt);
    // The price in the record has no time of its own and takes the product's. The lot below does
    // not: its missing updatedAt stays null.
    EXPECT_EQ(p.prices[0].updatedAt.value(), p.product.updatedAt.value());
    ASSERT_EQ(p.barcodes.size(), 1u);
    EXPECT_EQ(p.barcodes[0].barcode.value(), QStringLiteral("555"));
    EXPECT_EQ(p.barcodes[0].packSizeMilli.value(), 1000);
    ASSERT_TRUE(p.lots);
    EXPECT_EQ(p.lots->at(0).qtyRemainingMilli.value(), 4000);
    EXPECT_EQ(p.lots->at(0).updatedAt.value(), std::nullopt);
    // No lots key gives no list at all, which is not the same as an empty list: the first leaves
    // stored lots alone, the second removes those that aren't waiting to be pushed.
    EXPECT_FALSE(productFromPull(productRecord(), QStringLiteral("s1")).lots);

    struct Failure {
        const char* name;
        Json extra;
        const char* message;
    };
    // The messages are compared as whole strings, so a reworded text breaks these cases. For times
    // and quantities the offending value is appended: an empty receivedAt leaves nothing after the
    // colon, a null createdAt shows as null, and 1,5 fails because the comma is not read as a
    // decimal separator.
    const Failure failures[] = {
        { "price without currency", { { "prices", Json::array({ { { "sellMinor", 1 } } }) } },
            "Feld currencyCode fehlt" },
        { "barcode without text", { { "barcodes", Json::array({ { { "packSize", 1 } } }) } }, "Feld barcode fehlt" },
        { "lot without id", { { "lots", Json::array({ { { "receivedAt", "2024-03-01" } } }) } }, "Feld id fehlt" },
        { "lot without receipt", { { "lots", Json::array({ { { "id", "l1" }, { "receivedAt", "" } } }) } },
            "Zeitpunkt fehlt: " },
        { "no created time", { { "createdAt", nullptr } }, "Zeitpunkt fehlt: null" },
        { "unreadable quantity", { { "stockQuantity", "1,5" } }, "Keine Menge: 1,5" },
    };
    for (const Failure& f : failures) {
        SCOPED_TRACE(f.name);
        EXPECT_EQ(failureOf([&] { productFromPull(with(productRecord(), f.extra), QStringLiteral("s1")); }),
            QString::fromUtf8(f.message));
    }
}

TEST(CatalogRecords, UnitsBrandsCategoriesLotsAndMovements)
{
    StoreUnitRow unit;
    unit.id = QStringLiteral("u1");
    unit.builtinKey = QStringLiteral("kg");
    unit.name = QStringLiteral("Kilo");
    unit.allowsDecimal = true;
    unit.isActive = true;
    unit.createdAt = stampAt();
    unit.updatedAt = stampAt();
    // A unit with a builtinKey is sent with a null name and allowsDecimal false, although the row
    // says Kilo and true. Once the key is reset, the row's own values go out.
    EXPECT_EQ(storeUnitToPush(unit).dump(),
        R"({"id":"u1","builtinKey":"kg","name":null,"allowsDecimal":false,"isActive":true,)"
        R"("createdAt":"2024-03-01T09:30:00.000Z","updatedAt":"2024-03-01T09:30:00.000Z"})");
    unit.builtinKey.reset();
    EXPECT_EQ(storeUnitToPush(unit)["name"], "Kilo");
    EXPECT_EQ(storeUnitToPush(unit)["allowsDecimal"], true);

    const CategoriesCompanion category
        = categoryFromPull(Json { { "id", "c1" }, { "createdAt", "2024-03-01T09:30:00.000Z" },
                               { "updatedAt", "2024-03-01T09:30:00.000Z" } },
            QStringLiteral("s1"));
    EXPECT_EQ(category.colorCode.value(), QStringLiteral("#3B82F6"));
    EXPECT_EQ(category.sortOrder.value(), 100);
    EXPECT_FALSE(category.printStationId.present());
    EXPECT_EQ(category.storeId.value(), QStringLiteral("s1"));
    // createdAt is given and updatedAt is not, so the null in the message is the missing
    // updatedAt, reported just like an explicit null.
    EXPECT_EQ(failureOf([] {
        brandFromPull(Json { { "id", "b1" }, { "createdAt", "2024-03-01" } }, "s1");
    }),
        QStringLiteral("Zeitpunkt fehlt: null"));

    StockLotRow lot;
    lot.id = QStringLiteral("l1");
    lot.productId = QStringLiteral("p1");
    lot.receivedAt = stampAt();
    // The row has no updatedAt, so receivedAt is sent in its place. The expected record has no key
    // for the remaining quantity or the cost.
    EXPECT_EQ(stockLotToPush(lot).dump(),
        R"({"id":"l1","productId":"p1","lotNumber":null,"expiryDate":null,"currencyCode":null,)"
        R"("receivedAt":"2024-03-01T09:30:00.000Z","updatedAt":"2024-03-01T09:30:00.000Z","deletedAt":null})");

    StockMovementRow move;
    move.id = QStringLiteral("m1");
    move.productId = QStringLiteral("p1");
    move.typeKey = QStringLiteral("WASTE");
    move.qtyDeltaMilli = -250;
    move.pushState = 1;
    move.createdAt = stampAt();
    // The sign survives although the whole part is zero: -250 thousandths become -0.250. pushState
    // is set on the row but has no place in the record.
    EXPECT_EQ(stockMovementToPush(move).dump(),
        R"({"id":"m1","productId":"p1","lotId":null,"typeKey":"WASTE","qtyDelta":"-0.250","unitCostMinor":null,)"
        R"("currencyCode":null,"refType":null,"refId":null,"userId":null,"note":null,)"
        R"("createdAt":"2024-03-01T09:30:00.000Z"})");
}

// Builds a local product p1 with its price, barcode, lots and movements, and applies pulled
// records to it. Tests that loop over cases share one database and must empty the tables they use
// before each case.
class ProductPull : public TableTest {
protected:
    // The base set-up has to run first, because app() is handed to the outbox.
    void SetUp() override
    {
        TableTest::SetUp();
        outbox = std::make_unique<OutboxDao>(app(), actor, clock);
        actor.set(QStringLiteral("m1"));
    }
    // Inserts p1 with values the pulled records don't use, such as the name Local tea, stock 9000,
    // price 100 and barcode old, so a test can tell which side a column came from. updatedOffset
    // is in milliseconds from the fixture's base time.
    void localProduct(int64_t updatedOffset, std::optional<int64_t> packQty = std::nullopt)
    {
        ProductsCompanion c
            = ProductsCompanion::insert(QStringLiteral("p1"), QStringLiteral("s1"), at(), at(updatedOffset));
        c.nameI18n = I18nMap { { QStringLiteral("en"), QStringLiteral("Local tea") } };
        c.packQty = packQty;
        c.stockQtyMilli = 9000;
        insert(db(), app().products(), c);
        ProductPricesCompanion p = ProductPricesCompanion::insert(QStringLiteral("p1"), QStringLiteral("IQD"), at());
        p.sellMinor = 100;
        insert(db(), app().productPrices(), p);
        insert(db(), app().productBarcodes(),
            ProductBarcodesCompanion::insert(QStringLiteral("p1"), QStringLiteral("old")));
    }
    // The lot number "local" marks rows that were here before the pull.
    void lot(const char* id, int64_t remaining)
    {
        StockLotsCompanion c = StockLotsCompanion::insert(QString::fromLatin1(id), QStringLiteral("p1"), at());
        c.qtyRemainingMilli = remaining;
        c.lotNumber = std::optional<QString>(QStringLiteral("local"));
        insert(db(), app().stockLots(), c);
    }
    void movement(const char* id, const char* type, int64_t state)
    {
        StockMovementsCompanion c = StockMovementsCompanion::insert(QString::fromLatin1(id), QStringLiteral("s1"),
            QStringLiteral("p1"), QString::fromLatin1(type), -1000, at());
        c.pushState = state;
        insert(db(), app().stockMovements(), c);
    }
    void setKv(const char* key)
    {
        insert(db(), app().kvEntries(), KvEntriesCompanion::insert(QString::fromLatin1(key), QStringLiteral("1")));
    }
    // Goes the whole way from JSON to tables. The mapping finishes before applyPulledProduct is
    // entered, so a record that the mapping rejects changes nothing in the database.
    void pull(const Json& extra) { applyPulledProduct(app(), productFromPull(with(productRecord(), extra), "s1")); }
    ProductRow product() { return selectRows(db(), app().products()).at(0); }
    // Joins the first column of the result rows with commas. A value that is neither text nor an
    // integer reads as null, and an empty result gives an empty string. A query that can return
    // several rows needs ORDER BY, or the text depends on the row order.
    QString column(const QString& sql)
    {
        QStringList values;
        for (const ResultRow& row : db().select(sql)) {
            const SqlValue& v = row.values().at(0);
            values << (std::holds_alternative<QString>(v) ? std::get<QString>(v)
                    : std::holds_alternative<int64_t>(v)  ? QString::number(std::get<int64_t>(v))
                                                          : QStringLiteral("null"));
        }
        return values.join(QLatin1Char(','));
    }

    // Declared before outbox, which is built from them, so that actor and clock are destroyed
    // after it.
    SessionActor actor;
    FakeClock clock { at() };
    std::unique_ptr<OutboxDao> outbox;
};

TEST_F(ProductPull, AWinningPullReplacesPricesAndBarcodes)
{
    // One minute before the base time is older than the record's 10:00, so the pull wins and the
    // local IQD price and the barcode "old" have to go.
    localProduct(-60000);
    pull({ { "prices", Json::array({ { { "currencyCode", "USD" }, { "sellMinor", 2 } } }) },
        { "barcodes",
            Json::array({ { { "barcode", "X" }, { "packSize", "1" } }, { { "barcode", "X" }, { "packSize", "6" } } }) },
        { "stockQuantity", "3" } });
    EXPECT_EQ(product().nameI18n, (I18nMap { { QStringLiteral("en"), QStringLiteral("Tea") } }));
    EXPECT_EQ(product().stockQtyMilli, 3000);
    EXPECT_EQ(column(QStringLiteral("SELECT currency_code FROM product_prices")), QStringLiteral("USD"));
    // X is listed twice, with pack sizes 1 and 6; the later entry wins, which gives 6000.
    EXPECT_EQ(column(QStringLiteral("SELECT barcode || ':' || pack_size_milli FROM product_barcodes")),
        QStringLiteral("X:6000"));
    // A currency listed twice is a broken record, not something to merge.
    EXPECT_ANY_THROW(pull({ { "prices",
        Json::array({ { { "currencyCode", "USD" }, { "sellMinor", 2 } }, { { "currencyCode", "USD" } } }) } }));
}

TEST_F(ProductPull, AWinningLocalEditKeepsItsColumnsButTakesTheServersStock)
{
    struct Case {
        const char* name;
        // Puts sync.packUnknown into kv. With it, a newer local row that has no pack still takes
        // pack quantity and pack price from the server; without it both stay null.
        bool packMarker;
        const char* packQty; // stored pack quantity after the pull
        const char* packPrice;
    };
    const Case cases[] = {
        { "without the marker only stock, tracking and sequence move", false, "null", "null" },
        { "with the pack marker the server's pack reaches a row without one", true, "6", "5000" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one database, so what the previous one left must go, the kv marker
        // included. Prices and barcodes are deleted before the product they belong to.
        for (const char* table : { "product_prices", "product_barcodes", "products", "outbox", "kv" })
            db().execute(QStringLiteral("DELETE FROM ") + QLatin1String(table));
        // One hour after the base time is 10:30 against the record's 10:00, so the local side
        // wins.
        localProduct(3'600'000);
        outbox->markDirty(QStringLiteral("products"), QStringLiteral("p1"));
        if (c.packMarker)
            setKv("sync.packUnknown");
        pull({ { "stockQuantity", "4" }, { "stockTracked", true }, { "syncSeq", 17 }, { "packQty", 6 },
            { "packNameKey", "box" }, { "defaultSaleUnit", "pack" },
            { "prices",
                Json::array({ { { "currencyCode", "IQD" }, { "sellMinor", 1 }, { "packSellMinor", 5000 } } }) } });
        const ProductRow p = product();
        EXPECT_EQ(p.nameI18n, (I18nMap { { QStringLiteral("en"), QStringLiteral("Local tea") } }));
        EXPECT_EQ(p.stockQtyMilli, 4000);
        EXPECT_TRUE(p.stockTracked);
        EXPECT_EQ(p.syncSeq, 17);
        EXPECT_EQ(column(QStringLiteral("SELECT pack_qty FROM products")), QString::fromLatin1(c.packQty));
        EXPECT_EQ(
            column(QStringLiteral("SELECT pack_sell_minor FROM product_prices")), QString::fromLatin1(c.packPrice));
        // The marker opens the price row for the pack price only; the record's sell price of 1 is
        // not taken.
        EXPECT_EQ(column(QStringLiteral("SELECT sell_minor FROM product_prices")), QStringLiteral("100"));
        EXPECT_EQ(column(QStringLiteral("SELECT barcode FROM product_barcodes")), QStringLiteral("old"));
        // The queue entry has to outlive the pull, or the local name would not be pushed any more.
        EXPECT_TRUE(outboxEntry(app(), QStringLiteral("products"), QStringLiteral("p1")).has_value());
    }
}

TEST_F(ProductPull, PulledLotsReplaceTheLocalOnesExceptThoseWaitingToBePushed)
{
    // The product itself is older than the record, so what keeps a lot alive here is its own
    // outbox entry and not the product's time.
    localProduct(-60000);
    lot("gone", 1000);
    lot("waiting", 2000);
    lot("waitingUnlisted", 3000);
    outbox->markDirty(QStringLiteral("stockLots"), QStringLiteral("waiting"));
    outbox->markDirty(QStringLiteral("stockLots"), QStringLiteral("waitingUnlisted"));

    pull(Json::object()); // no lot list: every lot stays
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM stock_lots")), 3);

    const Json lots = Json::array({ { { "id", "waiting" }, { "qtyRemaining", "7" }, { "lotNumber", "server" },
                                        { "receivedAt", "2024-03-01T08:00:00.000Z" } },
        { { "id", "new" }, { "qtyRemaining", "1.5" }, { "receivedAt", "2024-03-01T08:00:00.000Z" } } });
    pull({ { "lots", lots } });
    // "gone" is deleted and "new" is inserted. The queued lot "waiting" takes the server's 7000
    // but keeps its own lot number. "waitingUnlisted" is missing from the list, yet it stays with
    // quantity 0 because its change still has to be pushed.
    EXPECT_EQ(column(QStringLiteral("SELECT id || ':' || qty_remaining_milli || ':' || IFNULL(lot_number, '-') "
                                    "FROM stock_lots ORDER BY id")),
        QStringLiteral("new:1500:-,waiting:7000:local,waitingUnlisted:0:local"));

    // An empty list says that no lots are left: "new" goes, and the two queued lots stay at 0.
    pull({ { "lots", Json::array() } });
    EXPECT_EQ(column(QStringLiteral("SELECT id || ':' || qty_remaining_milli FROM stock_lots ORDER BY id")),
        QStringLiteral("waiting:0,waitingUnlisted:0"));
}

TEST_F(ProductPull, CountedMovementsGoAndOtherMovementsMakeTheProductTracked)
{
    struct Case {
        const char* name;
        const char* type;
        bool tracked;
    };
    for (const Case& c : { Case { "a sale does not track", "SALE", false },
             Case { "a return does not", "RETURN", false }, Case { "a purchase does", "PURCHASE", true } }) {
        SCOPED_TRACE(c.name);
        for (const char* table : { "stock_movements", "product_prices", "product_barcodes", "products" })
            db().execute(QStringLiteral("DELETE FROM ") + QLatin1String(table));
        localProduct(-60000);
        // The three rows differ only in id and pushState. The pull deletes the one with state 2
        // and keeps those with 0 and 1.
        movement("new", c.type, 0);
        movement("accepted", c.type, 1);
        movement("counted", c.type, 2);
        pull({ { "stockTracked", false } });
        // The record says false in all three cases. A purchase overrides that, while sales and
        // returns let it stand.
        EXPECT_EQ(product().stockTracked, c.tracked);
        EXPECT_EQ(column(QStringLiteral("SELECT id FROM stock_movements ORDER BY id")), QStringLiteral("accepted,new"));
    }
}

} // namespace

} // namespace catalog_records_test
