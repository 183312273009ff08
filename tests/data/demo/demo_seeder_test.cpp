#include "demo_fixture.h"

#include "core/errors.h"
#include "core/profiles/business_profiles.h"
#include "data/db/table_rules/customer_balance.h"
#include "data/demo/demo_assets.h"
#include "data/demo/demo_members.h"

#include <QRegularExpression>

namespace tarlex::testing {
namespace demo_seeder_test {
namespace {

// A small catalog whose every entry shows one rule of the seeding.
const char* kRulesCatalog = R"({
  "version": 2, "businessTypeKey": "SUPERMARKET",
  "store": {"name": {"en": "Rules Shop", "ar": "متجر"}},
  "categories": [{"key": "a", "en": "A"}, {"key": "b", "en": "B", "color": "#112233"}],
  "products": [
    {"cat": "a", "n": {"en": "Counted"}, "barcode": "100", "cost": 500, "sell": 1000, "stock": 10},
    {"cat": "b", "n": {"en": "Uncounted"}, "cost": 200, "sell": 250, "unit": "furlong"},
    {"cat": "zzz", "n": {"en": "Mid only"}, "cost": 1, "sell": 2, "stock": 1, "midQty": 2, "midNameKey": "box",
     "midSellMinor": 3, "defaultSaleUnit": "mid"},
    {"cat": "a", "n": {"en": "Crate"}, "cost": 100, "sell": 150, "stock": 100, "packQty": 12,
     "packNameKey": "carton", "packSellMinor": 1700, "packBarcode": "P12", "midQty": 6, "midNameKey": "packet",
     "midSellMinor": 880, "defaultSaleUnit": "mid"},
    {"cat": "a", "n": {"en": "Loose"}, "cost": 100, "sell": 150, "unit": "kg", "stock": 5, "packQty": 12,
     "packBarcode": "LOOSE", "defaultSaleUnit": "pack",
     "attributes": {"activeIngredient": "Ibuprofen", "colour": "red"}}
  ],
  "customers": [
    ["C1", "0750", "Street", 1000, 100, {"ar": "س١", "en": "Cee One"}, {"en": "Street EN"}],
    ["C2", "", "", 0, 0],
    ["C3", "", "", 0, 300],
    ["C4", "", "", 0, 400],
    ["C5", "", "Plain", 0, 0, {}, {"en": "Ignored? no"}],
    ["C6", "", "", 0, 600],
    ["C7", "", "", 0, 0],
    ["C8", "", "", 0, 800]
  ],
  "employees": [["E1", "", "manager", 900], ["E2", "0770", "pilot", 800, {"en": "Ee Two"}]]
})";

class DemoSeederTest : public DemoSeedTest { };

TEST_F(DemoSeederTest, SeedsACompleteShopOnAnEmptyDatabase)
{
    const DemoSeedResult result
        = seed(QStringLiteral("SUPERMARKET"), loadDemoCatalogAsset(), std::nullopt, QStringLiteral("en"), realHasher());
    EXPECT_TRUE(result.seeded);
    EXPECT_EQ(textOf(QStringLiteral("SELECT id FROM stores")), result.storeId);

    for (const char* table : { "stores", "currencies", "store_currencies", "exchange_rates", "members", "terminals",
             "categories", "products", "product_prices", "product_barcodes", "customer_statuses", "customers",
             "customer_ledger_entries", "cashier_shifts", "shift_cash_counts", "orders", "order_items",
             "order_payments", "stock_movements", "employees", "kv" }) {
        SCOPED_TRACE(table);
        EXPECT_GT(count(QLatin1String(table)), 0);
    }
    EXPECT_EQ(count(QStringLiteral("outbox")), 0);
    EXPECT_EQ(count(QStringLiteral("service_areas")), 0) << "a supermarket has no floor plan";
    EXPECT_EQ(count(QStringLiteral("restaurant_tables")), 0);

    EXPECT_EQ(count(QStringLiteral("exchange_rates"),
                  QStringLiteral("base_code = 'USD' AND quote_code = 'IQD' AND rate_micros = 1530000000 AND "
                                 "effective_to IS NULL")),
        1);
    EXPECT_EQ(
        integerOf(QStringLiteral("SELECT effective_from FROM exchange_rates")), now().addDays(-30).toMSecsSinceEpoch());

    // Each demo member signs in with the PIN the lock screen shows.
    const std::vector<DemoMember>& members = demoMembers();
    ASSERT_EQ(members.size(), 3u);
    for (const DemoMember& member : members) {
        SCOPED_TRACE(member.roleKey.toStdString());
        const auto rows = db().select(
            QStringLiteral("SELECT name, pin_hash, locale FROM members WHERE role_key = ?"), { member.roleKey });
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(std::get<QString>(rows[0].values()[0]), demoPick(member.names, QStringLiteral("en")));
        EXPECT_TRUE(PinHash::verify(member.pin, std::get<QString>(rows[0].values()[1])));
        EXPECT_FALSE(PinHash::verify(QStringLiteral("0000"), std::get<QString>(rows[0].values()[1])));
        EXPECT_EQ(std::get<QString>(rows[0].values()[2]), QStringLiteral("en"));
    }

    const auto store = db().select(
        QStringLiteral("SELECT name, business_type_key, phone, credit_sales_enabled, tax_inclusive, shifts_enabled, "
                       "primary_currency_code, cash_rounding_step, invoice_prefix FROM stores"));
    const std::vector<SqlValue>& s = store.at(0).values();
    EXPECT_EQ(std::get<QString>(s[0]), QStringLiteral("Aso Supermarket"));
    EXPECT_EQ(std::get<QString>(s[1]), QStringLiteral("SUPERMARKET"));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\+964\\d{10}$")).match(std::get<QString>(s[2])).hasMatch());
    EXPECT_EQ(std::get<int64_t>(s[3]), 1);
    EXPECT_EQ(std::get<int64_t>(s[4]), 1);
    EXPECT_EQ(std::get<int64_t>(s[5]), 0);
    EXPECT_EQ(std::get<QString>(s[6]), QStringLiteral("IQD"));
    EXPECT_EQ(std::get<int64_t>(s[7]), 250);
    EXPECT_EQ(std::get<QString>(s[8]), QStringLiteral("INV"));
    EXPECT_EQ(textOf(QStringLiteral("SELECT name FROM terminals")), QStringLiteral("Till 1"));
    EXPECT_EQ(count(QStringLiteral("store_currencies"),
                  QStringLiteral("currency_code = 'IQD' AND is_primary = 1 "
                                 "AND display_order = 1")),
        1);
    EXPECT_EQ(count(QStringLiteral("currencies"), QStringLiteral("code = 'USD' AND minor_units = 2")), 1);

    const auto kv = [&](const char* key) {
        return textOf(QStringLiteral("SELECT value FROM kv WHERE key = ?"), { QString::fromLatin1(key) });
    };
    EXPECT_EQ(kv("storeId"), result.storeId);
    EXPECT_EQ(kv("demoSeeded"), result.storeId);
    EXPECT_EQ(kv("terminalId"), textOf(QStringLiteral("SELECT id FROM terminals")));
    EXPECT_EQ(kv("deviceCode"), QStringLiteral("D1"));
    EXPECT_EQ(kv("deviceProfile"), QStringLiteral("owner"));
    EXPECT_EQ(kv("invoiceSeq"), QString::number(count(QStringLiteral("orders"))));
    EXPECT_EQ(count(QStringLiteral("kv"), QStringLiteral("key = 'appMode'")), 0) << "the demo start writes it";
    EXPECT_EQ(count(QStringLiteral("orders"), QStringLiteral("invoice_number NOT LIKE 'INV-D1-______'")), 0);

    // A second seeding finds the store and leaves everything as it is, without reading a catalog.
    const int64_t before = allRows();
    const DemoSeedResult again = seed(QStringLiteral("PHARMACY"), QStringLiteral("not a catalog"));
    EXPECT_EQ(again, (DemoSeedResult { result.storeId, false }));
    EXPECT_EQ(allRows(), before);
}

TEST_F(DemoSeederTest, AFailureBeforeOrInsideTheWriteLeavesTheDatabaseEmpty)
{
    db().execute(QStringLiteral("INSERT INTO kv (key, value) VALUES ('locale', 'de')"));
    struct Case {
        const char* name;
        QString catalog;
        DemoPinHasher hasher;
    };
    const Case cases[] = {
        { "broken base catalog", QStringLiteral("{\"products\": 5}"), quickHasher() },
        { "base catalog that is no JSON", QStringLiteral("{"), quickHasher() },
        { "hasher without a hash", loadDemoCatalogAsset(),
            [](const QString&, std::function<void(std::optional<QString>)> done) { done(std::nullopt); } },
        { "hasher that throws on the second PIN", loadDemoCatalogAsset(),
            [](const QString& pin, std::function<void(std::optional<QString>)> done) {
                if (pin == demoMembers().at(1).pin)
                    throw StateError(QStringLiteral("kaputt"));
                done(pin);
            } },
        // The amounts overflow while the history is made, inside the transaction.
        { "amounts beyond int64",
            QStringLiteral(R"({"version": 2, "products": [{"cost": 1, "sell": 9000000000000000000, "stock": 1}]})"),
            quickHasher() },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_ANY_THROW(seed(QStringLiteral("SUPERMARKET"), c.catalog, std::nullopt, std::nullopt, c.hasher));
        EXPECT_EQ(allRows(), 1) << "only the stored language is left";
    }
}

TEST_F(DemoSeederTest, ChoosesTheTradesOwnCatalogOnlyWhenItIsUsable)
{
    const QString base = QStringLiteral(R"({"version": 2, "products": [{"cost": 1, "sell": 2}]})");
    const QString pharmacy = QStringLiteral(
        R"({"version": 2, "businessTypeKey": "PHARMACY", "products": [{"cost": 1, "sell": 2}, {"cost": 3, "sell": 4}]})");
    struct Case {
        const char* name;
        const char* type;
        QString baseCatalog;
        std::function<std::optional<QString>()> typeCatalog;
        std::optional<QString> expectedType;
        bool loads;
    };
    const auto gives = [](QString text) { return [text] { return std::optional<QString>(text); }; };
    const Case cases[] = {
        { "own catalog", "PHARMACY", base, gives(pharmacy), QStringLiteral("PHARMACY"), true },
        { "own catalog without products", "PHARMACY", base,
            gives(QStringLiteral(R"({"businessTypeKey": "PHARMACY", "products": []})")), std::nullopt, true },
        { "catalog of another trade", "PHARMACY", base,
            gives(QString(pharmacy).replace(QStringLiteral("PHARMACY"), QStringLiteral("RETAIL"))), std::nullopt,
            true },
        { "catalog without trade", "PHARMACY", base,
            gives(QStringLiteral(R"({"version": 2, "products": [{"cost": 1, "sell": 2}]})")), std::nullopt, true },
        { "no catalog for the trade", "CAFE", base, [] { return std::optional<QString>(); }, std::nullopt, true },
        { "broken catalog", "CAFE", base, gives(QStringLiteral("{")), std::nullopt, true },
        { "loader that fails", "CAFE", base,
            []() -> std::optional<QString> { throw StateError(QStringLiteral("weg")); }, std::nullopt, true },
        { "supermarket never loads", "SUPERMARKET", base, gives(pharmacy), std::nullopt, false },
        { "unknown trade never loads", "CASINO", base, gives(pharmacy), std::nullopt, false },
        { "lower-case key is unknown", "pharmacy", base, gives(pharmacy), std::nullopt, false },
        { "base catalog made for the trade", "CAFE", QStringLiteral(R"({"businessTypeKey": "CAFE", "products": []})"),
            gives(pharmacy), QStringLiteral("CAFE"), false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int loads = 0;
        const DemoCatalog catalog = chooseDemoCatalog(QLatin1String(c.type), c.baseCatalog, [&](const QString& key) {
            ++loads;
            EXPECT_EQ(key, QLatin1String(c.type));
            return c.typeCatalog();
        });
        EXPECT_EQ(catalog.businessTypeKey, c.expectedType);
        EXPECT_EQ(loads, c.loads ? 1 : 0);
    }
    EXPECT_THROW(chooseDemoCatalog(QStringLiteral("PHARMACY"), QStringLiteral("[]"), {}), FormatException);
}

TEST_F(DemoSeederTest, SeedsEveryTradeFromItsOwnCatalogWhereItHasOne)
{
    const QString base = loadDemoCatalogAsset();
    for (const BusinessProfile& profile : profileList()) {
        SCOPED_TRACE(profile.key.toStdString());
        reopen();
        const DemoSeedResult result = seed(profile.key, base, std::nullopt, QStringLiteral("kmr"));
        EXPECT_TRUE(result.seeded);
        const std::optional<QString> own = loadDemoTypeCatalogAsset(profile.key);
        EXPECT_EQ(own.has_value(), profile.key != u"SUPERMARKET");
        const DemoCatalog catalog = DemoCatalog::parse(own.value_or(base));
        EXPECT_EQ(textOf(QStringLiteral("SELECT business_type_key FROM stores")), profile.key);
        EXPECT_EQ(
            textOf(QStringLiteral("SELECT name FROM stores")), demoPick(catalog.storeNames, QStringLiteral("kmr")));
        EXPECT_EQ(count(QStringLiteral("products")), int64_t(catalog.products.size()));
        EXPECT_EQ(count(QStringLiteral("customers")), int64_t(catalog.customers.size()));
        EXPECT_EQ(count(QStringLiteral("employees")), int64_t(catalog.employees.size()));
        EXPECT_EQ(count(QStringLiteral("restaurant_tables")), profile.modules.tables ? 6 : 0);
        EXPECT_EQ(count(QStringLiteral("cashier_shifts")), 14);
        EXPECT_EQ(count(QStringLiteral("products"), QStringLiteral("category_id IS NULL")), 0);
    }
}

TEST_F(DemoSeederTest, WritesTheLanguageThatIsAskedOrStored)
{
    struct Case {
        const char* name;
        std::optional<QString> language;
        std::optional<QString> storedLocale;
        const char* storeName;
        const char* tillName;
        const char* statusName;
    };
    const Case cases[] = {
        { "unsupported language is Arabic", QStringLiteral("fr"), QStringLiteral("de"), "سوبرماركت آسو", "الصندوق ١",
            "جديد" },
        { "none reads the stored locale", std::nullopt, QStringLiteral("ckb"), "سوپەرمارکێتی ئاسۆ", "سندووق ١",
            nullptr },
        { "none without a stored locale is Arabic", std::nullopt, std::nullopt, "سوبرماركت آسو", "الصندوق ١", nullptr },
        { "German", QStringLiteral("de"), std::nullopt, "Supermarkt Aso", "Kasse 1", nullptr },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reopen();
        if (c.storedLocale)
            db().execute(QStringLiteral("INSERT INTO kv (key, value) VALUES ('locale', ?)"), { *c.storedLocale });
        seed(QStringLiteral("SUPERMARKET"), loadDemoCatalogAsset(), std::nullopt, c.language);
        EXPECT_EQ(textOf(QStringLiteral("SELECT name FROM stores")), QString::fromUtf8(c.storeName));
        EXPECT_EQ(textOf(QStringLiteral("SELECT name FROM terminals")), QString::fromUtf8(c.tillName));
        if (c.statusName) {
            EXPECT_EQ(textOf(QStringLiteral("SELECT name FROM customer_statuses WHERE id LIKE '%-status-new'")),
                QString::fromUtf8(c.statusName));
        }
        const QString expectedLocale = c.language == QStringLiteral("de") ? QStringLiteral("de")
            : !c.language && c.storedLocale                               ? *c.storedLocale
                                                                          : QStringLiteral("ar");
        EXPECT_EQ(count(QStringLiteral("members"), QStringLiteral("locale = ?"), { expectedLocale }), 3);
    }
}

TEST_F(DemoSeederTest, TurnsTheCatalogIntoRowsByItsRules)
{
    const DemoSeedResult result = seed(QStringLiteral("SUPERMARKET"), QString::fromUtf8(kRulesCatalog));
    const QString storeId = result.storeId;
    EXPECT_EQ(textOf(QStringLiteral("SELECT name FROM stores")), QStringLiteral("Rules Shop"));
    EXPECT_EQ(textOf(QStringLiteral("SELECT address FROM stores")), QStringLiteral("Erbil — 60m Street"));

    // Categories keep their order in steps of 10; creation is 60 days back.
    const auto categories
        = db().select(QStringLiteral("SELECT color_code, sort_order, created_at FROM categories ORDER BY sort_order"));
    ASSERT_EQ(categories.size(), 2u);
    EXPECT_EQ(std::get<QString>(categories[0].values()[0]), QStringLiteral("#3B82F6"));
    EXPECT_EQ(std::get<int64_t>(categories[1].values()[1]), 20);
    EXPECT_EQ(std::get<int64_t>(categories[0].values()[2]), now().addSecs(-5'184'000).toMSecsSinceEpoch());

    const auto product = [&](const char* name, const char* column) {
        return value(QStringLiteral("SELECT ") + QLatin1String(column)
                + QStringLiteral(" FROM products p LEFT JOIN product_prices r ON r.product_id = p.id "
                                 "WHERE json_extract(p.name_i18n, '$.en') = ?"),
            { QString::fromLatin1(name) });
    };
    const auto soldOf = [&](const char* name) {
        return integerOf(
            QStringLiteral("SELECT COALESCE(-SUM(m.qty_delta_milli), 0) FROM stock_movements m JOIN "
                           "products p ON p.id = m.product_id WHERE json_extract(p.name_i18n, '$.en') = ?"),
            { QString::fromLatin1(name) });
    };
    // The stock is the catalog's plus what the history sold, so that it reads as the count
    // before those sales.
    EXPECT_EQ(std::get<int64_t>(product("Counted", "stock_qty_milli")), 10'000 + soldOf("Counted"));
    EXPECT_EQ(std::get<int64_t>(product("Counted", "stock_tracked")), 1);
    EXPECT_EQ(std::get<int64_t>(product("Uncounted", "stock_qty_milli")), 0);
    EXPECT_EQ(std::get<int64_t>(product("Uncounted", "stock_tracked")), 0);
    EXPECT_EQ(soldOf("Uncounted"), 0);
    EXPECT_GT(count(QStringLiteral("order_items"), QStringLiteral("json_extract(product_name_i18n, '$.en') = ?"),
                  { QStringLiteral("Uncounted") }),
        0)
        << "untracked products are sold all the same";
    EXPECT_EQ(std::get<QString>(product("Uncounted", "unit_key")), QStringLiteral("piece"));
    EXPECT_TRUE(isNull(product("Mid only", "category_id")));
    EXPECT_FALSE(isNull(product("Counted", "category_id")));

    struct Levels {
        const char* name;
        const char* saleUnit;
        SqlValue packQty;
        SqlValue midQty;
        SqlValue packSell;
        SqlValue midSell;
    };
    const Levels levels[] = {
        { "Mid only", "base", {}, {}, {}, {} },
        { "Crate", "mid", int64_t(12), int64_t(6), int64_t(1700), int64_t(880) },
        { "Loose", "base", {}, {}, {}, {} },
    };
    for (const Levels& l : levels) {
        SCOPED_TRACE(l.name);
        EXPECT_EQ(std::get<QString>(product(l.name, "default_sale_unit")), QLatin1String(l.saleUnit));
        EXPECT_EQ(product(l.name, "pack_qty"), l.packQty);
        EXPECT_EQ(product(l.name, "mid_qty"), l.midQty);
        EXPECT_EQ(product(l.name, "pack_sell_minor"), l.packSell);
        EXPECT_EQ(product(l.name, "mid_sell_minor"), l.midSell);
    }
    // Only a pack level brings its barcode along; the attributes keep the pharmacy fields.
    EXPECT_EQ(count(QStringLiteral("product_barcodes")), 1);
    EXPECT_EQ(integerOf(QStringLiteral("SELECT pack_size_milli FROM product_barcodes WHERE barcode = 'P12'")), 12'000);
    EXPECT_EQ(
        std::get<QString>(product("Loose", "attributes")), QStringLiteral("{\"activeIngredient\":\"Ibuprofen\"}"));
    EXPECT_TRUE(std::get<QString>(product("Loose", "name_search")).contains(QStringLiteral("ibuprofen")));
    EXPECT_TRUE(std::get<QString>(product("Crate", "name_search")).contains(QStringLiteral("p12")));

    // Customers cycle through regular, new and vip; names and addresses follow their maps.
    const auto customers
        = db().select(QStringLiteral("SELECT name, status_id, address, credit_limit_currency, phone FROM customers "
                                     "ORDER BY created_at, rowid"));
    ASSERT_EQ(customers.size(), 8u);
    const char* cycle[] = { "regular", "new", "vip", "regular", "new", "vip", "regular", "new" };
    for (size_t i = 0; i < customers.size(); ++i)
        EXPECT_EQ(std::get<QString>(customers[i].values()[1]), storeId + "-status-" + cycle[i]) << i;
    EXPECT_EQ(std::get<QString>(customers[0].values()[0]), QStringLiteral("Cee One"));
    EXPECT_EQ(std::get<QString>(customers[0].values()[2]), QStringLiteral("Street EN"));
    EXPECT_EQ(std::get<QString>(customers[0].values()[3]), QStringLiteral("IQD"));
    EXPECT_TRUE(isNull(customers[1].values()[2]));
    EXPECT_TRUE(isNull(customers[1].values()[3]));
    EXPECT_TRUE(isNull(customers[1].values()[4]));
    EXPECT_EQ(std::get<QString>(customers[4].values()[2]), QStringLiteral("Ignored? no"));
    EXPECT_EQ(count(QStringLiteral("customer_statuses"), QStringLiteral("is_default = 1 AND id = ?"),
                  { storeId + "-status-new" }),
        1);

    // Five debtors: opening entries 8, 45, 120, 200 and 8 days old, then one payment.
    const auto opening = db().select(QStringLiteral(
        "SELECT c.name, l.amount_minor, l.created_at, l.type_key, l.note, l.method_key FROM customer_ledger_entries l "
        "JOIN customers c ON c.id = l.customer_id WHERE l.type_key IN ('OPENING', 'PAYMENT') ORDER BY l.rowid"));
    struct Entry {
        const char* customer;
        int64_t amount;
        int days;
        const char* type;
    };
    const Entry expected[]
        = { { "Cee One", 100, 8, "OPENING" }, { "C3", 300, 45, "OPENING" }, { "C4", 400, 120, "OPENING" },
              { "C6", 600, 200, "OPENING" }, { "C8", 800, 8, "OPENING" }, { "Cee One", -50'000, 3, "PAYMENT" } };
    ASSERT_EQ(opening.size(), std::size(expected));
    for (size_t i = 0; i < opening.size(); ++i) {
        SCOPED_TRACE(i);
        const std::vector<SqlValue>& row = opening[i].values();
        EXPECT_EQ(std::get<QString>(row[0]), QLatin1String(expected[i].customer));
        EXPECT_EQ(std::get<int64_t>(row[1]), expected[i].amount);
        EXPECT_EQ(std::get<int64_t>(row[2]), now().addDays(-expected[i].days).toMSecsSinceEpoch());
        EXPECT_EQ(std::get<QString>(row[3]), QLatin1String(expected[i].type));
        if (i < 5) {
            EXPECT_EQ(std::get<QString>(row[4]), QStringLiteral("Opening balance"));
        } else {
            EXPECT_EQ(std::get<QString>(row[5]), QStringLiteral("cash"));
        }
    }
    // Every customer owes what the opening entries and the debt sales left, less the payment.
    for (const ResultRow& row : db().select(QStringLiteral("SELECT id, name FROM customers"))) {
        const QString id = std::get<QString>(row.values()[0]);
        SCOPED_TRACE(std::get<QString>(row.values()[1]).toStdString());
        const int64_t owed = integerOf(QStringLiteral("SELECT COALESCE(SUM(total_minor), 0) FROM orders WHERE "
                                                      "customer_id = ? AND payment_status_key = 'debt'"),
                                 { id })
            + integerOf(QStringLiteral("SELECT COALESCE(SUM(amount_minor), 0) FROM customer_ledger_entries WHERE "
                                       "customer_id = ? AND type_key IN ('OPENING', 'PAYMENT')"),
                { id });
        const auto balances = customerBalances(db(), id);
        EXPECT_EQ(owed == 0 ? int64_t(0) : balances.at(0).second, owed);
        EXPECT_LE(balances.size(), 1u);
    }
    // Debt sales charge only debtors.
    EXPECT_EQ(count(QStringLiteral("customer_ledger_entries"),
                  QStringLiteral("type_key = 'CHARGE' AND customer_id NOT IN (SELECT customer_id FROM "
                                 "customer_ledger_entries WHERE type_key = 'OPENING')")),
        0);

    const auto employees
        = db().select(QStringLiteral("SELECT name, job_title, hire_date, salary_currency, phone FROM employees "
                                     "ORDER BY rowid"));
    ASSERT_EQ(employees.size(), 2u);
    EXPECT_EQ(std::get<QString>(employees[0].values()[1]), QStringLiteral("manager"));
    EXPECT_TRUE(isNull(employees[0].values()[4]));
    EXPECT_EQ(std::get<QString>(employees[1].values()[0]), QStringLiteral("Ee Two"));
    EXPECT_EQ(std::get<QString>(employees[1].values()[1]), QStringLiteral("cashier"));
    EXPECT_EQ(std::get<QString>(employees[1].values()[2]), QStringLiteral("2025-03-01"));
    EXPECT_EQ(std::get<QString>(employees[1].values()[3]), QStringLiteral("IQD"));
}

TEST_F(DemoSeederTest, GivesTradesWithTablesAFloorPlan)
{
    seed(QStringLiteral("RESTAURANT"), QString::fromUtf8(kRulesCatalog).replace("SUPERMARKET", "RESTAURANT"));
    EXPECT_EQ(textOf(QStringLiteral("SELECT business_type_key FROM stores")), QStringLiteral("RESTAURANT"));
    EXPECT_EQ(
        textOf(QStringLiteral("SELECT json_extract(name_i18n, '$.en') FROM service_areas")), QStringLiteral("Hall"));
    const auto tables
        = db().select(QStringLiteral("SELECT name, seats, shape_key, w FROM restaurant_tables ORDER BY rowid"));
    ASSERT_EQ(tables.size(), 6u);
    for (size_t n = 0; n < tables.size(); ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(std::get<QString>(tables[n].values()[0]), QString::number(n + 1));
        EXPECT_EQ(std::get<int64_t>(tables[n].values()[1]), n % 2 == 0 ? 4 : 2);
        EXPECT_EQ(std::get<QString>(tables[n].values()[2]), n == 5 ? QStringLiteral("circle") : QStringLiteral("rect"));
        EXPECT_GE(std::get<int64_t>(tables[n].values()[3]), 120);
    }
    EXPECT_EQ(count(QStringLiteral("area_fixtures"),
                  QStringLiteral("kind_key = 'bar' AND x = 640 AND y = 880 AND "
                                 "w = 300 AND h = 60")),
        1);

    // A café without a usable catalog of its own becomes the base catalog's supermarket, without tables.
    reopen();
    seed(QStringLiteral("CAFE"), QString::fromUtf8(kRulesCatalog));
    EXPECT_EQ(textOf(QStringLiteral("SELECT business_type_key FROM stores")), QStringLiteral("SUPERMARKET"));
    EXPECT_EQ(count(QStringLiteral("service_areas")), 0);
}

TEST_F(DemoSeederTest, KeepsTheDevicesOwnCodeAndProfile)
{
    db().execute(QStringLiteral("INSERT INTO kv (key, value) VALUES ('deviceCode', 'K7'), ('deviceProfile', "
                                "'terminal')"));
    seed(QStringLiteral("SUPERMARKET"), QString::fromUtf8(kRulesCatalog));
    EXPECT_EQ(textOf(QStringLiteral("SELECT value FROM kv WHERE key = 'deviceCode'")), QStringLiteral("K7"));
    EXPECT_EQ(textOf(QStringLiteral("SELECT value FROM kv WHERE key = 'deviceProfile'")), QStringLiteral("terminal"));
    EXPECT_GT(count(QStringLiteral("orders")), 0);
    EXPECT_EQ(count(QStringLiteral("orders"), QStringLiteral("invoice_number NOT LIKE 'INV-K7-______'")), 0);
    EXPECT_EQ(textOf(QStringLiteral("SELECT MIN(invoice_number) FROM orders")), QStringLiteral("INV-K7-000001"));
}

} // namespace
} // namespace demo_seeder_test
} // namespace tarlex::testing
